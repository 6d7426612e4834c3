#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "simulator/ObdInterpreter.h"

namespace kvx::test {

// An interpreter that echoes each request and answers from a fixed script; a
// request missing from the script gets its echo only and no prompt, as an
// interpreter that heard it and then fell silent. Records what it received
// and, for each request, how many prompts the host had handled by then.
// Allocates nothing (the logger calls it under its lock).
class ScriptedInterpreter final : public sim::ObdInterpreter {
public:
    struct Entry {
        std::string_view request;  // without CR LF
        std::string_view output;   // everything after the echo, the prompt included when it has one
    };
    static constexpr std::size_t kMaxRecorded = 64;
    static constexpr std::size_t kRequestChars = 64;

    ScriptedInterpreter(const Entry* script, std::size_t entries, const std::atomic<int>* promptsHandled)
        : mScript(script), mEntries(entries), mPromptsHandled(promptsHandled) {}

    void receive(std::string_view bytes, double, sim::InterpreterOutput& out) override {
        for (char c : bytes) {
            if (c == '\n') continue;
            if (c != '\r') {
                if (mLength < kRequestChars) mLine[mLength++] = c;
                continue;
            }
            const std::string_view request(mLine.data(), mLength);
            record(request);
            out.put(request);
            out.put("\r\n");
            for (std::size_t i = 0; i < mEntries; ++i)
                if (mScript[i].request == request) out.put(mScript[i].output);
            mLength = 0;
        }
    }
    void poll(std::uint8_t, double, sim::InterpreterOutput&) override {}
    void reset() override { mLength = 0; }

    std::size_t received() const { return mReceived.load(); }
    std::string_view request(std::size_t i) const { return {mRequests[i].data(), mRequestLengths[i]}; }
    int promptsHandledAt(std::size_t i) const { return mPromptsAt[i]; }

private:
    void record(std::string_view request) {
        const std::size_t i = mReceived.load();
        if (i >= kMaxRecorded) return;
        for (std::size_t k = 0; k < request.size(); ++k) mRequests[i][k] = request[k];
        mRequestLengths[i] = request.size();
        mPromptsAt[i] = mPromptsHandled ? mPromptsHandled->load() : 0;
        mReceived.store(i + 1);
    }

    const Entry* mScript;
    std::size_t mEntries;
    const std::atomic<int>* mPromptsHandled;
    std::array<char, kRequestChars> mLine{};
    std::size_t mLength = 0;
    std::array<std::array<char, kRequestChars>, kMaxRecorded> mRequests{};
    std::array<std::size_t, kMaxRecorded> mRequestLengths{};
    std::array<int, kMaxRecorded> mPromptsAt{};
    std::atomic<std::size_t> mReceived{0};
};

}  // namespace kvx::test
