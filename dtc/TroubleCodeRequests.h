#pragma once

#include <cstdint>
#include <string_view>

namespace kvx {

// What the control panel's trouble-code buttons send to the interpreter.
namespace dtcrequest {

// "Hibakódok olvasása Mode 3.": the MIL status first, then the stored codes.
inline constexpr std::string_view kMilStatus = "0101\r\n";
inline constexpr std::string_view kStoredCodes = "03\r\n";
// "Hibakódok olvasása Mode 7.": the pending codes, after a pause.
inline constexpr std::string_view kPendingCodes = "07\r\n";
inline constexpr std::uint32_t kPendingPauseMs = 100;
// "Végleges hibakódok": the permanent codes, which a clear does not remove.
inline constexpr std::string_view kPermanentCodes = "0A\r\n";
// "Hibakódok törlése": clear, then the MIL status again (it refreshes the button's
// icon) and the stored codes, read afresh into the list.
inline constexpr std::string_view kClearCodes = "04\r\n";
// Asked first (Yes/No, question icon, No the default); UTF-8 for the prompt layer.
inline constexpr std::string_view kClearQuestion = "Biztos törli a hibakódokat?";

}  // namespace dtcrequest

}  // namespace kvx
