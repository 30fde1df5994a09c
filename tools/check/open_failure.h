// Why a file cannot be opened for reading, in the system's words. Called right after the opening
// failed, before anything else can change the error it reads.
#pragma once

#include <string>

std::string OpenFailureText(const char* path);

// Why a path that names something other than a regular file is not read, before it is opened: "it
// is a folder", "it is a named pipe (FIFO), not a regular file", ... Empty for a regular file, and
// for a path that names nothing (opening it then says why).
std::string NotRegularFileText(const char* path);
