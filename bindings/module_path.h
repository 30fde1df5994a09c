// Operations on narrow paths in MAX_PATH (260-byte) buffers, aware of double-byte characters.
// The backslash is the only separator. Growing operations test the room first.
#pragma once

#include "platform/win32.h"

// The last single-byte character equal to character in [start, end), stepping over double-byte
// characters whole; null when there is none.
const char* FindLastChar(const char* start, const char* end, short character);

// TRUE when path is not empty and its last character is a backslash (the second byte 0x5C of a
// double-byte character is none).
BOOL EndsWithBackslash(const char* path);

// Appends a backslash unless there is one; the new terminating NUL, or null when it does not fit.
char* AppendBackslash(char* path);

// Appends a backslash and name; TRUE when appended (or name empty), FALSE when it does not fit.
BOOL AppendFileName(char* path, const char* name);

// Where the file-name part of path begins (a trailing backslash is not taken as the separator).
const char* FindFileNamePart(const char* path);

// Cuts the file name and the backslash before it off path; FALSE when there was nothing to cut.
BOOL StripFileName(char* path);
