// The raster images a plot places: read from their BMP or PNG files and laid onto the sheet.
#pragma once

#include "platform/host/db/RasterImage.h"
#include "platform/host/editor/PlotPicture.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// cairo is loaded by the plot alone: its headers stay out of this one.
namespace cairoload {
struct CairoApi;
}
struct _cairo;
struct _cairo_surface;

namespace host::editor {

// An image's pixels, the top row first, each 0x00RRGGBB; with `alpha`, 0xAARRGGBB with the colour
// already weighed by its alpha.
struct PlotRaster {
    int width = 0;
    int height = 0;
    bool alpha = false;
    std::vector<std::uint32_t> pixels;
};

// The largest image a plot reads, in pixels, and the longest side it takes (cairo's).
inline constexpr std::int64_t kPlotRasterPixels = 64LL * 1024 * 1024;
inline constexpr std::int64_t kPlotRasterSide = 32767;
// The pixels all images of one plot take together.
inline constexpr std::int64_t kPlotAllRasterPixels = 2 * kPlotRasterPixels;
// The largest image file a plot reads: a bitmap of kPlotRasterPixels at 32 bits, and its headers.
inline constexpr std::int64_t kPlotImageFileBytes = 4 * kPlotRasterPixels + 65536;

// Why an image of the size a header declares is not read, empty when it is: no pixels, more than
// kPlotRasterPixels or a side longer than kPlotRasterSide.
std::string plotRasterRefusal(const host::db::ImageSize& size);

// The pixels of an uncompressed Windows bitmap (1, 4, 8, 24 or 32 bits a pixel, bottom-up or
// top-down); nothing for anything else, for a size plotRasterRefusal refuses or for a file that
// ends before its pixels do.
std::optional<PlotRaster> decodeBmp(std::string_view bytes);

// The pixels of a PNG image of any colour type and depth, interlaced or not; nothing for anything
// else, for a size plotRasterRefusal refuses (judged by its header, before anything is decoded) or
// for a file that is damaged or ends before its pixels do.
std::optional<PlotRaster> decodePng(std::string_view bytes);

// The bytes of an image file a plot places, read as a plot reads them: only a plain file is read
// (a pipe or a device named as an image is not opened for reading at all), no larger than
// kPlotImageFileBytes, and only when its header declares a BMP or PNG image that
// plotRasterRefusal lets through. Nothing otherwise, `why` saying why.
std::optional<std::string> readPlotImageFile(const std::string& path, std::string& why);

// The images of one plot: each file read and decoded once however often the sheet shows it, all
// of them together within kPlotAllRasterPixels; what could not be placed is named with its reason.
class PlotImageCache {
public:
    PlotImageCache() = default;
    ~PlotImageCache();
    PlotImageCache(const PlotImageCache&) = delete;
    PlotImageCache& operator=(const PlotImageCache&) = delete;

    // Draws the image with its lower left corner and its sides where `toSheet` puts them (sheet
    // millimetres from the top left corner); false when its file cannot be placed.
    bool draw(const cairoload::CairoApi& cairo, _cairo* cr, const PlotImage& image,
              const std::function<geom::Point2d(const geom::Point2d&)>& toSheet);

    // The files not placed, each once with why, in the order they were met.
    const std::vector<std::string>& refusals() const { return m_refusals; }

private:
    _cairo_surface* surfaceOf(const cairoload::CairoApi& cairo, const std::string& file);

    const cairoload::CairoApi* m_cairo = nullptr;
    std::map<std::string, _cairo_surface*> m_surfaces; // null: the file was refused
    std::int64_t m_pixels = 0;
    std::vector<std::string> m_refusals;
};

} // namespace host::editor
