/*
 * Runs a fixed sequence of OBD readings over one connection, gathers the results in a report and
 * prints it once at the end. Each step's result is checked before the next begins, and a failed
 * one leaves by exception, so stdout gets no partial report.
 */
#include "tools/ObdScanCommand.h"

#include <cstdio>

#include "export/CliError.h"
#include "tools/ObdCodeReading.h"
#include "tools/ObdScanReport.h"

namespace kvx::cli {

int runObdScan(const ObdScanRequest& request) {
    ConsolePrompts prompts;
    ObdConnection connection(request.obd, prompts);
    ObdHeadlessRun& run = connection.run();
    ObdScanReport report;
    connection.check(run.perform(&COBDInterface::readVehicleInfo), "reading the vehicle's identity");
    connection.check(run.perform(&COBDInterface::readReadiness), "reading the readiness monitors");
    // The stored codes' sequence asks for the MIL first ("0101", then "03").
    report.storedCodes = readCodes(connection, &COBDInterface::readStoredCodes, "reading the stored codes");
    // A first answer for the lamp, taken from the model after the stored codes were read;
    // addDiagnosis replaces it when the diagnosis knows the status.
    report.mil = run.session().model().mil();
    report.pendingCodes = readCodes(connection, &COBDInterface::readPendingCodes, "reading the pending codes");
    report.permanentCodes =
        readCodes(connection, &COBDInterface::readPermanentCodes, "reading the permanent codes");
    connection.check(run.perform(&COBDInterface::readFreezeFrame), "reading the freeze frame");
    addDiagnosis(report, run.session().diagnosis());
    const std::string out = request.json ? scanJson(report) : scanText(report);
    std::fwrite(out.data(), 1, out.size(), stdout);
    return kExitOk;
}

}  // namespace kvx::cli
