// The hosts' lines, written by a thread of their own. Writing to a console blocks while the user
// has text selected in it (QuickEdit), and writing to a pipe blocks while nobody reads it; the
// thread that installed the hook must never wait like that, since every key pressed in a program
// of the other bitness waits on it. So a line is queued and its thread writes it; the lines keep
// their order, standard output's and standard error's together.
#pragma once

#include <string>

enum class HostStream { Output, Error };

// Queues text (whole lines, each ending in "\n") for stream.
void HostWrite(HostStream stream, const std::string& text);

// Waits until every line queued has been written, at most waitMs; before the program ends.
void HostFlushOutput(unsigned long waitMs);
