#pragma once

#include <QCursor>
#include <QObject>
#include <QPoint>

#include <array>
#include <functional>

#include "graph/GraphInput.h"
#include "types/MathChannel.h"

class QEvent;

namespace kvx {

class CGraphWnd;
class Prompts;
class SettingsStore;

// The graph pane's mouse, wheel and keyboard: Qt's events turned into the
// GraphInput calls over the pane's view state and layout, and their results
// into the pane's refill and repaint requests and pointer shapes. It watches
// the pane as an event filter, so the pane itself keeps only its drawing.
//
// Beyond the clicks and drags: Space starts or stops the acquisition (the
// logger host decides), the scale boxes tell their scale in a tool tip and the
// label boxes their channel's comment. A right click on a label box opens its
// channel's properties, on the math channel's "Matematikai csatorna".
class GraphInputHandler final : public QObject, private GraphInputHost {
    Q_OBJECT

public:
    explicit GraphInputHandler(CGraphWnd& graph);
    ~GraphInputHandler() override;

    // The logger side (range command, divider read, Space); may be null.
    class LoggerHost {
    public:
        virtual ~LoggerHost() = default;
        virtual bool setChannelRange(int channelNumber, int rangeCode) = 0;
        virtual ChannelDividerSource* dividerSource() = 0;
        virtual void toggleAcquisition() = 0;
    };
    void setLoggerHost(LoggerHost* host) { mLogger = host; }
    // Message boxes and the colour chooser of the channel properties.
    void setPrompts(Prompts* prompts) { mPrompts = prompts; }
    // Where the channel properties keep the user's own probes, and the math
    // channel its zero line and scale as dragged and stepped; may be null.
    void setSettings(SettingsStore* settings) { mSettings = settings; }
    // Replaces the channel properties dialog (tests).
    void setPropertiesOpener(std::function<void(int)> opener) { mPropertiesOpener = std::move(opener); }
    // What a right click on OBD row k's label box opens, at the click's point
    // on the screen (the rows' owner gives the range menu); none: nothing.
    void setObdRangeOpener(std::function<void(int, QPoint)> opener) { mObdRangeOpener = std::move(opener); }

    const GraphInput& input() const { return mInput; }
    // The scale tool tip of channel k: "2.0 V/div", "20 V/div" with x10, "20 A/div"
    // with a 10 mV/A current clamp.
    QString scaleTip(int k) const;
    // The label box tool tip of channel k: its comment (empty: no tip).
    QString commentTip(int k) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool setChannelRange(int channelNumber, int rangeCode) override;
    ChannelDividerSource* dividerSource() override;
    void openChannelProperties(int k) override;
    void openObdRowRange(int k, int x, int y) override;
    void backgroundChanged() override;

    bool dispatch(QEvent* event);
    void apply(const InputResult& result);
    void showPointer();
    void openDialog(int k);
    void openMathChannel();
    // A math channel the input changed goes into the settings (where set)
    // once an event ends other than a mouse move: a drag is kept when it ends.
    void keepMath();

    CGraphWnd& mGraph;
    GraphInput mInput;
    LoggerHost* mLogger = nullptr;
    Prompts* mPrompts = nullptr;
    SettingsStore* mSettings = nullptr;
    std::function<void(int)> mPropertiesOpener;
    std::function<void(int, QPoint)> mObdRangeOpener;
    std::array<QCursor, 3> mCursors;  // the two hands, the horizontal double arrow (loaded, not shown)
    PointerShape mShownShape = PointerShape::Arrow;
    MathChannel mMath;  // the model's math channel while an event works on it; apply writes it back
    bool mMathToKeep = false;  // written back since the settings last had it
};

}  // namespace kvx
