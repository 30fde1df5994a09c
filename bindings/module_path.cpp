// Operations on narrow paths in MAX_PATH buffers. Double-byte characters are stepped over whole
// when a separator is searched for, so a second byte of 0x5C is never taken for a backslash;
// lengths come from lstrlenA and appending is done with lstrcatA after the room is tested. Only
// KERNEL32 is called (IsDBCSLeadByte, lstr*), so that DllMain may compose the module's paths:
// USER32 is not to be called under the loader lock.
#include "bindings/module_path.h"

const char* FindLastChar(const char* start, const char* end, short character) {
    const char* found = nullptr;
    const char* position = start;
    while (position < end) {
        if (IsDBCSLeadByte(static_cast<BYTE>(*position))) {
            // A lead byte and the byte after it are one character, unless that byte is the NUL:
            // a lead byte that ends the string is a character of its own. A double-byte character
            // never matches; one that straddles end ends the walk.
            position += position[1] != '\0' ? 2 : 1;
            continue;
        }
        if (static_cast<short>(static_cast<signed char>(*position)) == character) found = position;
        ++position;
    }
    return found;
}

BOOL EndsWithBackslash(const char* path) {
    // The last character, not merely the last byte: a folder whose name ends in a double-byte
    // character with second byte 0x5C (Shift_JIS 0x95 0x5C, say) still needs its backslash, or
    // "kbkey.xml" would be glued onto the folder's name and another file opened.
    int length = lstrlenA(path);
    if (length == 0 || path[length - 1] != '\\') return FALSE;
    return FindLastChar(path, path + length, '\\') == path + length - 1 ? TRUE : FALSE;
}

char* AppendBackslash(char* path) {
    int length = lstrlenA(path);
    if (EndsWithBackslash(path)) return path + length;
    if (length + 2 > MAX_PATH) return nullptr;
    lstrcatA(path, "\\");
    return path + length + 1;
}

BOOL AppendFileName(char* path, const char* name) {
    int nameLength = lstrlenA(name);
    if (nameLength == 0) return TRUE;
    if (path[0] != '\0' && AppendBackslash(path) == nullptr) return FALSE;
    // Tested on the lengths before anything is copied: the buffer is never overrun.
    if (lstrlenA(path) + nameLength + 1 > MAX_PATH) return FALSE;
    lstrcatA(path, name);
    return TRUE;
}

const char* FindFileNamePart(const char* path) {
    int length = lstrlenA(path);
    if (length == 0) return path;
    const char* end = path + length;
    if (EndsWithBackslash(path)) --end;  // a trailing backslash is not the separator
    const char* separator = FindLastChar(path, end, '\\');
    return separator != nullptr ? separator + 1 : path;
}

BOOL StripFileName(char* path) {
    const char* part = FindFileNamePart(path);
    if (part == path) return FALSE;
    path[part - path - 1] = '\0';
    return TRUE;
}
