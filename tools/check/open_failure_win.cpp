// Why a file cannot be opened, on Windows: the system's message for the error of CreateFileA.
#include "tools/check/open_failure.h"

#include "tools/common/win_util.h"

#include <shellapi.h>

namespace {

// True when path is the ANSI form of an argument of this program's command line that the ANSI code
// page could not represent: the path that was opened is then not the one that was given.
bool LostLetters(const char* path) {
    int count = 0;
    const UniqueLocal<wchar_t**> arguments(CommandLineToArgvW(GetCommandLineW(), &count));
    if (!arguments.valid()) return false;
    bool lost = false;
    for (int i = 1; i < count && !lost; ++i)
        lost = !AnsiHolds(arguments.get()[i]) && AnsiOf(arguments.get()[i]) == path;
    return lost;
}

}  // namespace

std::string NotRegularFileText(const char* path) {
    const DWORD attributes = GetFileAttributesA(path);
    if (attributes == INVALID_FILE_ATTRIBUTES) return "";
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return "it is a folder";
    if ((attributes & FILE_ATTRIBUTE_DEVICE) != 0) return "it is a device, not a regular file";
    // Opened for no access at all, which reads nothing and waits for nobody, to ask what it is.
    const UniqueFile file(CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                      OPEN_EXISTING, 0, nullptr));
    if (!file.valid()) return "";
    switch (GetFileType(file.get())) {
    case FILE_TYPE_PIPE: return "it is a named pipe, not a regular file";
    case FILE_TYPE_CHAR: return "it is a device, not a regular file";
    default: return "";
    }
}

std::string OpenFailureText(const char* path) {
    // Read the error first: anything called before it may change it.
    const DWORD error = GetLastError();
    if (LostLetters(path))
        return "its path holds letters that this system's ANSI code page " + std::to_string(GetACP()) +
               " cannot represent, and keybind reads paths in that code page; move the file to a folder whose path "
               "holds none of them";
    const DWORD attributes = GetFileAttributesA(path);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return "it is a folder";
    std::string message = SystemText(error, path);
    while (!message.empty() && (message.back() == '.' || message.back() == ' '))
        message.pop_back();
    if (message.empty()) message = "error " + std::to_string(error);
    return message;
}
