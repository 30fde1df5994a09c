// The hosts' watch of the binding file: a change notification on its folder, so that a save by
// rename, by writing in place, or by deleting and creating anew is seen, and the rule of
// reload_rules.h to wait until the writes have settled.
#pragma once

#include "platform/win32.h"
#include "tools/common/win_util.h"
#include "tools/kbhost/reload_rules.h"

#include <string>

class BindingWatch {
public:
    BindingWatch() = default;
    BindingWatch(const BindingWatch&) = delete;
    BindingWatch& operator=(const BindingWatch&) = delete;

    // Watches the folder of the binding file at path, from the file as it is now. False, with error
    // quoting the system's message, when the folder cannot be watched.
    bool Start(const char* path, std::string& error);
    // Set when the folder changes: the host's message loop waits on it.
    HANDLE handle() const { return notification_.get(); }
    // How long the message loop may wait before Due must be asked (INFINITE: until the handle).
    DWORD WaitMs() const;
    // After the handle was set, or the wait ran out: true when the file has settled since it changed
    // and is to be checked now.
    bool Due();
    // The host has just checked the file some other way (Restart bindings, Resume): the watch goes
    // on from the file as it is now.
    void Rebase();

private:
    UniqueChangeNotification notification_;
    char path_[MAX_PATH] = {};
    SettleState state_ = {};
};
