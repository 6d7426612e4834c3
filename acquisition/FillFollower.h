#pragma once

#include "acquisition/FillParams.h"

namespace kvx {

// What else runs on the fill thread after each fill, on the same parameters
// (the screen's start written by the fill), before the fill-done event: the
// window's measurements are computed here, off the window's thread. A
// follower must not take the fill lock (the fill thread holds it) and must
// publish what it found before it returns.
class FillFollower {
public:
    virtual ~FillFollower() = default;
    virtual void followFill(const FillParams& params) = 0;
};

}  // namespace kvx
