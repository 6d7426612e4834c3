/*
 * Adapts tickCount() to the TickSource interface through one shared object, constructed on first
 * use.
 */
#include "platform/TickSource.h"

#include "platform/Tick.h"

namespace kvx {

namespace {
class SystemTickSource final : public TickSource {
public:
    std::uint32_t now() override { return tickCount(); }
};
}  // namespace

TickSource& systemTickSource() {
    static SystemTickSource source;
    return source;
}

}  // namespace kvx
