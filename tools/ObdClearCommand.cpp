#include "tools/ObdClearCommand.h"

#include <cstdio>
#include <string>

#include "dtc/TroubleCodeKind.h"
#include "dtc/TroubleCodeRequests.h"
#include "export/CliError.h"
#include "tools/ObdCodeReading.h"

namespace kvx::cli {

namespace {
// The code list's own words once a clear is read back.
constexpr std::string_view kClearedText = "A hibakódok törölve.";
}  // namespace

int runObdClear(const ObdClearRequest& request) {
    ConsolePrompts prompts(request.yes ? nullptr : stdin);
    if (!request.yes &&
        prompts.message(dtcrequest::kClearQuestion, MessageIcon::Question, MessageButtons::YesNoDefaultNo, {}) !=
            PromptAnswer::Yes)
        throw CliError(kExitFailed, "nothing was cleared");
    ObdConnection connection(request.obd, prompts);
    // The clear sequence reads the MIL and the stored codes afresh after "04".
    const std::vector<ObdScanReport::Code> left =
        readCodes(connection, &COBDInterface::clearCodes, "clearing the codes");
    if (!left.empty())
        throw CliError(kExitFailed, "the vehicle still reports " + std::to_string(left.size()) + " stored codes");
    const std::string out =
        std::string(kClearedText) + "\n" + std::string(countLabel(TroubleCodeKind::Stored)) + " 0\n";
    std::fwrite(out.data(), 1, out.size(), stdout);
    return kExitOk;
}

}  // namespace kvx::cli
