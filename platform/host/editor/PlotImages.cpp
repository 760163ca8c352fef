// Images on a plot: bitmaps decoded here, PNG files through cairo.
#include "platform/host/editor/PlotImages.h"

#include "platform/cairoload/CairoApi.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>

namespace host::editor {
namespace {

std::uint32_t little(std::string_view bytes, std::size_t at, int size)
{
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return value;
}

// The file's bytes, up to a bound: larger files are no image a plot places.
std::optional<std::string> readBounded(const std::string& path, std::size_t bound)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string bytes;
    char chunk[65536];
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
        bytes.append(chunk, static_cast<std::size_t>(in.gcount()));
        if (bytes.size() > bound)
            return std::nullopt;
    }
    return bytes;
}

cairo_surface_t* rasterSurface(const cairoload::CairoApi& cairo, const PlotRaster& raster)
{
    cairo_surface_t* surface =
        cairo.image_surface_create(CAIRO_FORMAT_RGB24, raster.width, raster.height);
    if (cairo.surface_status(surface) != CAIRO_STATUS_SUCCESS)
        return surface;
    cairo.surface_flush(surface);
    unsigned char* data = cairo.image_surface_get_data(surface);
    const int stride = cairo.image_surface_get_stride(surface);
    if (!data)
        return surface;
    for (int row = 0; row < raster.height; ++row) {
        auto* line =
            reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(row) * stride);
        std::copy_n(raster.pixels.begin() + static_cast<std::ptrdiff_t>(row) * raster.width,
                    raster.width, line);
    }
    cairo.surface_mark_dirty(surface);
    return surface;
}

} // namespace

std::optional<PlotRaster> decodeBmp(std::string_view bytes)
{
    // File header (14 bytes), then an information header of at least 40 bytes.
    if (bytes.size() < 54 || bytes[0] != 'B' || bytes[1] != 'M')
        return std::nullopt;
    const std::uint32_t pixelsAt = little(bytes, 10, 4);
    const std::uint32_t infoSize = little(bytes, 14, 4);
    if (infoSize < 40 || infoSize > bytes.size() - 14)
        return std::nullopt;
    const auto width = static_cast<std::int32_t>(little(bytes, 18, 4));
    const auto signedHeight = static_cast<std::int32_t>(little(bytes, 22, 4));
    const std::uint32_t bits = little(bytes, 28, 2);
    const std::uint32_t compression = little(bytes, 30, 4);
    std::uint32_t colours = little(bytes, 46, 4);
    // A negative height marks a picture stored top row first.
    const bool topDown = signedHeight < 0;
    const std::int64_t height = topDown ? -static_cast<std::int64_t>(signedHeight) : signedHeight;
    if (width <= 0 || height <= 0 || static_cast<std::int64_t>(width) * height > kPlotRasterPixels)
        return std::nullopt;
    if (compression != 0 || (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32))
        return std::nullopt;
    std::vector<std::uint32_t> palette;
    if (bits <= 8) {
        const std::uint32_t most = 1u << bits;
        if (colours == 0 || colours > most)
            colours = most;
        const std::size_t paletteAt = 14 + static_cast<std::size_t>(infoSize);
        if (paletteAt + 4 * static_cast<std::size_t>(colours) > bytes.size())
            return std::nullopt;
        for (std::uint32_t i = 0; i < colours; ++i)
            palette.push_back(little(bytes, paletteAt + 4 * i, 3));
    }
    // Each row fills whole 32-bit words.
    const std::int64_t stride = (static_cast<std::int64_t>(width) * bits + 31) / 32 * 4;
    if (pixelsAt > bytes.size() ||
        stride * height > static_cast<std::int64_t>(bytes.size() - pixelsAt))
        return std::nullopt;
    PlotRaster raster;
    raster.width = width;
    raster.height = static_cast<int>(height);
    raster.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (std::int64_t row = 0; row < height; ++row) {
        const std::size_t line = pixelsAt + static_cast<std::size_t>(stride * row);
        const std::int64_t target = topDown ? row : height - 1 - row;
        std::uint32_t* out = raster.pixels.data() + target * width;
        for (std::int32_t x = 0; x < width; ++x) {
            if (bits == 24 || bits == 32) {
                out[x] = little(bytes, line + static_cast<std::size_t>(x) * (bits / 8), 3);
                continue;
            }
            const std::size_t bit = static_cast<std::size_t>(x) * bits;
            const auto byte = static_cast<unsigned char>(bytes[line + bit / 8]);
            const unsigned index = (byte >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
            out[x] = index < palette.size() ? palette[index] : 0;
        }
    }
    return raster;
}

bool drawPlotImage(const cairoload::CairoApi& cairo, cairo_t* cr, const PlotImage& image,
                   const std::function<geom::Point2d(const geom::Point2d&)>& toSheet)
{
    // Big enough for any bitmap of kPlotRasterPixels.
    constexpr std::size_t kLargestFile = 4 * static_cast<std::size_t>(kPlotRasterPixels) + 65536;
    cairo_surface_t* surface = nullptr;
    if (auto bytes = readBounded(image.file, kLargestFile)) {
        if (bytes->rfind("BM", 0) == 0) {
            if (auto raster = decodeBmp(*bytes))
                surface = rasterSurface(cairo, *raster);
        } else if (bytes->rfind("\x89PNG", 0) == 0) {
            surface = cairo.image_surface_create_from_png(image.file.c_str());
        }
    }
    if (!surface)
        return false;
    if (cairo.surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo.surface_destroy(surface);
        return false;
    }
    const double w = cairo.image_surface_get_width(surface);
    const double h = cairo.image_surface_get_height(surface);
    // Pixel space (x right, y down from the top left corner) onto the sheet.
    const geom::Point2d topLeft = toSheet(image.origin + image.upward);
    const geom::Point2d topRight = toSheet(image.origin + image.upward + image.across);
    const geom::Point2d bottomLeft = toSheet(image.origin);
    cairo_matrix_t frame;
    frame.xx = (topRight.x - topLeft.x) / w;
    frame.yx = (topRight.y - topLeft.y) / w;
    frame.xy = (bottomLeft.x - topLeft.x) / h;
    frame.yy = (bottomLeft.y - topLeft.y) / h;
    frame.x0 = topLeft.x;
    frame.y0 = topLeft.y;
    const bool placed =
        w > 0 && h > 0 && std::fabs(frame.xx * frame.yy - frame.xy * frame.yx) > 1e-12;
    if (placed) {
        cairo.save(cr);
        cairo.transform(cr, &frame);
        cairo.set_source_surface(cr, surface, 0, 0);
        cairo.rectangle(cr, 0, 0, w, h);
        cairo.fill(cr);
        cairo.restore(cr);
    }
    cairo.surface_destroy(surface);
    return placed;
}

} // namespace host::editor
