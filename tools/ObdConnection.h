#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "app/LaunchBackend.h"
#include "obd/ObdEventQueue.h"
#include "obd/ObdHeadlessRun.h"
#include "tools/ConsolePrompts.h"

namespace kvx {
class DeviceLink;
class ObdSerialTransport;
}

namespace kvx::cli {

// What every `obd` command is given: where the interpreter is and how long a
// request may go without an answer.
struct ObdRequest {
    bool simulate = false;
    std::string scenario;  // with simulate: empty = the built-in scenario
    std::string obdPort;   // "PORT[,BAUD]": a standalone ELM327 adapter instead of the logger
    double timeoutSeconds = 15;
};

// The interpreter reached for an `obd` command: the logger (the attached one
// through libusb, or the simulated logger) opened, its OBD link thread
// running in a headless run, and the vehicle connected. Where the bytes go is
// decided here alone: another way to the interpreter (a serial adapter) is
// another opening, whose transport the run is given. With an adapter port the
// bytes go through it instead, and no logger is needed. Failures throw
// CliError: an unusable scenario, adapter port or time-out option (2); no
// logger or adapter, no answer, no vehicle, unplugged (1).
class ObdConnection {
public:
    // `prompts`: the command's (must outlive the connection).
    ObdConnection(const ObdRequest& request, ConsolePrompts& prompts);
    ~ObdConnection();
    ObdConnection(const ObdConnection&) = delete;
    ObdConnection& operator=(const ObdConnection&) = delete;

    ObdHeadlessRun& run() { return *mRun; }
    // Throws the command's error for anything but an answer; `what` names the step.
    void check(ObdHeadlessRun::Result result, std::string_view what) const;

private:
    LaunchBackend mLaunch;
    ObdEventQueue mQueue;
    std::unique_ptr<DeviceLink> mLink;
    std::unique_ptr<ObdSerialTransport> mAdapter;  // with --obd-port
    std::unique_ptr<ObdHeadlessRun> mRun;
};

// The checked time-out option in milliseconds.
std::uint32_t answerTimeoutMs(double seconds);

}  // namespace kvx::cli
