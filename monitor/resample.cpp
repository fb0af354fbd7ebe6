#include "monitor/resample.h"

#include <algorithm>
#include <cstring>

namespace vantimor {

std::vector<AxisTap> axisTaps(int source, int factor, int target) {
    std::vector<AxisTap> taps(static_cast<std::size_t>(std::max(target, 0)));
    if (source <= 0 || target <= 0) return taps;
    const std::int64_t expanded = static_cast<std::int64_t>(source) * factor;
    const std::int64_t denominator = 2 * static_cast<std::int64_t>(target);
    for (int i = 0; i < target; ++i) {
        // Centre of output pixel i in the expanded picture, less half a pixel,
        // as the fraction numerator / denominator (exact).
        const std::int64_t numerator = std::max<std::int64_t>(0, (2 * i + 1) * expanded - target);
        std::int64_t cell = numerator / denominator;
        std::int64_t fraction = numerator % denominator;
        if (cell >= expanded - 1) {
            cell = expanded - 1;
            fraction = 0;
        }
        AxisTap& tap = taps[static_cast<std::size_t>(i)];
        tap.near = static_cast<int>(cell / factor);
        tap.far = static_cast<int>((cell + 1) / factor);
        tap.weight = static_cast<int>((fraction * 256 + denominator / 2) / denominator);
        if (tap.weight == 256) {
            tap.near = tap.far;
            tap.weight = 0;
        }
        if (tap.weight == 0 || tap.near == tap.far) {
            tap.far = tap.near;
            tap.weight = 0;
        }
    }
    return taps;
}

std::uint32_t blendPixels(std::uint32_t a, std::uint32_t b, int weight) {
    const std::uint32_t w = static_cast<std::uint32_t>(weight), v = 256 - w;
    const std::uint32_t even = (((a & 0x00FF00FFu) * v + (b & 0x00FF00FFu) * w) >> 8) & 0x00FF00FFu;
    const std::uint32_t odd = (((a >> 8) & 0x00FF00FFu) * v + ((b >> 8) & 0x00FF00FFu) * w) & 0xFF00FF00u;
    return even | odd;
}

void Resampler::prepare(ImageView source, const SharpScale& scale) {
    const Size size{source.width, source.height};
    if (prepared_ && size == source_ && scale == scale_) return;
    source_ = size;
    scale_ = scale;
    columns_ = axisTaps(source.width, scale.factorX, scale.target.width);
    rows_ = axisTaps(source.height, scale.factorY, scale.target.height);
    rowCache_.assign(2 * static_cast<std::size_t>(std::max(scale.target.width, 0)), 0);
    prepared_ = true;
}

const std::uint32_t* Resampler::scaledRow(ImageView source, int row, int slot) {
    std::uint32_t* out = rowCache_.data() + static_cast<std::size_t>(slot) * columns_.size();
    if (cachedRow_[slot] == row) return out;
    const std::uint32_t* in = source.pixels + static_cast<std::size_t>(row) * source.width;
    for (const AxisTap& tap : columns_)
        *out++ = tap.weight == 0 ? in[tap.near] : blendPixels(in[tap.near], in[tap.far], tap.weight);
    cachedRow_[slot] = row;
    return rowCache_.data() + static_cast<std::size_t>(slot) * columns_.size();
}

void Resampler::scale(ImageView source, const SharpScale& scale, PixelTarget destination) {
    scaleRows(source, scale, destination, {0, source.height});
}

RowSpan Resampler::scaleRows(ImageView source, const SharpScale& scale, PixelTarget destination,
                             RowSpan sourceRows) {
    if (source.width <= 0 || source.height <= 0 || scale.target.width <= 0 || scale.target.height <= 0 ||
        sourceRows.empty())
        return {};
    prepare(source, scale);
    cachedRow_[0] = cachedRow_[1] = -1;  // a new picture
    // The taps' rows only grow, so the rows reached are one run.
    const auto reaches = [&](const AxisTap& tap) {
        return tap.far >= sourceRows.first && tap.near < sourceRows.end;
    };
    int first = 0;
    const int count = static_cast<int>(rows_.size());
    while (first < count && !reaches(rows_[first])) ++first;
    int end = first;
    while (end < count && reaches(rows_[end])) ++end;
    const std::size_t width = columns_.size();
    std::uint32_t* line = destination.pixels + (scale.target.y + first) * destination.pitch + scale.target.x;
    for (int i = first; i < end; ++i) {
        const AxisTap& tap = rows_[i];
        // Rows come in order, so a row's near source is the last one's near or far.
        const int nearSlot = cachedRow_[1] == tap.near ? 1 : 0;
        const std::uint32_t* near = scaledRow(source, tap.near, nearSlot);
        if (tap.weight == 0) {
            std::memcpy(line, near, width * sizeof *line);
        } else {
            const std::uint32_t* far = scaledRow(source, tap.far, 1 - nearSlot);
            for (std::size_t x = 0; x < width; ++x) line[x] = blendPixels(near[x], far[x], tap.weight);
        }
        line += destination.pitch;
    }
    return {first, end};
}

}  // namespace vantimor
