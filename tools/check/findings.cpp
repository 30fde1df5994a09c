// Offsets to lines and columns, and findings to diagnostics.
#include "tools/check/findings.h"

#include <algorithm>
#include <cstring>

// lineStarts_ holds the offset of each line's first byte, ascending; the leading 0 keeps it from
// being empty, which Line and Column rely on.
LineMap::LineMap(const char* begin, const char* end) {
    lineStarts_.push_back(0);
    for (const char* p = begin; p < end; ++p) {
        p = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
        if (!p) break;
        lineStarts_.push_back(static_cast<size_t>(p - begin) + 1);
    }
}

int LineMap::Line(size_t offset) const {
    return static_cast<int>(std::upper_bound(lineStarts_.begin(), lineStarts_.end(), offset) - lineStarts_.begin());
}

int LineMap::Column(size_t offset) const {
    return static_cast<int>(offset - lineStarts_[static_cast<size_t>(Line(offset)) - 1]) + 1;
}

std::string LineOf(const LineMap& lines, size_t offset) { return "line " + std::to_string(lines.Line(offset)); }

std::vector<CheckDiagnostic> Diagnostics(std::vector<Finding>& all, const LineMap* lines) {
    std::stable_sort(all.begin(), all.end(), [](const Finding& a, const Finding& b) {
        // NoOffset is the largest size_t, so it becomes 0 and real offsets move up by one, behind
        // it.
        const size_t x = a.offset == NoOffset ? 0 : a.offset + 1;
        const size_t y = b.offset == NoOffset ? 0 : b.offset + 1;
        return x < y;
    });
    std::vector<CheckDiagnostic> out;
    for (Finding& f : all) {
        const bool placed = f.offset != NoOffset && lines != nullptr;
        // Moves each message out, so the caller's findings are spent afterwards.
        out.push_back({placed ? lines->Line(f.offset) : 0, placed ? lines->Column(f.offset) : 0, f.severity,
                       std::move(f.message)});
    }
    return out;
}
