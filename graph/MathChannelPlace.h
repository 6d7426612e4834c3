#pragma once

#include <algorithm>

#include "device/LoggerContract.h"
#include "graph/GraphViewState.h"
#include "types/MathChannel.h"

namespace kvx {

// Where the math channel sits among the channels' places on the screen, and
// what a choice of channel (the readout channel) makes of it.

// Its label box (and the scale boxes beside it): the first one the channel
// mode leaves free; in 8-channel mode every box is a channel's, and the math
// channel has none (-1): its trace and zero marker are drawn all the same, and
// the marker selects it.
inline int mathLabelBox(int channelCount) {
    return channelCount >= 1 && channelCount < logger::kMaxChannels ? channelCount : -1;
}

// The math channel is the readout channel: selected and switched on.
inline bool mathSelected(const GraphViewValues& view, const MathChannel* math) {
    return view.selectedChannel == kMathChannelIndex && math != nullptr && math->enabled;
}

// The selected input channel (0-based) of a mode of `channelCount` channels,
// for what keeps to the eight inputs (the trigger, the references, the zero
// drag of a channel): channel 1 while the math channel is selected.
inline int selectedInput(const GraphViewValues& view, int channelCount) {
    if (view.selectedChannel == kMathChannelIndex) return 0;
    return std::clamp(view.selectedChannel, 0, std::clamp(channelCount, 1, int{logger::kMaxChannels}) - 1);
}

}  // namespace kvx
