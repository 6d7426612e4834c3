#include "resources/widgets/Resources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE must be used outside of any namespace.
static void initKvxResources() { Q_INIT_RESOURCE(kvx4100); }

namespace kvx {

void initResources() {
    static const bool done = (initKvxResources(), true);
    (void)done;
}

}  // namespace kvx
