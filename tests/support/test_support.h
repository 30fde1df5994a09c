// Shared by the unit tests: what differs between the simulated layer and the real Win32.
#pragma once

#include <gtest/gtest.h>

// Makes the ANSI code page cp current where the test can: the simulated layer switches to it;
// on Windows it answers whether the system runs on it (Wine: LC_ALL=ja_JP.UTF-8 gives 932).
bool UseCodePage(unsigned cp);

#define REQUIRE_CODE_PAGE(cp)                                                          \
    do {                                                                               \
        if (!UseCodePage(cp)) GTEST_SKIP() << "runs on the ANSI code page " << (cp); \
    } while (0)
