// Text to ParseKeySequence and ParseKeySpec: any bytes up to a NUL, with the key names filled.
// Every code keeps bits 12-15 clear but InvalidKeyCode (a character no key types), and a sequence
// holds one code per space-separated token that is not invalid.
#include "fuzz/fuzz_support.h"

#include "bindings/key_notation.h"

#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FillKeyNameTable();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);  // cut at the first NUL below
    const char* terminated = text.c_str();

    KeyCode parsed = ParseKeySpec(terminated);
    FUZZ_CHECK((parsed & 0xF000) == 0 || parsed == InvalidKeyCode);

    KeySequence sequence = ParseKeySequence(terminated);
    size_t tokens = 0;
    for (const char* p = terminated; *p != '\0'; ++p) {
        if (*p == ' ' || (p != terminated && p[-1] != ' ')) continue;
        const char* end = p;
        while (*end != '\0' && *end != ' ') ++end;
        if (ParseKeySpec(std::string(p, end).c_str()) != InvalidKeyCode) ++tokens;
    }
    FUZZ_CHECK(sequence.size() == tokens);
    for (int code : sequence) FUZZ_CHECK(code >= 0 && code <= 0x0FFF);
    return 0;
}
