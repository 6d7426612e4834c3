/*
 * Runs one sequence against the session's trouble-code list and returns its rows as strings of
 * their own. The order matters: the list is opened before the sequence runs, its rows and state
 * are taken out before it is closed, and only then are failures turned into exceptions.
 */
#include "tools/ObdCodeReading.h"

#include "dtc/EcuText.h"
#include "dtc/TroubleCodeList.h"
#include "export/CliError.h"
#include "platform/Cp1250.h"
#include "tools/ObdConnection.h"

namespace kvx::cli {

std::vector<ObdScanReport::Code> readCodes(ObdConnection& connection, ObdHeadlessRun::Sequence sequence,
                                           std::string_view what) {
    ObdHeadlessRun& run = connection.run();
    TroubleCodeList& list = run.session().troubleCodes();
    list.open();
    const ObdHeadlessRun::Result result = run.perform(sequence);
    std::vector<ObdScanReport::Code> codes;
    for (const TroubleCodeRow& row : list.rows()) {
        const std::string_view description = trimmedDescription(row.description);
        const EcuText ecu = ecuText(row.ecu);
        codes.push_back({std::string(row.code.view()),
                         description.empty() ? std::nullopt : std::optional<std::string>(cp1250ToUtf8(description)),
                         ecu.length == 0 ? std::nullopt : std::optional<std::string>(ecu.view())});
    }
    const bool answered = list.readState() == TroubleCodeList::ReadState::Answered;
    list.close();
    // Checked after the close, so a failed run does not leave the list open when this throws.
    connection.check(result, what);
    // Concerns the reading, not the number of codes: an answered reading without rows returns an
    // empty vector.
    if (!answered) {
        const std::string status = cp1250ToUtf8(run.session().model().statusText());
        throw CliError(kExitFailed, std::string(what) + ": the vehicle gave no codes" +
                                        (status.empty() ? std::string() : " (" + status + ")"));
    }
    return codes;
}

}  // namespace kvx::cli
