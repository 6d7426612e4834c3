// kvx4100-cli: inspects, measures, exports and records recordings and reads the vehicle's OBD without a screen.
#include <cstdio>
#include <string>

#include <CLI/CLI.hpp>

#include "export/CliError.h"
#include "export/StopSignals.h"
#include "tools/ExportCommand.h"
#include "tools/InfoCommand.h"
#include "tools/MeasureCommand.h"
#include "tools/ObdClearCommand.h"
#include "tools/ObdLiveCommand.h"
#include "tools/ObdScanCommand.h"
#include "tools/RecordCommand.h"

namespace {

// Messages go to stderr, which keeps stdout for the JSON or CSV that a command prints.
void oneLine(const std::string& text) { std::fprintf(stderr, "kvx4100-cli: %s\n", text.c_str()); }

// The options every `obd` command takes: where the interpreter is, how long it may be silent.
void addObdOptions(CLI::App& command, kvx::cli::ObdRequest& request) {
    // A flag whose value comes only after "=": `--simulate 0C` leaves the PID a PID.
    command.add_flag("--simulate{}", request.scenario,
                     "Use the simulated logger; with =SCENARIO.json its vehicle from that scenario");
    // Port and rate stay together in one text here; nothing is split or tested while parsing.
    command.add_option("--obd-port", request.obdPort,
                       "A standalone ELM327 adapter instead of the logger: PORT or PORT,BAUD (/dev/ttyUSB0, /dev/rfcomm0,38400; "
                       "without BAUD the rate is searched)");
    // The option takes any number: the range in the help text is not enforced here but where the
    // connection's time-out is checked.
    command.add_option("--timeout", request.timeoutSeconds,
                       "Seconds a request may go without an answer (more than 0, at most 15; default 15)");
}

}  // namespace

// Declares the whole command line first, then parses it, then runs the one command chosen. The
// options are bound by reference to the local variables here, which parse fills in, so these must
// stay alive until it has run. Values that depend on how an option was given, or on several
// options together, are worked out after parsing, just before the command that needs them.
int main(int argc, char** argv) {
    using namespace kvx::cli;
    CLI::App app{"Inspects, exports and records KVX-4100 recordings (.VNdat) and reads the vehicle's OBD without a screen.", "kvx4100-cli"};
    // Exactly one command must be given; the choice at the end of main depends on it.
    app.require_subcommand(1);

    std::string infoFile;
    bool json = false;
    CLI::App* info = app.add_subcommand("info", "Show the header and contents of a recording");
    info->add_option("FILE", infoFile, "Recording file (.VNdat)")->required();
    info->add_flag("--json", json, "Print one JSON object");
    bool countAnswers = false;
    info->add_flag("--count-answers", countAnswers, "Also count the OBD answers (reads the whole file)");

    ExportRequest exportRequest;
    std::string format;
    CLI::App* exporter = app.add_subcommand("export", "Export a recording as CSV or as a sigrok session");
    exporter->add_option("FILE", exportRequest.input, "Recording file (.VNdat)")->required();
    // With other words refused during parsing, the later test for "csv" can take anything else as
    // "sr".
    exporter->add_option("--format", format, "csv or sr")->required()->check(CLI::IsMember({"csv", "sr"}));
    exporter->add_option("-o,--output", exportRequest.output, "Output file (default: FILE with .csv or .sr)");
    exporter->add_option("--from", exportRequest.fromSeconds, "Start time in seconds");
    exporter->add_option("--to", exportRequest.toSeconds, "End time in seconds");
    exporter->add_option("--channels", exportRequest.channels, "Channels to export, for example 1,3");
    // This and the --no-math flags are kept apart from the request structures, whose fields have
    // another type or the opposite sense; they are carried over after parsing.
    bool excel = false;
    exporter->add_flag("--excel", excel,
                       "CSV for a spreadsheet in a Hungarian locale: semicolons, decimal comma, UTF-8 BOM, CR LF");
    bool noMath = false;
    exporter->add_flag("--no-math", noMath, "Leave out the math channel the file's trailer defines");

    MeasureRequest measureRequest;
    CLI::App* measurer = app.add_subcommand("measure", "Measure the channels of a recording (levels, timing, edges)");
    measurer->add_option("FILE", measureRequest.input, "Recording file (.VNdat)")->required();
    measurer->add_option("--channels", measureRequest.channels, "Channels to measure, for example 1,3");
    measurer->add_option("--from", measureRequest.fromSeconds, "Start time in seconds");
    measurer->add_option("--to", measureRequest.toSeconds, "End time in seconds");
    measurer->add_flag("--json", measureRequest.json, "Print one JSON object");
    bool measureNoMath = false;
    measurer->add_flag("--no-math", measureNoMath, "Leave out the math channel the file's trailer defines");

    RecordRequest recordRequest;
    CLI::App* recorder = app.add_subcommand("record", "Record from the logger (or the simulated logger) into a file");
    recorder->add_option("OUT", recordRequest.output, "Recording file to write (.VNdat)")->required();
    recorder->add_option("--seconds", recordRequest.seconds, "Stop after this many seconds (default: at Ctrl+C)");
    recorder->add_option("--channels", recordRequest.channels, "Channel mode: 1, 2, 4 or 8");
    recorder->add_option("--simulate", recordRequest.scenario,
                         "Record from the simulated logger; with =SCENARIO.json from that scenario")
        ->expected(0, 1)
        ->default_str("");

    CLI::App* obd = app.add_subcommand("obd", "Talk to the vehicle through the logger's OBD interpreter");
    // The same rule one level down: `obd` alone is an error, and one of its commands has to
    // follow.
    obd->require_subcommand(1);
    ObdScanRequest scanRequest;
    CLI::App* scan = obd->add_subcommand("scan", "Connect and read identity, readiness, codes and freeze frame");
    addObdOptions(*scan, scanRequest.obd);
    scan->add_flag("--json", scanRequest.json, "Print one JSON object");
    ObdClearRequest clearRequest;
    CLI::App* clear = obd->add_subcommand("clear", "Clear the trouble codes (asks first)");
    addObdOptions(*clear, clearRequest.obd);
    clear->add_flag("--yes", clearRequest.yes, "Clear without asking");
    ObdLiveRequest liveRequest;
    CLI::App* live = obd->add_subcommand("live", "Print live Mode 01 values as CSV");
    addObdOptions(*live, liveRequest.obd);
    // Takes several words into the list. They stay text, since "0C" is hexadecimal and the dot in
    // "14.1" separates two numbers; runObdLive interprets them.
    live->add_option("PID", liveRequest.pids, "PIDs to read, such as 0C 0D (14.1: the PID's second value)")
        ->required();
    live->add_option("--seconds", liveRequest.seconds, "Stop after this many seconds (default: at Ctrl+C)");
    live->add_option("--interval", liveRequest.intervalMs, "Milliseconds from one round of requests to the next");
    try {
        // Help is reported by exceptions too, and their types derive from ParseError. Their
        // handlers must come first, or asking for help would end as bad input.
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& help) {
        // The library prints the help text and gives the exit code for success.
        return app.exit(help);
    } catch (const CLI::CallForAllHelp& help) {
        return app.exit(help);
    } catch (const CLI::ParseError& error) {
        // Replaces the library's own report with one line and a single exit code for every parsing
        // error.
        oneLine(error.what());
        return kExitBadInput;
    }
    try {
        // Installed before any command runs, so that Ctrl+C sets a flag the loops of `record` and
        // `obd live` test. They can then end in order, with the recording closed properly.
        installStopSignals();
        if (info->parsed()) return runInfo(infoFile, json, countAnswers);
        if (measurer->parsed()) {
            measureRequest.math = !measureNoMath;
            return runMeasure(measureRequest);
        }
        if (exporter->parsed()) {
            exportRequest.format = format == "csv" ? ExportFormat::csv : ExportFormat::sigrok;
            // Refused before the export starts, rather than ignoring an option that has no meaning
            // for a sigrok session.
            if (excel && exportRequest.format != ExportFormat::csv)
                throw CliError(kExitBadInput, "--excel is a CSV choice: use it with --format csv");
            if (excel) exportRequest.csvDialect = CsvDialect::spreadsheet;
            return runExport(exportRequest, !noMath);
        }
        if (obd->parsed()) {
            // Presence is read from the option's count, because --simulate may come without a
            // scenario and the text alone would not show it. The commands that were not chosen
            // have a count of 0.
            scanRequest.obd.simulate = scan->count("--simulate") > 0;
            clearRequest.obd.simulate = clear->count("--simulate") > 0;
            liveRequest.obd.simulate = live->count("--simulate") > 0;
            if (scan->parsed()) return runObdScan(scanRequest);
            if (clear->parsed()) return runObdClear(clearRequest);
            // Neither scan nor clear, so it is live: `obd` demands one of its three commands.
            return runObdLive(liveRequest);
        }
        // The other commands have returned above, and one command is required, so only `record` is
        // left.
        recordRequest.simulate = recorder->count("--simulate") > 0;
        return runRecord(recordRequest);
    } catch (const CliError& error) {
        oneLine(error.what());
        // A CliError brings its own exit code, which separates wrong input from a run that failed.
        return error.exitCode();
    } catch (const std::exception& error) {
        // Other standard exceptions, such as running out of memory, end with a message and the
        // general failure code instead of terminating the program.
        oneLine(error.what());
        return kExitFailed;
    }
}
