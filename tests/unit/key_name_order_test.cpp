// The order of key names in KeyNameTable: byte by byte as unsigned bytes, then by length, the
// order of std::string's compare, whether a name is looked up as a string or as a view.
#include "bindings/key_notation.h"

#include "tests/support/test_support.h"

#include <string>
#include <vector>

namespace {

TEST(KeyNameOrder, MatchesStringCompare) {
    struct Case {
        const char* behaviour;
        std::string a;
        std::string b;
    };
    const Case cases[] = {
        {"first-differing-byte-decides", "F2", "F10"},
        {"prefix-comes-first", "F1", "F10"},
        {"equal-names", "HOME", "HOME"},
        {"bytes-compare-unsigned", "Z", "\x80"},
        {"high-bytes-compare-unsigned", "\x7F\xFF", "\x80"},
        {"empty-before-any", "", "A"},
        {"longer-than-any-name", "PAGEDOWNS", "PAGEDOWN"},
    };
    const KeyNameMap::key_compare less;
    for (const Case& c : cases) {
        EXPECT_EQ(less(c.a, c.b), c.a < c.b) << c.behaviour;
        EXPECT_EQ(less(c.b, c.a), c.b < c.a) << c.behaviour;
    }
}

TEST(KeyNameOrder, FilledTableHoldsTheNamesInStringOrder) {
    FillKeyNameTable();
    std::vector<std::string> names;
    for (const auto& entry : KeyNameTable) names.push_back(entry.first);
    ASSERT_EQ(names.size(), static_cast<size_t>(KeyNameCount));
    for (size_t i = 1; i < names.size(); ++i) EXPECT_LT(names[i - 1], names[i]) << names[i];
}

}  // namespace
