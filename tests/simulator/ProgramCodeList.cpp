/*
 * Runs the answers in order through codeAnswer into one opened list, then copies out the row
 * texts.
 */
#include "ProgramCodeList.h"

#include "dtc/CodeAnswer.h"
#include "dtc/TroubleCodeList.h"

namespace kvx::test {

std::vector<std::string> listedCodes(const std::vector<CodeAnswerText>& answers) {
    TroubleCodeList list;
    list.open();
    for (const CodeAnswerText& answer : answers) {
        bool headerSeen = answer.headerSeen;
        codeAnswer(answer.text, headerSeen, list);
    }
    std::vector<std::string> codes;
    // The strings own their text, so they outlive the local list.
    for (const TroubleCodeRow& row : list.rows()) codes.emplace_back(row.code.view());
    return codes;
}

}  // namespace kvx::test
