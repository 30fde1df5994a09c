// Keys typed ahead of a binding, on the simulated thread's queue: keys typed all at once, before
// the program takes any, then the program's message loop with the hook installed; what the program
// receives, in the key notation. Each row runs where the system leaves a key message at the head
// of the queue while the hook runs for it (as Wine 8 does) and where it takes it out first.
#include "hook/hook_proc.h"
#include "hook/type_ahead.h"
#include "module/module.h"

#include "bindings/binding_table.h"
#include "bindings/key_notation.h"
#include "platform/sim_win32.h"
#include "tests/support/binding_rows.h"
#include "tests/support/key_names.h"
#include "tests/support/sim_vocabulary.h"
#include "tests/support/test_support.h"

#include <sstream>
#include <string>
#include <vector>

namespace {

const std::vector<std::pair<sim::HookedMessage, const char*>> Rules = {
    {sim::HookedMessage::StaysQueued, "trigger-stays-queued"}, {sim::HookedMessage::TakenFirst, "trigger-taken-first"}};

// The modifiers as the typed keys name them.
int ModifierKey(const std::string& name) {
    if (name == "Ctrl") return VK_LCONTROL;
    if (name == "Shift") return VK_LSHIFT;
    if (name == "Alt") return VK_LMENU;
    return 0;
}

// Types keys, space-separated: "a" or "HOME" is a press and release of the key, "C-a" the same
// with Ctrl around it; "+Ctrl", "+a" hold a key down (again: an auto-repeat), "-Ctrl", "-a" let it
// go.
void Type(const std::string& keys) {
    std::istringstream words(keys);
    std::string word;
    while (words >> word) {
        if (word[0] == '+' || word[0] == '-') {
            const std::string name = word.substr(1);
            const int modifier = ModifierKey(name);
            sim::TypeKey(modifier != 0 ? modifier : VirtualKeyOf(ParseKeySpec(name.c_str())), word[0] == '+');
            continue;
        }
        const KeyCode code = ParseKeySpec(word.c_str());
        if (code & KeyCtrl) sim::TypeKey(VK_LCONTROL, true);
        sim::TypeKey(VirtualKeyOf(code), true);
        sim::TypeKey(VirtualKeyOf(code), false);
        if (code & KeyCtrl) sim::TypeKey(VK_LCONTROL, false);
    }
}

// The key-downs that the program received, but the modifiers' own and the mask key's, each with
// the modifiers that its key state showed then: "b HOME x", "C-e". Letters in lower case, as the
// notation types them.
std::string Received(const std::vector<sim::TakenMessage>& taken) {
    std::string out;
    for (const sim::TakenMessage& t : taken) {
        const int vk = static_cast<int>(VirtualKeyOf(t.msg.wParam));
        if (t.msg.message != WM_KEYDOWN && t.msg.message != WM_SYSKEYDOWN) continue;
        if (vk == VK_CONTROL || vk == VK_SHIFT || vk == VK_MENU || vk == MaskKey) continue;
        std::string name = VirtualKeyText(vk);
        if (vk >= 'A' && vk <= 'Z') name = std::string(1, static_cast<char>(vk - 'A' + 'a'));
        out += (out.empty() ? "" : " ") + std::string(t.ctrl ? "C-" : "") + (t.alt ? "M-" : "") + (t.shift ? "S-" : "") +
               name;
    }
    return out;
}

// A process of a program: the module attached with the table of the rows, its hook installed by a
// host elsewhere, on the given rule of the system.
void StartProgram(const std::vector<ModeRow>& modes, sim::HookedMessage rule) {
    PrepareKeyPress(modes, InEdit, {});
    FillKeyNameTable();  // as the attach fills it
    ASSERT_EQ(Keybind_SetHook(), 1);
    HookInstalledHere = false;
    sim::SetHookedMessage(rule);
}

const ModeRow Editing{"Edit", "", "", {{"C-a", "HOME", true}, {"C-e", "END", true}, {"C-f", "RIGHT", true},
                                       {"C-b", "LEFT", true}}};

TEST(TypeAhead, KeysTypedAheadComeOutInTheOrderTheyWereTyped) {
    struct Case {
        const char* behaviour;
        std::vector<ModeRow> modes;
        const char* typed;
        const char* received;
    };
    const Case cases[] = {
        {"keys-behind-a-trigger-come-after-its-sequence", {Editing}, "b C-a x y", "b HOME x y"},
        {"a-queued-trigger-fires-in-its-turn", {Editing}, "C-a x C-e y", "HOME x END y"},
        {"ctrl-held-across-queued-keys-fires-each", {Editing}, "+Ctrl f f b -Ctrl x", "RIGHT RIGHT LEFT x"},
        {"ctrl-released-between-queued-keys-types-plainly", {Editing}, "+Ctrl f -Ctrl f +Ctrl f -Ctrl",
         "RIGHT f RIGHT"},
        {"rolled-keys-fire-in-order", {Editing}, "+Ctrl +f +b -f +e -b -e -Ctrl x", "RIGHT LEFT END x"},
        {"shift-typed-ahead-keeps-its-side", {Editing}, "C-a +Shift x -Shift y", "HOME S-x y"},
        {"binding-added-to-its-trigger-comes-before-the-keys-behind", {{"Edit", "", "", {{"C-a", "HOME"}}}},
         "C-a x", "C-a HOME x"},
        {"auto-repeats-of-a-trigger-each-fire-once", {Editing}, "+Ctrl +f +f +f -f -Ctrl", "RIGHT RIGHT RIGHT"},
    };
    for (const auto& rule : Rules) {
        for (const Case& c : cases) {
            StartProgram(c.modes, rule.first);
            Type(c.typed);
            EXPECT_EQ(Received(sim::ProgramTakesKeys()), c.received) << c.behaviour << " (" << rule.second << ")";
            EXPECT_EQ(sim::QueuedKeys() + sim::PostedMessages(), 0u) << c.behaviour << " (" << rule.second << ")";
        }
    }
}

// The room for kept keys is bounded: the keys beyond it, still queued ahead of what the binding
// sends, are taken in further rounds, each sent behind the one before, so that they too keep their
// place. Twice and three times the room, with a trigger among the keys beyond it.
TEST(TypeAhead, KeysBeyondTheRoomFollowInRounds) {
    for (int rooms : {2, 3}) {
        std::string typed = "C-a";
        std::string expected = "HOME";
        for (int i = 0; i < rooms * TypedAhead::Room / 2; ++i) {
            const std::string key = i == TypedAhead::Room / 2 + 3 ? "C-e" : std::string(1, static_cast<char>('b' + i % 24));
            typed += " " + key;
            expected += " " + std::string(key == "C-e" ? "END" : key);
        }
        for (const auto& rule : Rules) {
            StartProgram({Editing}, rule.first);
            Type(typed);
            EXPECT_EQ(Received(sim::ProgramTakesKeys()), expected) << rooms << " rooms, " << rule.second;
            EXPECT_EQ(sim::QueuedKeys() + sim::PostedMessages(), 0u) << rooms << " rooms, " << rule.second;
        }
    }
}

// When SendInput takes only part of the keystrokes (another desktop, a program of higher
// integrity), the kept keys that did not go in are posted to their window: they arrive, as posted
// messages come before input, ahead of what did go in, but none is lost.
TEST(TypeAhead, KeptKeysThatSendInputRefusesArePosted) {
    struct Case {
        const char* behaviour;
        int limit;
        const char* received;
    };
    const Case cases[] = {
        {"all-refused-kept-keys-still-arrive", 0, "x y"},
        {"binding-in-but-kept-keys-refused", 3, "x y HOME"},
        {"some-kept-keys-in-the-rest-posted", 6, "x y HOME"},
    };
    for (const Case& c : cases) {
        StartProgram({Editing}, sim::HookedMessage::StaysQueued);
        Type("C-a x y");
        sim::LimitSendInput(c.limit);
        const std::string received = Received(sim::ProgramTakesKeys());
        EXPECT_EQ(received, c.received) << c.behaviour;
    }
}

// Keys that the module sends set off bindings in their turn, to a depth of three: a chain of
// bindings works, and one that feeds back into itself stops.
TEST(TypeAhead, ChainsOfBindingsStopAtTheDepthBound) {
    struct Case {
        const char* behaviour;
        std::vector<BindingRow> bindings;
        const char* typed;
        const char* received;
    };
    const Case cases[] = {
        {"chain-of-two-fires", {{"C-a", "C-e", true}, {"C-e", "END", true}}, "C-a", "END"},
        {"chain-of-three-fires", {{"C-a", "C-b", true}, {"C-b", "C-e", true}, {"C-e", "END", true}}, "C-a", "END"},
        {"chain-of-four-stops-at-the-third", {{"C-a", "C-b", true}, {"C-b", "C-d", true}, {"C-d", "C-e", true},
                                              {"C-e", "END", true}},
         "C-a", "C-e"},
        {"binding-feeding-back-stops-after-three-rounds", {{"C-e", "x C-e", true}}, "C-e", "x x x C-e"},
        {"binding-feeding-back-twice-stops-as-well", {{"C-e", "C-e C-e", true}}, "C-e",
         "C-e C-e C-e C-e C-e C-e C-e C-e"},
        {"each-typed-key-starts-afresh", {{"C-e", "x C-e", true}}, "C-e C-e", "x x x C-e x x x C-e"},
        {"key-without-modifiers-bound-to-itself-stops", {{"RIGHT", "RIGHT"}}, "RIGHT", "RIGHT RIGHT RIGHT RIGHT"},
        {"key-replaced-by-itself-stops", {{"RIGHT", "RIGHT", true}}, "RIGHT", "RIGHT"},
    };
    for (const auto& rule : Rules) {
        for (const Case& c : cases) {
            StartProgram({{"Edit", "", "", c.bindings}}, rule.first);
            Type(c.typed);
            EXPECT_EQ(Received(sim::ProgramTakesKeys()), c.received) << c.behaviour << " (" << rule.second << ")";
        }
    }
}

}  // namespace
