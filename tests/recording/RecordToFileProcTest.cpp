// The recording thread on its own: a store, a file in memory, the thread.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "acquisition/SampleStore.h"
#include "platform/MemoryStatus.h"
#include "recording/BlockWriter.h"
#include "recording/MemoryRecordingFile.h"
#include "recording/RecordToFileProc.h"
#include "recording/RecordingFormat.h"
#include "RecordingTestFiles.h"
#include "support/RecordingEvents.h"
#include "support/ScriptedPrompts.h"
#include "support/WaitUntil.h"

namespace kvx {
namespace {

using test::patternBlock;

class RecordToFileProcTest : public ::testing::Test {
protected:
    void SetUp() override {
        store.setRecording(true);  // appended blocks count through the recording thread
        store.startRecordingThread([this](RecordThreadParams& p) { (void)RecordToFileProc(p, file, writer, events); });
    }
    void TearDown() override { store.stopRecordingThread(); }

    // The converter's side: blocks `from` .. `from + count - 1` into the ring.
    void append(std::uint64_t from, std::uint64_t count) {
        for (std::uint64_t i = from; i < from + count; ++i) ASSERT_TRUE(store.appendBlock(patternBlock(i)));
    }
    std::uint64_t written() { return store.recordThreadParams().written.load(); }
    // The file holds pattern blocks 0 .. count - 1, in order, and nothing else.
    void expectFileHolds(std::uint64_t count) {
        const std::vector<std::uint8_t>& bytes = file.bytes();
        ASSERT_EQ(bytes.size(), count * kRecordingBlockBytes);
        for (std::uint64_t i = 0; i < count; ++i) {
            const std::vector<std::uint8_t> expected = test::patternBlockBytes(i);
            const auto at = bytes.begin() + static_cast<std::ptrdiff_t>(i * kRecordingBlockBytes);
            if (!std::equal(expected.begin(), expected.end(), at)) {
                ADD_FAILURE() << "file block " << i << " is not block " << i;
                return;
            }
        }
    }

    FixedMemoryStatus memory{kRingBytes + 1};
    ScriptedPrompts prompts;
    test::RecordingEvents events;
    SampleStore store{memory, prompts, events};
    MemoryRecordingFile file;
    BlockWriter writer;
};

// The converter appends a batch and sets "there are blocks to record" after
// it; a stop that comes between the two (or before the thread wakes) must not
// cost the batch. The 40 blocks here are never announced, so only the pass
// after the stop can write them.
TEST_F(RecordToFileProcTest, BlocksAppendedAfterItsLastPassAndBeforeTheStopAreInTheFile) {
    append(0, 10);
    store.needRecordEvent().set();
    ASSERT_TRUE(test::waitUntil([&] { return written() == 10; }));

    append(10, 40);
    store.stopRecordingThread();
    EXPECT_EQ(written(), 50u);
    expectFileHolds(50);
    EXPECT_EQ(store.recordIndex(), store.writeIndex());
    EXPECT_EQ(store.totalAcquiredTime(), 50 * kRecordingBlockMicros);
    EXPECT_EQ(events.count(test::Ev::RecordWriteFailed), 0u);
}

}  // namespace
}  // namespace kvx
