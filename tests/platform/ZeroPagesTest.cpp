/*
 * Checks that zeroing a byte range clears exactly those bytes and gives the memory of the whole
 * pages inside it back to the system. The mapping is filled with 0xA5 so that a byte changed by
 * mistake shows up, and mincore tells which pages still have memory behind them. One test spans
 * several pages; the other stays within one page and also passes an empty range.
 */
#include "platform/ZeroPages.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace kvx {
namespace {

// A written private anonymous mapping of a few pages, as the sample ring is.
class Mapping {
public:
    explicit Mapping(std::size_t pages) : mPage(static_cast<std::size_t>(::sysconf(_SC_PAGESIZE))), mBytes(pages * mPage) {
        void* memory = ::mmap(nullptr, mBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        EXPECT_NE(memory, MAP_FAILED);
        mData = static_cast<std::uint8_t*>(memory);
        // Writing makes every page resident, so a page that mincore later reports as absent was
        // given back.
        std::memset(mData, 0xA5, mBytes);
    }
    ~Mapping() { ::munmap(mData, mBytes); }

    std::uint8_t* data() { return mData; }
    std::size_t page() const { return mPage; }
    // Whether each page is resident (mincore).
    std::vector<bool> resident() const {
        std::vector<unsigned char> flags(mBytes / mPage);
        EXPECT_EQ(::mincore(mData, mBytes, flags.data()), 0);
        std::vector<bool> out;
        for (const unsigned char f : flags) out.push_back((f & 1) != 0);
        return out;
    }

private:
    std::size_t mPage;
    std::size_t mBytes;
    std::uint8_t* mData = nullptr;
};

TEST(ZeroPages, ZeroesExactlyTheRangeAndGivesItsWholePagesBack) {
    Mapping map(6);
    const std::size_t page = map.page();
    // From the middle of page 1 to the middle of page 4: pages 2 and 3 are whole.
    const std::size_t begin = page + page / 2;
    // With 4096-byte pages the range is bytes 6144 to 16483.
    const std::size_t end = 4 * page + 100;
    zeroPages(map.data() + begin, end - begin);
    // Residency is read before the byte loop, because reading pages 2 and 3 there would fault them
    // in again.
    EXPECT_EQ(map.resident(), (std::vector<bool>{true, true, false, false, true, true}));
    for (std::size_t i = 0; i < 6 * page; ++i) {
        const bool inside = i >= begin && i < end;
        ASSERT_EQ(map.data()[i], inside ? 0 : 0xA5) << "byte " << i;
    }
}

TEST(ZeroPages, ARangeWithinOnePageIsWritten) {
    Mapping map(2);
    zeroPages(map.data() + 10, 20);
    for (std::size_t i = 0; i < 40; ++i) ASSERT_EQ(map.data()[i], i >= 10 && i < 30 ? 0 : 0xA5) << i;
    zeroPages(map.data() + 40, 0);
    EXPECT_EQ(map.data()[40], 0xA5);
}

}  // namespace
}  // namespace kvx
