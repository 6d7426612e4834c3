/*
 * Runs OBD requests without a window: they are queued, then events are dispatched on the calling
 * thread until the answers are in or the run fails. During each wait the event handlers update
 * mLost, mEnded, mTimedOut and mAnswered, which awaitAnswers() checks afterwards on the same
 * thread. A request is done when mAnswered reaches the buffer's queuedTotal(), both running
 * totals.
 */
#include "obd/ObdHeadlessRun.h"

#include <chrono>

#include "obd/ObdEventQueue.h"

namespace kvx {

namespace {
using Clock = std::chrono::steady_clock;
}  // namespace

ObdHeadlessRun::ObdHeadlessRun(ObdEventQueue& queue, DeviceLink& link, Prompts& prompts, TickSource& clock,
                               std::uint32_t answerTimeoutMs, ObdTransport* transport)
    : mQueue(queue), mSession(link, prompts, queue.events(), clock), mAnswerTimeoutMs(answerTimeoutMs) {
    mQueue.setReceiver(this);
    // Set before the start, so the link thread finds its transport in place.
    mSession.useTransport(transport);
    mSession.linkThread().start();
}

ObdHeadlessRun::~ObdHeadlessRun() {
    mSession.linkThread().stop(&mQueue.dispatcher());
    // The queue is only referenced and may live on; events it still holds are dropped instead of
    // reaching a destroyed run.
    mQueue.setReceiver(nullptr);
}

ObdHeadlessRun::Result ObdHeadlessRun::perform(Sequence sequence) {
    return queueAndAwait([&] { (mSession.controller().*sequence)(); });
}

ObdHeadlessRun::Result ObdHeadlessRun::request(std::string_view text) {
    bool queued = false;
    const Result result =
        queueAndAwait([&] { queued = mSession.controller().enqueue(text) == EnqueueResult::Queued; });
    return queued ? result : Result::Refused;
}

template <typename Queue>
ObdHeadlessRun::Result ObdHeadlessRun::queueAndAwait(Queue queue) {
    const std::uint32_t before = mSession.controller().commandBuffer().queuedTotal();
    queue();
    // An unchanged total means nothing was queued; waiting then could report Answered for a
    // request that was refused.
    if (mSession.controller().commandBuffer().queuedTotal() == before) return Result::Refused;
    return awaitAnswers();
}

ObdHeadlessRun::Result ObdHeadlessRun::awaitAnswers() {
    const auto timeout = std::chrono::milliseconds(mAnswerTimeoutMs);
    Clock::time_point deadline = Clock::now() + timeout;
    for (;;) {
        // Loss and link end are lasting and fail later calls at once, while a time-out is taken
        // once.
        if (mLost) return Result::Unplugged;
        if (mEnded) return Result::LinkEnded;
        if (mTimedOut) {
            mTimedOut = false;
            return Result::TimedOut;
        }
        // Read without the lock: only this thread queues.
        if (mAnswered >= mSession.controller().commandBuffer().queuedTotal()) return Result::Answered;
        const Clock::time_point now = Clock::now();
        if (now >= deadline) {
            noteUnanswered();
            return Result::TimedOut;
        }
        const std::uint32_t answeredBefore = mAnswered;
        // Rounded up, so 0.4 ms left waits 1 ms instead of spinning with zero waits.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now).count();
        (void)mQueue.dispatchWithin(static_cast<std::uint32_t>(left));
        // The time-out is each request's own: an answer starts it again for the next.
        if (mAnswered != answeredBefore) deadline = Clock::now() + timeout;
    }
}

ObdHeadlessRun::Result ObdHeadlessRun::idle(std::uint32_t ms) {
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(ms);
    // Events are still handled during the pause, so a lost connection ends it early.
    for (Clock::time_point now = Clock::now(); !mLost && !mEnded && now < end; now = Clock::now())
        (void)mQueue.dispatchWithin(
            static_cast<std::uint32_t>(std::chrono::ceil<std::chrono::milliseconds>(end - now).count()));
    if (mLost) return Result::Unplugged;
    return mEnded ? Result::LinkEnded : Result::Answered;
}

void ObdHeadlessRun::noteUnanswered() {
    mUnansweredLength = 0;
    ObdCommandBuffer& buffer = mSession.controller().commandBuffer();
    // The link thread moves the read index, so head() needs the lock. Without it the name stays
    // empty.
    SemaphoreGuard guard(buffer.lock(), ObdCommandBuffer::kEnqueueWaitMs);
    if (!guard.held() || buffer.empty()) return;
    // Copied up to the line end: "010C" CR LF is noted as "010C".
    for (const char c : buffer.head().text()) {
        if (c == '\r' || c == '\n' || mUnansweredLength == mUnanswered.size()) break;
        mUnanswered[mUnansweredLength++] = c;
    }
}

void ObdHeadlessRun::connectionLost(LinkPipe pipe) {
    // The first pipe lost is the one reported.
    if (!mLost) mLostPipe = pipe;
    mLost = true;
}

void ObdHeadlessRun::obdPrompt() {
    mSession.onPrompt();
    // A prompt with no line before it, or with nothing asked, ends no request.
    if (mLineSincePrompt && mAnswered < mSession.controller().commandBuffer().queuedTotal()) ++mAnswered;
    mLineSincePrompt = false;
}

void ObdHeadlessRun::obdLine(std::string_view line, bool echo) {
    // An echo counts as a line too, so echo and prompt alone complete a request.
    mLineSincePrompt = true;
    mSession.onLine(line, echo);
    if (!echo && mListener != nullptr) mListener->answerLine(line);
}

void ObdHeadlessRun::obdLinkEnded() {
    mEnded = true;
    mSession.onLinkStopped();
}

void ObdHeadlessRun::obdTimeout() {
    // The link has already moved past the request it gave up on: no name.
    mUnansweredLength = 0;
    mTimedOut = true;
    mSession.onTimeout();
}

}  // namespace kvx
