// What a check finds, by byte offset into the checked bytes, and the lines and columns that the
// offsets become in its diagnostics.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

enum class CheckSeverity { Error, Warning };

// One finding. line and column count from 1, the column in bytes; both are 0 for a finding
// about the file as a whole (it cannot be opened, it is empty).
struct CheckDiagnostic {
    int line;
    int column;
    CheckSeverity severity;
    std::string message;
};

// The offset of a finding about the file as a whole, or of something that has no position.
const size_t NoOffset = static_cast<size_t>(-1);

// One finding at a byte offset into the checked bytes.
struct Finding {
    size_t offset;
    CheckSeverity severity;
    std::string message;
};

// The findings of one check, in the order they were made.
struct Findings {
    std::vector<Finding> all;
    void Error(size_t offset, std::string message) {
        all.push_back({offset, CheckSeverity::Error, std::move(message)});
    }
    void Warning(size_t offset, std::string message) {
        all.push_back({offset, CheckSeverity::Warning, std::move(message)});
    }
};

// Turns byte offsets of the checked bytes into lines and columns, both counted from 1.
class LineMap {
public:
    LineMap(const char* begin, const char* end);
    int Line(size_t offset) const;
    int Column(size_t offset) const;

private:
    std::vector<size_t> lineStarts_;
};

// "line N" for an offset, as the messages name other places.
std::string LineOf(const LineMap& lines, size_t offset);

// The findings as diagnostics: those about the whole file first, the rest by position, findings
// at the same position in the order they were made. Without lines, every finding is about the
// whole file.
std::vector<CheckDiagnostic> Diagnostics(std::vector<Finding>& all, const LineMap* lines);
