// SendKeyCode and ReleaseModifiers: KeyCode in, keybd_event list out.
#include "hook/key_synthesis.h"

#include "platform/sim_win32.h"
#include "tests/support/test_support.h"

#include <vector>

namespace {

using sim::Down;
using sim::KeyEvent;
using sim::Up;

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

TEST(ReleaseModifiers, EventLists) {
    const Case cases[] = {
        {"no-modifiers-no-events", 0x0041, {}},
        {"ctrl-only", 0x0246, {Up(Ctrl)}},
        {"press-order-not-reverse", 0x0F41, {Up(Alt), Up(Ctrl), Up(Shift), Up(Win)}},
        {"bits-12-and-up-ignored", 0xF100, {Up(Shift)}},
    };
    for (const Case& c : cases) {
        sim::ClearKeyEvents();
        ReleaseModifiers(c.code);
        EXPECT_EQ(sim::Describe(sim::KeyEvents()), sim::Describe(c.expected)) << c.behaviour;
    }
}

}  // namespace
