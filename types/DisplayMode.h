#pragma once

namespace kvx {

// What the graph pane shows: the start picture, or the time graph of the data.
enum class DisplayMode { StartPicture, TimeGraph };

}  // namespace kvx
