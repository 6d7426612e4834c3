#include "obd/TroubleCodeForwarder.h"

#include "dtc/CodeAnswer.h"
#include "dtc/TroubleCodeList.h"

namespace kvx {

void TroubleCodeForwarder::codeAnswer(std::string_view text, bool countFirst) {
    mList.answerCame();  // also an answer of no codes
    bool count = countFirst;  // cleared by codeAnswer, which is no concern of the caller
    (void)kvx::codeAnswer(text, count, mList);
}

}  // namespace kvx
