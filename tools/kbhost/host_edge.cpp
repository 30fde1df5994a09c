// The edge that both hosts share (host_edge.h).
#include "tools/kbhost/host_edge.h"

#include "tools/kbhost/twin.h"

#include <cstdio>

bool HostEdge::Open(const HostFlavour& flavour, std::string& error) {
    return session_.Open(flavour, error) && module_.Load(flavour, error) && bindings_.Open(module_, true, error);
}

void HostEdge::Drive(HostModel& model) {
    model_ = &model;
    std::string error;
    watching_ = watch_.Start(module_.bindingPath(), error);
    Deliver([](HostModel& m) { m.Start(); });
    // A folder that cannot be watched leaves the bindings as they are until the host starts again.
    if (!watching_) Deliver([error](HostModel& m) { m.WatchFailed(error); });
}

void HostEdge::Deliver(const std::function<void(HostModel&)>& event) {
    queue_.push_back(event);
    if (delivering_ || model_ == nullptr) return;
    delivering_ = true;
    while (!queue_.empty()) {
        const std::function<void(HostModel&)> next = queue_.front();
        queue_.pop_front();
        next(*model_);
    }
    delivering_ = false;
}

void HostEdge::WatchWoke() {
    if (watching_ && watch_.Due()) Deliver([](HostModel& m) { m.FileSettled(); });
}

void HostEdge::TwinWoke() {
    DWORD status = 0;
    GetExitCodeProcess(twin_.get(), &status);
    twin_.Reset();
    Deliver([status](HostModel& m) { m.TwinEnded(status); });
}

void HostEdge::Say(const std::string& line) { HostSay(program_, line); }

void HostEdge::Print(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

void HostEdge::SayError(const std::string& line) { HostError(program_, line); }

// A console has no boxes: the error is a line, and the box is closed at once.
void HostEdge::ShowError(const std::string&, const std::string& error) {
    SayError(error);
    Answer([](HostModel& m) { m.BoxClosed(); });
}

void HostEdge::RebaseWatch() {
    if (watching_) watch_.Rebase();
}

void HostEdge::ReadFile() {
    const HostTake take = bindings_.Read();
    Answer([take](HostModel& m) { m.FileRead(take); });
}

void HostEdge::Publish(const std::string& bytes, bool read) {
    std::string error;
    const bool ok = bindings_.Publish(bytes, read, error);
    Answer([ok, error](HostModel& m) { m.Published(ok, error); });
}

void HostEdge::InstallHook() {
    std::string error;
    const bool ok = module_.Install(error);
    Answer([ok, error](HostModel& m) { m.HookInstalled(ok, error); });
}

void HostEdge::RemoveHook() {
    std::string error;
    const bool ok = module_.Remove(error);
    Answer([ok, error](HostModel& m) { m.HookRemoved(ok, error); });
}

void HostEdge::NudgePrograms() { ::NudgePrograms(); }

void HostEdge::StartTwin() {
    const TwinReport report = TwinWanted() ? ::StartTwin(twin_, twinHost_, twinFlags_) : TwinReport{true, ""};
    Answer([report](HostModel& m) { m.TwinStarted(report.ok, report.line); });
}

void HostEdge::StopTwin() {
    const TwinReport report = ::StopTwin(twin_);
    Answer([report](HostModel& m) { m.TwinStopped(report.ok, report.line); });
}

void HostEdge::EndLoop(bool clean, int) {
    // Released only after a clean removal: kbhost --stop, waiting on it, then learns which it was.
    if (clean) session_.Release();
}
