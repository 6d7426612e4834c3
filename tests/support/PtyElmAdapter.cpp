#include "support/PtyElmAdapter.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <chrono>

#include "platform/SerialPort.h"

namespace kvx::test {

// Collects what the interpreter writes during one call, for one write to the master.
class PtyElmAdapter::Output final : public sim::InterpreterOutput {
public:
    void put(std::string_view text) override {
        for (const char c : text)
            if (mCount < mText.size()) mText[mCount++] = c;
    }
    std::array<char, 8192> mText{};
    std::size_t mCount = 0;
};

PtyElmAdapter::PtyElmAdapter(Options options) : mOptions(std::move(options)), mInterpreter(mOptions.vehicle) {
    std::array<char, 128> name{};
    if (openpty(&mMaster, &mSlave, name.data(), nullptr, nullptr) != 0) return;
    termios tio{};
    tcgetattr(mSlave, &tio);
    cfmakeraw(&tio);
    tcsetattr(mSlave, TCSANOW, &tio);
    mPath = name.data();
    mThread = std::thread([this] { run(); });
}

PtyElmAdapter::~PtyElmAdapter() {
    mStop.store(true);
    if (mThread.joinable()) mThread.join();
    closeMaster();
}

void PtyElmAdapter::closeMaster() {
    // Marked before the close: a link that sees the port vanish at the close,
    // and a test waiting on that link, find the adapter unplugged already.
    mUnplugged.store(true);
    if (mMaster >= 0) ::close(mMaster);
    if (mSlave >= 0) ::close(mSlave);
    mMaster = mSlave = -1;
}

void PtyElmAdapter::unplug() {
    // The adapter's thread owns the descriptors: it closes them when it stops.
    mStop.store(true);
    if (mThread.joinable()) mThread.join();
    closeMaster();
}

bool PtyElmAdapter::atOwnRate() const {
    termios tio{};
    if (tcgetattr(mSlave, &tio) != 0) return false;
    return cfgetispeed(&tio) == SerialPort::speedOf(mOptions.baud);
}

void PtyElmAdapter::send(const char* bytes, std::size_t count) {
    long left = mUnplugAfter.load();
    if (left >= 0 && static_cast<std::size_t>(left) < count) count = static_cast<std::size_t>(left);
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = ::write(mMaster, bytes + done, count - done);
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    if (left >= 0) {
        mUnplugAfter.store(left - static_cast<long>(done));
        if (static_cast<long>(done) >= left) closeMaster();
    }
}

void PtyElmAdapter::run() {
    const auto start = std::chrono::steady_clock::now();
    const auto seconds = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
    std::array<char, 512> in{};
    Output out;
    while (!mStop.load() && !mUnplugged.load()) {
        pollfd pfd{mMaster, POLLIN, 0};
        // The poll's period paces the interpreter's slow answers; its input wakes it at once.
        if (poll(&pfd, 1, 5) < 0) break;
        out.mCount = 0;
        if ((pfd.revents & POLLIN) != 0) {
            const ssize_t n = ::read(mMaster, in.data(), in.size());
            if (n <= 0) continue;
            const std::size_t count = static_cast<std::size_t>(n);
            if (mOptions.silent) continue;
            if (!atOwnRate()) {
                // A UART at another rate than the sender's: every character
                // comes out as bytes that are no text.
                mMisheard.fetch_add(1);
                for (std::size_t i = 0; i < count && out.mCount + 2 <= out.mText.size(); ++i) {
                    out.mText[out.mCount++] = static_cast<char>(0x80 | (in[i] ^ 0x5A));
                    out.mText[out.mCount++] = static_cast<char>(0xF0);
                }
            } else {
                for (std::size_t i = 0; i < count; ++i) {
                    if (in[i] == '\r') mRequests.fetch_add(1);
                    if (in[i] == '\n') mLineFeeds.fetch_add(1);
                }
                mInterpreter.receive(std::string_view(in.data(), count), seconds(), out);
            }
        }
        if (!mOptions.silent) mInterpreter.advance(seconds(), out);
        if (out.mCount > 0) send(out.mText.data(), out.mCount);
    }
}

}  // namespace kvx::test
