#include "obd/TroubleCodeForwarder.h"

#include "dtc/CodeAnswer.h"
#include "dtc/TroubleCodeList.h"

namespace kvx {

void TroubleCodeForwarder::codeAnswer(std::string_view text, bool headerSeen) {
    bool header = headerSeen;  // the parser clears its own flag after the call
    (void)kvx::codeAnswer(text, header, mList);
}

}  // namespace kvx
