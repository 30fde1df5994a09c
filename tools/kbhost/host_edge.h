// The Win32 edge that both hosts share: the part of the host port (host_model.h) that does the
// same in a console and in the notification area (the lines, the file, the hook and the twin), the
// message loop, and the one way events reach the model.
//
// The thread that installed the hook does nothing that waits: the lines go to their own thread
// (host_output.h), reading, checking and publishing the file and nudging the programs to a worker
// (host_worker.h), and the twin's start and stop are waited for in the message loop. The hooks
// are installed and removed on this thread, as Windows wants. A call of the port that is carried
// out here queues its answer; the answers run, in the order of the calls, once the event that made
// them has been handled, so that the model never takes an event while it is inside another. An
// event that comes meanwhile (a message that a call of the port lets through) waits in the same
// queue; a worker's answer comes as an event of its own.
//
// kbhost uses it as it is: it has no icon, no balloon and no windows, and an error the user must
// see is a line on standard error. kbhostw (tray_host.h) draws the rest.
#pragma once

#include "platform/win32.h"
#include "tools/common/win_util.h"
#include "tools/kbhost/binding_watch.h"
#include "tools/kbhost/host.h"
#include "tools/kbhost/host_model.h"
#include "tools/kbhost/host_worker.h"
#include "tools/kbhost/twin.h"

#include <deque>
#include <functional>
#include <string>

class HostEdge : public HostPort {
public:
    // program: the name the lines begin with; twinHost and twinFlags: how the twin is started
    // (twin.h).
    HostEdge(const char* program, const char* twinHost, DWORD twinFlags)
        : program_(program), twinHost_(twinHost), twinFlags_(twinFlags), worker_(false), shell_(true) {}
    virtual ~HostEdge() = default;

    // Opens the session (the one host of it), loads the module, makes the sections that the
    // bindings are published in, and starts the worker threads. False, with error, when any
    // cannot be.
    bool Open(const HostFlavour& flavour, std::string& error);
    // Open failed because another host holds the session.
    bool alreadyRunning() const { return session_.alreadyRunning(); }
    // The model to drive, and the watch of the binding file, started before the model starts so
    // that no save is missed; a watch that cannot start is reported to the model.
    void Drive(HostModel& model);
    // Gives the model an event, and then the answers it leads to.
    void Deliver(const std::function<void(HostModel&)>& event);
    // One turn of the message loop: waits for a message, the stop event, the watch, a worker's
    // answer or the twin, at most maxWaitMs, and hands on what came. The only wait of the thread
    // that installed the hook, and a message wait, so that the hook's calls for programs of the
    // other bitness, which Windows marshals to this thread, are answered at once.
    void PumpOnce(DWORD maxWaitMs = INFINITE);

    HANDLE stop() const { return session_.stop(); }
    const char* bindingPath() const { return module_.bindingPath(); }
    bool stopped() const { return model_ == nullptr || model_->stopped(); }
    int status() const { return model_ == nullptr ? 1 : model_->status(); }

    // HostPort: the calls both hosts carry out alike.
    void Say(const std::string& line) override;
    void Print(const std::string& line) override;
    void SayError(const std::string& line) override;
    void ShowError(const std::string& context, const std::string& error) override;
    void RebaseWatch() override;
    void ReadFile() override;
    void Publish(const std::string& bytes, bool read) override;
    void InstallHook() override;
    void RemoveHook() override;
    void NudgePrograms() override;
    void StartTwin() override;
    void StopTwin() override;
    void ShowState(const HostView&, bool) override {}
    void ShowBalloon(const TrayBalloon&) override {}
    void ShowMenu(const std::vector<TrayMenuItem>&) override {}
    void ShowCheckWindow(const TrayCheckText&) override {}
    void RefreshCheckWindow(const TrayCheckText&) override {}
    void CloseCheckWindow() override {}
    void Open(HostAction) override {}
    void SetStartWithWindows(bool) override {}
    void EndLoop(bool clean, int status) override;

protected:
    typedef std::function<void(HostModel&)> Answer;
    // An answer, run once the event under way has been handled.
    void Queue(const Answer& answer) { queue_.push_back(answer); }
    // A message the window of a host takes before it is dispatched (a dialog's keys); true when it
    // has been handled.
    virtual bool TakeMessage(MSG&) { return false; }
    // The thread for the shell's verbs.
    HostWorker& shell() { return shell_; }

private:
    void TakeAnswers(HostWorker& worker);
    void LookAtFile();
    void TwinSettled();

    const char* program_;
    const char* twinHost_;
    DWORD twinFlags_;
    HostSession session_;
    HostModule module_;
    HostBindings bindings_;
    BindingWatch watch_;
    bool watching_ = false;
    bool looking_ = false;  // a look at the file is under way on the worker
    UniqueHandle twin_;    // the twin that runs
    TwinChange change_;    // its start or stop under way
    HostWorker worker_;    // the file, publishing, the nudge
    HostWorker shell_;     // the shell's verbs, in a COM apartment
    HostModel* model_ = nullptr;
    std::deque<Answer> queue_;
    bool delivering_ = false;
    bool hookIn_ = false;
    bool skipsReported_ = false;  // the model has been told of skipped calls since the install
};
