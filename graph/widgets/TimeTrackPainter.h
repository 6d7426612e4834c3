#pragma once

#include <QBrush>
#include <QImage>
#include <QPen>

#include "graph/CTimeTrack.h"
#include "types/Rect.h"

class QPainter;

namespace kvx {

class CGraphLayout;

// Draws the scroll row under the plot: the four step buttons with their
// chevrons and the time track, whose recorded part shows a wave picture and
// whose shown part (the thumb) is inverted. The wave picture is made once for
// each size of the track rectangle and kept.
class TimeTrackPainter {
public:
    TimeTrackPainter();

    // The step buttons of `layout`, then the track as the snapshot tells.
    void draw(QPainter& painter, const CGraphLayout& layout, const CTimeTrack::Snapshot& track);

    // The wave picture of the current track size (for tests).
    const QImage& waveImage() const { return mWave; }

private:
    void drawStepButtons(QPainter& painter, const CGraphLayout& layout);
    void drawTrack(QPainter& painter, const CTimeTrack::Snapshot& track);
    void makeWave(int width, int height, double ratio);

    QPen mOutlinePen;  // 1 pixel (80, 80, 80): outlines and chevrons
    QPen mWavePen;     // 1 pixel (255, 128, 0)
    QBrush mButtonFill;
    QBrush mBlack;
    QImage mWave;      // the track picture, the size of the track rectangle in the painter's pixels
};

}  // namespace kvx
