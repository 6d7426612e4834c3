#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <latch>
#include <memory>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "device/LoggerContract.h"
#include "device/UsbBackend.h"

namespace kvx::test {

// A UsbBackend that answers from a script, for the cases a simulated logger
// cannot produce (a pipe that will not open, a reply of any length, a read that
// fails in a chosen way). Every call is recorded; a call on a handle that is not
// open is counted as a misuse.
class ScriptedBackend final : public UsbBackend {
public:
    struct Reply {
        bool ok = true;
        std::vector<std::uint8_t> data;  // copied into the caller's buffer (up to its length)
        std::uint32_t bytes = 0;         // the count reported; data.size() when not set
        bool deviceGone = false;
        bool bytesSet = false;
    };
    static Reply replyWith(std::vector<std::uint8_t> data) { return Reply{true, std::move(data), 0, false, false}; }
    static Reply failure(bool deviceGone = false) { return Reply{false, {}, 0, deviceGone, true}; }
    static Reply count(std::uint32_t bytes, bool ok = true) { return Reply{ok, {}, bytes, false, true}; }

    struct Write {
        logger::Pipe endpoint;
        std::vector<std::uint8_t> data;
        std::uint32_t timeoutMs;
    };
    struct Read {
        logger::Pipe endpoint;
        std::uint32_t length;
        std::uint32_t timeoutMs;
    };

    // --- script --------------------------------------------------------------
    bool loadSucceeds = true;
    bool present = true;
    std::uint32_t version = 0x01001A00;
    // (pipe, direction) pairs whose open fails.
    std::set<std::pair<logger::Pipe, Direction>> failingOpens;

    void queueWriteResult(logger::Pipe endpoint, Reply reply) {
        std::lock_guard lock(mMutex);
        mWriteScript[endpoint].push_back(std::move(reply));
    }
    void queueRead(logger::Pipe endpoint, Reply reply) {
        std::lock_guard lock(mMutex);
        mReadScript[endpoint].push_back(std::move(reply));
    }
    // From now on every transfer fails with the device gone.
    void unplug() {
        std::lock_guard lock(mMutex);
        mGone = true;
    }
    // The next `n` transfers (writes or reads) each wait inside the backend, with
    // their result taken, until all `n` are in flight; then they return together.
    void holdTransfers(std::ptrdiff_t n) {
        std::lock_guard lock(mMutex);
        mHold = std::make_shared<std::latch>(n);
        mHeldLeft = n;
    }
    void fireDeviceChange() {
        std::function<void()> callback;
        {
            std::lock_guard lock(mMutex);
            callback = mCallback;
        }
        if (callback) callback();
    }

    // --- what happened -------------------------------------------------------
    std::vector<Write> writes() const {
        std::lock_guard lock(mMutex);
        return mWrites;
    }
    std::vector<Read> reads() const {
        std::lock_guard lock(mMutex);
        return mReads;
    }
    std::size_t openCount() const {
        std::lock_guard lock(mMutex);
        return mOpen.size();
    }
    std::size_t closeCount() const {
        std::lock_guard lock(mMutex);
        return mCloses;
    }
    std::size_t misuses() const {
        std::lock_guard lock(mMutex);
        return mMisuses;
    }
    std::optional<DeviceId> lastDetectedId() const {
        std::lock_guard lock(mMutex);
        return mDetectId;
    }
    bool hasDeviceChangeCallback() const {
        std::lock_guard lock(mMutex);
        return static_cast<bool>(mCallback);
    }
    void clearRecords() {
        std::lock_guard lock(mMutex);
        mWrites.clear();
        mReads.clear();
    }

    // --- UsbBackend ------------------------------------------------------------
    bool load() override { return loadSucceeds; }
    std::string_view loadError() const override { return loadSucceeds ? "" : "Error loading libusb-1.0"; }
    std::uint32_t libraryVersion() const override { return version; }
    std::string_view libraryName() const override { return "libusb"; }
    bool detect(DeviceId device) override {
        std::lock_guard lock(mMutex);
        mDetectId = device;
        return present;
    }
    Handle open(DeviceId, std::uint8_t endpoint, Direction direction) override {
        std::lock_guard lock(mMutex);
        const auto pipe = static_cast<logger::Pipe>(endpoint);
        if (failingOpens.count({pipe, direction})) return kInvalidHandle;
        const Handle h = mNext++;
        mOpen[h] = pipe;
        return h;
    }
    Transfer write(Handle handle, const std::uint8_t* data, std::uint32_t length, std::uint32_t timeoutMs) override {
        return held([&] { return writeNow(handle, data, length, timeoutMs); });
    }
    Transfer read(Handle handle, std::uint8_t* buffer, std::uint32_t length, std::uint32_t timeoutMs) override {
        return held([&] { return readNow(handle, buffer, length, timeoutMs); });
    }
    void close(Handle handle) override {
        std::lock_guard lock(mMutex);
        if (mOpen.erase(handle) == 0)
            ++mMisuses;
        else
            ++mCloses;
    }
    void setDeviceChangeCallback(std::function<void()> callback) override {
        std::lock_guard lock(mMutex);
        mCallback = std::move(callback);
    }

private:
    // Takes the transfer's result, then waits at the hold while one is armed.
    template <typename F>
    Transfer held(F&& transfer) {
        std::shared_ptr<std::latch> hold;
        Transfer result;
        {
            std::lock_guard lock(mMutex);
            result = transfer();
            if (mHeldLeft > 0) {
                --mHeldLeft;
                hold = mHold;
            }
        }
        if (hold) hold->arrive_and_wait();
        return result;
    }
    // mMutex held.
    Transfer writeNow(Handle handle, const std::uint8_t* data, std::uint32_t length, std::uint32_t timeoutMs) {
        const auto it = mOpen.find(handle);
        if (it == mOpen.end()) {
            ++mMisuses;
            return {false, 0, true};
        }
        mWrites.push_back({it->second, std::vector<std::uint8_t>(data, data + length), timeoutMs});
        if (mGone) return {false, 0, true};
        auto& script = mWriteScript[it->second];
        if (script.empty()) return {true, length, false};
        Reply r = std::move(script.front());
        script.pop_front();
        return {r.ok, r.bytesSet ? r.bytes : (r.ok ? length : 0), r.deviceGone};
    }
    // mMutex held.
    Transfer readNow(Handle handle, std::uint8_t* buffer, std::uint32_t length, std::uint32_t timeoutMs) {
        const auto it = mOpen.find(handle);
        if (it == mOpen.end()) {
            ++mMisuses;
            return {false, 0, true};
        }
        mReads.push_back({it->second, length, timeoutMs});
        if (mGone) return {false, 0, true};
        auto& script = mReadScript[it->second];
        if (script.empty()) return {false, 0, false};  // nothing to read: a time-out
        Reply r = std::move(script.front());
        script.pop_front();
        const std::size_t n = r.data.size() < length ? r.data.size() : length;
        for (std::size_t i = 0; i < n; ++i) buffer[i] = r.data[i];
        return {r.ok, r.bytesSet ? r.bytes : static_cast<std::uint32_t>(n), r.deviceGone};
    }

    mutable std::mutex mMutex;  // guards everything below
    std::map<Handle, logger::Pipe> mOpen;
    Handle mNext = 100;
    std::map<logger::Pipe, std::deque<Reply>> mWriteScript;
    std::map<logger::Pipe, std::deque<Reply>> mReadScript;
    std::vector<Write> mWrites;
    std::vector<Read> mReads;
    std::size_t mCloses = 0;
    std::size_t mMisuses = 0;
    bool mGone = false;
    std::optional<DeviceId> mDetectId;
    std::function<void()> mCallback;
    std::shared_ptr<std::latch> mHold;  // the armed hold, shared with the transfers waiting at it
    std::ptrdiff_t mHeldLeft = 0;       // transfers still to be held
};

}  // namespace kvx::test
