// libvpx's VP9 encoder as the WebM writer sets it: profile 1 (4:4:4, 8 bits)
// so that thin coloured lines keep their colour, constant quality, real-time
// speed, full-range BT.601. One place, so that the benchmark that holds the
// writer against libvpx alone encodes with the very same settings.
#pragma once

#include <vpx/vpx_encoder.h>
#include <vpx/vpx_image.h>

#include <string>

namespace vantimor::pictures {

constexpr int vp9KeyFrameDistance = 300;  // frames: where a player can start

// Starts `encoder` for pictures of width x height with time stamps in
// milliseconds; "" or why libvpx refused (the encoder is then not started).
std::string startVp9Encoder(vpx_codec_ctx_t& encoder, int width, int height);

// An I444 image of that size, marked full-range BT.601, as the encoder takes
// it; false where there is no memory for it.
bool allocateI444(vpx_image_t& image, int width, int height);

}  // namespace vantimor::pictures
