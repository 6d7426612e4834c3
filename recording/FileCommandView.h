#pragma once

#include <cstddef>

#include "types/DisplayMode.h"

namespace kvx {

// What the file commands use of the window: the graph pane, the wait cursor
// and whether a logger is connected.
class FileCommandView {
public:
    virtual ~FileCommandView() = default;
    virtual void setDisplayMode(DisplayMode mode) = 0;
    virtual void requestRefill() = 0;
    virtual void requestRepaint() = 0;
    // The graph's OBD row count change after a load (the layout follows, then the pane redraws).
    virtual void obdRowCountChanged(std::size_t activeRows) = 0;
    virtual void setWaitCursor(bool shown) = 0;
    virtual bool loggerConnected() const = 0;
};

}  // namespace kvx
