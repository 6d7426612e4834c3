/*
 * Sets up everything an OBD command needs and tears it down again. The constructor picks the
 * backend, opens either a serial adapter or the logger's pipes, starts the headless run on top and
 * connects to the vehicle, throwing at the first step that fails. Commands then perform their
 * sequences through the run and pass each result to check, which turns any outcome but an answer
 * into an error.
 */
#include "tools/ObdConnection.h"

#include <cmath>

#include "device/DeviceLink.h"
#include "export/CliError.h"
#include "obd/OBDLinkProc.h"
#include "obd/ObdSerialTransport.h"
#include "obd/SerialAdapterChoice.h"
#include "platform/Cp1250.h"
#include "platform/TickSource.h"

namespace kvx::cli {

namespace {

const char* pipeName(LinkPipe pipe) {
    switch (pipe) {
        case LinkPipe::Cmd: return "CMD";
        case LinkPipe::Data: return "DATA";
        default: return "OBD";
    }
}

// "%g" drops needless zeros: 2500 gives "2.5 s" and 15000 gives "15 s".
std::string secondsText(std::uint32_t ms) {
    char text[32];
    std::snprintf(text, sizeof text, "%g s", ms / 1000.0);
    return text;
}

}  // namespace

std::uint32_t answerTimeoutMs(double seconds) {
    // The link thread itself gives a request up after its 15 s.
    constexpr double kLinkLimit = ObdThreadParams::kAnswerTimeoutMs / 1000.0;
    // The finite test is needed for NaN, which is false in both comparisons and would otherwise
    // reach lround.
    if (!std::isfinite(seconds) || seconds <= 0 || seconds > kLinkLimit)
        throw badInput("--timeout must be a time of more than 0 s and at most 15 s");
    // Rounds to whole milliseconds: 2.5 s becomes 2500.
    return static_cast<std::uint32_t>(std::lround(seconds * 1000));
}

ObdConnection::ObdConnection(const ObdRequest& request, ConsolePrompts& prompts) {
    const std::uint32_t timeoutMs = answerTimeoutMs(request.timeoutSeconds);
    LaunchOptions options;
    options.simulate = request.simulate;
    options.scenarioPath = request.scenario;
    mLaunch = makeLaunchBackend(options);
    if (!mLaunch.ok()) throw badInput(mLaunch.error);

    mLink = std::make_unique<DeviceLink>(*mLaunch.backend, prompts, &mQueue.events());
    // A named port replaces the logger as the way to the vehicle, so the USB library and the
    // device are not checked then.
    if (!request.obdPort.empty()) {
        std::string error;
        const std::optional<SerialAdapterChoice> choice = parseSerialAdapterChoice(request.obdPort, &error);
        if (!choice) throw badInput(error);
        mAdapter = std::make_unique<ObdSerialTransport>();
        if (mAdapter->connect({.port = choice->port, .baud = choice->baud}) != ObdSerialTransport::ConnectResult::Connected)
            throw CliError(kExitFailed, mAdapter->message());
    } else {
        // Tested from the library to the device to its pipes, so the message names the first thing
        // that is wrong.
        if (!mLink->isLibraryLoaded()) throw CliError(kExitFailed, "the USB library cannot be used");
        if (!mLink->isDevicePresent()) throw CliError(kExitFailed, "no KVX-4100 logger is attached");
        if (mLink->openPipes() != DeviceLink::kOpened) throw CliError(kExitFailed, "the logger's pipes cannot be opened");
    }
    // Without a named port the adapter pointer is null. The run is given the queue, link and
    // adapter without owning them, so they have to outlive it.
    mRun = std::make_unique<ObdHeadlessRun>(mQueue, *mLink, prompts, systemTickSource(), timeoutMs, mAdapter.get());

    check(mRun->perform(&COBDInterface::connectVehicle), "connecting to the vehicle");
    ObdSession& session = mRun->session();
    // A sequence that ran to its end has not necessarily found a vehicle, so the model is asked
    // separately.
    if (!session.model().connected()) {
        const std::string status = cp1250ToUtf8(session.model().statusText());
        throw CliError(kExitFailed, "no vehicle answered" + (status.empty() ? std::string() : ": " + status));
    }
}

ObdConnection::~ObdConnection() {
    // The run goes first, since it was built on the adapter and the link, and the pipes close once
    // it is gone.
    mRun.reset();
    mAdapter.reset();
    if (mLink) mLink->closePipes();
}

void ObdConnection::check(ObdHeadlessRun::Result result, std::string_view what) const {
    switch (result) {
        case ObdHeadlessRun::Result::Answered: return;
        case ObdHeadlessRun::Result::TimedOut: {
            // The name of the pending request is put in quotes when there is one and left out
            // otherwise.
            const std::string_view request = mRun->unansweredRequest();
            throw CliError(kExitFailed, std::string(what) + ": the interpreter did not answer" +
                                            (request.empty() ? std::string() : " \"" + std::string(request) + "\"") +
                                            " within " + secondsText(mRun->answerTimeoutMs()));
        }
        case ObdHeadlessRun::Result::Unplugged:
            throw CliError(kExitFailed, std::string(what) + ": the logger was unplugged (connection lost on the " +
                                            pipeName(mRun->lostPipe()) + " pipe)");
        case ObdHeadlessRun::Result::LinkEnded:
            throw CliError(kExitFailed, std::string(what) + ": the link to the interpreter ended");
        case ObdHeadlessRun::Result::Refused:
            throw CliError(kExitFailed, std::string(what) + ": the OBD command buffer refused the request");
    }
}

}  // namespace kvx::cli
