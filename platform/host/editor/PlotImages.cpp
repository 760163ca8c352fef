// Images on a plot: bitmaps and PNG files decoded here, each bounded by the size its header
// declares before its pixels are read, and handed to cairo as pixels.
#include "platform/host/editor/PlotImages.h"

#include "platform/cairoload/CairoApi.h"
#include "platform/host/db/RasterImage.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

namespace host::editor {
namespace {

using host::db::ImageSize;

std::uint32_t little(std::string_view bytes, std::size_t at, int size)
{
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return value;
}

constexpr std::string_view kPngSignature("\x89PNG\r\n\x1a\n", 8);

struct PngSource {
    std::string_view bytes;
    std::size_t at = 0;
};

void pngFromMemory(png_structp png, png_bytep into, std::size_t count)
{
    auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
    if (count > source->bytes.size() - source->at)
        png_error(png, "the file ends before its image does");
    std::memcpy(into, source->bytes.data() + source->at, count);
    source->at += count;
}

void pngFailed(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void pngWarned(png_structp, png_const_charp) {}

// libpng reports a damaged file by a jump back to where setjmp was called: the two steps that may
// jump keep no object that needs destroying, and their callers own the memory.
bool readPngHeader(png_structp png, png_infop info, png_uint_32* width, png_uint_32* height)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_read_info(png, info);
    *width = png_get_image_width(png, info);
    *height = png_get_image_height(png, info);
    return true;
}

// The rows as 8-bit red, green, blue and alpha bytes, an opaque alpha added where the image has
// none; `alpha` says whether it has its own.
bool readPngRows(png_structp png, png_infop info, unsigned char* pixels, png_uint_32 width,
                 png_uint_32 height, bool* alpha)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    *alpha = (png_get_color_type(png, info) & PNG_COLOR_MASK_ALPHA) != 0 ||
             png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_filler(png, 0xff, PNG_FILLER_AFTER);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != static_cast<std::size_t>(width) * 4)
        return false;
    for (int pass = 0; pass < passes; ++pass)
        for (png_uint_32 row = 0; row < height; ++row)
            png_read_row(png, pixels + static_cast<std::size_t>(row) * width * 4, nullptr);
    return true;
}

std::uint32_t big(std::string_view bytes, std::size_t at)
{
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i)
        value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// What a bitmap's decoding reads of its file, `head` its first bytes: the headers and the
// palette, then the rows from where the header puts them, as much as the declared size needs;
// what lies between and after is passed over unread. The rows follow the palette in what is
// returned, the pixels' offset set so. A header decodeBmp refuses gets no more read.
std::string neededBmp(host::db::ImageFile& file, std::string head, const ImageSize& size)
{
    if (head.size() < 54)
        file.readInto(head, 54 - head.size());
    if (head.size() < 54)
        return head;
    const std::uint32_t pixelsAt = little(head, 10, 4);
    const std::uint32_t infoSize = little(head, 14, 4);
    const std::uint32_t bits = little(head, 28, 2);
    const std::uint32_t compression = little(head, 30, 4);
    std::uint32_t colours = little(head, 46, 4);
    // Information headers are at most 124 bytes; anything near this is no bitmap of ours.
    if (infoSize < 40 || infoSize > 65536 || compression != 0 ||
        (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32))
        return head;
    std::int64_t prefix = 14 + static_cast<std::int64_t>(infoSize);
    if (bits <= 8) {
        const std::uint32_t most = 1u << bits;
        if (colours == 0 || colours > most)
            colours = most;
        prefix += 4 * static_cast<std::int64_t>(colours);
    }
    const std::int64_t rows = (size.width * bits + 31) / 32 * 4 * size.height;
    std::string bytes = head;
    if (pixelsAt <= prefix) {
        // The rows start within the headers: one stretch from the start over both.
        const std::int64_t want = std::min(file.size(), std::max(prefix, pixelsAt + rows));
        if (want > static_cast<std::int64_t>(bytes.size()))
            file.readInto(bytes, static_cast<std::size_t>(want) - bytes.size());
        return bytes;
    }
    if (prefix > static_cast<std::int64_t>(bytes.size()))
        file.readInto(bytes, static_cast<std::size_t>(prefix) - bytes.size());
    if (static_cast<std::int64_t>(bytes.size()) < prefix || pixelsAt >= file.size())
        return bytes;
    bytes.resize(static_cast<std::size_t>(prefix));
    file.seek(pixelsAt);
    file.readInto(bytes, static_cast<std::size_t>(std::min(rows, file.size() - pixelsAt)));
    for (std::size_t i = 0; i < 4; ++i)
        bytes[10 + i] = static_cast<char>(static_cast<std::uint64_t>(prefix) >> (8 * i) & 0xff);
    return bytes;
}

// What a PNG image's decoding reads of its file, `head` its first bytes: the signature and the
// header, then chunk by chunk the image's data and the chunks that decide its pixels (the
// critical ones, transparency), up to its end chunk. Other chunks are passed over unread, and no
// more is read than twice what the declared size holds uncompressed and a megabyte besides:
// deflate never needs more for a real image, so what lies beyond is padding, however the file
// hides it.
std::string neededPng(host::db::ImageFile& file, std::string head, const ImageSize& size)
{
    constexpr std::int64_t kHeaderEnd = 33; // the signature and the header chunk
    if (static_cast<std::int64_t>(head.size()) < kHeaderEnd)
        file.readInto(head, static_cast<std::size_t>(kHeaderEnd) - head.size());
    if (static_cast<std::int64_t>(head.size()) < kHeaderEnd)
        return head;
    const std::int64_t depth = static_cast<unsigned char>(head[24]);
    const int colourType = static_cast<unsigned char>(head[25]);
    const std::int64_t channels = colourType == 2   ? 3
                                  : colourType == 4 ? 2
                                  : colourType == 6 ? 4
                                                    : 1;
    // Each row with its filter byte; interlacing adds at most a filter byte and a partly filled
    // byte to each of a row's seven passes.
    const std::int64_t raw = size.height * (1 + (size.width * channels * depth + 7) / 8 + 16);
    const std::int64_t most = 2 * raw + (1 << 20);
    std::string bytes = head.substr(0, static_cast<std::size_t>(kHeaderEnd));
    std::int64_t taken = kHeaderEnd;
    std::int64_t at = kHeaderEnd;
    while (at + 12 <= file.size() && taken < most) {
        file.seek(at);
        std::string chunk;
        file.readInto(chunk, 8);
        if (chunk.size() < 8)
            break;
        const std::int64_t length = big(chunk, 0);
        const std::string_view type = std::string_view(chunk).substr(4, 4);
        taken += 12;
        // A critical chunk's name starts with a capital: kept, so that one unknown refuses the
        // image as it would.
        const bool kept = (type[0] >= 'A' && type[0] <= 'Z') || type == "tRNS";
        if (kept) {
            bytes += chunk;
            const std::int64_t part = std::min(length + 4, std::max<std::int64_t>(0, most - taken));
            file.readInto(bytes, static_cast<std::size_t>(part));
            taken += part;
            if (type == "IEND")
                break;
        }
        at += 12 + length;
    }
    return bytes;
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
    if (!plotRasterRefusal({width, height}).empty())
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

std::string plotRasterRefusal(const ImageSize& size)
{
    const std::string declared =
        "declares " + std::to_string(size.width) + " x " + std::to_string(size.height) + " pixels";
    if (size.width <= 0 || size.height <= 0)
        return "declares no pixels";
    // Both sides checked before they are multiplied: a header may declare 2^32 - 1 each way.
    if (size.width > kPlotRasterPixels || size.height > kPlotRasterPixels ||
        size.width * size.height > kPlotRasterPixels)
        return declared + ", more than the " + std::to_string(kPlotRasterPixels) +
               " an image may have";
    if (size.width > kPlotRasterSide || size.height > kPlotRasterSide)
        return declared + ", more than the " + std::to_string(kPlotRasterSide) +
               " a side an image may have";
    return {};
}

std::optional<PlotRaster> decodePng(std::string_view bytes)
{
    const std::optional<ImageSize> declared = host::db::declaredImageSize(bytes);
    // The signature and the whole header chunk, then the data.
    if (!declared || bytes.size() < 33 || bytes.substr(0, 8) != kPngSignature ||
        !plotRasterRefusal(*declared).empty())
        return std::nullopt;
    // Deflate makes at most 1032 bytes of one: a file too short to hold its rows at that rate is
    // refused before memory is taken for them (a row: a filter byte and at least a bit a pixel).
    const auto depth = static_cast<std::int64_t>(static_cast<unsigned char>(bytes[24]));
    const std::int64_t leastRows = declared->height * (1 + (declared->width * depth + 7) / 8);
    if (leastRows > static_cast<std::int64_t>(bytes.size()) * 1032)
        return std::nullopt;
    png_structp png =
        png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, &pngFailed, &pngWarned);
    if (!png)
        return std::nullopt;
    png_infop info = png_create_info_struct(png);
    struct Release {
        png_structp* png;
        png_infop* info;
        ~Release() { png_destroy_read_struct(png, info, nullptr); }
    } release{&png, &info};
    if (!info)
        return std::nullopt;
    PngSource source{bytes, 0};
    png_set_read_fn(png, &source, &pngFromMemory);
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    if (!readPngHeader(png, info, &width, &height) || width != declared->width ||
        height != declared->height)
        return std::nullopt;
    PlotRaster raster;
    raster.width = static_cast<int>(width);
    raster.height = static_cast<int>(height);
    raster.pixels.resize(static_cast<std::size_t>(width) * height);
    // Read as bytes into the pixels' own memory, then made into numbers in place.
    auto* rgba = reinterpret_cast<unsigned char*>(raster.pixels.data());
    if (!readPngRows(png, info, rgba, width, height, &raster.alpha))
        return std::nullopt;
    for (std::uint32_t& pixel : raster.pixels) {
        const auto* p = reinterpret_cast<const unsigned char*>(&pixel);
        std::uint32_t r = p[0], g = p[1], b = p[2];
        const std::uint32_t a = p[3];
        if (raster.alpha && a != 255) {
            r = (r * a + 127) / 255;
            g = (g * a + 127) / 255;
            b = (b * a + 127) / 255;
        }
        pixel = (raster.alpha ? a << 24 : 0u) | r << 16 | g << 8 | b;
    }
    return raster;
}

std::optional<std::string> readPlotImageFile(const std::string& path, std::string& why)
{
    host::db::ImageFile file(path);
    return readPlotImageFile(file, why);
}

std::optional<std::string> readPlotImageFile(host::db::ImageFile& file, std::string& why)
{
    if (!file.ok()) {
        why = file.why();
        return std::nullopt;
    }
    if (file.size() > kPlotImageFileBytes) {
        why = "is larger than " + std::to_string(kPlotImageFileBytes) + " bytes";
        return std::nullopt;
    }
    std::string bytes;
    file.readInto(bytes, 32);
    const std::optional<ImageSize> declared = host::db::declaredImageSize(bytes);
    if (!declared) {
        why = "is no BMP or PNG image";
        return std::nullopt;
    }
    why = plotRasterRefusal(*declared);
    if (!why.empty())
        return std::nullopt;
    // Only what the declared size needs, and no further than the size it had when opened (a file
    // still growing is not followed): padding in or after it is not read.
    return bytes.front() == 'B' ? neededBmp(file, std::move(bytes), *declared)
                                : neededPng(file, std::move(bytes), *declared);
}

PlotImageCache::~PlotImageCache()
{
    const auto release = [&](File& file) {
        if (file.surface)
            m_cairo->surface_destroy(file.surface);
    };
    for (auto& [identity, file] : m_files)
        release(file);
    for (auto& file : m_unopened)
        release(*file);
}

void PlotImageCache::decode(const cairoload::CairoApi& cairo, host::db::ImageFile& opened,
                            File& file)
{
    const std::optional<std::string> bytes = readPlotImageFile(opened, file.why);
    if (!bytes)
        return;
    // Its size is known before its pixels are: what would go beyond the print's memory is not
    // decoded at all. What is decoded takes its share, read whole or not: a damaged file costs
    // the time and memory its pixels took until it failed.
    const std::optional<ImageSize> size = host::db::declaredImageSize(*bytes);
    const auto cost = static_cast<std::size_t>(size->width * size->height * kPlotRasterBytesAPixel);
    if (cost > m_room) {
        file.why = "is not placed: the print would take more than " +
                   std::to_string(kPlotMostMegabytes) + " MB with it";
        return;
    }
    m_room -= cost;
    std::optional<PlotRaster> raster =
        bytes->front() == 'B' ? decodeBmp(*bytes) : decodePng(*bytes);
    if (!raster) {
        file.why = "cannot be read as an image";
        return;
    }
    file.raster = std::move(*raster);
    // cairo draws from the decoded pixels themselves, which are in its own format.
    const cairo_format_t format = file.raster.alpha ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24;
    const int stride = cairo.format_stride_for_width(format, file.raster.width);
    if (stride != file.raster.width * 4) {
        file.why = "cannot be placed: its rows do not suit cairo";
        file.raster = {};
        return;
    }
    cairo_surface_t* made = cairo.image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(file.raster.pixels.data()), format, file.raster.width,
        file.raster.height, stride);
    if (const cairo_status_t status = cairo.surface_status(made); status != CAIRO_STATUS_SUCCESS) {
        cairo.surface_destroy(made);
        file.why = "cannot be placed: " + std::string(cairo.status_to_string(status));
        file.raster = {};
        return;
    }
    file.surface = made;
}

const PlotImageCache::File& PlotImageCache::fileNamed(const cairoload::CairoApi& cairo,
                                                      const std::string& name)
{
    m_cairo = &cairo;
    if (auto known = m_names.find(name); known != m_names.end())
        return *known->second;
    host::db::ImageFile opened(name);
    File* file = nullptr;
    if (!opened.ok()) {
        m_unopened.push_back(std::make_unique<File>());
        file = m_unopened.back().get();
        file->why = opened.why();
    } else if (auto [at, added] = m_files.try_emplace(opened.identity()); !added) {
        // The same file under another name.
        file = &at->second;
    } else {
        file = &at->second;
        decode(cairo, opened, *file);
    }
    m_names.emplace(name, file);
    if (!file->surface)
        m_refusals.push_back(name + " " + file->why);
    return *file;
}

bool PlotImageCache::draw(const cairoload::CairoApi& cairo, cairo_t* cr, const PlotImage& image,
                          const std::function<geom::Point2d(const geom::Point2d&)>& toSheet)
{
    cairo_surface_t* surface = fileNamed(cairo, image.file).surface;
    if (!surface)
        return false;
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
    const double determinant = frame.xx * frame.yy - frame.xy * frame.yx;
    if (!(w > 0 && h > 0 && std::fabs(determinant) > 1e-12 && std::isfinite(determinant) &&
          std::isfinite(frame.x0) && std::isfinite(frame.y0)))
        return false;
    cairo.save(cr);
    cairo.transform(cr, &frame);
    cairo.set_source_surface(cr, surface, 0, 0);
    cairo.rectangle(cr, 0, 0, w, h);
    cairo.fill(cr);
    cairo.restore(cr);
    return true;
}

} // namespace host::editor
