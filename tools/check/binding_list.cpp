// The list of a binding file's modes and bindings (binding_list.h).
#include "tools/check/binding_list.h"

#include "tools/check/key_text.h"
#include "tools/check/quote.h"

#include <algorithm>
#include <cstddef>

namespace {

// The narrowest trigger column, and the room between the columns.
const size_t NarrowestTrigger = 5;
const char Gap[] = "  ";

// Why a binding of mode never fires, or an empty string when it may.
std::string NeverFires(const ListedMode& mode, const ListedBinding& binding) {
    if (mode.hiddenBy != 0) return "mode " + std::to_string(mode.hiddenBy) + " is used instead";
    if (VirtualKeyOf(binding.trigger) == 0) return "no key press matches it";
    if (binding.replacedAt != 0) return "the binding at line " + std::to_string(binding.replacedAt) + " replaces it";
    return "";
}

bool EachReplaces(const ListedMode& mode) {
    return !mode.bindings.empty() && std::all_of(mode.bindings.begin(), mode.bindings.end(),
                                                  [](const ListedBinding& b) { return b.binding.replace; });
}

std::string ModeLine(const BindingMode& mode, const ListedMode& listed, size_t number) {
    const char* const names[] = {"cls", "parentcls", "topcls"};
    const char* const values[] = {mode.filters.cls, mode.filters.parentcls, mode.filters.topcls};
    std::string line = "mode " + std::to_string(number);
    bool any = false;
    for (int i = 0; i < 3; ++i) {
        if (values[i][0] == '\0') continue;
        line += std::string(" ") + names[i] + "=" + QuoteShown(values[i]);
        any = true;
    }
    if (!any) line += " any window";
    if (EachReplaces(listed)) line += " replaces";
    if (listed.hiddenBy != 0)
        line += std::string(Gap) + "(never used: mode " + std::to_string(listed.hiddenBy) +
                " accepts every window that this one accepts)";
    return line;
}

}  // namespace

std::vector<std::string> BindingListLines(const BindingCheck& check) {
    const KeyCharacters characters = ReadKeyCharacters();
    size_t width = NarrowestTrigger;
    for (const ListedMode& mode : check.modes)
        for (const ListedBinding& b : mode.bindings) width = std::max(width, KeyText(b.trigger, characters).size());

    std::vector<std::string> lines;
    for (size_t m = 0; m < check.modes.size() && m < check.table.size(); ++m) {
        const ListedMode& mode = check.modes[m];
        lines.push_back(ModeLine(check.table[m], mode, m + 1));
        const bool modeReplaces = EachReplaces(mode);
        for (const ListedBinding& b : mode.bindings) {
            std::string trigger = KeyText(b.trigger, characters);
            trigger.resize(width, ' ');
            std::string line = Gap + trigger + Gap + SequenceText(b.binding.sequence, characters);
            if (b.binding.replace && !modeReplaces) line += std::string(Gap) + "replaces";
            const std::string why = NeverFires(mode, b);
            if (!why.empty()) line += std::string(Gap) + "(never fires: " + why + ")";
            lines.push_back(line);
        }
    }
    return lines;
}

BindingsInUse CountBindingsInUse(const BindingCheck& check) {
    BindingsInUse count;
    for (const ListedMode& mode : check.modes) {
        const auto fires = std::count_if(mode.bindings.begin(), mode.bindings.end(),
                                         [&mode](const ListedBinding& b) { return NeverFires(mode, b).empty(); });
        count.bindings += static_cast<int>(fires);
        if (fires > 0) ++count.modes;
    }
    return count;
}
