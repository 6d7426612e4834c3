#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "dtc/TroubleCodeKind.h"
#include "dtc/TroubleCodeRow.h"

namespace kvx {

class TroubleCodeList;

// The last answered reading of each kind of codes (stored, pending,
// permanent), kept after the list has moved on to the next reading, so a
// report can show every list read in this run. The rows' descriptions are
// views into the built-in tables, which live for the whole run.
class CodeReadings {
public:
    // Keeps the list's rows as the reading of `kind` when the list's reading
    // was answered; a failed or unfinished reading leaves the kept one as it was.
    void keep(TroubleCodeKind kind, const TroubleCodeList& list);

    // The rows of the last answered reading of `kind` (empty when it had none),
    // or nothing while no reading of that kind was answered.
    std::optional<std::span<const TroubleCodeRow>> reading(TroubleCodeKind kind) const;

private:
    struct Kept {
        bool answered = false;
        std::vector<TroubleCodeRow> rows;
    };
    static std::size_t slot(TroubleCodeKind kind) { return static_cast<std::size_t>(kind); }

    std::array<Kept, 3> mKept;
};

}  // namespace kvx
