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
    // How long the message loop may wait before the file must be looked at again (INFINITE: until
    // the handle).
    DWORD WaitMs() const;
    // After the handle was set: asks for the next change, so that none is missed.
    void Changed();
    // What the host sees of the file now, without opening it. A look at the file system, which may
    // wait (a folder on a network): the host makes it on a thread of its own.
    WatchedFile Look() const;
    // The file as Look saw it, after the handle was set or the wait ran out: true when it has
    // settled since it changed and is to be checked now.
    bool Settled(const WatchedFile& file);
    // The host is about to check the file some other way (Restart bindings, Resume): the watch goes
    // on from the file as Look saw it then.
    void Rebase(const WatchedFile& file);

private:
    UniqueChangeNotification notification_;
    char path_[MAX_PATH] = {};
    SettleState state_ = {};
};
