#pragma once

#include <string_view>

namespace kvx {

// Which codes a reading of the list asks for: stored (Mode 03), pending, not
// yet confirmed (Mode 07), or permanent, which a clear does not remove (Mode 0A).
enum class TroubleCodeKind { Stored, Pending, Permanent };

// The list's label before the count, UTF-8.
constexpr std::string_view countLabel(TroubleCodeKind kind) {
    switch (kind) {
    case TroubleCodeKind::Pending: return "Függő hibakódok száma:";
    case TroubleCodeKind::Permanent: return "Végleges hibakódok száma:";
    case TroubleCodeKind::Stored: break;
    }
    return "Tárolt hibakódok száma:";
}

}  // namespace kvx
