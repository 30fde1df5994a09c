// What keybind's Windows programs (kbhost, kbkey.exe, the test programs) share: owners for a
// kernel handle and a loaded module, the system's text for an error code, the path of a file
// beside a module, and the ANSI form of a wide text.
#pragma once

#include "bindings/module_path.h"
#include "platform/win32.h"

#include <cstring>
#include <string>

// A kernel handle (mutex, event, process), closed with CloseHandle; invalid at null.
class UniqueHandle {
public:
    explicit UniqueHandle(HANDLE handle = nullptr) : handle_(handle) {}
    ~UniqueHandle() { Reset(nullptr); }
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;
    HANDLE get() const { return handle_; }
    // Closes the handle held, and holds handle instead.
    void Reset(HANDLE handle) {
        if (handle_ != nullptr) CloseHandle(handle_);
        handle_ = handle;
    }

private:
    HANDLE handle_;
};

// A loaded module, released with FreeLibrary; invalid at null.
class LoadedModule {
public:
    explicit LoadedModule(HMODULE module = nullptr) : module_(module) {}
    ~LoadedModule() { Reset(nullptr); }
    LoadedModule(const LoadedModule&) = delete;
    LoadedModule& operator=(const LoadedModule&) = delete;
    HMODULE get() const { return module_; }
    // Frees the module held, and holds module instead.
    void Reset(HMODULE module) {
        if (module_ != nullptr) FreeLibrary(module_);
        module_ = module;
    }

private:
    HMODULE module_;
};

// The system's message for an error code, without its line break; empty when it has none.
inline std::string SystemText(DWORD error) {
    char* text = nullptr;
    const DWORD length = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                            FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, error, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string message;
    if (length > 0 && text != nullptr) message.assign(text, length);
    if (text != nullptr) LocalFree(text);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' '))
        message.pop_back();
    return message;
}

// The system's message with its code, e.g. "Access is denied. (error 5)".
inline std::string SystemMessage(DWORD error) {
    const std::string code = "error " + std::to_string(error);
    const std::string message = SystemText(error);
    return message.empty() ? code : message + " (" + code + ")";
}

// name in the folder that holds module (null: this program), composed as the module composes the
// path of its binding file. False when the result does not fit in MAX_PATH.
inline bool PathBesideModule(HMODULE module, const char* name, char (&path)[MAX_PATH]) {
    std::memset(path, 0, sizeof path);
    const DWORD length = GetModuleFileNameA(module, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return false;
    StripFileName(path);
    return AppendFileName(path, name) != FALSE;
}

// text (UTF-16) in the ANSI code page. With flags 0, as the system's A functions convert it: a
// letter that the code page lacks becomes a look-alike ("u" for a u with two dots, on some code
// pages) or '?'. With WC_NO_BEST_FIT_CHARS every such letter becomes '?', which shows the user
// where the letters went.
inline std::string AnsiOf(const wchar_t* text, DWORD flags = 0) {
    const int bytes = WideCharToMultiByte(CP_ACP, flags, text, -1, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0) return std::string();
    std::string ansi(static_cast<size_t>(bytes), '\0');
    WideCharToMultiByte(CP_ACP, flags, text, -1, &ansi[0], bytes, nullptr, nullptr);
    ansi.resize(static_cast<size_t>(bytes) - 1);
    return ansi;
}

// True when the ANSI code page holds every letter of text: converted to it and back, text comes
// back as it was, so that its ANSI form names the same file.
inline bool AnsiHolds(const wchar_t* text) {
    const std::string ansi = AnsiOf(text);
    const int letters = MultiByteToWideChar(CP_ACP, 0, ansi.c_str(), -1, nullptr, 0);
    if (letters <= 0) return false;
    std::wstring back(static_cast<size_t>(letters), L'\0');
    MultiByteToWideChar(CP_ACP, 0, ansi.c_str(), -1, &back[0], letters);
    back.resize(static_cast<size_t>(letters) - 1);
    return back == text;
}
