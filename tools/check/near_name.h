// Which known name a user most likely meant by a name that the module does not know: the rule
// behind every "did you mean" of the check.
#pragma once

#include <string>
#include <vector>

// The one name of known that written is close to, or an empty string when none is, or more than
// one. A name that differs from written in case only is the closest there is, and is taken
// whatever else is near. Otherwise, for a written name of four bytes or more, a name is close
// when at most two single-byte edits (an insertion, a deletion, a change), case aside, make one
// of the other; it is taken when it is the only one that close. Shorter names are too near
// each other for a guess.
std::string CloseName(const std::string& written, const std::vector<std::string>& known);

// "; did you mean "NAME"?" for the close name, or an empty string.
std::string MeantHint(const std::string& written, const std::vector<std::string>& known);

// "; did you mean "NAME"?", for a name found otherwise.
std::string DidYouMean(const std::string& name);

// The names of a null-terminated list, as CloseName takes them.
std::vector<std::string> NameList(const char* const* names);
