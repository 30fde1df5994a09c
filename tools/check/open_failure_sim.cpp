// Why a file cannot be opened, natively: the C library's words for what open() and stat() say.
#include "tools/check/open_failure.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

std::string OpenFailureText(const char* path) {
    std::string unix = path;
    for (char& c : unix)
        if (c == '\\') c = '/';  // as the simulated layer opens it
    struct stat st;
    if (stat(unix.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return "it is a folder";
    const int fd = open(unix.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        close(fd);
        return "it is not a regular file";
    }
    return std::strerror(errno);
}
