#pragma once

// Test helpers that make SampleBlocks the way the converter would (samples,
// per-channel extremes, OBD slots) and feed them into a sample store.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <random>
#include <vector>

#include "acquisition/SampleStore.h"
#include "platform/NotificationSink.h"
#include "types/SampleBlock.h"

namespace kvx::test {

// Sample value of `channel` at position `sample` of its block.
using SampleFn = std::function<std::uint16_t(std::uint32_t sample, std::uint32_t channel)>;

// Recomputes the per-channel minimum and maximum of an N-channel block
// (65535 and 0 for the channels at or above N).
void computeExtremes(SampleBlock& block, int channels);

// An N-channel block whose samples come from `value`; extremes computed, OBD slots empty.
SampleBlock makeBlock(int channels, const SampleFn& value);

// A block of uniformly random stored values in [low, high].
SampleBlock randomBlock(int channels, std::mt19937& random, std::uint16_t low = 0, std::uint16_t high = 0x7FFF);

// Appends `count` blocks; block k gets its samples from value(k, sample, channel).
void feed(SampleStore& store, int channels, std::uint32_t count,
          const std::function<std::uint16_t(std::uint32_t block, std::uint32_t sample, std::uint32_t channel)>& value);

// Appends `count` random blocks.
void feedRandom(SampleStore& store, int channels, std::uint32_t count, std::mt19937& random);

// A notification sink that records every notification and lets a test wait for them.
class RecordingSink final : public NotificationSink {
public:
    struct Note {
        std::uint32_t message;
        std::uintptr_t wParam;
        std::intptr_t lParam;
        bool sent;
    };
    void post(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) override;
    std::intptr_t send(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) override;

    std::vector<Note> notes() const;
    // Waits until at least `count` notifications of `message` arrived; false after `timeoutMs`.
    bool waitFor(std::uint32_t message, std::size_t count, int timeoutMs) const;

private:
    void add(const Note& note);
    mutable std::mutex mMutex;  // guards mNotes
    mutable std::condition_variable mAdded;
    std::vector<Note> mNotes;
};

}  // namespace kvx::test
