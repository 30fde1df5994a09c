// The check of one key text, as ReadKeySpec reads it, with a hint at what a user most
// likely meant where it names no key.
#pragma once

#include "tools/check/findings.h"

#include <string>

// What a key text is for: a trigger, or one key of a command's sequence.
enum class KeyRole { Trigger, SequenceKey };

// Reports what is wrong with one key text (not empty) written at offset.
void CheckKeySpec(const std::string& keySpec, KeyRole role, size_t offset, Findings& findings);
