/*
 * Polls the vehicle for a chosen set of live values and prints them as a CSV table on stdout, with
 * warnings kept on stderr. The request's texts are checked and turned into pairs of PID and value
 * index before a connection is opened, so bad input is refused without touching the logger. The
 * header row goes out next, then each round of the reader is formatted into one reused buffer and
 * flushed. Request texts, values and columns share one order, and the code pairs them by position.
 */
#include "tools/ObdLiveCommand.h"

#include <array>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "export/CliError.h"
#include "export/StopSignals.h"
#include "obd/ObdCatalogue.h"
#include "obd/ObdLiveReader.h"
#include "platform/Cp1250.h"

namespace kvx::cli {

namespace {

using Clock = std::chrono::steady_clock;

// Gives -1 for a character that is no hex digit; parseValue relies on that to refuse the text.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "0C" or "C": value 0 of the PID; "14.1": its value 1. Only the catalogue's.
ObdLiveReader::Value parseValue(const std::string& text) {
    // Without a dot, find gives npos and substr then takes the whole text as the PID; "14.1"
    // splits into "14" and "1".
    const std::size_t dot = text.find('.');
    const std::string pid = text.substr(0, dot);
    int number = 0;
    bool ok = !pid.empty() && pid.size() <= 2;
    for (const char c : pid) {
        ok = ok && hexDigit(c) >= 0;
        // "0C" gives 0, then 16 * 0 + 12 = 12. A bad character counts as 0 here, as ok already
        // holds the refusal.
        number = 16 * number + (hexDigit(c) < 0 ? 0 : hexDigit(c));
    }
    int index = 0;
    if (dot != std::string::npos) {
        const std::string rest = text.substr(dot + 1);
        // Exactly one digit from 0 to 3: "14." fails on the empty rest, "14.10" on its length.
        ok = ok && rest.size() == 1 && rest[0] >= '0' && rest[0] <= '3';
        index = rest.empty() ? 0 : rest[0] - '0';
    }
    if (!ok) throw badInput("'" + text + "' is not a PID (two hex digits, such as 0C, or 14.1 for its second value)");
    const ObdLiveReader::Value value{static_cast<std::uint8_t>(number), static_cast<std::uint8_t>(index)};
    // runObdLive looks the value up again and dereferences the result without a test, so an
    // unknown pair must be refused here.
    if (obdcatalogue::find(value.pid, value.valueIndex) == nullptr)
        throw badInput("PID " + text + " is not in the catalogue of Mode 01 values");
    return value;
}

std::vector<ObdLiveReader::Value> parseValues(const ObdLiveRequest& request) {
    if (request.pids.empty()) throw badInput("name at least one PID, such as 0C");
    if (request.pids.size() > ObdLiveReader::kMaxValues)
        throw badInput("at most " + std::to_string(ObdLiveReader::kMaxValues) + " values at once");
    // NaN compares false with everything, so the test for 0 or less would let it through; isfinite
    // catches it.
    if (request.seconds && (!std::isfinite(*request.seconds) || *request.seconds <= 0))
        throw badInput("--seconds must be a time of more than 0 s");
    if (request.intervalMs < 0) throw badInput("--interval must be 0 ms or more");
    std::vector<ObdLiveReader::Value> values;
    // One value for each text, in the same place, so request.pids[i] names values[i] later on.
    for (const std::string& text : request.pids) values.push_back(parseValue(text));
    return values;
}

// "0C Fordsz. (1/min)": the PID (and value), the catalogue's short name and unit.
std::string columnName(const std::string& argument, const ObdCatalogueItem& item) {
    std::string name = argument + " " + cp1250ToUtf8(item.shortName.view());
    if (!item.unit.view().empty()) name += " (" + cp1250ToUtf8(item.unit.view()) + ")";
    // A comma or quote in a name would need CSV quoting; the catalogue has none, but keep it safe.
    for (char& c : name)
        if (c == ',' || c == '"') c = ' ';
    return name;
}

// The index comes from the item's address, so the reference must be to the catalogue's own entry;
// a copy would give a meaningless number.
std::size_t itemIndex(const ObdCatalogueItem& item) {
    return static_cast<std::size_t>(&item - obdcatalogue::items().data());
}

// One row into `row`: the round's time in seconds and every answered value
// with every digit; an unanswered value leaves its cell empty.
std::size_t formatRow(std::array<char, 1024>& row, double seconds, const ObdLiveReader& reader) {
    char* p = row.data();
    char* const end = row.data() + row.size() - 2;
    p = std::to_chars(p, end, seconds, std::chars_format::fixed, 3).ptr;
    for (std::size_t i = 0; i < reader.size(); ++i) {
        *p++ = ',';
        // Without a format or precision, to_chars writes the shortest text that reads back as the
        // same number, with a decimal point in every locale.
        if (reader.answered(i)) p = std::to_chars(p, end, reader.decoded(i).value).ptr;
    }
    *p++ = '\n';
    return static_cast<std::size_t>(p - row.data());
}

}  // namespace

int runObdLive(const ObdLiveRequest& request) {
    const std::vector<ObdLiveReader::Value> values = parseValues(request);
    ConsolePrompts prompts;
    ObdConnection connection(request.obd, prompts);
    ObdHeadlessRun& run = connection.run();

    std::string header = "time_s";
    for (std::size_t i = 0; i < values.size(); ++i) {
        const ObdCatalogueItem& item = *obdcatalogue::find(values[i].pid, values[i].valueIndex);
        // Appended in two steps: `"," + name` trips a false -Wrestrict of g++ 12 at -O3.
        header += ',';
        header += columnName(request.pids[i], item);
        // Only a warning: the column is kept, so that the other columns stay in the order of the
        // request.
        if (!run.session().model().itemEnabled(itemIndex(item)))
            std::fprintf(stderr, "kvx4100-cli: the vehicle does not report PID %s: its column stays empty\n",
                         request.pids[i].c_str());
    }
    header += "\n";
    std::fwrite(header.data(), 1, header.size(), stdout);
    // Flushed here and after each row, so that a program reading through a pipe gets each line at
    // once.
    std::fflush(stdout);

    ObdLiveReader reader(values);
    run.setLineListener(&reader);
    const auto interval = std::chrono::milliseconds(request.intervalMs);
    const auto limit = request.seconds ? std::optional<Clock::duration>(std::chrono::duration_cast<Clock::duration>(
                                             std::chrono::duration<double>(*request.seconds)))
                                       : std::nullopt;
    std::array<char, 1024> row{};
    const Clock::time_point start = Clock::now();
    for (std::uint64_t round = 0; !stopRequested(); ++round) {
        const Clock::time_point roundStart = Clock::now();
        // Tested only as a round begins, so a round under way is finished. With 2 s and an
        // interval of 500 ms, quick rounds start at 0, 0.5, 1 and 1.5 s, which makes four rows.
        if (limit && roundStart - start >= *limit) break;
        connection.check(reader.readRound(run), "reading the live values");
        const double seconds = std::chrono::duration<double>(roundStart - start).count();
        std::fwrite(row.data(), 1, formatRow(row, seconds, reader), stdout);
        std::fflush(stdout);
        // The next round starts on the interval's grid (at once when this one took longer).
        const Clock::time_point next = start + (round + 1) * interval;
        const Clock::time_point now = Clock::now();
        // With 500 ms, a first round of 700 ms has missed the mark at 500, so the second starts at
        // once and the third waits for 1000: delays do not add up. The wait is rounded up to whole
        // milliseconds, so that it does not end before the mark.
        if (next > now)
            connection.check(run.idle(static_cast<std::uint32_t>(
                                 std::chrono::ceil<std::chrono::milliseconds>(next - now).count())),
                             "reading the live values");
    }
    run.setLineListener(nullptr);
    return kExitOk;
}

}  // namespace kvx::cli
