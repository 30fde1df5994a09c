// Test main for the Windows build: the portable tests against the real Win32 (under Wine), each
// starting with the module's globals as in a fresh process.
//
// --code-page=N makes the run refuse to start unless the system's ANSI code page is N. The tests
// that need a code page skip themselves on any other, so without this check a run meant for 932
// on a system that gives 1252 would pass while testing none of the double-byte cases.
#include "platform/win32.h"
#include "tests/support/test_support.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

bool UseCodePage(unsigned cp) { return GetACP() == cp; }

void StartFreshProcess() { ResetModuleGlobals(); }

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);

    const char flag[] = "--code-page=";
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], flag, sizeof flag - 1) == 0) {
            char* end = nullptr;
            unsigned long expected = std::strtoul(argv[i] + sizeof flag - 1, &end, 10);
            if (end == argv[i] + sizeof flag - 1 || *end != '\0') {
                std::fprintf(stderr, "kb_unit: error: bad value in '%s' (a code page number)\n", argv[i]);
                return 2;
            }
            if (GetACP() != expected) {
                std::fprintf(stderr,
                             "kb_unit: error: this run is for the ANSI code page %lu, but the system "
                             "runs on %u (under Wine the locale chooses it: LC_ALL=ja_JP.UTF-8 gives 932)\n",
                             expected, GetACP());
                return 2;
            }
            std::printf("kb_unit: running on the ANSI code page %u\n", GetACP());
        } else {
            std::fprintf(stderr, "kb_unit: error: unknown argument '%s'\n", argv[i]);
            return 2;
        }
    }
    StartEveryTestInAFreshProcess();
    return RUN_ALL_TESTS();
}
