// SendKeyCode: KeyCode in, keybd_event list out. The release and return of a trigger's modifiers:
// held keys in, keybd_event lists out.
#include "hook/key_synthesis.h"

#include "platform/sim_win32.h"
#include "tests/support/test_support.h"

#include <vector>

namespace {

using sim::Down;
using sim::DownExtended;
using sim::KeyEvent;
using sim::Up;
using sim::UpExtended;

const BYTE Alt = VK_MENU, Ctrl = VK_CONTROL, Shift = VK_SHIFT, Win = VK_LWIN;

struct Case {
    const char* behaviour;
    int code;
    std::vector<KeyEvent> expected;
};

TEST(SendKeyCode, EventLists) {
    const Case cases[] = {
        {"no-code-no-events", 0x0000, {}},
        {"plain-key-is-press-and-release", 0x0027, {Down(0x27), Up(0x27)}},
        {"arrow-keys-carry-no-extended-flag", 0x0025, {Down(0x25), Up(0x25)}},
        {"alt-shift-left-arrow", 0x0525,
         {Up(Alt), Down(Alt), Up(Shift), Down(Shift), Down(0x25), Up(0x25), Up(Shift), Up(Alt)}},
        {"all-four-modifiers-order", 0x0F41,
         {Up(Alt), Down(Alt), Up(Ctrl), Down(Ctrl), Up(Shift), Down(Shift), Up(Win), Down(Win),
          Down(0x41), Up(0x41), Up(Win), Up(Shift), Up(Ctrl), Up(Alt)}},
        {"modifiers-without-main-key", 0x0C00,
         {Up(Alt), Down(Alt), Up(Win), Down(Win), Up(Win), Up(Alt)}},
        {"bits-12-and-up-ignored", 0x7FFF0246,
         {Up(Ctrl), Down(Ctrl), Down(0x46), Up(0x46), Up(Ctrl)}},
        {"only-high-bits-is-nothing", 0x1000, {}},
        {"no-such-key-is-sent-unchanged", 0x08FF,
         {Up(Win), Down(Win), Down(0xFF), Up(0xFF), Up(Win)}},
    };
    for (const Case& c : cases) {
        sim::ClearKeyEvents();
        SendKeyCode(c.code);
        EXPECT_EQ(sim::Describe(sim::KeyEvents()), sim::Describe(c.expected)) << c.behaviour;
    }
}

TEST(SendKeyCode, MakesThreeEventsPerModifierAndTwoForTheKey) {
    for (int modifiers = 0; modifiers < 16; ++modifiers) {
        int m = __builtin_popcount(modifiers);
        sim::ClearKeyEvents();
        SendKeyCode(modifiers << 8 | 0x41);
        EXPECT_EQ(sim::KeyEvents().size(), size_t(3 * m + 2)) << "modifier bits " << modifiers;
        sim::ClearKeyEvents();
        SendKeyCode(modifiers << 8);
        EXPECT_EQ(sim::KeyEvents().size(), size_t(3 * m)) << "modifier bits " << modifiers;
    }
}

// A trigger's modifiers: which keys the thread's key state shows down (released, then pressed
// again) and which of them the user still holds in the input stream (only those come back).
TEST(HeldModifiers, ReleaseThenRestore) {
    const BYTE LAlt = VK_LMENU, RAlt = VK_RMENU, LCtrl = VK_LCONTROL, RCtrl = VK_RCONTROL;
    const BYTE LShift = VK_LSHIFT, RShift = VK_RSHIFT;
    const KeyEvent MaskDown = Down(MaskKey), MaskUp = Up(MaskKey);
    struct HeldCase {
        const char* behaviour;
        int code;
        std::vector<int> held;      // down for the thread and in the input stream
        std::vector<int> released;  // down for the thread, its release already in the input stream
        std::vector<KeyEvent> release;
        std::vector<KeyEvent> restore;
    };
    const HeldCase cases[] = {
        {"no-modifiers-no-events", 0x0041, {}, {}, {}, {}},
        {"left-ctrl-up-and-down-again", 0x0246, {VK_LCONTROL}, {}, {Up(LCtrl)}, {Down(LCtrl)}},
        {"right-ctrl-is-an-extended-key", 0x0246, {VK_RCONTROL}, {}, {UpExtended(RCtrl)}, {DownExtended(RCtrl)}},
        {"both-ctrl-keys-left-first", 0x0246, {VK_LCONTROL, VK_RCONTROL}, {}, {Up(LCtrl), UpExtended(RCtrl)},
         {Down(LCtrl), DownExtended(RCtrl)}},
        {"right-shift-carries-no-flag", 0x0141, {VK_RSHIFT}, {}, {Up(RShift)}, {Down(RShift)}},
        {"neither-side-down-uses-the-generic-code", 0x0246, {VK_CONTROL}, {}, {Up(Ctrl)}, {Down(Ctrl)}},
        {"released-ctrl-stays-up", 0x0246, {}, {VK_LCONTROL}, {Up(LCtrl)}, {}},
        {"released-generic-ctrl-stays-up", 0x0246, {}, {VK_CONTROL}, {Up(Ctrl)}, {}},
        {"only-the-side-still-held-comes-back", 0x0246, {VK_RCONTROL}, {VK_LCONTROL},
         {Up(LCtrl), UpExtended(RCtrl)}, {DownExtended(RCtrl)}},
        {"modifier-outside-the-code-is-left-alone", 0x0246, {VK_LCONTROL, VK_LSHIFT}, {}, {Up(LCtrl)}, {Down(LCtrl)}},
        {"alt-release-and-press-are-masked", 0x0446, {VK_LMENU}, {}, {MaskDown, MaskUp, Up(LAlt)},
         {Down(LAlt), MaskDown, MaskUp}},
        {"right-alt-is-an-extended-key", 0x0446, {VK_RMENU}, {}, {MaskDown, MaskUp, UpExtended(RAlt)},
         {DownExtended(RAlt), MaskDown, MaskUp}},
        {"windows-key-release-and-press-are-masked", 0x0845, {VK_LWIN}, {}, {MaskDown, MaskUp, Up(Win)},
         {Down(Win), MaskDown, MaskUp}},
        {"released-alt-needs-no-second-mask", 0x0446, {}, {VK_LMENU}, {MaskDown, MaskUp, Up(LAlt)}, {}},
        {"ctrl-back-with-alt-released-needs-no-mask", 0x0646, {VK_LCONTROL}, {VK_LMENU},
         {MaskDown, MaskUp, Up(LAlt), Up(LCtrl)}, {Down(LCtrl)}},
        {"all-four-in-press-order", 0x0F41, {VK_LMENU, VK_RCONTROL, VK_LSHIFT, VK_LWIN}, {},
         {MaskDown, MaskUp, Up(LAlt), UpExtended(RCtrl), Up(LShift), Up(Win)},
         {Down(LAlt), DownExtended(RCtrl), Down(LShift), Down(Win), MaskDown, MaskUp}},
        {"bits-12-and-up-ignored", 0xF100, {VK_LSHIFT}, {}, {Up(LShift)}, {Down(LShift)}},
    };
    for (const HeldCase& c : cases) {
        sim::Reset();
        for (int vk : c.held) sim::SetKeyDown(vk);
        for (int vk : c.released) sim::SetKeyReleased(vk);
        const HeldModifiers held = ReadHeldModifiers(c.code);
        EXPECT_TRUE(sim::KeyEvents().empty()) << c.behaviour << ": reading sends nothing";
        ReleaseModifiers(held);
        EXPECT_EQ(sim::Describe(sim::KeyEvents()), sim::Describe(c.release)) << c.behaviour;
        sim::ClearKeyEvents();
        RestoreModifiers(held);
        EXPECT_EQ(sim::Describe(sim::KeyEvents()), sim::Describe(c.restore)) << c.behaviour;
    }
}

}  // namespace
