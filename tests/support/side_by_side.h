// Expected and actual lists of lines printed in two columns, as a failure shows them: the lines
// that both have face each other, a row whose two sides differ (or that only one side has) is
// marked with "!", and a list that is empty shows as "(none)".
//
//     the keystrokes differ:
//         expected       actual
//         LCtrl up       LCtrl up
//       ! RIGHT down     HOME down
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Success when the lists are equal; otherwise a failure whose message is "what differ:" and the
// two columns.
testing::AssertionResult SameLines(const std::string& what, const std::vector<std::string>& expected,
                                   const std::vector<std::string>& actual);

// The parts of text between separators ("a, b" at ", " gives a and b); an empty text gives none.
std::vector<std::string> SplitAt(const std::string& text, const std::string& separator);
