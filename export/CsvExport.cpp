#include "export/CsvExport.h"

#include <array>
#include <charconv>
#include <cstring>
#include <vector>

#include "export/CliError.h"
#include "export/ExportColumns.h"
#include "export/ExportProgress.h"
#include "export/OutputBuffer.h"
#include "export/RecordingSource.h"
#include "export/SampleVolts.h"
#include "obd/ObdValueDecoder.h"
#include "platform/Cp1250.h"
#include "recording/RecordingFormat.h"

namespace kvx::cli {

namespace {

// Every stored value's text in volts, made once: a row then costs a copy per
// value. The texts are exact (units of 6.25 mV, x10: 62.5 mV, five decimals).
struct VoltsText {
    std::array<char, 14> text;  // ",-12.34567" at most, comma first
    std::uint8_t length;
};

const std::array<VoltsText, 65536>& voltsTexts() {
    static const auto table = [] {
        auto texts = std::make_unique<std::array<VoltsText, 65536>>();
        for (std::uint32_t v = 0; v < 65536; ++v) {
            std::int64_t tens = sampleTenMicrovolts(static_cast<std::uint16_t>(v));  // 10 µV
            char digits[24];
            char* p = digits;
            *p++ = ',';
            if (tens < 0) {
                *p++ = '-';
                tens = -tens;
            }
            p = std::to_chars(p, digits + sizeof digits, tens / 100000).ptr;
            *p++ = '.';
            const auto fraction = static_cast<int>(tens % 100000);
            for (int d = 10000; d > 0; d /= 10) *p++ = static_cast<char>('0' + fraction / d % 10);
            VoltsText& entry = (*texts)[v];
            entry.length = static_cast<std::uint8_t>(p - digits);
            std::memcpy(entry.text.data(), digits, entry.length);
        }
        return texts;
    }();
    return *table;
}

// Appends a header field after a comma, quoted when it holds a comma, a quote
// or a line break. Appending in place, rather than joining temporaries with
// `"," + field`, also keeps g++ 12 at -O3 from a false -Wrestrict inside
// std::string's insert.
void appendCsvField(std::string& line, const std::string& text) {
    line += ',';
    if (text.find_first_of(",\"\r\n") == std::string::npos) {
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

// "s.uuuuuu" of a time in microseconds.
char* writeSeconds(char* p, std::uint64_t micros) {
    p = std::to_chars(p, p + 24, micros / 1'000'000).ptr;
    *p++ = '.';
    auto fraction = static_cast<std::uint32_t>(micros % 1'000'000);
    for (int d = 5; d >= 0; --d) {
        p[d] = static_cast<char>('0' + fraction % 10);
        fraction /= 10;
    }
    return p + 6;
}

// The latest decoded answer of one OBD value row, as its CSV text.
struct ObdColumn {
    ObdPanelDefinition panel;
    std::array<char, 40> text{','};  // comma first
    std::size_t length = 1;          // "," alone: no answer yet

    // Takes the block's last answer of the PID; false when it has none.
    bool take(const SampleBlock& block) {
        bool taken = false;
        for (const ObdSlot& slot : block.obd) {
            if (slot.pid == 0 || slot.pid != panel.pid) continue;
            const double value = obdvalue::decode(slot.pid, panel.valueIndex, slot.data).value;
            length = static_cast<std::size_t>(std::to_chars(text.data() + 1, text.data() + text.size(), value).ptr -
                                              text.data());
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

void writeCsv(RecordingSource& source, const ExportSelection& selection, OutputBuffer& out, ExportProgress* progress) {
    const RecordingHeader& header = source.info().header;
    const auto& texts = voltsTexts();
    std::vector<ObdColumn> obd;
    for (const ObdPanelDefinition& panel : activeObdPanels(header)) obd.push_back(ObdColumn{panel});

    std::string head = "time_s";
    for (const std::string& name : channelColumnNames(header, selection)) appendCsvField(head, name);
    for (const ObdColumn& column : obd) appendCsvField(head, cp1250ToUtf8(obdText(column.panel.shortName)));
    head += '\n';
    char* start = out.reserve(head.size());
    std::memcpy(start, head.data(), head.size());
    out.commitReserved(start + head.size());

    // The answers before the range still give the columns their first values.
    takeAnswersBefore(source, selection.firstBlock, obd);

    const std::uint32_t n = selection.channelCount;
    const std::uint64_t period = samplePeriodMicros(n);
    const std::size_t channels = selection.channels.size();
    std::array<std::uint32_t, logger::kMaxChannels> picked{};
    for (std::size_t k = 0; k < channels; ++k) picked[k] = selection.channels[k];
    std::size_t maxRow = 24 + channels * 14 + 1;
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
                    p = writeSeconds(p, micros);
                    const std::uint16_t* row = block.samples.data() + std::size_t{i} * n;
                    for (std::size_t k = 0; k < channels; ++k) {
                        const VoltsText& value = texts[row[picked[k]]];
                        std::memcpy(p, value.text.data(), value.text.size());  // fixed size: one move
                        p += value.length;
                    }
                    for (const ObdColumn& column : obd) {
                        std::memcpy(p, column.text.data(), column.length);
                        p += column.length;
                    }
                    *p++ = '\n';
                }
                out.commitReserved(p);
            }
        }
        if (progress) progress->update(cursor.chunkFirstBlock() + chunk.size() - selection.firstBlock, out.bytesWritten());
    }
}

}  // namespace kvx::cli
