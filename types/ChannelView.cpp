/*
 * Turns channel display records into a packed byte image and back, and keeps the probe and its x10
 * flag in step. Writing and reading share one table of offsets, so a change there reaches both
 * directions. Writing copies the record as it stands; repairs are made on reading alone. A record
 * just read holds a default-constructed probe, so its caller has to set any probe other than x10
 * afterwards.
 */
#include "types/ChannelView.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "types/FixedText.h"
#include "types/VoltsPerDivision.h"
#include "platform/LittleEndian.h"

namespace kvx {

namespace {
// The fields follow each other without padding (the i32 at 57 comes right after the byte at 56),
// so they are copied one by one, not as a struct. The assert checks just the end of the last
// field: 81 + 8 = 89.
constexpr std::size_t kCommentOffset = 0;
constexpr std::size_t kShortNameOffset = 41;
constexpr std::size_t kColourOffset = 52;
constexpr std::size_t kVisibleOffset = 56;
constexpr std::size_t kX10Offset = 57;
constexpr std::size_t kZeroYOffset = 61;
constexpr std::size_t kOffsetOffset = 65;
constexpr std::size_t kSpareOffset = 73;
constexpr std::size_t kVoltsPerDivOffset = 81;
static_assert(kVoltsPerDivOffset + 8 == kChannelViewBytes);

// Code page 1250 has a byte a character: a cut at any byte splits none.
template <std::size_t N>
void storeText(std::array<char, N>& field, std::string_view text) {
    // The whole field is cleared first: records compare their arrays byte for byte, so the tail of
    // a longer earlier text would make equal texts differ.
    field.fill('\0');
    const std::size_t n = std::min(text.size(), N - 1);
    std::memcpy(field.data(), text.data(), n);
}

double finiteOrZero(double v) { return std::isfinite(v) ? v : 0.0; }
}  // namespace

std::string_view ChannelView::commentText() const { return fixedText(comment); }
std::string_view ChannelView::shortNameText() const { return fixedText(shortName); }
void ChannelView::setComment(std::string_view text) { storeText(comment, text); }
void ChannelView::setShortName(std::string_view text) { storeText(shortName, text); }

Probe probeOf(const ChannelView& view) {
    // The flag is asked first because reading an image sets x10 and leaves the probe at its
    // default.
    if (view.hasX10()) return probePreset(ProbeKind::X10);
    if (view.probe.kind == ProbeKind::X10) return probePreset(ProbeKind::None);
    return view.probe;
}

void setProbe(ChannelView& view, const Probe& probe) {
    view.probe = probe;
    view.x10 = probe.kind == ProbeKind::X10 ? 1 : 0;
}

void writeChannelView(const ChannelView& view, std::span<std::uint8_t, kChannelViewBytes> out) {
    std::uint8_t* p = out.data();
    std::memcpy(p + kCommentOffset, view.comment.data(), kChannelCommentBytes);
    std::memcpy(p + kShortNameOffset, view.shortName.data(), kChannelShortNameBytes);
    le::putU32(p + kColourOffset, view.colour);
    p[kVisibleOffset] = view.visible;
    le::putI32(p + kX10Offset, view.x10);
    le::putI32(p + kZeroYOffset, view.zeroY);
    le::putF64(p + kOffsetOffset, view.offset);
    le::putF64(p + kSpareOffset, view.spare);
    le::putF64(p + kVoltsPerDivOffset, view.voltsPerDiv);
}

ChannelView readChannelView(std::span<const std::uint8_t, kChannelViewBytes> in) {
    const std::uint8_t* p = in.data();
    ChannelView view;
    std::memcpy(view.comment.data(), p + kCommentOffset, kChannelCommentBytes);
    std::memcpy(view.shortName.data(), p + kShortNameOffset, kChannelShortNameBytes);
    // A comment filling all 41 bytes loses its last one and keeps 40. Bytes after an earlier NUL
    // stay as read.
    view.comment.back() = '\0';
    view.shortName.back() = '\0';
    view.colour = le::getU32(p + kColourOffset);
    view.visible = p[kVisibleOffset];
    view.x10 = le::getI32(p + kX10Offset);
    view.zeroY = le::getI32(p + kZeroYOffset);
    view.offset = finiteOrZero(le::getF64(p + kOffsetOffset));
    view.spare = finiteOrZero(le::getF64(p + kSpareOffset));
    view.voltsPerDiv = nearestVoltsPerDiv(le::getF64(p + kVoltsPerDivOffset));
    return view;
}

void writeChannelViews(const ChannelViews& views, std::span<std::uint8_t, kChannelViewBlockBytes> out) {
    // Record k starts at k * 89, so channel 3 (k = 2) starts at byte 178.
    for (std::size_t k = 0; k < views.size(); ++k)
        writeChannelView(views[k], out.subspan(k * kChannelViewBytes).first<kChannelViewBytes>());
}

void readChannelViews(std::span<const std::uint8_t, kChannelViewBlockBytes> in, ChannelViews& views) {
    for (std::size_t k = 0; k < views.size(); ++k)
        views[k] = readChannelView(in.subspan(k * kChannelViewBytes).first<kChannelViewBytes>());
}

}  // namespace kvx
