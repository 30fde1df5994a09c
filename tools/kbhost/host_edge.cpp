// The edge that both hosts share (host_edge.h).
#include "tools/kbhost/host_edge.h"

#include "tools/kbhost/host_output.h"

namespace {

// How often the module's count of skipped calls is looked at.
const DWORD SkipLookMs = 2000;

}  // namespace

bool HostEdge::Open(const HostFlavour& flavour, std::string& error) {
    if (!session_.Open(flavour, error) || !module_.Load(flavour, error) || !bindings_.Open(module_, true, error))
        return false;
    // Without a thread of their own the jobs run on this one, as they did before there were any.
    worker_.Start();
    shell_.Start();
    return true;
}

void HostEdge::Drive(HostModel& model) {
    model_ = &model;
    std::string error;
    watching_ = watch_.Start(module_.bindingPath(), error);
    // Said before the file is read: without live reload nothing is published.
    const std::string off = bindings_.liveReloadOff();
    if (!off.empty()) Deliver([off](HostModel& m) { m.LiveReloadOff(off); });
    Deliver([](HostModel& m) { m.Start(); });
    // A folder that cannot be watched leaves the bindings as they are until the host starts again.
    if (!watching_) Deliver([error](HostModel& m) { m.WatchFailed(error); });
}

void HostEdge::Deliver(const Answer& event) {
    if (event) queue_.push_back(event);
    if (delivering_ || model_ == nullptr) return;
    delivering_ = true;
    while (!queue_.empty()) {
        const Answer next = queue_.front();
        queue_.pop_front();
        next(*model_);
    }
    delivering_ = false;
}

void HostEdge::PumpOnce(DWORD maxWaitMs) {
    HANDLE handles[7];
    DWORD count = 0;
    const auto add = [&handles, &count](HANDLE handle) -> DWORD {
        if (handle == nullptr) return MAXIMUM_WAIT_OBJECTS;
        handles[count] = handle;
        return count++;
    };
    const DWORD stopAt = add(stop());
    const DWORD watchAt = add(watching_ ? watch_.handle() : nullptr);
    const DWORD workerAt = add(worker_.answered());
    const DWORD shellAt = add(shell_.answered());
    const DWORD changeAt = add(change_.waitHandle());
    const DWORD startingAt = add(change_.processHandle());
    const DWORD twinAt = add(change_.pending() ? nullptr : twin_.get());
    DWORD timeout = maxWaitMs;
    // The count of skipped calls is looked at every so often while the hook is in.
    if (hookIn_ && !skipsReported_ && SkipLookMs < timeout) timeout = SkipLookMs;
    // While a look is under way its answer wakes the loop.
    const DWORD watchWait = watching_ && !looking_ ? watch_.WaitMs() : INFINITE;
    if (watchWait < timeout) timeout = watchWait;
    if (change_.Remaining() < timeout) timeout = change_.Remaining();

    const DWORD woken = MsgWaitForMultipleObjects(count, handles, FALSE, timeout, QS_ALLINPUT);
    if (woken == WAIT_FAILED) {
        const std::string why = SystemMessage(GetLastError());
        Deliver([why](HostModel& m) { m.WaitFailed(why); });
        return;
    }
    if (woken == WAIT_OBJECT_0 + stopAt) {
        ResetEvent(stop());
        Deliver([](HostModel& m) { m.StopAsked(); });
    } else if (woken == WAIT_OBJECT_0 + workerAt) {
        TakeAnswers(worker_);
    } else if (woken == WAIT_OBJECT_0 + shellAt) {
        TakeAnswers(shell_);
    } else if (woken == WAIT_OBJECT_0 + twinAt) {
        DWORD status = 0;
        GetExitCodeProcess(twin_.get(), &status);
        twin_.Reset();
        Deliver([status](HostModel& m) { m.TwinEnded(status); });
    }
    if (change_.pending() && (woken == WAIT_OBJECT_0 + changeAt || woken == WAIT_OBJECT_0 + startingAt ||
                              change_.Remaining() == 0))
        TwinSettled();
    if ((woken == WAIT_OBJECT_0 + watchAt || woken == WAIT_TIMEOUT) && watching_) LookAtFile();
    const int skipped = hookIn_ && !skipsReported_ ? module_.SkippedCalls() : 0;
    if (skipped > 0) {
        skipsReported_ = true;
        const std::string bitness = sizeof(void*) == 8 ? "64-bit" : "32-bit";
        Deliver([bitness, skipped](HostModel& m) { m.ProgramsNotReached(bitness, skipped); });
    }
    MSG msg;
    while (!stopped() && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            Deliver([](HostModel& m) { m.StopAsked(); });
            continue;
        }
        if (TakeMessage(msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

// The look at the file is the worker's; what it saw is weighed here, where the watch's state is
// kept. One look at a time: changes that come meanwhile are seen by the next.
void HostEdge::LookAtFile() {
    watch_.Changed();
    if (looking_) return;
    looking_ = true;
    const BindingWatch* watch = &watch_;
    worker_.Post([this, watch] {
        const WatchedFile file = watch->Look();
        return Answer([this, file](HostModel& m) {
            looking_ = false;
            if (watch_.Settled(file)) m.FileSettled();
        });
    });
}

void HostEdge::TakeAnswers(HostWorker& worker) {
    for (const Answer& answer : worker.TakeAnswers()) Deliver(answer);
}

void HostEdge::TwinSettled() {
    const bool starting = change_.processHandle() != nullptr;
    TwinReport report{true, ""};
    if (!change_.Settle(twin_, report)) return;
    if (starting)
        Deliver([report](HostModel& m) { m.TwinStarted(report.ok, report.line); });
    else
        Deliver([report](HostModel& m) { m.TwinStopped(report.ok, report.line); });
}

void HostEdge::Say(const std::string& line) { HostSay(program_, line); }

void HostEdge::Print(const std::string& line) { HostWrite(HostStream::Output, line + "\n"); }

void HostEdge::SayError(const std::string& line) { HostError(program_, line); }

// A console has no boxes: the error is a line, and the box is closed at once.
void HostEdge::ShowError(const std::string&, const std::string& error) {
    SayError(error);
    Queue([](HostModel& m) { m.BoxClosed(); });
}

// Before the file is read, on the same worker: the watch goes on from the file as it was just
// before that read.
void HostEdge::RebaseWatch() {
    if (!watching_) return;
    const BindingWatch* watch = &watch_;
    worker_.Post([this, watch] {
        const WatchedFile file = watch->Look();
        return Answer([this, file](HostModel&) { watch_.Rebase(file); });
    });
}

void HostEdge::ReadFile() {
    const HostBindings* bindings = &bindings_;
    worker_.Post([bindings] {
        const HostTake take = bindings->Read();
        return Answer([take](HostModel& m) { m.FileRead(take); });
    });
}

void HostEdge::Publish(const std::string& bytes, bool read) {
    HostBindings* bindings = &bindings_;
    worker_.Post([bindings, bytes, read] {
        std::string error;
        const bool ok = bindings->Publish(bytes, read, error);
        return Answer([ok, error](HostModel& m) { m.Published(ok, error); });
    });
}

// Keybind_SetHook and Keybind_FreeHook belong to this thread: the hook is the thread's.
void HostEdge::InstallHook() {
    std::string error;
    const bool ok = module_.Install(error);
    hookIn_ = ok;
    skipsReported_ = false;
    Queue([ok, error](HostModel& m) { m.HookInstalled(ok, error); });
}

void HostEdge::RemoveHook() {
    std::string error;
    const bool ok = module_.Remove(error);
    if (ok) hookIn_ = false;
    Queue([ok, error](HostModel& m) { m.HookRemoved(ok, error); });
}

void HostEdge::NudgePrograms() {
    worker_.Post([] {
        ::NudgePrograms();
        return Answer();
    });
}

void HostEdge::StartTwin() {
    TwinReport report{true, ""};
    // Where a twin is wanted and starts, the loop answers once it has installed its hook.
    if (TwinWanted() && change_.Start(twinHost_, twinFlags_, report)) return;
    Queue([report](HostModel& m) { m.TwinStarted(report.ok, report.line); });
}

void HostEdge::StopTwin() {
    // A twin still starting is given up: it is ended, its hook (if it got that far) with it.
    if (change_.pending() && change_.processHandle() != nullptr) {
        change_.GiveUp();
    } else {
        change_.Stop(twin_);
        if (change_.pending()) return;  // the loop answers once it has ended
    }
    Queue([](HostModel& m) { m.TwinStopped(true, ""); });
}

void HostEdge::EndLoop(bool clean, int) {
    // Released only after a clean removal: kbhost --stop, waiting on it, then learns which it was.
    if (clean) session_.Release();
}
