// The list of a binding file's modes and bindings (binding_list.h).
#include "tools/check/binding_list.h"

#include "tools/check/key_text.h"
#include "tools/check/mode_order.h"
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

// The mode's line; eachReplaces: each of its bindings replaces its trigger (EachReplaces).
std::string ModeLine(const BindingMode& mode, const ListedMode& listed, size_t number, bool eachReplaces) {
    std::string line = "mode " + std::to_string(number);
    bool any = false;
    for (int field = 0; field < ModeFilterCount; ++field) {
        const char* const value = ModeFilter(mode, field);
        if (value[0] == '\0') continue;
        line += std::string(" ") + ModeFilterNames[field] + "=" + QuoteShown(value);
        any = true;
    }
    if (!any) line += " any window";
    if (eachReplaces) line += " replaces";
    if (listed.hiddenBy != 0)
        line += std::string(Gap) + "(never used: mode " + std::to_string(listed.hiddenBy) +
                " accepts every window that this one accepts)";
    return line;
}

}  // namespace

std::vector<std::string> BindingListLines(const BindingCheck& check) {
    const KeyCharacters characters = ReadKeyCharacters();
    // Each trigger as written back, triggers[m][i] of check.modes[m].bindings[i]: its width sets the
    // column's, and it then stands in its line.
    std::vector<std::vector<std::string>> triggers(check.modes.size());
    size_t width = NarrowestTrigger;
    for (size_t m = 0; m < check.modes.size(); ++m) {
        triggers[m].reserve(check.modes[m].bindings.size());
        for (const ListedBinding& b : check.modes[m].bindings) {
            triggers[m].push_back(KeyText(b.trigger, characters));
            width = std::max(width, triggers[m].back().size());
        }
    }

    std::vector<std::string> lines;
    for (size_t m = 0; m < check.modes.size() && m < check.table.size(); ++m) {
        const ListedMode& mode = check.modes[m];
        const bool modeReplaces = EachReplaces(mode);
        lines.push_back(ModeLine(check.table[m], mode, m + 1, modeReplaces));
        for (size_t i = 0; i < mode.bindings.size(); ++i) {
            const ListedBinding& b = mode.bindings[i];
            std::string& trigger = triggers[m][i];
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
