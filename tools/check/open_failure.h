// Why a file cannot be opened for reading, in the system's words. Called right after the opening
// failed, before anything else can change the error it reads.
#pragma once

#include <string>

std::string OpenFailureText(const char* path);
