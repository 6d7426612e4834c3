#include "export/CsvExport.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "acquisition/MathColumn.h"
#include "export/CliError.h"
#include "export/ExportColumns.h"
#include "export/ExportProgress.h"
#include "export/OutputBuffer.h"
#include "export/RecordingSource.h"
#include "export/SampleVolts.h"
#include "obd/ObdCatalogue.h"
#include "obd/ObdValueDecoder.h"
#include "platform/Cp1250.h"
#include "recording/RecordingFormat.h"

namespace kvx::cli {

namespace {

// The characters a dialect writes between fields, as decimal mark and at a line's end.
struct CsvMarks {
    char separator;
    char decimal;
    std::string_view lineEnd;
};

constexpr CsvMarks marksOf(CsvDialect dialect) {
    return dialect == CsvDialect::spreadsheet ? CsvMarks{';', ',', "\r\n"} : CsvMarks{',', '.', "\n"};
}

// Every stored value's text in volts, made once per dialect: a row then costs
// a copy per value. The texts are exact (units of 6.25 mV, x10: 62.5 mV, five decimals).
struct VoltsText {
    std::array<char, 14> text;  // ",-12.34567" at most, separator first
    std::uint8_t length;
};

std::unique_ptr<std::array<VoltsText, 65536>> makeVoltsTexts(CsvMarks marks) {
    auto texts = std::make_unique<std::array<VoltsText, 65536>>();
    for (std::uint32_t v = 0; v < 65536; ++v) {
        std::int64_t tens = sampleTenMicrovolts(static_cast<std::uint16_t>(v));  // 10 µV
        char digits[24];
        char* p = digits;
        *p++ = marks.separator;
        if (tens < 0) {
            *p++ = '-';
            tens = -tens;
        }
        p = std::to_chars(p, digits + sizeof digits, tens / 100000).ptr;
        *p++ = marks.decimal;
        const auto fraction = static_cast<int>(tens % 100000);
        for (int d = 10000; d > 0; d /= 10) *p++ = static_cast<char>('0' + fraction / d % 10);
        VoltsText& entry = (*texts)[v];
        entry.length = static_cast<std::uint8_t>(p - digits);
        std::memcpy(entry.text.data(), digits, entry.length);
    }
    return texts;
}

using ValueTexts = std::array<VoltsText, 65536>;

// The texts of a probe that does not measure volts: its value of each stored
// value's input volts, five decimals (scientific beyond what the field holds).
std::unique_ptr<ValueTexts> makeProbeTexts(CsvMarks marks, const Probe& probe) {
    auto texts = std::make_unique<ValueTexts>();
    for (std::uint32_t v = 0; v < 65536; ++v) {
        const double value = sampleQuantity(probe, static_cast<std::uint16_t>(v));
        char digits[40];
        char* p = digits;
        *p++ = marks.separator;
        char* end = std::to_chars(p, digits + sizeof digits, value, std::chars_format::fixed, 5).ptr;
        if (end - digits > static_cast<std::ptrdiff_t>(VoltsText{}.text.size()))
            end = std::to_chars(p, digits + sizeof digits, value, std::chars_format::scientific, 5).ptr;
        std::replace(p, end, '.', marks.decimal);
        VoltsText& entry = (*texts)[v];
        entry.length = static_cast<std::uint8_t>(std::min<std::ptrdiff_t>(end - digits, VoltsText{}.text.size()));
        std::memcpy(entry.text.data(), digits, entry.length);
    }
    return texts;
}

const std::array<VoltsText, 65536>& voltsTexts(CsvDialect dialect) {
    if (dialect == CsvDialect::spreadsheet) {
        static const auto table = makeVoltsTexts(marksOf(CsvDialect::spreadsheet));
        return *table;
    }
    static const auto table = makeVoltsTexts(marksOf(CsvDialect::standard));
    return *table;
}

// Appends a header field after the separator, quoted when it holds one, a quote
// or a line break. Appending in place, rather than joining temporaries with
// `"," + field`, also keeps g++ 12 at -O3 from a false -Wrestrict inside
// std::string's insert.
void appendCsvField(std::string& line, const std::string& text, char separator) {
    line += separator;
    const char special[] = {separator, '"', '\r', '\n', '\0'};
    if (text.find_first_of(special) == std::string::npos) {
        line += text;
        return;
    }
    line += '"';
    for (const char c : text) {
        if (c == '"') line += '"';
        line += c;
    }
    line += '"';
}

// "s.uuuuuu" of a time in microseconds (the dialect's decimal mark for the point).
char* writeSeconds(char* p, std::uint64_t micros, char decimal) {
    p = std::to_chars(p, p + 24, micros / 1'000'000).ptr;
    *p++ = decimal;
    auto fraction = static_cast<std::uint32_t>(micros % 1'000'000);
    for (int d = 5; d >= 0; --d) {
        p[d] = static_cast<char>('0' + fraction % 10);
        fraction /= 10;
    }
    return p + 6;
}

// Room for the math column's field: the separator and the shortest text of a
// double that reads back as the same value ("-2.2250738585072014e-308").
constexpr std::size_t kMathFieldBytes = 32;

// The math column's field of one sample row: every digit of the value (the
// shortest text that reads back as it), empty where it has none (a quotient
// whose divisor lies within one converter step of zero).
char* writeMathField(char* p, const MathFill& math, const std::uint16_t* row, CsvMarks marks) {
    *p++ = marks.separator;
    double value = 0.0;
    if (!mathValue(math, row, value)) return p;
    char* const first = p;
    p = std::to_chars(p, p + kMathFieldBytes - 1, value).ptr;
    if (marks.decimal != '.') std::replace(first, p, '.', marks.decimal);
    return p;
}

// The latest decoded answer of one OBD value row, as its CSV text.
struct ObdColumn {
    ObdColumn(const ObdPanelDefinition& definition, CsvDialect dialect)
        : panel(definition), marks(marksOf(dialect)), spreadsheet(dialect == CsvDialect::spreadsheet),
          decimals(obdcatalogue::decimals(definition.pid, definition.valueIndex)) {
        text[0] = marks.separator;
    }

    ObdPanelDefinition panel;
    CsvMarks marks;
    bool spreadsheet;  // the catalogue's decimals and a decimal comma, not every digit
    int decimals;
    std::array<char, 40> text{};  // separator first
    std::size_t length = 1;       // the separator alone: no answer yet

    // Takes the block's last answer of the PID; false when it has none.
    bool take(const SampleBlock& block) {
        bool taken = false;
        for (const ObdSlot& slot : block.obd) {
            if (slot.pid == 0 || slot.pid != panel.pid) continue;
            const double value = obdvalue::decode(slot.pid, panel.valueIndex, slot.data).value;
            char* const first = text.data() + 1;
            char* const last = text.data() + text.size();
            if (spreadsheet) {
                char* end = std::to_chars(first, last, value, std::chars_format::fixed, decimals).ptr;
                std::replace(first, end, '.', marks.decimal);
                length = static_cast<std::size_t>(end - text.data());
            } else {
                length = static_cast<std::size_t>(std::to_chars(first, last, value).ptr - text.data());
            }
            taken = true;
        }
        return taken;
    }
};

// Gives every column the last answer of its PID before block `end`. The
// blocks are searched from `end` backwards, a chunk at a time, and the search
// stops once every column has its answer: a span near the end of a long
// recording reads only back to its columns' latest answers, not the whole
// file before it.
void takeAnswersBefore(RecordingSource& source, std::uint64_t end, std::vector<ObdColumn>& columns) {
    std::vector<bool> found(columns.size(), false);
    std::size_t missing = columns.size();
    BlockCursor cursor(source.file(), 0, 0);
    while (end > 0 && missing > 0) {
        const std::uint64_t first = end > BlockCursor::kChunkBlocks ? end - BlockCursor::kChunkBlocks : 0;
        cursor.restart(first, end);
        const std::span<const SampleBlock> chunk = cursor.next();
        for (std::size_t b = chunk.size(); b-- > 0 && missing > 0;)
            for (std::size_t k = 0; k < columns.size(); ++k)
                if (!found[k] && columns[k].take(chunk[b])) {
                    found[k] = true;
                    --missing;
                }
        end = first;
    }
}

}  // namespace

void writeCsv(RecordingSource& source, const ExportSelection& selection, OutputBuffer& out, ExportProgress* progress,
              CsvDialect dialect) {
    const RecordingHeader& header = source.info().header;
    const CsvMarks marks = marksOf(dialect);
    const auto& texts = voltsTexts(dialect);
    std::vector<ObdColumn> obd;
    for (const ObdPanelDefinition& panel : activeObdPanels(header)) obd.push_back(ObdColumn{panel, dialect});

    // The byte order mark tells a spreadsheet the names are UTF-8, not the system's code page.
    std::string head = dialect == CsvDialect::spreadsheet ? "\xEF\xBB\xBFtime_s" : "time_s";
    for (const std::string& name : channelColumnNames(header, selection)) appendCsvField(head, name, marks.separator);
    // A plain value and a flag rather than an optional: g++ 12 takes the
    // optional's payload, read in the inlined mathValue, for uninitialised.
    const bool withMath = selection.math.has_value();
    const MathFill math = withMath ? mathExportFill(header, *selection.math) : MathFill{};
    if (withMath) appendCsvField(head, mathColumnName(header, *selection.math), marks.separator);
    for (const ObdColumn& column : obd)
        appendCsvField(head, cp1250ToUtf8(obdText(column.panel.shortName)), marks.separator);
    head += marks.lineEnd;
    char* start = out.reserve(head.size());
    std::memcpy(start, head.data(), head.size());
    out.commitReserved(start + head.size());

    // The answers before the range still give the columns their first values.
    takeAnswersBefore(source, selection.firstBlock, obd);

    const std::uint32_t n = selection.channelCount;
    const std::uint64_t period = samplePeriodMicros(n);
    const std::size_t channels = selection.channels.size();
    std::array<std::uint32_t, logger::kMaxChannels> picked{};
    // Each column's texts: the shared volts texts, or its probe's made for this export.
    std::array<const ValueTexts*, logger::kMaxChannels> columnTexts{};
    std::vector<std::unique_ptr<ValueTexts>> probeTexts;
    for (std::size_t k = 0; k < channels; ++k) {
        picked[k] = selection.channels[k];
        const Probe probe = probeOf(header.channels[picked[k]]);
        columnTexts[k] = &texts;
        if (!probe.showsVolts()) {
            probeTexts.push_back(makeProbeTexts(marks, probe));
            columnTexts[k] = probeTexts.back().get();
        }
    }
    const bool crLf = marks.lineEnd.size() == 2;
    std::size_t maxRow = 24 + channels * 14 + 2 + (withMath ? kMathFieldBytes : 0);
    for (const ObdColumn& column : obd) maxRow += column.text.size();
    const std::size_t rowsPerReserve = 256;

    BlockCursor cursor(source.file(), selection.firstBlock, selection.endBlock);
    for (auto chunk = cursor.next(); !chunk.empty(); chunk = cursor.next()) {
        if (exportStopped(progress)) throw CliError(kExitFailed, "interrupted; no output written");
        for (std::size_t b = 0; b < chunk.size(); ++b) {
            const SampleBlock& block = chunk[b];
            const std::uint64_t index = cursor.chunkFirstBlock() + b;
            for (ObdColumn& column : obd) column.take(block);
            const auto [first, end] = selection.sampleRange(index);
            std::uint64_t micros = index * kRecordingBlockMicros + first * period;
            for (std::uint32_t i = first; i < end;) {
                const std::uint32_t runEnd = std::min<std::uint32_t>(end, i + rowsPerReserve);
                char* p = out.reserve(maxRow * (runEnd - i));
                for (; i < runEnd; ++i, micros += period) {
                    p = writeSeconds(p, micros, marks.decimal);
                    const std::uint16_t* row = block.samples.data() + std::size_t{i} * n;
                    for (std::size_t k = 0; k < channels; ++k) {
                        const VoltsText& value = (*columnTexts[k])[row[picked[k]]];
                        std::memcpy(p, value.text.data(), value.text.size());  // fixed size: one move
                        p += value.length;
                    }
                    if (withMath) p = writeMathField(p, math, row, marks);
                    for (const ObdColumn& column : obd) {
                        std::memcpy(p, column.text.data(), column.length);
                        p += column.length;
                    }
                    if (crLf) *p++ = '\r';
                    *p++ = '\n';
                }
                out.commitReserved(p);
            }
        }
        if (progress) progress->update(cursor.chunkFirstBlock() + chunk.size() - selection.firstBlock, out.bytesWritten());
    }
}

}  // namespace kvx::cli
