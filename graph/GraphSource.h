#pragma once

#include <cstdint>
#include <optional>

#include "acquisition/DecoderRanges.h"
#include "acquisition/FillRequest.h"
#include "graph/GraphViewState.h"
#include "graph/ReferenceSet.h"
#include "graph/ReferenceTrace.h"
#include "types/FillPoints.h"
#include "types/MathChannel.h"

namespace kvx {

class CGraphLayout;

// What the graph window shows and asks for: the view state, the traces of the
// last finished fill and the fills themselves. GraphModel implements it over
// the sample store; the window knows nothing of the acquisition behind it.
// All calls come from the user-interface thread.
class GraphSource {
public:
    virtual ~GraphSource() = default;

    virtual GraphViewState& view() = 0;
    // The ranges the converter decodes with; the scale boxes, the divider read
    // and the x10 marks of the records set them.
    virtual DecoderRanges& decoderRanges() = 0;
    virtual int channelCount() const = 0;
    virtual std::uint64_t totalAcquiredTime() const = 0;
    // The traces' points from the last finished fill; the count comes with the
    // fill-done notification.
    virtual const FillPointArrays& points() const = 0;
    // A fill of the screen at `position` (time at the plot's centre, or
    // kLivePosition) over `columns` plot columns; returns at once. The time
    // track first follows the data that arrived since the last request. False
    // when the request was turned away (a fill held the parameters too long):
    // nothing was asked, the requester asks again.
    virtual bool requestFill(std::uint64_t position, std::uint16_t columns) = 0;
    // The time track follows the data that arrived since it last looked (the
    // window pulls it on its tick; requestFill does it too).
    virtual void followData() {}
    // The layout the fills use; null when the window goes away.
    virtual void setLayout(const CGraphLayout* layout) = 0;
    // The math channel drawn beside the channels (its points in points().math
    // while it is on); the window's input moves its zero line through the setter.
    virtual const MathChannel& mathChannel() const {
        static const MathChannel off;
        return off;
    }
    virtual void setMathChannel(const MathChannel& /*math*/) {}
    // The plot moved or took another size (the window, the splitter, the OBD
    // rows): the math channel's zero line keeps its divisions from the centre.
    virtual void plotChanged() {}

    // How a screen of `columns` plot columns maps time and values now, for
    // the references laid under it (what a fill would be asked for).
    virtual ReferenceScreen referenceScreen(std::uint16_t columns) const {
        ReferenceScreen screen;
        screen.columns = columns;
        return screen;
    }
    // Channel `channel` of the screen shown, as a reference (unnamed): the
    // last live fill's screen while `live`, else the screen at the time
    // track's position. Nothing when there are no data there.
    virtual std::optional<ReferenceTrace> screenReference(int /*channel*/, bool /*live*/) const { return std::nullopt; }
};

}  // namespace kvx
