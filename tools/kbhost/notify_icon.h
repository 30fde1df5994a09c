// kbhostw's icon in the notification area: one icon of one window, its tooltip and its balloon.
#pragma once

#include "platform/win32.h"

#include <shellapi.h>

#include <cstring>
#include <string>

// The structure for the icon of owner with the id, as Windows 2000 and later know it, balloon
// included: newer fields are left out, so that every version of the shell takes it.
inline NOTIFYICONDATAA NotifyIconData(HWND owner, UINT id) {
    NOTIFYICONDATAA data;
    std::memset(&data, 0, sizeof data);
    data.cbSize = NOTIFYICONDATAA_V2_SIZE;
    data.hWnd = owner;
    data.uID = id;
    return data;
}

class NotifyIcon {
public:
    // The icon of owner with the id, whose notifications arrive as callbackMessage.
    NotifyIcon(HWND owner, UINT id, UINT callbackMessage) : owner_(owner), id_(id), callbackMessage_(callbackMessage) {}

    // Adds the icon with the tooltip; false when the notification area refuses (it may not be
    // there yet early in a logon: the taskbar's TaskbarCreated message then says when to add it).
    bool Add(HICON icon, const std::string& tip);
    // Changes the picture and the tooltip of the icon that was added.
    bool Change(HICON icon, const std::string& tip);
    // Shows a balloon over the icon; flags NIIF_INFO, NIIF_WARNING or NIIF_ERROR.
    bool Balloon(const std::string& title, const std::string& text, DWORD flags);
    // Removes the icon; true when there was one to remove.
    bool Remove();
    bool added() const { return added_; }

private:
    HWND owner_;
    UINT id_;
    UINT callbackMessage_;
    bool added_ = false;
};
