// What keybind's Windows programs (kbhost, kbkey.exe, the test programs) share: the owners of
// their handles (UniqueAny, unique_any.h), the system's text for an error code, the path of a file
// beside a module, and the ANSI form of a wide text.
#pragma once

#include "bindings/module_path.h"
#include "platform/win32.h"
#include "tools/common/message_inserts.h"
#include "tools/common/unique_any.h"

#include <cstring>
#include <string>

// The handles of the Windows programs (UniqueAny), each closed as its kind must be.
typedef UniqueAny<ClosedAtNull<HKEY, RegCloseKey>> UniqueRegKey;          // an open registry key
typedef UniqueAny<ClosedAtNull<HMENU, DestroyMenu>> UniqueMenu;           // a menu that no window holds
typedef UniqueAny<ClosedAtNull<HWND, DestroyWindow>> UniqueWindow;        // a window, with its children
typedef UniqueAny<ClosedAtNull<HICON, DestroyIcon>> UniqueIcon;           // an icon loaded without LR_SHARED
typedef UniqueAny<ClosedAtNull<HFONT, DeleteObject>> UniqueFont;          // GDI objects the program made
typedef UniqueAny<ClosedAtNull<HBRUSH, DeleteObject>> UniqueBrush;
typedef UniqueAny<ClosedAtNull<HMODULE, FreeLibrary>> UniqueModule;       // a loaded module
// A change notification on a folder (FindFirstChangeNotificationA).
typedef UniqueAny<ClosedAtInvalid<FindCloseChangeNotification>> UniqueChangeNotification;
// Memory that the system allocated for the caller (FormatMessageA, CommandLineToArgvW), as a T.
template <class T>
using UniqueLocal = UniqueAny<ClosedAtNull<T, LocalFree>>;

// The system's message for an error code, without its line break; empty when it has none. A
// message that names the file or program the call was about ("%1 is not a valid Win32
// application.") names subject there.
inline std::string SystemText(DWORD error, const std::string& subject) {
    UniqueLocal<char*> text;
    const DWORD length = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                            FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, error, 0, reinterpret_cast<char*>(text.Put()), 0, nullptr);
    std::string message;
    if (length > 0 && text.valid()) message.assign(text.get(), length);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' '))
        message.pop_back();
    return FillInserts(message, subject);
}

// The system's message with its code, e.g. "Access is denied. (error 5)"; subject names the file or
// program where the message has a place for it (SystemText), "the file" when not given.
inline std::string SystemMessage(DWORD error, const std::string& subject = "the file") {
    const std::string code = "error " + std::to_string(error);
    const std::string message = SystemText(error, subject);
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
