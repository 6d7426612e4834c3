#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "dtc/FreezeFrame.h"
#include "dtc/TroubleCodeListObserver.h"
#include "dtc/TroubleCodeRow.h"
#include "dtc/TroubleCodeSink.h"

namespace kvx {

// The codes of one opening of the trouble-code list, in arrival order, and how
// the reading stands. The list dialog opens and closes it with its window; the
// response parser feeds it through codeAnswer(). Codes that arrive while it is
// closed are dropped, "0000" fillers are never listed, duplicates are kept.
// User-interface thread only.
class TroubleCodeList final : public TroubleCodeSink {
public:
    // Reading from the opening until an answer comes (a code is part of one);
    // Failed when the link stopped or timed out first.
    enum class ReadState { Reading, Answered, Failed };

    // The count field accepts 0..kCountFieldMax when the dialog reads it back on OK.
    static constexpr std::uint32_t kCountFieldMax = 100;

    explicit TroubleCodeList(TroubleCodeListObserver* observer = nullptr);

    void setObserver(TroubleCodeListObserver* observer) { mObserver = observer; }

    // The dialog's window appears: the list starts empty, reading.
    void open();
    // The window is gone: codes are dropped until the next open().
    void close();
    bool isOpen() const { return mOpen; }

    // One raw code of an answer. Junk whose first character is not a hex digit
    // lists nothing but still refreshes the fields.
    void addCode(std::string_view rawCode) override;
    // The control unit whose answer the next codes come from (its header, 0 without).
    void setAnsweringUnit(std::uint32_t ecu) { mAnsweringUnit = ecu; }
    // An answer of the reading came, with codes or without: the count stands.
    void answerCame();
    // The link stopped or gave up on a request while the reading waited for
    // its answer: the reading failed.
    void readFailed();
    ReadState readState() const { return mState; }

    // The vehicle's freeze frame, shown beside its code: it is the vehicle's,
    // not the reading's, so it stays across openings until replaced.
    void setFreezeFrame(const FreezeFrame& frame);
    const FreezeFrame& freezeFrame() const { return mFreezeFrame; }

    std::uint32_t count() const { return static_cast<std::uint32_t>(mRows.size()); }
    std::span<const TroubleCodeRow> rows() const { return mRows; }
    bool countFieldValid() const { return count() <= kCountFieldMax; }

private:
    TroubleCodeListObserver* mObserver;
    bool mOpen = false;
    ReadState mState = ReadState::Reading;
    std::vector<TroubleCodeRow> mRows;
    std::uint32_t mAnsweringUnit = 0;
    FreezeFrame mFreezeFrame;
};

}  // namespace kvx
