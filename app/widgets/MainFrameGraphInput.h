#pragma once

#include "graph/widgets/GraphInputHandler.h"

namespace kvx {

class CMainFrame;

// The logger as the graph's input reaches it: the scale boxes' range command
// and divider read go over the command protocol while a logger is connected;
// Space runs START or STOP as their commands would (their enable rules decide).
class MainFrameGraphInput final : public GraphInputHandler::LoggerHost {
public:
    explicit MainFrameGraphInput(CMainFrame& frame);
    ~MainFrameGraphInput() override;

    bool setChannelRange(int channelNumber, int rangeCode) override;
    ChannelDividerSource* dividerSource() override;
    void toggleAcquisition() override;

private:
    CMainFrame& mFrame;
};

}  // namespace kvx
