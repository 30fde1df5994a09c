// Modes that an earlier mode hides, and modes that bind nothing (mode_order.h).
#include "tools/check/mode_order.h"

#include "tools/check/quote.h"

#include <algorithm>
#include <string>
#include <unordered_map>

namespace {

// Which of the three filters are set, as bits 1 cls, 2 parentcls, 4 topcls.
unsigned FilterMask(const BindingMode& mode) {
    unsigned mask = 0;
    for (int field = 0; field < ModeFilterCount; ++field)
        if (ModeFilter(mode, field)[0] != '\0') mask |= 1u << field;
    return mask;
}

// The filters of mode that mask selects, as one key: the mask, then each value and a NUL.
std::string FilterKey(const BindingMode& mode, unsigned mask) {
    std::string key(1, static_cast<char>('0' + mask));
    for (int field = 0; field < ModeFilterCount; ++field)
        if (mask & (1u << field)) {
            key += ModeFilter(mode, field);
            key += '\0';
        }
    return key;
}

std::string FiltersText(const BindingMode& mode, unsigned mask) {
    std::string text;
    for (int field = 0; field < ModeFilterCount; ++field)
        if (mask & (1u << field)) {
            if (!text.empty()) text += ' ';
            text += std::string(ModeFilterNames[field]) + "=" + Quote(ModeFilter(mode, field));
        }
    return text;
}

}  // namespace

// An earlier mode accepts every window that a later one accepts exactly when each filter it sets
// is set to the same name in the later one: for a filter that the later mode leaves empty there
// are class names that no earlier filter names. So the earlier modes that hide a mode are found
// by looking up, for each subset of its own filters, the first mode that sets exactly those.
std::vector<size_t> HidingModes(const BindingModeList& table) {
    std::vector<size_t> hiders(table.size(), table.size());
    std::unordered_map<std::string, size_t> firstWith;
    for (size_t j = 0; j < table.size(); ++j) {
        const BindingMode& mode = table[j];
        const unsigned mask = FilterMask(mode);
        for (unsigned subset = 0; subset < 8; ++subset) {
            if ((subset & ~mask) != 0) continue;
            auto it = firstWith.find(FilterKey(mode, subset));
            if (it != firstWith.end()) hiders[j] = std::min(hiders[j], it->second);
        }
        firstWith.emplace(FilterKey(mode, mask), j);
    }
    return hiders;
}

void CheckModeOrder(const BindingModeList& table, const std::vector<size_t>& hiders,
                    const std::vector<CheckedMode>& modes, const LineMap& lines, Findings& findings) {
    for (size_t j = 0; j < table.size() && j < modes.size(); ++j) {
        const BindingMode& mode = table[j];
        const unsigned mask = FilterMask(mode);
        const size_t hider = hiders[j];
        if (hider < table.size()) {
            const unsigned hiderMask = FilterMask(table[hider]);
            const std::string where = "the mode at " + LineOf(lines, modes[hider].offset);
            std::string why;
            if (hiderMask == 0)
                why = where + " has no filters and accepts every window";
            else if (hiderMask == mask)
                why = where + " has the same filters";
            else
                why = where + " accepts every window that this one accepts (it filters only on " +
                      FiltersText(table[hider], hiderMask) + ")";
            findings.Warning(modes[j].offset, "this mode is never used: " + why +
                                                  ", and only the first mode that accepts a window is used");
        } else if (mode.commands.empty()) {
            findings.Warning(modes[j].offset, j + 1 < table.size()
                                                  ? "this mode binds no keys, and in the windows it accepts no later "
                                                    "mode is used either"
                                                  : "this mode binds no keys");
        }
    }
}
