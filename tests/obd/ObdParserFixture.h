/*
 * Supplies a response parser whose outside parties are replaced by recorders, so a test can feed
 * lines and then look at what was handed on. The parser writes into the model, the model reports
 * to the listener, and code answers, echo offers and message boxes each land in their own
 * recorder. A rig keeps its state between lines, so independent cases need a fresh one.
 */
#pragma once

#include <string>
#include <vector>

#include "obd/ObdEchoMarker.h"
#include "obd/ObdInterfaceListener.h"
#include "obd/ObdInterfaceModel.h"
#include "obd/ObdResponseParser.h"
#include "obd/CodeAnswerSink.h"
#include "platform/Cp1250.h"
#include "support/ScriptedPrompts.h"

namespace kvx::test {

// Records what the parser hands on, in order.
struct RecordingCodes final : CodeAnswerSink {
    struct Answer {
        std::string text;
        bool headerSeen;
        // Stays 0 when the answer does not tell which unit sent it.
        std::uint32_t ecu = 0;
    };
    std::vector<Answer> answers;
    std::vector<std::string> messages;  // "no data" or "failed", for each message answer
    void codeAnswer(std::string_view text, bool headerSeen, std::uint32_t ecu) override {
        answers.push_back({std::string(text), headerSeen, ecu});
    }
    void messageAnswer(bool failed) override { messages.emplace_back(failed ? "failed" : "no data"); }
};

struct RecordingListener final : ObdInterfaceListener {
    std::vector<std::string> events;
    void statusChanged() override { events.push_back("status"); }
    void controlsChanged() override { events.push_back("controls"); }
    void dataBlockCleared() override { events.push_back("data block cleared"); }
    void morePidsWanted() override { events.push_back("more PIDs"); }
    int count(std::string_view name) const {
        int n = 0;
        for (const auto& e : events) n += e == name;
        return n;
    }
};

struct RecordingEcho final : ObdEchoMarker {
    std::vector<std::string> offered;
    bool markEcho(std::string_view line) override {
        offered.emplace_back(line);
        // Claims no line as an echo, which leaves the parser to its own recognition of requests.
        return false;
    }
};

// A parser over a fresh model, with every outside party recorded.
struct ParserRig {
    ObdInterfaceModel model;
    RecordingCodes codes;
    RecordingListener listener;
    RecordingEcho echo;
    ScriptedPrompts prompts;
    // Declared last, so the parties it works with are built before it and destroyed after it.
    ObdResponseParser parser{model, codes, prompts, &echo};

    ParserRig() { model.setListener(&listener); }
    void parse(std::string_view line) { parser.parseLine(line); }
    std::string status() const { return cp1250ToUtf8(model.statusText()); }
};

}  // namespace kvx::test
