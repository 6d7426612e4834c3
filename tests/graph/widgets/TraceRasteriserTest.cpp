// The trace rasteriser against a plain walk of every line, and its clipping.
#include <gtest/gtest.h>

#include <QImage>
#include <QPoint>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

#include "graph/widgets/TraceRasteriser.h"

namespace kvx {
namespace {

// Compares TraceRasteriser with a slow reference that walks each segment step by step and tests
// every pixel against the clip, and checks joints, dots and unusable targets with hand-picked
// values. The drawing tests start from a blank black image and draw in kInk. The rasteriser gets
// the colour without its top byte, yet the results match the opaque kInk, because Format_RGB32
// pixels read back as opaque.
constexpr QRgb kInk = 0xFF00FF00u;

// Every step of the segment from a to b without any clipping, b left out.
void referenceSegment(QImage& image, const Rect& clip, QPoint a, QPoint b) {
    const std::int64_t dx = b.x() - a.x();
    const std::int64_t dy = b.y() - a.y();
    const std::int64_t major = std::max(std::llabs(dx), std::llabs(dy));
    // Stopping before major leaves out b. Equal points give major 0, so nothing is drawn and the
    // division by 2 * major is not reached.
    for (std::int64_t i = 0; i < major; ++i) {
        // Nearest pixel to the exact line along the major axis, halves away from a.
        auto along = [&](std::int64_t d, int origin) {
            // Adding major before the division rounds to the nearest step. From (0,0) to (4,2)
            // major is 4: i = 1 gives (4 + 4) / 8 = 1, so the half step moves away from a, and i =
            // 2 gives 12 / 8 = 1. The sign is applied after rounding, so both directions mirror
            // each other. With points 65536 off, the product exceeds 32 bits, hence the 64-bit
            // types.
            const std::int64_t num = 2 * i * std::llabs(d) + major;
            const std::int64_t step = num / (2 * major);
            return origin + (d < 0 ? -step : step);
        };
        const std::int64_t x = std::llabs(dx) >= std::llabs(dy) ? a.x() + (dx < 0 ? -i : i) : along(dx, a.x());
        const std::int64_t y = std::llabs(dx) >= std::llabs(dy) ? along(dy, a.y()) : a.y() + (dy < 0 ? -i : i);
        if (x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom) {
            image.setPixel(static_cast<int>(x), static_cast<int>(y), kInk);
        }
    }
}

QImage blank() {
    QImage image(120, 90, QImage::Format_RGB32);
    image.fill(Qt::black);
    return image;
}

TEST(TraceRasteriser, PolylinesMatchAPlainWalkOfEveryLineInsideTheClip) {
    const Rect clip{10, 8, 100, 71};
    std::mt19937 random(7);
    // Points near the clip, and some far off it (as a trace beyond the plot gives).
    std::uniform_int_distribution<int> nearX(-20, 140);
    std::uniform_int_distribution<int> nearY(-20, 110);
    std::uniform_int_distribution<int> far(-(1 << 16), 1 << 16);
    for (int round = 0; round < 200; ++round) {
        std::vector<QPoint> points;
        for (int i = 0; i < 12; ++i) {
            // Every fourth round puts points 0, 3, 6 and 9 in the far range, so long lines to and
            // from them mix with short ones near the clip.
            const bool farOff = round % 4 == 3 && i % 3 == 0;
            points.emplace_back(farOff ? far(random) : nearX(random), farOff ? far(random) : nearY(random));
        }
        QImage expected = blank();
        // Each segment leaves its end to the start of the next, so the chain leaves out just the
        // final point.
        for (std::size_t i = 0; i + 1 < points.size(); ++i) referenceSegment(expected, clip, points[i], points[i + 1]);
        QImage actual = blank();
        TraceRasteriser raster(actual, clip);
        ASSERT_TRUE(raster.usable());
        raster.polyline(points.data(), static_cast<int>(points.size()), kInk & 0xFFFFFFu);
        ASSERT_EQ(actual, expected) << "round " << round;
    }
}

TEST(TraceRasteriser, EveryJointOfAFillTraceIsSetAndTheLastPointLeftOut) {
    // Minimum and maximum per column, turning back within a pixel.
    const std::vector<QPoint> points = {{20, 30}, {20, 26}, {21, 25}, {21, 25}, {22, 26}, {22, 25},
                                        {23, 26}, {23, 26}, {24, 29}, {24, 28}, {25, 28}};
    QImage image = blank();
    TraceRasteriser raster(image, Rect{0, 0, 120, 90});
    raster.polyline(points.data(), static_cast<int>(points.size()), kInk & 0xFFFFFFu);
    // A repeated point such as (21,25) makes a segment of no length that sets nothing; the next
    // segment sets that pixel as its start.
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        EXPECT_EQ(image.pixel(points[i]), kInk) << i;
    }
    EXPECT_NE(image.pixel(points.back()), kInk);
}

TEST(TraceRasteriser, DotsAreSinglePixelsInsideTheClipOnly) {
    // The clip's right and bottom edges are exclusive: (100,40) and (50,71) drop out, as does
    // (9,10) on the left, while (99,70) is the last pixel inside. Unlike a polyline, dots include
    // the last point.
    const std::vector<QPoint> points = {{10, 10}, {50, 40}, {9, 10}, {100, 40}, {50, 71}, {99, 70}};
    QImage image = blank();
    TraceRasteriser raster(image, Rect{10, 8, 100, 71});
    raster.dots(points.data(), static_cast<int>(points.size()), kInk & 0xFFFFFFu);
    int set = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) set += image.pixel(x, y) == kInk;
    }
    EXPECT_EQ(set, 3);
    EXPECT_EQ(image.pixel(10, 10), kInk);
    EXPECT_EQ(image.pixel(50, 40), kInk);
    EXPECT_EQ(image.pixel(99, 70), kInk);
}

TEST(TraceRasteriser, OtherImageFormatsAndEmptyClipsAreNotWritten) {
    QImage indexed(20, 20, QImage::Format_Grayscale8);
    EXPECT_FALSE(TraceRasteriser(indexed, Rect{0, 0, 20, 20}).usable());
    QImage image = blank();
    // The clip starts at x = 200, beyond the image's 120 columns, so the two share no pixel.
    EXPECT_FALSE(TraceRasteriser(image, Rect{200, 0, 300, 20}).usable());
}

}  // namespace
}  // namespace kvx
