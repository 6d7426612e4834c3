// Prints the graph pane's regions for a W x H pane, one per line as
// "name left top right bottom", for the script that drives the real window.
#include <cstdio>
#include <cstdlib>

#include "graph/CGraphLayout.h"

namespace {

void print(const char* name, const kvx::Rect& r) { std::printf("%s %d %d %d %d\n", name, r.left, r.top, r.right, r.bottom); }

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: graph_layout_dump WIDTH HEIGHT\n");
        return 2;
    }
    kvx::CGraphLayout layout;
    if (!layout.layout(std::atoi(argv[1]), std::atoi(argv[2]))) return 1;
    print("plot", layout.plot());
    print("zeroStrip", layout.zeroStrip());
    print("timeBaseBox", layout.timeBaseBox());
    print("stepBack1", layout.stepBack1());
    print("stepFwd1", layout.stepFwd1());
    print("track", layout.track());
    print("levelStrip", layout.levelStrip());
    print("timeMarkerStrip", layout.timeMarkerStrip());
    char name[32];
    for (int k = 0; k < 8; ++k) {
        std::snprintf(name, sizeof name, "labelBox%d", k);
        print(name, layout.labelBox(k));
        std::snprintf(name, sizeof name, "scaleUp%d", k);
        print(name, layout.scaleUp(k));
        std::snprintf(name, sizeof name, "scaleDown%d", k);
        print(name, layout.scaleDown(k));
    }
    return 0;
}
