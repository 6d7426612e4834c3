#include "obd/TroubleCodeForwarder.h"

#include "dtc/CodeAnswer.h"
#include "dtc/TroubleCodeList.h"

namespace kvx {

void TroubleCodeForwarder::codeAnswer(std::string_view text, bool countFirst, std::uint32_t ecu) {
    mList.answerCame();  // also an answer of no codes
    mList.setAnsweringUnit(ecu);
    bool count = countFirst;  // cleared by codeAnswer, which is no concern of the caller
    (void)kvx::codeAnswer(text, count, mList);
}

void TroubleCodeForwarder::messageAnswer(bool failed) {
    // The list heeds it only while it waits for its answer.
    if (failed) {
        mList.readFailed();
    } else {
        mList.answerCame();  // nothing stored: an answer of no codes
    }
}

}  // namespace kvx
