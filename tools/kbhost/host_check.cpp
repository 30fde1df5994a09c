// What the hosts make of a check of the binding file (host_check.h).
#include "tools/kbhost/host_check.h"

#include "tools/check/binding_list.h"

namespace {

// Only a count of exactly 1 takes the singular, so zero reads "0 errors".
std::string Plural(int n, const char* one, const char* many) { return std::to_string(n) + " " + (n == 1 ? one : many); }

// "13 bindings in 1 mode", "no bindings".
std::string CountedBindings(const BindingsInUse& inUse) {
    if (inUse.bindings == 0) return "no bindings";
    return Plural(inUse.bindings, "binding", "bindings") + " in " + Plural(inUse.modes, "mode", "modes");
}

}  // namespace

std::vector<std::string> HostCheck::Lines() const {
    std::vector<std::string> lines;
    for (const CheckDiagnostic& d : check.diagnostics) lines.push_back(FormatDiagnostic(path, d));
    return lines;
}

std::vector<std::string> HostCheck::RelativeLines() const {
    std::vector<std::string> lines;
    for (const CheckDiagnostic& d : check.diagnostics) {
        std::string line = FormatDiagnostic("", d);
        // FormatDiagnostic puts ":" or ": " after the path, which is left out here.
        line.erase(0, d.line > 0 ? 1 : 2);
        lines.push_back(line);
    }
    return lines;
}

std::vector<std::string> HostCheck::Bindings() const { return BindingListLines(check); }

// The path becomes a std::string in the result, so it must not be null; bytes may be null when the
// caller needs only the findings.
HostCheck CheckHostBindings(const char* path, std::string* bytes) {
    return HostCheck{path, CheckBindingFile(path, bytes)};
}

std::string CountText(int errors, int warnings) {
    return Plural(errors, "error", "errors") + " and " + Plural(warnings, "warning", "warnings");
}

std::string BindingsText(const HostCheck& check) { return CountedBindings(CountBindingsInUse(check.check)); }

std::string InUseText(const HostCheck& check) {
    const BindingsInUse inUse = CountBindingsInUse(check.check);
    return CountedBindings(inUse) + (inUse.bindings == 1 ? " is in use" : " are in use");
}

std::string MistakesText(const HostCheck& check) {
    if (!check.Read()) return "the module cannot read it";
    if (check.Feedback()) return "a binding feeds back into its own trigger";
    if (check.CutOff()) return "it looks cut off before its end";
    return CountText(check.Errors(), check.Warnings());
}

std::string AppliedText(const HostCheck& check) {
    std::string text = "applied " + check.path;
    // Warnings alone count as mistakes here, so a file with two of them is applied "with 0 errors
    // and 2 warnings".
    if (check.HasMistakes()) text += " with " + CountText(check.Errors(), check.Warnings());
    return text + ": " + InUseText(check);
}

std::string NotAppliedText(const HostCheck& check, const std::string& kept) {
    std::string why;
    if (check.Feedback())
        why = "a binding in " + check.path + " feeds back into its own trigger";
    else if (!check.Read())
        why = "the module cannot read " + check.path;
    else if (check.CutOff())
        why = check.path + " looks cut off before its end";
    else
        why = CountText(check.Errors(), check.Warnings()) + " in " + check.path;
    return "not applied: " + why + "; " + kept;
}

std::string UnreadText(const std::string& path) { return "the module binds no keys: it cannot read " + path; }

// The remedy ends the sentence as it stands, so callers pass a bare phrase such as "start kbhost
// again".
std::string RefusalText(const std::string& path, const char* remedy) {
    return "not installing the hook: a binding in " + path +
           " feeds back into its own trigger, and the module would repeat its keys without end; fix the file and " +
           remedy;
}
