// kbhostw's rules that need no Windows: the tooltip of each state, and the fitting of texts into
// the shell's fixed fields at a character's boundary.
#include "tools/kbhost/tray_model.h"

#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// count copies of piece.
std::string Repeat(const std::string& piece, size_t count) {
    std::string text;
    for (size_t i = 0; i < count; ++i) text += piece;
    return text;
}

// A path of exactly length bytes that ends in "\kbkey.xml": "C:\" and as many "a" as it takes.
std::string PathOfLength(size_t length) { return "C:\\" + std::string(length - 13, 'a') + "\\kbkey.xml"; }

// "表" on the code page 932 (Shift_JIS): a lead byte and a second byte that is a backslash.
const std::string Hyo = "\x95\x5C";

// "C:\", 60 of 表 (120 bytes) and "\kbkey.xml": 133 bytes, whose last 103 begin on the second byte
// of a 表.
const std::string DoubleBytePath = "C:\\" + Repeat(Hyo, 60) + "\\kbkey.xml";

const char RemappingHead[] = "keybind: remapping (";

TEST(TrayTip, SaysTheStateAndNamesTheFileWithinTheShellsRoom) {
    struct Case {
        const char* behaviour;
        unsigned codePage;
        TrayState state;
        std::string path;
        std::string expected;
    };
    const Case cases[] = {
        {"short-path-whole", 1252, TrayState::Remapping, "C:\\keybind\\kbkey.xml",
         "keybind: remapping (C:\\keybind\\kbkey.xml)"},
        {"path-that-fills-the-127-bytes-whole", 1252, TrayState::Remapping, PathOfLength(106),
         RemappingHead + PathOfLength(106) + ")"},
        {"one-byte-more-is-shortened-at-its-start", 1252, TrayState::Remapping, PathOfLength(107),
         RemappingHead + ("..." + PathOfLength(107).substr(4)) + ")"},
        {"long-path-keeps-its-end-and-the-file-name", 1252, TrayState::Remapping, PathOfLength(300),
         RemappingHead + ("..." + PathOfLength(300).substr(300 - 103)) + ")"},
        {"single-byte-code-page-cuts-at-the-byte", 1252, TrayState::Remapping, DoubleBytePath,
         RemappingHead + ("..." + DoubleBytePath.substr(30)) + ")"},
        {"double-byte-character-at-the-cut-is-left-out-whole", 932, TrayState::Remapping, DoubleBytePath,
         RemappingHead + ("..." + DoubleBytePath.substr(31)) + ")"},
        {"paused-names-no-file", 1252, TrayState::Paused, PathOfLength(300), "keybind: paused"},
        {"refused-says-why", 1252, TrayState::Refused, "C:\\keybind\\kbkey.xml",
         "keybind: not remapping: a binding in kbkey.xml feeds back into itself"},
    };
    for (const Case& c : cases) {
        StartFreshProcess();
        ASSERT_TRUE(UseCodePage(c.codePage));
        const std::string tip = TrayTip(c.state, c.path);
        EXPECT_EQ(tip, c.expected) << c.behaviour;
        EXPECT_LE(tip.size(), TrayTipRoom) << c.behaviour;
    }
}

TEST(FitText, CutsAtTheEndAtACharactersBoundary) {
    struct Case {
        const char* behaviour;
        unsigned codePage;
        std::string text;
        size_t limit;
        std::string expected;
    };
    const Case cases[] = {
        {"short-text-whole", 1252, "No mistakes.", 64, "No mistakes."},
        {"text-that-fills-the-field-whole", 1252, std::string(63, 'a'), 64, std::string(63, 'a')},
        {"text-as-long-as-the-field-ends-in-dots", 1252, std::string(64, 'a'), 64, std::string(60, 'a') + "..."},
        {"single-byte-code-page-cuts-at-the-byte", 1252, "a" + Repeat(Hyo, 40), 64, "a" + Repeat(Hyo, 29) + "\x95..."},
        {"double-byte-character-at-the-cut-is-left-out-whole", 932, "a" + Repeat(Hyo, 40), 64,
         "a" + Repeat(Hyo, 29) + "..."},
    };
    for (const Case& c : cases) {
        StartFreshProcess();
        ASSERT_TRUE(UseCodePage(c.codePage));
        const std::string fitted = FitText(c.text, c.limit);
        EXPECT_EQ(fitted, c.expected) << c.behaviour;
        EXPECT_LT(fitted.size(), c.limit) << c.behaviour;
    }
}

}  // namespace
