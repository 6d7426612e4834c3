#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kvx {

// Joins the numbered segments ("0: ", "1: ", ...) of an answer that the
// interpreter spreads over several lines. A header line gives the byte count;
// each byte takes three characters (two hex digits and a space), so the answer
// is complete when 3 x count characters are held. Segments are cut at
// 3 x count characters, and the count at what the buffer holds, so it can
// never overflow.
class MultiLineAssembly {
public:
    static constexpr std::size_t kBufferChars = 1000;
    static constexpr std::size_t kCharsPerByte = 3;

    // A header: the buffer is emptied, the count set and the header flag raised.
    void startHeader(std::uint16_t count);
    // Appends a segment's characters (after its "N: " prefix) up to its first
    // CR, as long as the answer is not complete. Returns whether it now is.
    bool appendSegment(std::string_view characters);

    bool complete() const { return mLength >= wanted(); }
    std::string_view text() const { return {mBuffer.data(), mLength}; }
    std::uint16_t expectedCount() const { return mExpected; }
    bool headerSeen() const { return mHeaderSeen; }
    void clearHeaderSeen() { mHeaderSeen = false; }

private:
    std::size_t wanted() const;

    std::array<char, kBufferChars + 1> mBuffer{};  // kept NUL-terminated
    std::size_t mLength = 0;
    std::uint16_t mExpected = 0;
    bool mHeaderSeen = false;
};

}  // namespace kvx
