/*
 * Copies an answered list's rows into one slot per kind, out of reach of the list's next clearing.
 */
#include "dtc/CodeReadings.h"

#include "dtc/TroubleCodeList.h"

namespace kvx {

void CodeReadings::keep(TroubleCodeKind kind, const TroubleCodeList& list) {
    if (list.readState() != TroubleCodeList::ReadState::Answered) return;
    Kept& kept = mKept[slot(kind)];
    kept.answered = true;
    kept.rows.assign(list.rows().begin(), list.rows().end());
}

std::optional<std::span<const TroubleCodeRow>> CodeReadings::reading(TroubleCodeKind kind) const {
    const Kept& kept = mKept[slot(kind)];
    if (!kept.answered) return std::nullopt;
    // A view into the slot, so the next answered keep() of this kind can invalidate it.
    return std::span<const TroubleCodeRow>(kept.rows);
}

}  // namespace kvx
