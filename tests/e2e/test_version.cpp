// Reads the version resource of binaries as Explorer's Properties show it, through
// GetFileVersionInfoA, for the end-to-end tests.
//
//   test_version FILE...
//
// For each file, one line per field: "NAME fixed FILEVERSION PRODUCTVERSION" from the fixed part
// (a.b.c.d), then "NAME FIELD VALUE" for ProductName, FileDescription, FileVersion, ProductVersion
// and OriginalFilename, where NAME is the file's name without its folder. Exit status 1 when a
// file has no version resource.
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string Dotted(DWORD high, DWORD low) {
    return std::to_string(HIWORD(high)) + "." + std::to_string(LOWORD(high)) + "." + std::to_string(HIWORD(low)) + "." +
           std::to_string(LOWORD(low));
}

int Report(const char* path) {
    std::string name = path;
    const size_t slash = name.find_last_of("\\/");
    if (slash != std::string::npos) name = name.substr(slash + 1);
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeA(path, &handle);
    std::vector<char> info(size);
    if (size == 0 || !GetFileVersionInfoA(path, 0, size, info.data())) {
        std::fprintf(stderr, "test_version: %s has no version resource (error %lu)\n", path, GetLastError());
        return 1;
    }
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    if (!VerQueryValueA(info.data(), "\\", reinterpret_cast<void**>(&fixed), &length) || fixed == nullptr) {
        std::fprintf(stderr, "test_version: %s has no fixed version\n", path);
        return 1;
    }
    std::printf("%s fixed %s %s\n", name.c_str(), Dotted(fixed->dwFileVersionMS, fixed->dwFileVersionLS).c_str(),
                Dotted(fixed->dwProductVersionMS, fixed->dwProductVersionLS).c_str());
    struct Translation {
        WORD language;
        WORD codePage;
    }* translation = nullptr;
    if (!VerQueryValueA(info.data(), "\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation), &length) ||
        length < sizeof *translation) {
        std::fprintf(stderr, "test_version: %s has no translation\n", path);
        return 1;
    }
    for (const char* field : {"ProductName", "FileDescription", "FileVersion", "ProductVersion", "OriginalFilename"}) {
        char query[96];
        std::snprintf(query, sizeof query, "\\StringFileInfo\\%04x%04x\\%s", translation->language,
                      translation->codePage, field);
        char* value = nullptr;
        if (!VerQueryValueA(info.data(), query, reinterpret_cast<void**>(&value), &length) || value == nullptr)
            value = const_cast<char*>("(none)");
        std::printf("%s %s %s\n", name.c_str(), field, value);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    _setmode(_fileno(stdout), _O_BINARY);
    if (argc < 2) {
        std::fprintf(stderr, "usage: test_version FILE...\n");
        return 2;
    }
    int status = 0;
    for (int i = 1; i < argc; ++i)
        if (Report(argv[i]) != 0) status = 1;
    return status;
}
