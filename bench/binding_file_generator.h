// Generated binding files of a chosen size and realistic shape, for the benchmarks and the probes:
// an XML declaration, comments, modes with class filters and commands with triggers and key
// sequences, indentation with spaces and tabs, some CRLF line ends and an entity reference here
// and there. The same size always gives the same bytes.
#pragma once

#include <cstddef>
#include <string>

// A binding file of exactly bytes bytes (at least 256), well-formed and accepted by the loader.
std::string GenerateBindingFile(size_t bytes);
