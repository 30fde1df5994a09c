// The path helpers on arbitrary bytes in a buffer of exactly MAX_PATH (260) bytes, on code page
// 1252 or 932, and LoadBindings with the same bytes as the module's path (which may be longer than
// MAX_PATH and then comes back without a NUL). Each helper keeps the path NUL-terminated inside
// the buffer, answers positions inside the path, and grows it only by what fits.
//
// Input: a control byte (bit 0 code page; the byte itself is also the character FindLastChar
// looks for), then the path up to the first NUL (at most 259 bytes are kept), then the name that
// AppendFileName appends.
#include "fuzz/fuzz_support.h"

#include "bindings/key_code.h"
#include "bindings/load_bindings.h"
#include "bindings/module_path.h"
#include "platform/sim_win32.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

namespace {

// A fresh heap buffer of exactly MAX_PATH bytes, so that a byte written or read beyond it is
// caught, holding path and a NUL; the bytes after the NUL are filled with a marker.
std::unique_ptr<char[]> PathBuffer(const std::string& path) {
    std::unique_ptr<char[]> buffer(new char[MAX_PATH]);
    std::memset(buffer.get(), 0x7F, MAX_PATH);
    std::memcpy(buffer.get(), path.data(), path.size());
    buffer[path.size()] = '\0';
    return buffer;
}

size_t Length(const char* buffer) {
    const void* nul = std::memchr(buffer, '\0', MAX_PATH);
    FUZZ_CHECK(nul != nullptr);
    return static_cast<size_t>(static_cast<const char*>(nul) - buffer);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in = SplitControlByte(data, size);
    sim::Reset();
    sim::SetCodePage(CodePageOf(in.control));

    const char* nul = std::find(in.begin, in.end, '\0');
    std::string path(in.begin, std::min<size_t>(static_cast<size_t>(nul - in.begin), MAX_PATH - 1));
    std::string name(nul < in.end ? nul + 1 : in.end, in.end);
    name = name.c_str();  // up to its own NUL
    const size_t length = path.size();

    {
        std::unique_ptr<char[]> buffer = PathBuffer(path);
        short character = static_cast<short>(static_cast<signed char>(in.control));
        const char* found = FindLastChar(buffer.get(), buffer.get() + length, character);
        if (found) FUZZ_CHECK(found >= buffer.get() && found < buffer.get() + length && *found == static_cast<char>(in.control));
        const char* part = FindFileNamePart(buffer.get());
        FUZZ_CHECK(part >= buffer.get() && part <= buffer.get() + length);
        BOOL ends = EndsWithBackslash(buffer.get());
        if (ends) FUZZ_CHECK(length > 0 && buffer[length - 1] == '\\');
    }
    {
        std::unique_ptr<char[]> buffer = PathBuffer(path);
        char* terminator = AppendBackslash(buffer.get());
        size_t after = Length(buffer.get());
        if (terminator) {
            FUZZ_CHECK(terminator == buffer.get() + after && buffer[after - 1] == '\\');
            FUZZ_CHECK(after == length || after == length + 1);
        } else {
            FUZZ_CHECK(after == length);
        }
    }
    {
        std::unique_ptr<char[]> buffer = PathBuffer(path);
        BOOL appended = AppendFileName(buffer.get(), name.c_str());
        size_t after = Length(buffer.get());
        FUZZ_CHECK(std::memcmp(buffer.get(), path.data(), length) == 0);
        if (appended && !name.empty())
            FUZZ_CHECK(after >= name.size() && std::memcmp(buffer.get() + after - name.size(), name.data(), name.size()) == 0);
        if (!appended) FUZZ_CHECK(after <= length + 1);
    }
    {
        std::unique_ptr<char[]> buffer = PathBuffer(path);
        BOOL stripped = StripFileName(buffer.get());
        size_t after = Length(buffer.get());
        FUZZ_CHECK(stripped ? after < length : after == length);
        FUZZ_CHECK(std::memcmp(buffer.get(), path.data(), after) == 0);
    }

    // The whole input, NULs and all and of any length, as the path GetModuleFileNameA answers.
    sim::SetModuleFileName(std::string(in.begin, in.end));
    LoadBindings(nullptr);
    std::vector<std::string> lines = sim::DebugOutput();
    FUZZ_CHECK(lines.size() == 1 && lines[0].size() < MAX_PATH);
    FUZZ_CHECK(sim::OpenFileObjects() == 0);
    BindingModeList().swap(BindingTable);
    return 0;
}
