/*
 * Feeds a table of window states to statusLine and compares both the text and the alert flag it
 * returns. The states overlap on purpose, so the table fixes which one wins: a recording hides a
 * missing trigger, and a shown file hides the idle text even while a logger is attached. Waiting
 * for a trigger counts only while an acquisition runs.
 */
#include "app/StatusLine.h"

#include <gtest/gtest.h>

namespace kvx {
namespace {

TEST(StatusLine, TellsTheFirstStateThatApplies) {
    RecordingMetadata withTrailer;
    // 1'798'761'600 s is midnight UTC on 1 January 2027; the 3600 s offset makes the expected text
    // read 01:00.
    withTrailer.started = RecordingMetadata::Start{1'798'761'600, 3600};
    withTrailer.note = "Hideg motor";
    const RecordingMetadata emptyTrailer;
    // Rows keep the addresses of the two trailers above, so those must outlive the table.
    struct Case {
        const char* name;
        WindowStatus status;
        StatusLine line;
    };
    // Recording time drops the fraction (83.9 s gives 00:01:23), while megabytes of 10^6 bytes
    // round to one decimal: 49'999 bytes stay 0,0 and 9'999'950'000 become 10000,0. Alert is true
    // in the recording rows alone.
    const Case cases[] = {
        {"nothing attached", {}, {std::string(kStatusNoLogger), false}},
        {"attached, idle", {.present = true, .path = {}}, {"Kész", false}},
        {"acquiring", {.present = true, .running = true, .path = {}}, {"Mérés fut", false}},
        {"acquiring, no new edge", {.present = true, .running = true, .waitingForTrigger = true, .path = {}},
         {"Várakozás triggerre", false}},
        {"stopped while the last fill waited", {.present = true, .waitingForTrigger = true, .path = {}}, {"Kész", false}},
        {"recording, no new edge",
         {.present = true, .running = true, .waitingForTrigger = true, .recording = true, .totalUs = 1'000'000,
          .recordedBytes = 0, .path = "KVXTemp.VNdat"},
         {"REC 00:00:01 · 0,0 MB · KVXTemp.VNdat", true}},
        {"recording",
         {.present = true, .running = true, .recording = true, .totalUs = 83'900'000, .recordedBytes = 12'345'678,
          .path = "/home/u/KVX4100 REC/KVXTemp.VNdat"},
         {"REC 00:01:23 · 12,3 MB · KVXTemp.VNdat", true}},
        {"recording its first bytes",
         {.present = true, .running = true, .recording = true, .totalUs = 0, .recordedBytes = 49'999,
          .path = "KVXTemp.VNdat"},
         {"REC 00:00:00 · 0,0 MB · KVXTemp.VNdat", true}},
        {"a long recording",
         {.running = true, .recording = true, .totalUs = 36'000'000'000, .recordedBytes = 9'999'950'000,
          .path = "/t/x.VNdat"},
         {"REC 10:00:00 · 10000,0 MB · x.VNdat", true}},
        {"a shown file, no logger", {.fileShown = true, .totalUs = 12'540'000, .path = "/m/mérés.VNdat"},
         {"mérés.VNdat · 00:00:12,5", false}},
        {"a shown file while attached", {.present = true, .fileShown = true, .totalUs = 3'723'000'000, .path = "a.VNdat"},
         {"a.VNdat · 01:02:03,0", false}},
        {"a shown file with its trailer's start and note",
         {.fileShown = true, .totalUs = 12'540'000, .path = "/m/mérés.VNdat", .shown = &withTrailer},
         {"mérés.VNdat · 00:00:12,5 · 2027.01.01. 01:00 · Hideg motor", false}},
        {"a trailer without start or note", {.fileShown = true, .totalUs = 0, .path = "b.VNdat", .shown = &emptyTrailer},
         {"b.VNdat · 00:00:00,0", false}},
    };
    for (const Case& c : cases) {
        // Names the row in a failure message, since the expectations below share the same lines
        // for every row.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(statusLine(c.status).text, c.line.text);
        EXPECT_EQ(statusLine(c.status).alert, c.line.alert);
    }
}

}  // namespace
}  // namespace kvx
