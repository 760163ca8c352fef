// The raster images a plot places: read from their BMP or PNG files and laid onto the sheet.
#pragma once

#include "platform/host/editor/PlotPicture.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

// cairo is loaded by the plot alone: its headers stay out of this one.
namespace cairoload {
struct CairoApi;
}
struct _cairo;

namespace host::editor {

// An image's pixels, the top row first, each 0x00RRGGBB.
struct PlotRaster {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
};

// The largest image a plot reads, in pixels.
inline constexpr std::int64_t kPlotRasterPixels = 64LL * 1024 * 1024;

// The pixels of an uncompressed Windows bitmap (1, 4, 8, 24 or 32 bits a pixel, bottom-up or
// top-down); nothing for anything else, for sizes beyond kPlotRasterPixels or for a file that
// ends before its pixels do.
std::optional<PlotRaster> decodeBmp(std::string_view bytes);

// Draws the image with its lower left corner and its sides where `toSheet` puts them (sheet
// millimetres from the top left corner); false when its file cannot be read as an image.
bool drawPlotImage(const cairoload::CairoApi& cairo, _cairo* cr, const PlotImage& image,
                   const std::function<geom::Point2d(const geom::Point2d&)>& toSheet);

} // namespace host::editor
