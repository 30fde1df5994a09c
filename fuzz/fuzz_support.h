// What the fuzz targets share: the first input byte as a control byte, a check that stops the run
// with a message when a property of the code under test does not hold, and the comparison of two
// binding tables.
#pragma once

#include "bindings/binding_table.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

// Fails the run: libFuzzer records the input that got here as a crash.
#define FUZZ_CHECK(condition)                                                                \
    do {                                                                                     \
        if (!(condition)) {                                                                  \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                    \
        }                                                                                    \
    } while (0)

// The first byte of an input chooses how the rest is used; bit 0 is always the ANSI code page
// (0: 1252, 1: 932). An empty input has no control byte and is taken as all bits clear.
struct FuzzInput {
    unsigned control;
    const char* begin;
    const char* end;
};

inline FuzzInput SplitControlByte(const uint8_t* data, size_t size) {
    if (size == 0) return FuzzInput{0, reinterpret_cast<const char*>(data), reinterpret_cast<const char*>(data)};
    const char* bytes = reinterpret_cast<const char*>(data);
    return FuzzInput{data[0], bytes + 1, bytes + size};
}

inline unsigned CodePageOf(unsigned control) { return (control & 1) ? 932u : 1252u; }

// A temporary folder made once per run for the binding file that a target writes, and removed
// with the file when the run ends. Gives the folder, or "" when none could be made.
inline std::string& BindingFolder() {
    static std::string folder;
    return folder;
}
inline std::string MakeBindingFolder() {
    char pattern[] = "/tmp/kbfuzz.XXXXXX";
    if (mkdtemp(pattern) == nullptr) return "";
    BindingFolder() = pattern;
    std::atexit([] {
        unlink((BindingFolder() + "/kbkey.xml").c_str());
        rmdir(BindingFolder().c_str());
    });
    return BindingFolder();
}

// True when the two tables have the same modes, filters and bindings, in the same order.
inline bool SameTables(const BindingModeList& a, const BindingModeList& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::memcmp(&a[i].filters, &b[i].filters, sizeof a[i].filters) != 0) return false;
        if (a[i].commands != b[i].commands) return false;
    }
    return true;
}
