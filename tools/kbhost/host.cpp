// The host core that kbhost and kbhostw share (host.h).
#include "tools/kbhost/host.h"

#include "bindings/binding_names.h"
#include "tools/kbhost/host_output.h"

#include <sddl.h>

#include <cstdio>

const HostFlavour Flavour32 = {"kbhost", "keybind.dll", "Local\\keybind.kbhost.running", "Local\\keybind.kbhost.stop",
                               false};
const HostFlavour Flavour64 = {"kbhost64", "keybind64.dll", "Local\\keybind.kbhost64.running",
                               "Local\\keybind.kbhost64.stop", false};
const HostFlavour FlavourTray = {"kbhostw", "keybind.dll", Flavour32.runningName, Flavour32.stopName, true};

namespace {

// An event that kbhostw creates beside the mutex it shares with kbhost, so that a host refused by
// the mutex can say which program holds it.
const char TrayMarkName[] = "Local\\keybind.kbhostw.running";

// How long a failed Keybind_FreeHook waits before it is tried again.
const DWORD RetryWaitMs = 100;

// How long NudgePrograms waits for each window.
const UINT NudgeWaitMs = 1000;

// What a host refused by the session's mutex says about the one that holds it.
std::string AlreadyRunningText() {
    if (TrayHostRunning())
        return "kbhostw is already running in this session (its icon is in the notification area); stop it with "
               "its menu's Exit or \"kbhost --stop\"";
    return "kbhost is already running in this session; stop it with \"kbhost --stop\"";
}

// "cannot create the mutex NAME: MESSAGE" (what: "mutex", "event").
std::string CannotCreate(const char* what, const char* name, DWORD error) {
    return std::string("cannot create the ") + what + " " + name + ": " + SystemMessage(error);
}

// Creates the named event, not set, that resets by hand. False, with error, when it cannot.
bool CreateNamedEvent(UniqueHandle& event, const char* name, std::string& error) {
    event.Reset(CreateEventA(nullptr, TRUE, FALSE, name));
    if (event.get() != nullptr) return true;
    error = CannotCreate("event", name, GetLastError());
    return false;
}

// An export of module as a pointer to a function of its type; null when module lacks it.
template <class Function>
Function ExportOf(HMODULE module, const char* name) {
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

// The module composes the path of the binding file in the ANSI code page, so in a folder whose path
// that code page cannot write it would read nothing, in every program. False, with error naming the
// first such folder along the path and what to do, when this program's folder is one.
bool CheckFolderIsAnsi(std::string& error) {
    wchar_t path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return true;  // the composed paths report it
    std::wstring folder(path, length);
    const size_t separator = folder.rfind(L'\\');
    folder.resize(separator == std::wstring::npos ? 0 : separator);
    if (AnsiHolds(folder.c_str())) return true;
    std::wstring name;
    for (size_t start = 0; start <= folder.size();) {
        size_t end = folder.find(L'\\', start);
        if (end == std::wstring::npos) end = folder.size();
        name = folder.substr(start, end - start);
        if (!AnsiHolds(name.c_str())) break;
        start = end + 1;
    }
    error = "keybind cannot run from " + AnsiOf(folder.c_str(), WC_NO_BEST_FIT_CHARS) + ": the folder name \"" +
            AnsiOf(name.c_str(), WC_NO_BEST_FIT_CHARS) + "\" holds letters (shown as ?) that this system's ANSI code page " +
            std::to_string(GetACP()) +
            " cannot represent, so the programs that keybind reaches would find no " + BindingFileName +
            "; move keybind's folder to a path whose names hold none of them, such as C:\\keybind";
    return false;
}

}  // namespace

bool TrayHostRunning() {
    UniqueHandle tray(OpenEventA(SYNCHRONIZE, FALSE, TrayMarkName));
    return tray.get() != nullptr;
}

bool HostSession::Open(const HostFlavour& flavour, std::string& error) {
    running_.Reset(CreateMutexA(nullptr, TRUE, flavour.runningName));
    const DWORD created = GetLastError();
    if (running_.get() == nullptr && created == ERROR_ACCESS_DENIED) {
        error = "a kbhost of another user is already running in this session";
        return false;
    }
    if (running_.get() == nullptr) {
        error = CannotCreate("mutex", flavour.runningName, created);
        return false;
    }
    if (created == ERROR_ALREADY_EXISTS) {
        running_.Reset(nullptr);
        alreadyRunning_ = true;
        error = AlreadyRunningText();
        return false;
    }
    if (!CreateNamedEvent(stop_, flavour.stopName, error)) return false;
    return !flavour.marksTray || CreateNamedEvent(trayMark_, TrayMarkName, error);
}

void HostSession::Release() {
    if (running_.get() != nullptr) ReleaseMutex(running_.get());
}

bool HostModule::Load(const HostFlavour& flavour, std::string& error) {
    if (!CheckFolderIsAnsi(error)) return false;
    // By its full path only: never through the DLL search path.
    if (!PathBesideModule(nullptr, flavour.module, modulePath_)) {
        error = std::string("the folder of this program is too long a path for ") + flavour.module;
        return false;
    }
    module_.Reset(LoadLibraryExA(modulePath_, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
    if (module_.get() == nullptr) {
        const DWORD loadError = GetLastError();
        if (GetFileAttributesA(modulePath_) == INVALID_FILE_ATTRIBUTES)
            error = std::string("cannot find ") + modulePath_ + ": " + flavour.module + " belongs in the folder of " +
                    flavour.program + ".exe";
        else
            error = std::string("cannot load ") + modulePath_ + ": " + SystemMessage(loadError, modulePath_);
        return false;
    }
    setHook_ = ExportOf<ControlExport>(module_.get(), "Keybind_SetHook");
    freeHook_ = ExportOf<ControlExport>(module_.get(), "Keybind_FreeHook");
    notifyBindings_ = ExportOf<ControlExport>(module_.get(), "Keybind_NotifyBindings");
    skippedCalls_ = ExportOf<ControlExport>(module_.get(), "Keybind_SkippedCalls");
    if (setHook_ == nullptr || freeHook_ == nullptr || notifyBindings_ == nullptr) {
        error = std::string(modulePath_) +
                " is not this version of keybind's module: it lacks Keybind_SetHook, Keybind_FreeHook or "
                "Keybind_NotifyBindings";
        return false;
    }
    // The binding file that the loaded module reads: the one in the module's own folder.
    if (!PathBesideModule(module_.get(), BindingFileName, bindingPath_)) {
        error = std::string("the folder of ") + modulePath_ + " is too long a path for the module to read " +
                BindingFileName;
        return false;
    }
    return true;
}

bool HostModule::Install(std::string& error) {
    SetLastError(0);
    if (setHook_() != 0) return true;
    error = "Keybind_SetHook could not install the keyboard hook: " + SystemMessage(GetLastError());
    return false;
}

bool HostModule::Remove(std::string& error) {
    DWORD lastError = 0;
    for (int attempt = 1; attempt <= FreeHookAttempts; ++attempt) {
        SetLastError(0);
        if (freeHook_() != 0) return true;
        lastError = GetLastError();
        // A message wait between the tries, not a sleep: the hook's calls for programs of the
        // other bitness come to this thread meanwhile.
        const DWORD start = GetTickCount();
        for (DWORD passed = 0; passed < RetryWaitMs; passed = GetTickCount() - start) {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, RetryWaitMs - passed, QS_ALLINPUT);
            MSG msg;
            while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
        }
    }
    error = "the keyboard hook could not be removed: Keybind_FreeHook returned 0 " + std::to_string(FreeHookAttempts) +
            " times: " + SystemMessage(lastError);
    return false;
}

void HostSay(const char* program, const std::string& line) {
    HostWrite(HostStream::Output, std::string(program) + ": " + line + "\n");
}

void HostError(const char* program, const std::string& what) {
    HostWrite(HostStream::Error, std::string(program) + ": error: " + what + "\n");
}

HostBindings::~HostBindings() { ClosePublisher(sections_); }

namespace {

// A mandatory label's level as people name it.
std::string LevelText(DWORD level) {
    switch (level) {
    case 0x1000: return "low";
    case 0x2000: return "medium";
    case 0x3000: return "high";
    case 0x4000: return "system";
    default: {
        char text[16];
        std::snprintf(text, sizeof text, "0x%lX", static_cast<unsigned long>(level));
        return text;
    }
    }
}

// "owner S-1-5-..., integrity level medium" of an object's maker.
std::string MakerText(const ObjectMaker& maker) {
    std::string owner = "no owner";
    char* text = nullptr;
    if (maker.hasOwner && ConvertSidToStringSidA(const_cast<BYTE*>(maker.owner), &text)) {
        owner = std::string("owner ") + text;
        LocalFree(text);
    }
    return owner + ", integrity level " + LevelText(maker.level);
}

// The line that says why live reload is off, from what stands under name.
std::string LiveReloadOffText(const char* what, const char* name, bool foundOther, const ObjectMaker& maker,
                              DWORD error) {
    std::string why;
    if (foundOther)
        why = std::string("the ") + what + " " + name + " was made by another program (" + MakerText(maker) + ")";
    else if (error == ERROR_INVALID_HANDLE)
        why = std::string("the name ") + name + " is taken by another kind of object";
    else
        why = std::string("cannot create the ") + what + " " + name + ": " + SystemMessage(error);
    return "live reload is off: " + why + "; every program reads kbkey.xml itself";
}

}  // namespace

bool HostBindings::Open(HostModule& module, bool publisher, std::string& error) {
    module_ = &module;
    liveReloadOff_.clear();
    PublishedName name;
    PublishedEventName(module.bindingPath(), name);
    // The event, like the sections, carries the host's own security, and one that another program
    // made first is not used: it could set it at will, or hold the name against the host.
    HostSecurity security;
    ObjectMaker maker = {};
    if (!MakeHostSecurity(security)) {
        liveReloadOff_ = LiveReloadOffText("event", name, false, maker, GetLastError());
    } else {
        SetLastError(0);
        event_.Reset(CreateEventA(&security.attributes, FALSE, FALSE, name));
        const DWORD created = GetLastError();
        if (event_.get() == nullptr) {
            liveReloadOff_ = LiveReloadOffText("event", name, false, maker, created);
        } else if (created == ERROR_ALREADY_EXISTS &&
                   !(ReadObjectMaker(event_.get(), maker) && OwnMaker(maker, security.token))) {
            liveReloadOff_ = LiveReloadOffText("event", name, true, maker, created);
            event_.Reset();
        }
    }
    // Without an event of its own a twin still has one to wait on, which nothing sets.
    if (event_.get() == nullptr) event_.Reset(CreateEventA(nullptr, FALSE, FALSE, nullptr));
    if (event_.get() == nullptr) {
        error = CannotCreate("event", "for the published bindings", GetLastError());
        return false;
    }
    DWORD code = 0;
    if (publisher && liveReloadOff_.empty() && !OpenPublisher(sections_, module.bindingPath(), code))
        liveReloadOff_ =
            LiveReloadOffText("shared memory", sections_.refusedName, sections_.foundOther, sections_.maker, code);
    return true;
}

namespace {

// "HH:MM" of a local time.
std::string ClockText(const SYSTEMTIME& time) {
    char text[8];
    std::snprintf(text, sizeof text, "%02u:%02u", static_cast<unsigned>(time.wHour) % 100u,
                  static_cast<unsigned>(time.wMinute) % 100u);
    return text;
}

// When the file at path was last written, in local time; empty when it cannot be told.
std::string WrittenAt(const char* path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    FILETIME local;
    SYSTEMTIME time;
    if (!GetFileAttributesExA(path, GetFileExInfoStandard, &data) ||
        !FileTimeToLocalFileTime(&data.ftLastWriteTime, &local) || !FileTimeToSystemTime(&local, &time))
        return "";
    return ClockText(time);
}

}  // namespace

HostTake HostBindings::Read() const {
    HostTake take;
    take.savedAt = WrittenAt(module_->bindingPath());
    take.check = CheckHostBindings(module_->bindingPath(), &take.bytes);
    SYSTEMTIME now;
    GetLocalTime(&now);
    take.takenAt = ClockText(now);
    return take;
}

bool HostBindings::Publish(const std::string& bytes, bool read, std::string& error) {
    if (!liveReloadOff_.empty()) {
        error = liveReloadOff_;
        return false;
    }
    DWORD code = 0;
    if (!PublishBindings(sections_, bytes.data(), read ? bytes.size() : 0, code)) {
        error = "cannot publish the bindings to the programs: " + SystemMessage(code);
        return false;
    }
    module_->NotifyBindings();
    SetEvent(event_.get());
    return true;
}

void NudgePrograms() {
    DWORD_PTR result = 0;
    SendMessageTimeoutA(HWND_BROADCAST, WM_NULL, 0, 0, SMTO_ABORTIFHUNG | SMTO_NORMAL, NudgeWaitMs, &result);
}
