// The monitor's pictures as VP9 takes them: a luma and two chroma samples
// for every pixel (I444), full-range BT.601 so that the eight bits of each
// channel lose nothing to a narrower range; in integers, rounded.
#pragma once

#include <vpx/vpx_image.h>

#include "hosts/render.h"

namespace vantimor::pictures {

// Into an I444 image of the picture's size (vpx_img_alloc's, any stride).
void toI444(const ArgbImage& picture, vpx_image_t& image);

}  // namespace vantimor::pictures
