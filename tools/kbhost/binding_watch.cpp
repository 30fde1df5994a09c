// The watch of the binding file's folder (binding_watch.h).
#include "tools/kbhost/binding_watch.h"

#include "bindings/module_path.h"

namespace {

// What the host sees of the file without opening it.
WatchedFile Look(const char* path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path, GetFileExInfoStandard, &data) || (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return WatchedFile{false, 0, 0};
    return WatchedFile{true, static_cast<uint64_t>(data.nFileSizeHigh) << 32 | data.nFileSizeLow,
                       static_cast<uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32 |
                           data.ftLastWriteTime.dwLowDateTime};
}

}  // namespace

bool BindingWatch::Start(const char* path, std::string& error) {
    lstrcpynA(path_, path, MAX_PATH);
    char folder[MAX_PATH];
    lstrcpynA(folder, path, MAX_PATH);
    StripFileName(folder);
    // The file's name (a rename, a delete, a create), its last write time and its size.
    notification_.Reset(FindFirstChangeNotificationA(
        folder, FALSE, FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_LAST_WRITE | FILE_NOTIFY_CHANGE_SIZE));
    if (!notification_.valid()) {
        error = std::string("cannot watch ") + folder + " for changes of the binding file: " +
                SystemMessage(GetLastError());
        return false;
    }
    state_ = StartSettle(::Look(path_));
    return true;
}

DWORD BindingWatch::WaitMs() const {
    const uint32_t wait = SettleWait(state_, GetTickCount());
    return wait == NoSettleWait ? INFINITE : wait;
}

void BindingWatch::Changed() {
    if (notification_.valid() && WaitForSingleObject(notification_.get(), 0) == WAIT_OBJECT_0)
        FindNextChangeNotification(notification_.get());
}

WatchedFile BindingWatch::Look() const { return ::Look(path_); }

bool BindingWatch::Settled(const WatchedFile& file) { return FileSettled(state_, file, GetTickCount()); }

void BindingWatch::Rebase(const WatchedFile& file) { state_ = StartSettle(file); }
