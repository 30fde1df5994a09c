// SendKeyCode: KeyCode in, keystroke list out. The release and return of a trigger's modifiers:
// held keys in, keystroke lists out. The keystrokes are gathered in a batch and sent in one
// SendInput call.
#include "hook/chain_depth.h"
#include "hook/key_synthesis.h"

#include "platform/sim_win32.h"
#include "tests/support/sim_vocabulary.h"
#include "tests/support/test_support.h"

#include <vector>

namespace {

// Checks the synthesised keystrokes through the simulated desktop's event log. The table-driven
// cases start a batch, let the code under test append to it, send it and compare the log, in
// order, with the expected text. The counting test sends nothing and reads the batch's own count.
// In the modifier test one reading of the held keys feeds both the release and the return, and one
// batch serves the two in turn. The log outlives a case, so it has to be emptied between
// comparisons.
TEST(SendKeyCode, EventLists) {
    struct Case {
        const char* behaviour;
        int code;
        const char* expected;
    };
    // The low byte is the key and bits 8 to 11 are Shift, Ctrl, Alt and Windows: 0x0525 is Alt (4)
    // plus Shift (1) on key 0x25, and 0x7FFF0246 counts as 0x246, Ctrl on 0x46. Modifiers go down
    // in the order Alt, Ctrl, Shift, Windows and come up in reverse.
    const Case cases[] = {
        {"no-code-no-events", 0x0000, ""},
        {"plain-key-is-press-and-release", 0x0027, "RIGHT down, RIGHT up"},
        {"arrow-keys-carry-no-extended-flag", 0x0025, "LEFT down, LEFT up"},
        {"alt-shift-left-arrow", 0x0525,
         "Alt up, Alt down, Shift up, Shift down, LEFT down, LEFT up, Shift up, Alt up"},
        {"all-four-modifiers-order", 0x0F41,
         "Alt up, Alt down, Ctrl up, Ctrl down, Shift up, Shift down, LWin up, LWin down, A down, A up, LWin up, "
         "Shift up, Ctrl up, Alt up"},
        {"modifiers-without-main-key", 0x0C00, "Alt up, Alt down, LWin up, LWin down, LWin up, Alt up"},
        {"bits-12-and-up-ignored", 0x7FFF0246, "Ctrl up, Ctrl down, F down, F up, Ctrl up"},
        {"only-high-bits-is-nothing", 0x1000, ""},
        {"no-such-key-is-sent-unchanged", 0x08FF, "LWin up, LWin down, 0xFF down, 0xFF up, LWin up"},
    };
    for (const Case& c : cases) {
        sim::ClearKeyEvents();
        KeyBatch batch;
        StartBatch(batch, ChainExtra(1));
        SendKeyCode(batch, c.code);
        SendBatch(batch);
        EXPECT_KEYSTROKES(sim::KeyEvents(), c.expected) << c.behaviour;
    }
}

// A modifier goes up and down before the key and up after it, hence three events; the key adds a
// press and a release. With modifier bits 5 (Alt and Shift) that makes 3 * 2 + 2 = 8 events, or 6
// without a key.
TEST(SendKeyCode, MakesThreeEventsPerModifierAndTwoForTheKey) {
    for (int modifiers = 0; modifiers < 16; ++modifiers) {
        int m = __builtin_popcount(modifiers);
        KeyBatch batch;
        StartBatch(batch, ChainExtra(1));
        SendKeyCode(batch, modifiers << 8 | 0x41);
        EXPECT_EQ(batch.count, 3 * m + 2) << "modifier bits " << modifiers;
        // Starting the batch again must drop the unsent events, or the second count would include
        // the first.
        StartBatch(batch, ChainExtra(1));
        SendKeyCode(batch, modifiers << 8);
        EXPECT_EQ(batch.count, 3 * m) << "modifier bits " << modifiers;
    }
}

// A trigger's modifiers: which keys the thread's key state shows down (released, then pressed
// again) and which of them the user still holds in the input stream (only those come back).
TEST(HeldModifiers, ReleaseThenRestore) {
    struct HeldCase {
        const char* behaviour;
        int code;
        std::vector<int> held;      // down for the thread and in the input stream
        std::vector<int> released;  // down for the thread, its release already in the input stream
        const char* release;
        const char* restore;
    };
    // Releases cover both held and released keys, returns only the held ones. With 0x0646, LCtrl
    // held and LAlt released, both go up but only LCtrl comes back, and without a mask, as neither
    // Alt nor Windows is pressed again.
    const HeldCase cases[] = {
        {"no-modifiers-no-events", 0x0041, {}, {}, "", ""},
        {"left-ctrl-up-and-down-again", 0x0246, {VK_LCONTROL}, {}, "LCtrl up", "LCtrl down"},
        {"right-ctrl-is-an-extended-key", 0x0246, {VK_RCONTROL}, {}, "RCtrl up (extended)", "RCtrl down (extended)"},
        {"both-ctrl-keys-left-first", 0x0246, {VK_LCONTROL, VK_RCONTROL}, {}, "LCtrl up, RCtrl up (extended)",
         "LCtrl down, RCtrl down (extended)"},
        {"right-shift-carries-no-flag", 0x0141, {VK_RSHIFT}, {}, "RShift up", "RShift down"},
        {"neither-side-down-uses-the-generic-code", 0x0246, {VK_CONTROL}, {}, "Ctrl up", "Ctrl down"},
        {"released-ctrl-stays-up", 0x0246, {}, {VK_LCONTROL}, "LCtrl up", ""},
        {"released-generic-ctrl-stays-up", 0x0246, {}, {VK_CONTROL}, "Ctrl up", ""},
        {"only-the-side-still-held-comes-back", 0x0246, {VK_RCONTROL}, {VK_LCONTROL},
         "LCtrl up, RCtrl up (extended)", "RCtrl down (extended)"},
        {"modifier-outside-the-code-is-left-alone", 0x0246, {VK_LCONTROL, VK_LSHIFT}, {}, "LCtrl up", "LCtrl down"},
        {"alt-release-and-press-are-masked", 0x0446, {VK_LMENU}, {}, "mask down, mask up, LAlt up",
         "LAlt down, mask down, mask up"},
        {"right-alt-is-an-extended-key", 0x0446, {VK_RMENU}, {}, "mask down, mask up, RAlt up (extended)",
         "RAlt down (extended), mask down, mask up"},
        {"windows-key-release-and-press-are-masked", 0x0845, {VK_LWIN}, {}, "mask down, mask up, LWin up",
         "LWin down, mask down, mask up"},
        {"released-alt-needs-no-second-mask", 0x0446, {}, {VK_LMENU}, "mask down, mask up, LAlt up", ""},
        {"ctrl-back-with-alt-released-needs-no-mask", 0x0646, {VK_LCONTROL}, {VK_LMENU},
         "mask down, mask up, LAlt up, LCtrl up", "LCtrl down"},
        {"all-four-in-press-order", 0x0F41, {VK_LMENU, VK_RCONTROL, VK_LSHIFT, VK_LWIN}, {},
         "mask down, mask up, LAlt up, RCtrl up (extended), LShift up, LWin up",
         "LAlt down, RCtrl down (extended), LShift down, LWin down, mask down, mask up"},
        {"bits-12-and-up-ignored", 0xF100, {VK_LSHIFT}, {}, "LShift up", "LShift down"},
    };
    for (const HeldCase& c : cases) {
        // Keys left down by the previous case would be read as held here, and its restore events
        // would fail the check that reading sends nothing.
        StartFreshProcess();
        for (int vk : c.held) sim::SetKeyDown(vk);
        for (int vk : c.released) sim::SetKeyReleased(vk);
        const HeldModifiers held = ReadHeldModifiers(c.code);
        EXPECT_KEYSTROKES(sim::KeyEvents(), "") << c.behaviour << ": reading sends nothing";
        KeyBatch batch;
        StartBatch(batch, ChainExtra(1));
        ReleaseModifiers(batch, held);
        SendBatch(batch);
        EXPECT_KEYSTROKES(sim::KeyEvents(), c.release) << c.behaviour;
        sim::ClearKeyEvents();
        // The batch is not started again, so this relies on SendBatch having emptied it; otherwise
        // the releases would be sent a second time.
        RestoreModifiers(batch, held);
        SendBatch(batch);
        EXPECT_KEYSTROKES(sim::KeyEvents(), c.restore) << c.behaviour;
    }
}

}  // namespace
