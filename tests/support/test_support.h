// Shared by the unit tests: what differs between the simulated layer and the real Win32, and the
// one reset of the module's state.
#pragma once

#include <gtest/gtest.h>

// Makes the ANSI code page cp current where the test can: the simulated layer switches to it;
// on Windows it answers whether the system runs on it (Wine: LC_ALL=ja_JP.UTF-8 gives 932).
bool UseCodePage(unsigned cp);

#define REQUIRE_CODE_PAGE(cp)                                                          \
    do {                                                                               \
        if (!UseCodePage(cp)) GTEST_SKIP() << "runs on the ANSI code page " << (cp); \
    } while (0)

// The module's globals as in a process that has just mapped the module, before its attach:
// BindingTable and KeyNameTable empty, ModuleInstance and SharedHookHandle null, no skipped calls
// counted, HookInstalledHere false.
void ResetModuleGlobals();

// A fresh process: the module's globals reset and, natively, a fresh simulated machine as well.
// The test main's listener calls it before every test; a table whose rows each stand for a new
// process calls it before each row.
void StartFreshProcess();

// Makes every test start with StartFreshProcess; the test mains call it once, before running.
void StartEveryTestInAFreshProcess();
