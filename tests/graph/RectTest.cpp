// The rectangle arithmetic the graph's drawing clips with: right and bottom
// exclusive, an empty rectangle counts as nothing.
#include <gtest/gtest.h>

#include "types/Rect.h"

namespace kvx {
namespace {

TEST(Rect, IntersectionUnionAndGrowth) {
    struct Case {
        const char* what;
        // The field both holds the raw edges, the larger left and top with the smaller right and
        // bottom, not tidied when the rectangles miss. For the case apart this gives {50, 50, 5,
        // 5}, so emptiness has to be asked of isEmpty, not read from zero edges.
        Rect a, b, both, either;
    };
    const Case cases[] = {
        {"overlapping", {0, 0, 10, 10}, {5, 5, 20, 20}, {5, 5, 10, 10}, {0, 0, 20, 20}},
        {"one inside the other", {0, 0, 100, 50}, {10, 10, 20, 20}, {10, 10, 20, 20}, {0, 0, 100, 50}},
        {"edges touching", {0, 0, 10, 10}, {10, 0, 20, 10}, {10, 0, 10, 10}, {0, 0, 20, 10}},
        {"apart", {0, 0, 5, 5}, {50, 50, 60, 60}, {50, 50, 5, 5}, {0, 0, 60, 60}},
        {"an empty one", {3, 3, 3, 9}, {0, 0, 10, 10}, {3, 3, 3, 9}, {0, 0, 10, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.a.intersected(c.b), c.both);
        // Neither operation may depend on which rectangle is the receiver.
        EXPECT_EQ(c.b.intersected(c.a), c.both);
        EXPECT_EQ(c.a.united(c.b), c.either);
        EXPECT_EQ(c.b.united(c.a), c.either);
    }
    EXPECT_TRUE((Rect{0, 0, 10, 10}.intersected(Rect{10, 0, 20, 10}).isEmpty()));
    EXPECT_TRUE((Rect{0, 0, 5, 5}.intersected(Rect{50, 50, 60, 60}).isEmpty()));
    // Each edge moves outward by 4: 10 to 6, 30 to 34.
    EXPECT_EQ((Rect{10, 20, 30, 40}.grown(4)), (Rect{6, 16, 34, 44}));
}

}  // namespace
}  // namespace kvx
