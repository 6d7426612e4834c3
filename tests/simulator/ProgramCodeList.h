#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kvx::test {

// One trouble-code answer as the response parser hands it on.
struct CodeAnswerText {
    std::string text;
    bool headerSeen = false;
    std::uint32_t ecu = 0;
};

// The code texts ("P0133") that the program's trouble-code list shows for
// these answers, in order. Kept apart from the parser's side: both sides name
// their sink interface alike.
std::vector<std::string> listedCodes(const std::vector<CodeAnswerText>& answers);

}  // namespace kvx::test
