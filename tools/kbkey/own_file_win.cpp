// On Windows the file beside kbkey.exe is composed as the module composes the path of its own.
#include "tools/kbkey/commands.h"

#include "tools/common/win_util.h"

bool OwnBindingFile(std::string& path, std::string& error) {
    char composed[MAX_PATH];
    if (!PathBesideModule(nullptr, BindingFileName, composed)) {
        error = "the folder of kbkey.exe is too long a path for keybind.dll; name the FILE";
        return false;
    }
    path = composed;
    return true;
}
