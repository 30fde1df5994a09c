// The Win32 edge that both hosts share: the part of the host port (host_model.h) that does the
// same in a console and in the notification area (the lines, the file, the hook and the twin), and
// the one way events reach the model. A call of the port is carried out at once, and its answer
// is queued; the answers run, in the order of the calls, once the event that made them has been
// handled, so that the model never takes an event while it is inside another. An event that comes
// meanwhile (a message that a call of the port lets through, such as one sent to the host's
// window while it nudges the programs) waits in the same queue.
//
// kbhost uses it as it is: it has no icon, no balloon and no windows, and an error the user must
// see is a line on standard error. kbhostw (tray_host.h) draws the rest.
#pragma once

#include "platform/win32.h"
#include "tools/common/win_util.h"
#include "tools/kbhost/binding_watch.h"
#include "tools/kbhost/host.h"
#include "tools/kbhost/host_model.h"

#include <deque>
#include <functional>
#include <string>

class HostEdge : public HostPort {
public:
    // program: the name the lines begin with; twinHost and twinFlags: how the twin is started
    // (twin.h).
    HostEdge(const char* program, const char* twinHost, DWORD twinFlags)
        : program_(program), twinHost_(twinHost), twinFlags_(twinFlags) {}

    // Opens the session (the one host of it), loads the module and makes the sections that the
    // bindings are published in. False, with error, when any cannot be.
    bool Open(const HostFlavour& flavour, std::string& error);
    // Open failed because another host holds the session.
    bool alreadyRunning() const { return session_.alreadyRunning(); }
    // The model to drive, and the watch of the binding file, started before the model starts so
    // that no save is missed; a watch that cannot start is reported to the model.
    void Drive(HostModel& model);
    // Gives the model an event, and then the answers it leads to.
    void Deliver(const std::function<void(HostModel&)>& event);

    // The handles the message loop waits on besides the stop event: the watch (when it runs) and
    // the twin (when one runs); and what to do when one is set or the wait ran out.
    HANDLE watchHandle() const { return watching_ ? watch_.handle() : nullptr; }
    DWORD WatchWaitMs() const { return watching_ ? watch_.WaitMs() : INFINITE; }
    void WatchWoke();
    HANDLE twinHandle() const { return twin_.get(); }
    void TwinWoke();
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
    // An answer, run once the event under way has been handled.
    void Answer(const std::function<void(HostModel&)>& answer) { queue_.push_back(answer); }

private:
    const char* program_;
    const char* twinHost_;
    DWORD twinFlags_;
    HostSession session_;
    HostModule module_;
    HostBindings bindings_;
    BindingWatch watch_;
    bool watching_ = false;
    UniqueHandle twin_;
    HostModel* model_ = nullptr;
    std::deque<std::function<void(HostModel&)>> queue_;
    bool delivering_ = false;
};
