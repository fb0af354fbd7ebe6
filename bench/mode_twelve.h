// The pictures that an animation of mode 12 is made of: the cube as the
// program turns it, at the monitor's 4:3 shape, each changed picture with the
// milliseconds in which it is shown, as the runner hands them to its writers.
#pragma once

#include <cstdint>
#include <vector>

#include "hosts/render.h"

namespace vantimor::bench {

struct ShownPicture {
    ArgbImage picture;
    std::int64_t start, end;  // milliseconds since the run's start
};

// The first `count` changed pictures, `height` pixels high.
std::vector<ShownPicture> modeTwelvePictures(int count, int height);

}  // namespace vantimor::bench
