// A thread of the host's own for what may wait: reading and checking the binding file, publishing
// it, nudging the programs, the shell's verbs. The thread that installed the hook hands it a job
// and goes on pumping messages; the job's answer (a call on the model) waits in answers() until
// that thread takes it, woken by the event answered().
#pragma once

#include "platform/win32.h"
#include "tools/kbhost/host_model.h"

#include <deque>
#include <functional>

class HostWorker {
public:
    typedef std::function<void(HostModel&)> Answer;
    typedef std::function<Answer()> Job;

    // com: the thread joins a single-threaded COM apartment, as the shell's verbs want.
    explicit HostWorker(bool com) : com_(com) {}
    ~HostWorker();
    HostWorker(const HostWorker&) = delete;
    HostWorker& operator=(const HostWorker&) = delete;

    // Starts the thread. False when it cannot be made: the jobs then run on the caller's thread.
    bool Start();
    // Runs job on the thread, after the jobs before it.
    void Post(const Job& job);
    // Set while answers wait.
    HANDLE answered() const { return answered_; }
    // The answers that wait, in the order of their jobs.
    std::deque<Answer> TakeAnswers();

private:
    static DWORD WINAPI Thread(void* self);
    void Run();

    bool com_;
    CRITICAL_SECTION lock_;
    bool lockMade_ = false;
    HANDLE posted_ = nullptr;    // set when a job waits
    HANDLE answered_ = nullptr;  // set when an answer waits
    HANDLE thread_ = nullptr;
    bool quit_ = false;
    std::deque<Job> jobs_;
    std::deque<Answer> answers_;
};
