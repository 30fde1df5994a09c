// Close names (near_name.h): a difference of case, or an edit distance of at most 2.
#include "tools/check/near_name.h"

#include "tools/check/letter_case.h"
#include "tools/check/quote.h"

#include <algorithm>
#include <cstddef>

namespace {

// The shortest name that the distance rule applies to, and the most edits it allows.
const size_t ShortestGuessed = 4;
const size_t MostEdits = 2;

char Folded(char c) { return InCase(c, LetterCase::Upper); }

bool SameButCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Folded(a[i]) != Folded(b[i])) return false;
    return true;
}

// The edit distance of a and b with case folded, or MostEdits + 1 when it is more than that.
size_t Edits(const std::string& a, const std::string& b) {
    const size_t far = MostEdits + 1;
    if ((a.size() > b.size() ? a.size() - b.size() : b.size() - a.size()) > MostEdits) return far;
    std::vector<size_t> row(b.size() + 1), next(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        next[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t change = row[j - 1] + (Folded(a[i - 1]) == Folded(b[j - 1]) ? 0 : 1);
            next[j] = std::min({change, row[j] + 1, next[j - 1] + 1});
        }
        row.swap(next);
    }
    return std::min(row[b.size()], far);
}

}  // namespace

std::string CloseName(const std::string& written, const std::vector<std::string>& known) {
    for (const std::string& name : known)
        if (SameButCase(written, name)) return name;
    if (written.size() < ShortestGuessed) return "";
    const std::string* found = nullptr;
    for (const std::string& name : known) {
        if (Edits(written, name) > MostEdits) continue;
        if (found != nullptr) return "";
        found = &name;
    }
    return found != nullptr ? *found : "";
}

std::string MeantHint(const std::string& written, const std::vector<std::string>& known) {
    const std::string name = CloseName(written, known);
    return name.empty() ? "" : DidYouMean(name);
}

std::string DidYouMean(const std::string& name) { return "; did you mean " + Quote(name) + "?"; }

std::vector<std::string> NameList(const char* const* names) {
    std::vector<std::string> list;
    for (; *names != nullptr; ++names) list.push_back(*names);
    return list;
}
