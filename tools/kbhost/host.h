// What keybind's hosts share: kbhost.exe (and its 64-bit build kbhost64.exe) in a console, and
// kbhostw.exe in the notification area. Each is one host per session, loads the module by its full
// path from its own folder, checks the binding file as kbkey check does before it installs the
// hook, refuses a file that feeds back into itself, and removes the hook with retries. The fronts
// (kbhost.cpp, tray_host.cpp) decide how what happens is shown: these functions return their texts.
#pragma once

#include "bindings/binding_publisher.h"
#include "platform/win32.h"
#include "tools/common/win_util.h"
#include "tools/kbhost/host_check.h"
#include "tools/kbhost/host_model.h"

#include <string>
#include <vector>

// What a host program hosts, and the session-wide names of its objects ("Local\" is the session's
// own namespace: the hook is the desktop's, so one host per session is what makes sense).
struct HostFlavour {
    const char* program;      // its name in messages; the program file is this and ".exe"
    const char* module;       // the module it loads from its own folder
    const char* runningName;  // mutex, owned while an instance runs
    const char* stopName;     // event, set to stop it
    bool marksTray;           // creates the event that tells the others kbhostw holds the mutex
};

// kbhost.exe, which holds keybind.dll; kbhost64.exe, the same source built for 64-bit programs,
// under object names of its own so that the two run side by side; and kbhostw.exe, the same host
// without a console, which takes kbhost's objects: the two exclude each other, and kbhost --stop
// stops either.
extern const HostFlavour Flavour32;
extern const HostFlavour Flavour64;
extern const HostFlavour FlavourTray;

// How often a failed Keybind_FreeHook is tried, in all.
const int FreeHookAttempts = 5;

// The one host of a session: the mutex it owns while it runs and the event that stops it.
class HostSession {
public:
    HostSession() = default;
    HostSession(const HostSession&) = delete;
    HostSession& operator=(const HostSession&) = delete;

    // Takes the session's mutex and creates the stop event. False, with error saying why, when
    // another host runs in this session or an object cannot be made.
    bool Open(const HostFlavour& flavour, std::string& error);
    // Open failed because another host holds the session.
    bool alreadyRunning() const { return alreadyRunning_; }
    HANDLE stop() const { return stop_.get(); }
    // Lets go of the mutex. Only after a clean removal of the hook: kbhost --stop waits on the
    // mutex, and an abandoned one tells it that the hook was left behind.
    void Release();

private:
    UniqueHandle running_;
    UniqueHandle stop_;
    UniqueHandle trayMark_;  // kbhostw only: tells the others which host holds the mutex
    bool alreadyRunning_ = false;
};

// True while kbhostw is the session's host (it holds the mutex that it shares with kbhost).
bool TrayHostRunning();

// keybind's module, loaded by its full path from the folder of this program, and its two controls.
class HostModule {
public:
    // Loads flavour.module beside this program. False, with error saying why, when it cannot.
    bool Load(const HostFlavour& flavour, std::string& error);
    // kbkey.xml in the module's folder: the binding file that the module reads.
    const char* bindingPath() const { return bindingPath_; }

    // Keybind_SetHook. False, with error quoting the system's message, when it fails.
    bool Install(std::string& error);
    // Keybind_FreeHook, tried up to FreeHookAttempts times; between tries the pending messages are
    // taken. False, with error, when the hook stays.
    bool Remove(std::string& error);
    // Keybind_NotifyBindings: every program of this module looks for newly published bindings at
    // its next key-down.
    void NotifyBindings() { notifyBindings_(); }
    // Keybind_SkippedCalls: the calls of the hook that Windows made in this program for programs of
    // the module's own bitness since the hook was installed (their own hook was skipped); 0 from
    // a module without the export.
    int SkippedCalls() const { return skippedCalls_ != nullptr ? skippedCalls_() : 0; }

private:
    typedef int (*ControlExport)();
    UniqueModule module_;
    ControlExport setHook_ = nullptr;
    ControlExport freeHook_ = nullptr;
    ControlExport notifyBindings_ = nullptr;
    ControlExport skippedCalls_ = nullptr;
    char modulePath_[MAX_PATH] = {};
    char bindingPath_[MAX_PATH] = {};
};

// "PROGRAM: LINE" on standard output, written by the lines' own thread (host_output.h) at once: a
// console shows it, and a log that is polled sees it.
void HostSay(const char* program, const std::string& line);

// "PROGRAM: error: WHAT" on standard error, in its order among the lines on standard output.
void HostError(const char* program, const std::string& what);

// The bindings that the host publishes to every program of the session (published_bindings.h):
// the binding file read once and checked as kbkey check does; what the host model (host_model.h)
// decides to publish is published, and the modules are told: this host's, and through an event the
// twin's, for programs of the other bitness.
class HostBindings {
public:
    HostBindings() = default;
    ~HostBindings();
    HostBindings(const HostBindings&) = delete;
    HostBindings& operator=(const HostBindings&) = delete;

    // For the binding file of module. A publisher (kbhost, kbhostw, a kbhost64 on its own) takes
    // over the bindings a host before it published; a twin only passes the news on to its module.
    // When a name is taken by another program or another kind of object, or a section cannot be
    // made, live reload is off (liveReloadOff) and the host goes on: the modules read the binding
    // file as they do without a host. False, with error, only when not even an event can be made.
    bool Open(HostModule& module, bool publisher, std::string& error);
    // Empty while live reload is on; else the one line that says it is off and why ("live reload
    // is off: the shared memory NAME was made by another program (owner SID, integrity level
    // LEVEL); every program reads kbkey.xml itself"). Publish then fails with it as its error.
    const std::string& liveReloadOff() const { return liveReloadOff_; }
    // Reads and checks the file, with the times of its last write and of the read.
    HostTake Read() const;
    // Publishes bytes (read false: no file, which binds no keys) and tells the modules. False,
    // with error, when the sections refuse them.
    bool Publish(const std::string& bytes, bool read, std::string& error);
    // For a twin: set when the host beside it has published.
    HANDLE published() const { return event_.get(); }
    // For a twin: tells its module once the event was set.
    void PassOn() { module_->NotifyBindings(); }

private:
    HostModule* module_ = nullptr;
    BindingPublisher sections_ = {};
    UniqueHandle event_;
    std::string liveReloadOff_;
};

// After the hook is removed: sends every top-level window a message that does nothing, waiting a
// moment for each, so that the programs it reached take a message, and Windows lets their copy of
// the module go. A program that loads the module again reads the binding file afresh.
void NudgePrograms();
