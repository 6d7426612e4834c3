/*
 * Passes layout, cursor and data-block changes on to rows that it refers to but does not own, and
 * decodes row answers for display. Applying a data block changes definitions and range modes
 * together, so that typed ends are not carried over to a different value. The decoding functions
 * read an answer through the row's definition.
 */
#include "obd/ObdRowSet.h"

#include "obd/ObdCatalogue.h"
#include "obd/ObdRowRanges.h"
#include "obd/ObdValueDecoder.h"

namespace kvx {

void ObdRowSet::setRowRects(int row, const ObdRowRects& rects) {
    if (row < 0 || static_cast<std::size_t>(row) >= kRows) return;
    mRows[static_cast<std::size_t>(row)].setRectangles(rects);
}

void ObdRowSet::resetRow(int row, const ObdRowRects& rects, std::uint32_t colour) {
    if (row < 0 || static_cast<std::size_t>(row) >= kRows) return;
    OBDChannel& channel = mRows[static_cast<std::size_t>(row)];
    channel.setRectanglesColourActive(rects.row, rects.label, rects.graph, rects.inner, colour, false);
    ObdRowRanges::chooseCatalogue(channel);
}

void ObdRowSet::setCursorAX(int x) {
    for (OBDChannel& row : mRows) row.setValueColumn(x);
}

int ObdRowSet::applyDataBlock(ObdDataBlock pairs) {
    int count = 0;
    for (std::size_t k = 0; k < kRows; ++k) {
        OBDChannel& row = mRows[k];
        const ObdPidItem pair = pairs[k];
        if (pair.pid == 0) {
            row.clear();
            continue;
        }
        // Counted before the catalogue lookup, so an unknown pair still adds to the result
        // although its row is not activated here.
        ++count;
        // A pair the catalogue does not know leaves the row's definition as it was.
        const ObdPanelDefinition before = row.definition();
        if (!obdcatalogue::assign(row.definition(), pair.pid, pair.item)) continue;
        row.setActive(true);
        // Typed ends stay with the value they were typed for; an automatic row stays automatic.
        const bool sameValue = before.pid == pair.pid && before.valueIndex == row.definition().valueIndex;
        // The index is compared after the assignment, when the definition holds the new one. The
        // same PID and index put the typed ends back over whatever the assignment stored; another
        // index under the same PID counts as a new value and returns the row to Catalogue.
        if (row.rangeMode() == ObdRangeMode::Custom && sameValue) {
            row.definition().lowerEnd = before.lowerEnd;
            row.definition().upperEnd = before.upperEnd;
        } else if (row.rangeMode() == ObdRangeMode::Custom) {
            row.setRangeMode(ObdRangeMode::Catalogue);
        }
    }
    return count;
}

ObdDecodedValue obdvalue::cursorValue(const OBDChannel& row) {
    const ObdSlot entry = row.cursorEntry();
    // PID 0 marks an entry without an answer, so nothing is decoded.
    if (entry.pid == 0) return ObdDecodedValue{};
    return decode(row.definition().pid, row.definition().valueIndex, entry.data);
}

std::int32_t obdvalue::rowY(const ObdPanelDefinition& definition, const ObdSlot& answer, const Rect& inner) {
    return rowPositionY(definition, answer.data, inner);
}

double obdvalue::rowAnswerValue(const ObdPanelDefinition& definition, const ObdSlot& answer) {
    return rowValue(definition, answer.data);
}

}  // namespace kvx
