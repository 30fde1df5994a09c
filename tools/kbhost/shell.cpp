// The binding file in the user's editor, its folder in Explorer, the readme, and the Run value
// (shell.h).
#include "tools/kbhost/shell.h"

#include "tools/common/win_util.h"

#include <shellapi.h>

#include <cstring>

namespace {

// Launches an editor through the shell, and reads and writes the current user's Run value. Both
// registry functions build the command with Quoted, so a value written for a path is recognised
// when the same path is asked about.
const char RunKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
const char RunValue[] = "keybind";

std::string Quoted(const char* path) { return std::string("\"") + path + "\""; }

// Runs verb on file (with parameters); false with the system's error code when it fails.
bool Execute(HWND owner, const char* verb, const char* file, const char* parameters, DWORD& error) {
    SHELLEXECUTEINFOA info;
    std::memset(&info, 0, sizeof info);
    info.cbSize = sizeof info;
    // NOASYNC: the verbs run on a thread of their own that pumps no messages, which an
    // activation that goes on after the call (DDE) would need.
    info.fMask = SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC;
    info.hwnd = owner;
    info.lpVerb = verb;
    info.lpFile = file;
    info.lpParameters = parameters;
    info.nShow = SW_SHOWNORMAL;
    if (ShellExecuteExA(&info)) return true;
    error = GetLastError();
    return false;
}

// Runs verb on the file at path, else opens it in Notepad; false, with error beginning with
// failure and quoting both of the system's messages, when neither opens it.
bool VerbElseNotepad(HWND owner, const char* verb, const char* path, const std::string& failure,
                     std::string& error) {
    DWORD verbError = 0;
    if (Execute(owner, verb, path, nullptr, verbError)) return true;
    const std::string quoted = Quoted(path);
    DWORD notepadError = 0;
    if (Execute(owner, "open", "notepad.exe", quoted.c_str(), notepadError)) return true;
    error = failure + ": its \"" + verb + "\" verb: " + SystemMessage(verbError) + "; Notepad: " +
            SystemMessage(notepadError);
    return false;
}

}  // namespace

bool OpenInEditor(HWND owner, const char* path, std::string& error) {
    return VerbElseNotepad(owner, "edit", path, std::string("cannot open ") + path + " in an editor", error);
}

bool OpenFolder(HWND owner, const char* bindingPath, std::string& error) {
    char folderPath[MAX_PATH];
    lstrcpynA(folderPath, bindingPath, MAX_PATH);
    const std::string folder = StripFileName(folderPath) ? std::string(folderPath) : std::string(".");
    const DWORD attributes = GetFileAttributesA(folder.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        const DWORD missing = attributes == INVALID_FILE_ATTRIBUTES ? GetLastError() : ERROR_DIRECTORY;
        error = "cannot open the folder " + folder + ": " + SystemMessage(missing, "the folder");
        return false;
    }
    // Explorer's /select opens the folder with the file selected; a file that is not there would
    // make it open some other folder, so the folder alone is opened then.
    const bool there = GetFileAttributesA(bindingPath) != INVALID_FILE_ATTRIBUTES;
    const std::string parameters = there ? "/select," + Quoted(bindingPath) : Quoted(folder.c_str());
    DWORD explorerError = 0;
    if (Execute(owner, "open", "explorer.exe", parameters.c_str(), explorerError)) return true;
    error = "cannot open the folder " + folder + " in Explorer: " + SystemMessage(explorerError, "the folder");
    return false;
}

bool OpenHelp(HWND owner, const char* readmePath, std::string& error) {
    if (GetFileAttributesA(readmePath) == INVALID_FILE_ATTRIBUTES) {
        error = std::string("cannot find ") + readmePath + ": " + SystemMessage(GetLastError());
        return false;
    }
    return VerbElseNotepad(owner, "open", readmePath, std::string("cannot open ") + readmePath, error);
}

bool StartsWithWindows(const char* programPath) {
    UniqueRegKey key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, RunKey, 0, KEY_QUERY_VALUE, key.Put()) != ERROR_SUCCESS) return false;
    // Room for a path of 259 characters, two quotes and the terminator, 262 bytes in all, and one
    // spare byte. The spare is kept from the query and stays zero, so a value stored without a
    // terminator still ends. A longer value fails the query and counts as off.
    char value[MAX_PATH + 3] = {};
    DWORD type = 0;
    DWORD size = sizeof value - 1;
    if (RegQueryValueExA(key.get(), RunValue, nullptr, &type, reinterpret_cast<BYTE*>(value), &size) != ERROR_SUCCESS)
        return false;
    return (type == REG_SZ || type == REG_EXPAND_SZ) && lstrcmpiA(value, Quoted(programPath).c_str()) == 0;
}

bool SetStartWithWindows(bool on, const char* programPath, std::string& error) {
    UniqueRegKey key;
    LONG status = RegCreateKeyExA(HKEY_CURRENT_USER, RunKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, key.Put(), nullptr);
    if (status != ERROR_SUCCESS) {
        error =
            std::string("cannot open HKEY_CURRENT_USER\\") + RunKey + ": " + SystemMessage(static_cast<DWORD>(status));
        return false;
    }
    if (on) {
        const std::string command = Quoted(programPath);
        // The size of a REG_SZ includes its terminator: C:\kb\kbhostw.exe has 17 characters, 19
        // with quotes, so 20 bytes are written.
        status = RegSetValueExA(key.get(), RunValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(command.c_str()),
                                static_cast<DWORD>(command.size() + 1));
    } else {
        status = RegDeleteValueA(key.get(), RunValue);
        // A value that is already absent is what off asks for, so turning it off twice succeeds.
        if (status == ERROR_FILE_NOT_FOUND) status = ERROR_SUCCESS;
    }
    if (status != ERROR_SUCCESS) {
        error = std::string(on ? "cannot write" : "cannot delete") + " the value " + RunValue +
                " under HKEY_CURRENT_USER\\" + RunKey + ": " + SystemMessage(static_cast<DWORD>(status));
        return false;
    }
    return true;
}
