// Why a file cannot be opened, natively: the C library's words for what open() and stat() say.
#include "tools/check/open_failure.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// The path as the simulated layer opens it.
std::string UnixPath(const char* path) {
    std::string unix = path;
    for (char& c : unix)
        if (c == '\\') c = '/';
    return unix;
}

}  // namespace

std::string NotRegularFileText(const char* path) {
    struct stat st;
    if (stat(UnixPath(path).c_str(), &st) != 0 || S_ISREG(st.st_mode)) return "";
    if (S_ISDIR(st.st_mode)) return "it is a folder";
    if (S_ISFIFO(st.st_mode)) return "it is a named pipe (FIFO), not a regular file";
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return "it is a device, not a regular file";
    if (S_ISSOCK(st.st_mode)) return "it is a socket, not a regular file";
    return "it is not a regular file";
}

std::string OpenFailureText(const char* path) {
    const std::string unix = UnixPath(path);
    struct stat st;
    if (stat(unix.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return "it is a folder";
    const int fd = open(unix.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        close(fd);
        return "it is not a regular file";
    }
    return std::strerror(errno);
}
