#include "pictures/vp9_encoder.h"

#include <vpx/vp8cx.h>

#include <algorithm>
#include <optional>
#include <thread>

namespace vantimor::pictures {
namespace {

constexpr int qualityLevel = 24;  // the constant quality, 0 (best) to 63
constexpr int encoderSpeed = 8;   // libvpx's cpu-used at real-time speed
constexpr unsigned mostThreads = 8;

std::optional<vpx_codec_enc_cfg_t> settings(vpx_codec_iface_t* vp9, int width, int height) {
    vpx_codec_enc_cfg_t config{};
    if (vpx_codec_enc_config_default(vp9, &config, 0) != VPX_CODEC_OK) return std::nullopt;
    config.g_w = static_cast<unsigned>(width);
    config.g_h = static_cast<unsigned>(height);
    config.g_profile = 1;  // 4:4:4, 8 bits
    config.g_timebase = {1, 1000};
    config.g_threads = std::clamp(std::thread::hardware_concurrency(), 1u, mostThreads);
    config.g_lag_in_frames = 0;  // each frame out as it goes in
    config.g_error_resilient = 0;
    config.rc_end_usage = VPX_Q;
    config.rc_min_quantizer = 0;
    config.rc_max_quantizer = 63;
    config.rc_dropframe_thresh = 0;
    config.kf_mode = VPX_KF_DISABLED;  // key frames where the writer puts them
    return config;
}

// The controls, each with its setting; the first one libvpx refuses, or 0.
int firstRefused(vpx_codec_ctx_t& encoder) {
    struct Control {
        int which, value;
    };
    const Control controls[] = {
        {VP8E_SET_CQ_LEVEL, qualityLevel},
        {VP8E_SET_CPUUSED, encoderSpeed},
        {VP9E_SET_ROW_MT, 1},
        {VP9E_SET_TILE_COLUMNS, 2},
        {VP9E_SET_TUNE_CONTENT, VP9E_CONTENT_SCREEN},
        {VP9E_SET_COLOR_SPACE, VPX_CS_BT_601},
        {VP9E_SET_COLOR_RANGE, VPX_CR_FULL_RANGE},
    };
    for (const Control& c : controls)
        if (vpx_codec_control_(&encoder, c.which, c.value) != VPX_CODEC_OK) return c.which;
    return 0;
}

}  // namespace

std::string startVp9Encoder(vpx_codec_ctx_t& encoder, int width, int height) {
    vpx_codec_iface_t* vp9 = vpx_codec_vp9_cx();
    const std::optional<vpx_codec_enc_cfg_t> config = settings(vp9, width, height);
    if (!config) return "libvpx has no VP9 settings";
    if (vpx_codec_enc_init(&encoder, vp9, &*config, 0) != VPX_CODEC_OK) {
        const char* detail = vpx_codec_error_detail(&encoder);
        return std::string("libvpx cannot start: ") + (detail ? detail : vpx_codec_error(&encoder));
    }
    if (const int refused = firstRefused(encoder)) {
        vpx_codec_destroy(&encoder);
        return "libvpx refuses a setting (" + std::to_string(refused) + ")";
    }
    return "";
}

bool allocateI444(vpx_image_t& image, int width, int height) {
    if (!vpx_img_alloc(&image, VPX_IMG_FMT_I444, static_cast<unsigned>(width), static_cast<unsigned>(height), 32))
        return false;
    image.cs = VPX_CS_BT_601;
    image.range = VPX_CR_FULL_RANGE;
    return true;
}

}  // namespace vantimor::pictures
