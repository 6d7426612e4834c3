#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "acquisition/OBDChannel.h"
#include "graph/ObdRowTarget.h"
#include "obd/ObdValueDecoder.h"
#include "platform/WorkerEvents.h"
#include "types/SampleBlock.h"

namespace kvx {

// The eight OBD value rows under the time graph as the graph's view commands
// and the main window's data-block handler see them: rectangles and colours
// from the layout, cursor A's column, and the definitions of an applied data
// block. The rows themselves belong to the sample store.
class ObdRowSet final : public ObdRowTarget {
public:
    static constexpr std::size_t kRows = kObdDataBlockPairs;

    explicit ObdRowSet(std::span<OBDChannel, kRows> rows) : mRows(rows) {}

    void setRowRects(int row, const ObdRowRects& rects) override;
    void resetRow(int row, const ObdRowRects& rects, std::uint32_t colour) override;
    void setCursorAX(int x) override;

    // A data block from the control panel: rows whose pair has PID 0 are
    // cleared, the others take their definition from the catalogue and become
    // active. Returns the number of pairs with a PID (0 to 8), the graph's new
    // OBD row count before its own limits.
    int applyDataBlock(ObdDataBlock pairs);

    OBDChannel& row(std::size_t k) { return mRows[k]; }

private:
    std::span<OBDChannel, kRows> mRows;
};

namespace obdvalue {
// The rows' position decoder: the catalogue's y of an answer inside `inner`.
std::int32_t rowY(const ObdPanelDefinition& definition, const ObdSlot& answer, const Rect& inner);
// The rows' value reader: the catalogue's value of an answer, for the automatic range.
double rowAnswerValue(const ObdPanelDefinition& definition, const ObdSlot& answer);
// The value at cursor A: the row's shown history entry at value column - 1,
// decoded. An entry of zero bytes, and a cursor at x 0 or left of it or
// beyond the history, show "-".
ObdDecodedValue cursorValue(const OBDChannel& row);
}  // namespace obdvalue

}  // namespace kvx
