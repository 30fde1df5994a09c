#include "tests/support/side_by_side.h"

#include <algorithm>

namespace {

// One row of the printout: a line of each side (either may be missing) and whether they agree.
struct Row {
    std::string left;
    std::string right;
    bool same;
};

// The two lists aligned on their longest common subsequence, so that one missing or extra line
// shows as one marked row and the lines around it still face each other. Between two common
// lines, the lines only one side has are paired up row by row.
std::vector<Row> Align(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    const size_t n = a.size(), m = b.size();
    std::vector<std::vector<size_t>> common(n + 1, std::vector<size_t>(m + 1, 0));  // of a[i..], b[j..]
    for (size_t i = n; i-- > 0;)
        for (size_t j = m; j-- > 0;)
            common[i][j] = a[i] == b[j] ? common[i + 1][j + 1] + 1 : std::max(common[i + 1][j], common[i][j + 1]);
    std::vector<Row> rows;
    std::vector<std::string> onlyA, onlyB;
    auto flush = [&] {
        for (size_t k = 0; k < std::max(onlyA.size(), onlyB.size()); ++k)
            rows.push_back({k < onlyA.size() ? onlyA[k] : "", k < onlyB.size() ? onlyB[k] : "", false});
        onlyA.clear();
        onlyB.clear();
    };
    size_t i = 0, j = 0;
    while (i < n || j < m) {
        if (i < n && j < m && a[i] == b[j]) {
            flush();
            rows.push_back({a[i++], b[j++], true});
        } else if (j == m || (i < n && common[i + 1][j] >= common[i][j + 1])) {
            onlyA.push_back(a[i++]);
        } else {
            onlyB.push_back(b[j++]);
        }
    }
    flush();
    return rows;
}

}  // namespace

testing::AssertionResult SameLines(const std::string& what, const std::vector<std::string>& expected,
                                   const std::vector<std::string>& actual) {
    if (expected == actual) return testing::AssertionSuccess();
    const std::vector<std::string> none{"(none)"};
    const std::vector<Row> rows = Align(expected.empty() ? none : expected, actual.empty() ? none : actual);
    size_t width = std::string("expected").size();
    for (const Row& r : rows) width = std::max(width, r.left.size());
    std::string out = what + " differ:\n";
    auto print = [&](const char* mark, const std::string& left, const std::string& right) {
        out += mark + left + std::string(width + 3 - left.size(), ' ') + right + "\n";
    };
    print("    ", "expected", "actual");
    for (const Row& r : rows) print(r.same ? "    " : "  ! ", r.left, r.right);
    return testing::AssertionFailure() << out;
}

std::vector<std::string> SplitAt(const std::string& text, const std::string& separator) {
    std::vector<std::string> parts;
    if (text.empty()) return parts;
    size_t start = 0;
    for (size_t at; (at = text.find(separator, start)) != std::string::npos; start = at + separator.size())
        parts.push_back(text.substr(start, at - start));
    parts.push_back(text.substr(start));
    return parts;
}
