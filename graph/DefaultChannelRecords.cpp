/*
 * Builds starting channel records by running the graph's own default view and divider read on a
 * temporary state. The default view must come first, as the divider read works on the records it
 * filled.
 */
#include "graph/DefaultChannelRecords.h"

#include "graph/CGraphLayout.h"
#include "graph/GraphViewState.h"
#include "graph/ViewCommands.h"

namespace kvx {

namespace {

// The word already read from the logger, given to the divider read.
class KnownDividers final : public ChannelDividerSource {
public:
    explicit KnownDividers(std::uint16_t word) : mWord(word) {}
    // Succeeds on every call, since the word was read beforehand.
    bool getChannelDividers(std::uint16_t& word) override {
        word = mWord;
        return true;
    }

private:
    const std::uint16_t mWord;
};

}  // namespace

ChannelViews defaultChannelRecords(std::uint16_t dividerWord) {
    const CGraphLayout creationLayout;
    GraphViewState state;
    view::defaultView(state, creationLayout, nullptr, nullptr);
    KnownDividers dividers(dividerWord);
    // Filled as a by-product and dropped.
    DecoderRanges unused;
    (void)view::readDividers(state, creationLayout, dividers, unused);
    return state.channels;
}

}  // namespace kvx
