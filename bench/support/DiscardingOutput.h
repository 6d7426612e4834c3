#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "export/OutputBuffer.h"

namespace kvx::bench {

// An export's output that keeps only the count: the bytes go into one reused
// 1 MiB buffer, so an export is measured without a disk.
class DiscardingOutput final : public cli::OutputBuffer {
public:
    char* reserve(std::size_t bytes) override {
        if (kBytes - mUsed < bytes) {
            benchmark::DoNotOptimize(mBuffer.get());
            mTotal += mUsed;
            mUsed = 0;
        }
        return mBuffer.get() + mUsed;
    }
    void commitReserved(char* end) override { mUsed = static_cast<std::size_t>(end - mBuffer.get()); }
    std::uint64_t bytesWritten() const override { return mTotal + mUsed; }

private:
    static constexpr std::size_t kBytes = 1 << 20;
    std::unique_ptr<char[]> mBuffer = std::make_unique<char[]>(kBytes);
    std::size_t mUsed = 0;
    std::uint64_t mTotal = 0;
};

}  // namespace kvx::bench
