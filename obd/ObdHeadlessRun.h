#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "obd/ObdSession.h"
#include "platform/WorkerEvents.h"

namespace kvx {

class DeviceLink;
class ObdEventQueue;
class ObdTransport;
class Prompts;
class TickSource;

// The OBD session run without a window, for the command-line tool: the same
// session, controller, parser, trouble-code list and link thread as the
// window's, with the link thread's events taken from an ObdEventQueue by the
// thread that asks. Each request sequence is queued through the session's
// controller and then waited for: it is answered when every request queued so
// far has had its prompt (a request the session adds itself, "0120" after
// "0100", included). A request left without its prompt for the answer time-out
// ends the wait, so a silent interpreter never hangs the run.
//
// Thread of the queue's owner only. Nothing here allocates per answer.
class ObdHeadlessRun final : private WorkerEvents {
public:
    enum class Result {
        Answered,   // every queued request had its prompt
        TimedOut,   // one request had none within the time-out (unansweredRequest())
        Unplugged,  // the device link found the logger gone
        LinkEnded,  // the link thread ended by itself (its transport gone)
        Refused,    // the command buffer did not take a request
    };

    // Answer lines besides the parser (not the echoes), for a reader of values
    // the session does not keep. The text is valid during the call.
    class LineListener {
    public:
        virtual ~LineListener() = default;
        virtual void answerLine(std::string_view line) = 0;
    };

    // `queue` must be the one whose events() `link` raises its events into.
    // `transport`: where the link's bytes go (a serial adapter), or null for
    // the logger's OBD pipe, whose pipes must then be open. All must outlive the run.
    ObdHeadlessRun(ObdEventQueue& queue, DeviceLink& link, Prompts& prompts, TickSource& clock,
                   std::uint32_t answerTimeoutMs, ObdTransport* transport = nullptr);
    // Stops the link thread (serving the queue meanwhile) and leaves the queue.
    ~ObdHeadlessRun();
    ObdHeadlessRun(const ObdHeadlessRun&) = delete;
    ObdHeadlessRun& operator=(const ObdHeadlessRun&) = delete;

    ObdSession& session() { return mSession; }
    void setLineListener(LineListener* listener) { mListener = listener; }

    // One of the controller's request sequences (&COBDInterface::connectVehicle,
    // readStoredCodes, readFreezeFrame, ...), waited for: also the requests the
    // session adds as the answers come (the freeze frame's values).
    using Sequence = void (COBDInterface::*)();
    Result perform(Sequence sequence);
    // One request of the tool's own (its text with CR LF).
    Result request(std::string_view text);
    // Waits until every request queued so far is answered.
    Result awaitAnswers();
    // Serves the link's events for `ms` (a wait on the queue, not a sleep):
    // Unplugged or LinkEnded as soon as that happens, else Answered.
    Result idle(std::uint32_t ms);

    // The request that had no answer in time, without its line end (empty when none).
    std::string_view unansweredRequest() const { return {mUnanswered.data(), mUnansweredLength}; }
    LinkPipe lostPipe() const { return mLostPipe; }
    std::uint32_t answerTimeoutMs() const { return mAnswerTimeoutMs; }

private:
    // What the queue hands over.
    void connectionLost(LinkPipe pipe) override;
    void obdRawText(std::string_view text) override { mSession.onRawText(text); }
    void obdPrompt() override;
    void obdLine(std::string_view line, bool echo) override;
    void obdTimeout() override;
    void obdLinkEnded() override;

    // Waits for the answers when `queue` has queued anything.
    template <typename Queue>
    Result queueAndAwait(Queue queue);
    void noteUnanswered();

    ObdEventQueue& mQueue;
    ObdSession mSession;
    LineListener* mListener = nullptr;
    const std::uint32_t mAnswerTimeoutMs;
    std::uint32_t mAnswered = 0;   // prompts that ended a queued request
    bool mLineSincePrompt = false;  // a prompt with nothing before it ends no request (">>")
    bool mTimedOut = false;         // the link thread gave up on a request
    bool mLost = false;
    bool mEnded = false;
    LinkPipe mLostPipe = LinkPipe::Obd;
    std::array<char, 64> mUnanswered{};
    std::size_t mUnansweredLength = 0;
};

}  // namespace kvx
