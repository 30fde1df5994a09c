// The hosts' lines (host_output.h).
#include "tools/kbhost/host_output.h"

#include "platform/win32.h"

#include <deque>
#include <utility>

namespace {

// What the writer shares with the threads that queue: guarded by lock. The writer's thread is
// started at the first line and runs until the process ends.
struct Writer {
    CRITICAL_SECTION lock;
    HANDLE queued = nullptr;   // set when a line is queued
    HANDLE written = nullptr;  // set while the queue is empty and nothing is being written
    std::deque<std::pair<HostStream, std::string>> lines;
};

Writer* TheWriter = nullptr;

void WriteAll(HANDLE out, const std::string& text) {
    const char* at = text.data();
    size_t left = text.size();
    while (left > 0) {
        DWORD wrote = 0;
        if (!WriteFile(out, at, static_cast<DWORD>(left), &wrote, nullptr) || wrote == 0) return;
        at += wrote;
        left -= wrote;
    }
}

DWORD WINAPI WriterThread(void* parameter) {
    Writer& w = *static_cast<Writer*>(parameter);
    for (;;) {
        WaitForSingleObject(w.queued, INFINITE);
        for (;;) {
            EnterCriticalSection(&w.lock);
            if (w.lines.empty()) {
                SetEvent(w.written);
                LeaveCriticalSection(&w.lock);
                break;
            }
            const std::pair<HostStream, std::string> line = std::move(w.lines.front());
            w.lines.pop_front();
            LeaveCriticalSection(&w.lock);
            const HANDLE out = GetStdHandle(line.first == HostStream::Error ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
            // A program started from Explorer has no standard handles: its lines go nowhere.
            if (out != nullptr && out != INVALID_HANDLE_VALUE) WriteAll(out, line.second);
        }
    }
}

// The writer, started once: the first line comes from the thread that runs the host, before any
// other thread of it writes.
Writer* StartedWriter() {
    if (TheWriter != nullptr) return TheWriter;
    Writer* w = new Writer;
    InitializeCriticalSection(&w->lock);
    w->queued = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    w->written = CreateEventA(nullptr, TRUE, TRUE, nullptr);
    const HANDLE thread = CreateThread(nullptr, 0, WriterThread, w, 0, nullptr);
    if (w->queued == nullptr || w->written == nullptr || thread == nullptr) return nullptr;
    CloseHandle(thread);
    TheWriter = w;
    return w;
}

}  // namespace

void HostWrite(HostStream stream, const std::string& text) {
    Writer* w = StartedWriter();
    if (w == nullptr) {
        // No thread to write with: written here, as a program without one would.
        const HANDLE out = GetStdHandle(stream == HostStream::Error ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
        if (out != nullptr && out != INVALID_HANDLE_VALUE) WriteAll(out, text);
        return;
    }
    EnterCriticalSection(&w->lock);
    w->lines.emplace_back(stream, text);
    ResetEvent(w->written);
    LeaveCriticalSection(&w->lock);
    SetEvent(w->queued);
}

void HostFlushOutput(unsigned long waitMs) {
    if (TheWriter != nullptr) WaitForSingleObject(TheWriter->written, waitMs);
}
