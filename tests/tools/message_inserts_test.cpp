// The system's messages with a place for the file they are about: the place is filled, and no
// placeholder is left for the user to read.
#include "tools/common/message_inserts.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(FillInserts, NamesTheFileWhereTheMessageHasAPlaceForIt) {
    struct Case {
        const char* behaviour;
        std::string text;
        std::string expected;
    };
    const std::string path = "C:\\keybind\\keybind.dll";
    const Case cases[] = {
        {"wine-bad-exe-format", "Bad EXE format for %1.", "Bad EXE format for C:\\keybind\\keybind.dll."},
        {"windows-not-a-valid-application", "%1 is not a valid Win32 application.",
         "C:\\keybind\\keybind.dll is not a valid Win32 application."},
        {"two-places", "%1 or %2", "C:\\keybind\\keybind.dll or C:\\keybind\\keybind.dll"},
        {"no-place-stays", "Access is denied.", "Access is denied."},
        {"doubled-percent-stays", "100%% done", "100%% done"},
        {"percent-at-the-end-stays", "50%", "50%"},
        {"percent-before-a-letter-stays", "%s and %0", "%s and %0"},
    };
    for (const Case& c : cases) EXPECT_EQ(FillInserts(c.text, path), c.expected) << c.behaviour;
}

}  // namespace
