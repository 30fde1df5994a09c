// Why a file cannot be opened, on Windows: the system's message for the error of CreateFileA.
#include "tools/check/open_failure.h"

#include "tools/common/win_util.h"

std::string OpenFailureText(const char* path) {
    // Read the error first: anything called before it may change it.
    const DWORD error = GetLastError();
    const DWORD attributes = GetFileAttributesA(path);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return "it is a folder";
    std::string message = SystemText(error);
    while (!message.empty() && (message.back() == '.' || message.back() == ' '))
        message.pop_back();
    if (message.empty()) message = "error " + std::to_string(error);
    return message;
}
