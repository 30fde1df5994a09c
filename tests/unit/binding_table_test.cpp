// The binding table: which mode accepts a context, and what a mode binds.
#include "bindings/binding_table.h"

#include "platform/win32.h"
#include "tests/support/test_support.h"
#include "tests/support/window_classes.h"

#include <string>

namespace {

// Used for the filters of a mode and for the classes of a live window alike, always in the order
// cls, parentcls, topcls. An empty string accepts anything as a filter, but as a live class it
// matches no filter that has text.
WindowClasses Classes(const char* cls, const char* parentcls, const char* topcls) {
    return MakeWindowClasses(cls, parentcls, topcls);
}

// The position (1-based) of the mode FindMode picks, 0 for none.
int Pick(const BindingModeList& table, const WindowClasses& context) {
    // FindMode returns a pointer into the table's own storage, so subtracting the start gives the
    // index. One is added to keep 0 free for "no mode": the second mode is reported as 2.
    const BindingMode* mode = FindMode(table, context);
    return mode ? static_cast<int>(mode - table.data()) + 1 : 0;
}

// Modes are tried in table order and the first one whose three filters all accept is taken, with
// no preference for a more specific one. A mode with three empty filters therefore hides whatever
// follows it. Comparison is exact in case and length: "edit" and "Edi" both reject "Edit".
TEST(FindMode, PicksTheFirstAcceptingMode) {
    struct Case {
        const char* behaviour;
        std::vector<WindowClasses> modes;
        WindowClasses context;
        int expected;
    };
    const Case cases[] = {
        {"empty-table-accepts-nothing", {}, Classes("Edit", "Dlg", "Top"), 0},
        {"cls-filter-matches", {Classes("Edit", "", "")}, Classes("Edit", "Dlg", "Top"), 1},
        {"cls-filter-is-case-sensitive", {Classes("edit", "", "")}, Classes("Edit", "Dlg", "Top"), 0},
        {"cls-filter-is-no-prefix-match", {Classes("Edi", "", "")}, Classes("Edit", "Dlg", "Top"), 0},
        {"all-empty-filters-hide-later-modes",
         {Classes("", "", ""), Classes("Edit", "", "")}, Classes("Edit", "Dlg", "Top"), 1},
        {"identical-filters-only-first-returned",
         {Classes("Edit", "", ""), Classes("Edit", "", "")}, Classes("Edit", "", ""), 1},
        {"only-parentcls-decides",
         {Classes("", "Dlg", "")}, Classes("Other", "Dlg", "Elsewhere"), 1},
        {"parentcls-rejects-other-parent", {Classes("", "Dlg", "")}, Classes("Edit", "Frame", "Top"), 0},
        {"topcls-filter", {Classes("", "", "Frame"), Classes("", "", "Top")}, Classes("Edit", "", "Top"), 2},
        {"empty-live-field-rejects-non-empty-filter", {Classes("Edit", "", "")}, Classes("", "", "Top"), 0},
        {"all-three-must-match",
         {Classes("Edit", "Dlg", "Top")}, Classes("Edit", "Dlg", "Other"), 0},
        {"later-mode-when-first-rejects",
         {Classes("Button", "", ""), Classes("Edit", "Dlg", "Top")}, Classes("Edit", "Dlg", "Top"), 2},
    };
    for (const Case& c : cases) {
        BindingModeList table;
        for (const WindowClasses& filters : c.modes) AppendMode(table, filters);
        EXPECT_EQ(Pick(table, c.context), c.expected) << c.behaviour;
    }
}

TEST(FindMode, ModeWithoutCommandsStillHidesLaterModes) {
    BindingModeList table;
    AppendMode(table, Classes("Edit", "", ""));
    // The reference points into the table, so it is used at once, before anything else is
    // appended.
    BindingMode& second = AppendMode(table, Classes("Edit", "", ""));
    SetSequence(second, 0x0246, KeySequence{0x27});
    const BindingMode* mode = FindMode(table, Classes("Edit", "", ""));
    ASSERT_EQ(mode, &table[0]);
    // The lookup stays within the mode that was picked. The second mode binds this trigger and has
    // the same filters, yet it is never consulted.
    EXPECT_EQ(FindBinding(*mode, 0x0246), nullptr);
}

TEST(FindMode, LongClassNamesCompareWhole) {
    std::string longName(255, 'k');
    BindingModeList table;
    AppendMode(table, Classes(longName.c_str(), "", ""));
    EXPECT_EQ(Pick(table, Classes(longName.c_str(), "", "")), 1);
    // Still 255 bytes long and different only in the last one, so a comparison that stopped a byte
    // early would accept it.
    std::string otherLast = longName.substr(0, 254) + "j";
    EXPECT_EQ(Pick(table, Classes(otherLast.c_str(), "", "")), 0);
}

TEST(SetSequence, LaterBindingWinsAndModesAreIndependent) {
    BindingModeList table;
    BindingMode& first = AppendMode(table, Classes("Edit", "", ""));
    SetSequence(first, 0x0573, KeySequence{0x21});
    // Replaces the sequence of the line before as a whole: 0x21 must be gone, not followed by 0x22
    // and 0x23.
    SetSequence(first, 0x0573, KeySequence{0x22, 0x23});
    SetSequence(first, 0x0473, KeySequence{0x24});  // the same key without Shift is another trigger
    SetSequence(first, 0x0246, KeySequence{});
    BindingMode& second = AppendMode(table, Classes("Button", "", ""));
    SetSequence(second, 0x0573, KeySequence{0x25});

    // Read back through the table, because appending the second mode may have moved the first and
    // left the earlier reference dangling.
    const BindingMode& a = table[0];
    ASSERT_NE(FindBinding(a, 0x0573), nullptr);
    EXPECT_EQ(FindBinding(a, 0x0573)->sequence, (KeySequence{0x22, 0x23}));
    EXPECT_EQ(FindBinding(a, 0x0473)->sequence, (KeySequence{0x24}));
    ASSERT_NE(FindBinding(a, 0x0246), nullptr) << "an empty sequence still counts as bound";
    EXPECT_TRUE(FindBinding(a, 0x0246)->sequence.empty());
    // Shares its low byte with two bound triggers but was never set itself, so a lookup that
    // compared only that byte would find something here.
    EXPECT_EQ(FindBinding(a, 0x0373), nullptr);
    // Four calls on this mode, two of them for 0x0573, leave three entries; the empty sequence
    // counts as one.
    EXPECT_EQ(a.commands.size(), 3u);
    EXPECT_EQ(FindBinding(table[1], 0x0573)->sequence, (KeySequence{0x25}));
}

}  // namespace
