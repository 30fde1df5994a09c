// Natively kbkey is a Linux program: its folder is that of the file /proc/self/exe names.
#include "tools/kbkey/commands.h"

#include <unistd.h>

#include <vector>

bool OwnBindingFile(std::string& path, std::string& error) {
    std::vector<char> program(4096);
    const ssize_t length = readlink("/proc/self/exe", program.data(), program.size());
    if (length <= 0 || static_cast<size_t>(length) >= program.size()) {
        error = "cannot find kbkey's own folder; name the FILE";
        return false;
    }
    std::string folder(program.data(), static_cast<size_t>(length));
    folder.resize(folder.rfind('/') + 1);
    path = folder + BindingFileName;
    return true;
}
