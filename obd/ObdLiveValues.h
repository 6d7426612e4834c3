#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "device/ElmLine.h"
#include "obd/ObdValueDecoder.h"

namespace kvx {

struct ObdCatalogueItem;

// The "Élő adatok" table's values: the ticked catalogue items, their PIDs
// asked in turn ("01PP", one request on the wire at a time), each answer
// decoded for every ticked value of its PID, with the minimum and maximum
// since the polling started. Fed with the answer lines; no allocation per
// request or answer. User-interface thread.
class ObdLiveValues {
public:
    static constexpr std::size_t kMaxRows = 16;

    struct Row {
        const ObdCatalogueItem* item = nullptr;
        ObdDecodedValue last;
        double minimum = 0;
        double maximum = 0;
        std::uint32_t answers = 0;  // 0: nothing came yet
    };

    // Starts polling `items` (catalogue items; at most kMaxRows, more are
    // left out), minimum and maximum afresh. No items: stopped.
    void start(std::span<const ObdCatalogueItem* const> items);
    void stop();
    bool active() const { return mActive; }

    // The request for the next PID in turn, with CR LF.
    std::string_view nextRequest();
    // Reads one answer line; true when a row took a new value.
    bool answerLine(std::string_view line);

    std::span<const Row> rows() const { return {mRows.data(), mCount}; }

private:
    std::array<Row, kMaxRows> mRows{};
    std::size_t mCount = 0;
    std::array<std::uint8_t, kMaxRows> mPids{};  // distinct, in the rows' order
    std::size_t mPidCount = 0;
    std::size_t mNext = 0;
    bool mActive = false;
    std::array<char, 8> mRequest{};
    ElmLine mLine;
};

}  // namespace kvx
