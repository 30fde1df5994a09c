// The check of a binding file: the file is mapped once and read as the module reads kbkey.xml,
// with observers on the module's own reader and walk, which tell what they read and pass over.
#include "tools/check/binding_check.h"

#include "bindings/key_notation.h"
#include "tools/check/feedback_check.h"
#include "tools/check/file_reading.h"
#include "tools/check/findings.h"
#include "tools/check/markup_check.h"
#include "tools/check/mode_order.h"
#include "tools/check/schema_check.h"
#include "xml/xml_file.h"

#include <algorithm>

namespace {

// A check that found the file unread, for the one reason given.
BindingCheck NotRead(const CheckDiagnostic& why) {
    BindingCheck check;
    check.diagnostics.push_back(why);
    return check;
}

}  // namespace

BindingCheck CheckBindingDocument(const char* begin, const char* end) {
    FillKeyNameTable();
    const LineMap lines(begin, end);
    Findings findings;
    const DocumentSource document = ReadDocument(begin, end, lines, findings);
    if (!document.root) return NotRead(RefusedDocumentDiagnostic());

    BindingCheck check;
    check.read = true;
    check.cutOff = document.cutOff;
    std::vector<CheckedMode> modes = CheckSchema(document, check.table, lines, findings);
    const std::vector<size_t> hiders = HidingModes(check.table);
    CheckModeOrder(check.table, hiders, modes, lines, findings);
    check.feedback = CheckFeedback(check.table, modes, lines, findings);
    check.diagnostics = Diagnostics(findings.all, &lines);
    for (size_t i = 0; i < modes.size() && i < hiders.size(); ++i) {
        const int hiddenBy = hiders[i] < check.table.size() ? static_cast<int>(hiders[i]) + 1 : 0;
        check.modes.push_back({lines.Line(modes[i].offset), hiddenBy, std::move(modes[i].listed)});
    }
    return check;
}

BindingCheck CheckBindingFile(const char* path, std::string* bytes) {
    BindingCheck check;
    if (bytes != nullptr) bytes->clear();
    const auto checkBytes = [&check, bytes](const char* begin, const char* end) {
        // With bytes, the copy is what is checked, so that what the caller goes on to use is what
        // was checked.
        if (bytes != nullptr) {
            bytes->assign(begin, end);
            begin = bytes->data();
            end = begin + bytes->size();
        }
        check = CheckBindingDocument(begin, end);
        return check.read;
    };
    CheckDiagnostic unread;
    if (ReadBindingFile(path, checkBytes, unread)) return check;
    // Nothing of a file that is not read is kept.
    if (bytes != nullptr) bytes->clear();
    return NotRead(unread);
}

std::string FormatDiagnostic(const std::string& path, const CheckDiagnostic& d) {
    std::string out = path;
    if (d.line > 0) out += ":" + std::to_string(d.line) + ":" + std::to_string(d.column);
    out += d.severity == CheckSeverity::Error ? ": error: " : ": warning: ";
    out += d.message;
    return out;
}

int CountDiagnostics(const BindingCheck& check, CheckSeverity severity) {
    return static_cast<int>(std::count_if(check.diagnostics.begin(), check.diagnostics.end(),
                                          [severity](const CheckDiagnostic& d) { return d.severity == severity; }));
}
