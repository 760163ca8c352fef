// The raster images a plot places: read from their BMP or PNG files and laid onto the sheet.
#pragma once

#include "platform/host/db/RasterImage.h"
#include "platform/host/editor/PlotPicture.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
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
// What an image takes of a print's memory (kPlotMostBytes), a pixel: its pixels as cairo takes
// them, and as much again while the PDF surface writes them out.
inline constexpr std::int64_t kPlotRasterBytesAPixel = 8;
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
// plotRasterRefusal lets through. Nothing otherwise, `why` saying why. Of the file only what
// decoding the declared size needs is read: a bitmap's headers and rows (its rows placed after
// its palette in what is returned), a PNG image's critical chunks and transparency up to its end
// chunk, within twice its size uncompressed and a megabyte; padding is passed over unread.
std::optional<std::string> readPlotImageFile(const std::string& path, std::string& why);
// The same of a file opened already.
std::optional<std::string> readPlotImageFile(host::db::ImageFile& file, std::string& why);

// The images of one plot. Each file is read and decoded once however often the sheet shows it and
// under whatever names the drawing gives it (a file is known by its device and inode), and all of
// them together take no more than the memory the print has left for them: an image that was
// decoded takes its share (kPlotRasterBytesAPixel a pixel declared) whether or not it could be
// read whole, and one that would go beyond is not decoded at all. What could not be placed is
// named with its reason.
class PlotImageCache {
public:
    // `room`: the memory the images may take, in bytes.
    explicit PlotImageCache(std::size_t room = kPlotMostBytes) : m_room(room) {}
    ~PlotImageCache();
    PlotImageCache(const PlotImageCache&) = delete;
    PlotImageCache& operator=(const PlotImageCache&) = delete;

    // Draws the image with its lower left corner and its sides where `toSheet` puts them (sheet
    // millimetres from the top left corner); false when its file cannot be placed.
    bool draw(const cairoload::CairoApi& cairo, _cairo* cr, const PlotImage& image,
              const std::function<geom::Point2d(const geom::Point2d&)>& toSheet);

    // The names of the files not placed, each once with why, in the order they were met.
    const std::vector<std::string>& refusals() const { return m_refusals; }

private:
    // One file: its pixels and cairo's surface over them, or why it is not placed.
    struct File {
        PlotRaster raster;
        _cairo_surface* surface = nullptr;
        std::string why;
    };
    const File& fileNamed(const cairoload::CairoApi& cairo, const std::string& name);
    void decode(const cairoload::CairoApi& cairo, host::db::ImageFile& opened, File& file);

    const cairoload::CairoApi* m_cairo = nullptr;
    std::map<std::pair<std::uint64_t, std::uint64_t>, File> m_files;
    std::vector<std::unique_ptr<File>> m_unopened;
    std::map<std::string, const File*> m_names;
    std::size_t m_room;
    std::vector<std::string> m_refusals;
};

} // namespace host::editor
