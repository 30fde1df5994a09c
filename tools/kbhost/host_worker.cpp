// The host's thread for what may wait (host_worker.h).
#include "tools/kbhost/host_worker.h"

#include <objbase.h>

#include <utility>

namespace {

// How long the end of the host waits for a job under way (a shell verb, a check of a large file)
// before it leaves the thread to the end of the process.
const DWORD EndWaitMs = 5000;

}  // namespace

HostWorker::~HostWorker() {
    if (thread_ != nullptr) {
        EnterCriticalSection(&lock_);
        quit_ = true;
        LeaveCriticalSection(&lock_);
        SetEvent(posted_);
        if (WaitForSingleObject(thread_, EndWaitMs) != WAIT_OBJECT_0) return;  // left running, and its objects
        CloseHandle(thread_);
    }
    if (posted_ != nullptr) CloseHandle(posted_);
    if (answered_ != nullptr) CloseHandle(answered_);
    if (lockMade_) DeleteCriticalSection(&lock_);
}

bool HostWorker::Start() {
    InitializeCriticalSection(&lock_);
    lockMade_ = true;
    posted_ = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    answered_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    if (posted_ == nullptr || answered_ == nullptr) return false;
    thread_ = CreateThread(nullptr, 0, Thread, this, 0, nullptr);
    return thread_ != nullptr;
}

void HostWorker::Post(const Job& job) {
    if (thread_ == nullptr) {
        // No thread: the job runs here, and its answer waits as it would.
        const Answer answer = job();
        if (answered_ == nullptr) return;
        EnterCriticalSection(&lock_);
        answers_.push_back(answer);
        SetEvent(answered_);
        LeaveCriticalSection(&lock_);
        return;
    }
    EnterCriticalSection(&lock_);
    jobs_.push_back(job);
    LeaveCriticalSection(&lock_);
    SetEvent(posted_);
}

std::deque<HostWorker::Answer> HostWorker::TakeAnswers() {
    std::deque<Answer> taken;
    if (answered_ == nullptr) return taken;
    EnterCriticalSection(&lock_);
    taken.swap(answers_);
    ResetEvent(answered_);
    LeaveCriticalSection(&lock_);
    return taken;
}

DWORD WINAPI HostWorker::Thread(void* self) {
    static_cast<HostWorker*>(self)->Run();
    return 0;
}

void HostWorker::Run() {
    const HRESULT com = com_ ? CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE) : E_FAIL;
    for (;;) {
        WaitForSingleObject(posted_, INFINITE);
        for (;;) {
            EnterCriticalSection(&lock_);
            // The jobs posted before the end are done first (the nudge after the hook's removal).
            if (jobs_.empty()) {
                const bool quit = quit_;
                LeaveCriticalSection(&lock_);
                if (quit) {
                    if (SUCCEEDED(com)) CoUninitialize();
                    return;
                }
                break;
            }
            const Job job = std::move(jobs_.front());
            jobs_.pop_front();
            LeaveCriticalSection(&lock_);
            const Answer answer = job();
            EnterCriticalSection(&lock_);
            answers_.push_back(answer);
            SetEvent(answered_);
            LeaveCriticalSection(&lock_);
        }
    }
}
