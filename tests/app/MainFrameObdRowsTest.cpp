// The OBD value rows of the main window: the control panel's data block
// reaches the rows and the graph pane, and Default View hides them.
#include <gtest/gtest.h>

#include <array>

#include "acquisition/SampleStore.h"
#include "app/CommandIds.h"
#include "app/widgets/CMainFrame.h"
#include "graph/GraphModel.h"
#include "graph/widgets/CGraphWnd.h"
#include "types/ChannelView.h"

namespace kvx {
namespace {

TEST(MainFrameObdRows, TheDataBlockSetsTheRowsAndTheirCountAndDefaultViewHidesThem) {
    CMainFrame frame;
    GraphModel& model = frame.graphModel();
    CGraphWnd& graph = *frame.graphWnd();
    for (std::size_t k = 0; k < 8; ++k) {
        EXPECT_EQ(model.obdChannel(k).colour(), kDefaultChannelColours[k]) << k;
        EXPECT_EQ(model.obdChannel(k).inner(), graph.layout().obdRow(static_cast<int>(k)).inner) << k;
        EXPECT_EQ(model.obdChannel(k).valueColumn(), model.view().cursorAX) << k;
    }

    const std::array<ObdPidItem, 8> three{{{0x0C, 0}, {0x0D, 0}, {0x05, 0}}};
    frame.events().obdDataBlock(three);  // on the user-interface thread: handled at once
    EXPECT_EQ(graph.layout().obdRowCount(), 3);
    for (std::size_t k = 0; k < 8; ++k) EXPECT_EQ(model.obdChannel(k).shows(), k < 3) << k;
    EXPECT_EQ(model.obdChannel(1).pid(), 0x0D);
    EXPECT_TRUE(graph.refillRequested());
    EXPECT_TRUE(graph.repaintRequested());

    frame.executeCommand(cmd::kDefaultView);
    for (std::size_t k = 0; k < 8; ++k) EXPECT_FALSE(model.obdChannel(k).shows()) << k;
    EXPECT_EQ(graph.layout().obdRowCount(), 3);  // laid out, drawn empty

    frame.events().obdDataBlock(std::array<ObdPidItem, 8>{});
    EXPECT_EQ(graph.layout().obdRowCount(), 1);
    for (std::size_t k = 0; k < 8; ++k) EXPECT_EQ(model.obdChannel(k).pid(), 0) << k;
}

}  // namespace
}  // namespace kvx
