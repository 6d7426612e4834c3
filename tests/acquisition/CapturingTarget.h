#pragma once

// A ConvertTarget for thread tests: it records the packet number carried in the
// first three samples of every block (see numberedPacket) and can hold the
// converter still before a packet is decoded.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

#include "PacketImage.h"
#include "acquisition/ConvertTarget.h"

namespace kvx::test {

// A packet whose first three readings carry `number` (9 bits each) and whose
// other readings run on from it; decoded at 0.2 V/div a reading r is stored as r + 6144.
inline Packet numberedPacket(std::uint32_t number) {
    return makePacket([number](std::size_t k) -> std::uint16_t {
        if (k < 3) return static_cast<std::uint16_t>((number >> (9 * k)) & 511);
        return static_cast<std::uint16_t>((number + k) & 511);
    });
}

inline std::uint32_t packetNumberOf(const SampleBlock& block) {
    std::uint32_t number = 0;
    for (std::size_t k = 0; k < 3; ++k) number |= static_cast<std::uint32_t>(block.samples[k] - 6144) << (9 * k);
    return number;
}

class CapturingTarget final : public ConvertTarget {
public:
    PacketScaling packetScaling() override {
        std::unique_lock lock(mMutex);
        ++mScalingCalls;
        mChanged.notify_all();
        mChanged.wait(lock, [this] { return !mHeld; });
        return PacketScaling{};  // 1 channel, 0.2 V/div
    }
    void appendBlock(const SampleBlock& block) override {
        std::lock_guard lock(mMutex);
        mNumbers.push_back(packetNumberOf(block));
        mChanged.notify_all();
    }
    void requestRepaint() override {
        std::lock_guard lock(mMutex);
        ++mRepaints;
        mChanged.notify_all();
    }

    // While held, the converter stops in packetScaling(), before it decodes.
    void hold(bool held) {
        std::lock_guard lock(mMutex);
        mHeld = held;
        mChanged.notify_all();
    }
    // Waits until the converter is held with a packet in hand.
    bool waitUntilHolding(std::chrono::milliseconds limit) {
        std::unique_lock lock(mMutex);
        return mChanged.wait_for(lock, limit, [this] { return mHeld && mScalingCalls > mNumbers.size(); });
    }
    bool waitForBlocks(std::size_t count, std::chrono::milliseconds limit) {
        std::unique_lock lock(mMutex);
        return mChanged.wait_for(lock, limit, [&] { return mNumbers.size() >= count; });
    }
    // The repaint request of a packet follows its block.
    bool waitForRepaints(std::size_t count, std::chrono::milliseconds limit) {
        std::unique_lock lock(mMutex);
        return mChanged.wait_for(lock, limit, [&] { return mRepaints >= count; });
    }
    std::vector<std::uint32_t> numbers() const {
        std::lock_guard lock(mMutex);
        return mNumbers;
    }
    std::size_t repaints() const {
        std::lock_guard lock(mMutex);
        return mRepaints;
    }

private:
    mutable std::mutex mMutex;  // guards everything below
    std::condition_variable mChanged;
    std::vector<std::uint32_t> mNumbers;
    std::size_t mScalingCalls = 0;
    std::size_t mRepaints = 0;
    bool mHeld = false;
};

}  // namespace kvx::test
