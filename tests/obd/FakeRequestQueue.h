#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "obd/ObdRequestQueue.h"

namespace kvx::test {

// A request queue that keeps what it is given: the queued texts, the
// selection packets, and answers one scripted pipe read.
class FakeRequestQueue final : public ObdRequestQueue {
public:
    bool enqueue(std::string_view text) override {
        if (refuse) return false;
        texts.emplace_back(text);
        return true;
    }
    bool writeSelection(const Pids& pids) override {
        selections.push_back(pids);
        return true;
    }
    std::uint32_t readRaw(std::uint8_t* buffer, std::uint32_t length, std::uint32_t timeoutMs) override {
        lastReadLength = length;
        lastReadTimeoutMs = timeoutMs;
        const std::size_t n = rawReply.size() < length ? rawReply.size() : length;
        for (std::size_t i = 0; i < n; ++i) buffer[i] = static_cast<std::uint8_t>(rawReply[i]);
        rawReply.clear();
        return static_cast<std::uint32_t>(n);
    }

    bool refuse = false;
    std::vector<std::string> texts;
    std::vector<Pids> selections;
    std::string rawReply;  // the next read's bytes, packet header included
    std::uint32_t lastReadLength = 0;
    std::uint32_t lastReadTimeoutMs = 0;
};

}  // namespace kvx::test
