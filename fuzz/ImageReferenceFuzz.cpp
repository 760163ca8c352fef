// Fuzz target: raster images and the image files their definitions name, read from a drawing.
// What the drawing holds has a usable size and reach, the logo the sheet places is the file
// asked for whatever the drawing's own definitions name, and the drawing saves into a file that
// reads again. The input is also an image file a plot places, read from a file as a plot reads
// it: a bitmap or PNG read has the pixels its header declares, within the plot's bound, one whose
// header declares more is refused before it is decoded, and of one read only what its pixels need
// is read, which decodes as the whole file does.
#include "fuzz/FuzzFile.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/RasterImage.h"
#include "platform/host/dxf/DxfFile.h"
#include "platform/host/editor/PlotImages.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

void expect(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "%s\n", what);
        std::abort();
    }
}

bool finite(const host::geom::Point3d& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// A black BMP of 4 by 2 pixels.
std::string logoFile()
{
    const auto path = fuzz::scratchFolder() / "HeadLogo.bmp";
    std::string b(54 + 2 * 12, '\0');
    b[0] = 'B';
    b[1] = 'M';
    b[10] = 54;
    b[14] = 40;
    b[18] = 4;
    b[22] = 2;
    b[26] = 1;
    b[28] = 24;
    std::ofstream(path, std::ios::binary) << b;
    return path.string();
}

// The pixels a raster holds match the size the file's header declares, within the bound.
void expectDeclaredPixels(const host::editor::PlotRaster& raster, std::string_view bytes)
{
    const auto declared = host::db::declaredImageSize(bytes);
    expect(declared && declared->width == raster.width && declared->height == raster.height,
           "an image of another size than its header declares");
    expect(raster.width > 0 && raster.height > 0 &&
               static_cast<std::int64_t>(raster.width) * raster.height <=
                   host::editor::kPlotRasterPixels &&
               raster.pixels.size() ==
                   static_cast<std::size_t>(raster.width) * static_cast<std::size_t>(raster.height),
           "an image without the pixels its size says");
}

// The input as an image file a plot places; false when it is none.
bool readsAsImage(std::string_view bytes, const std::uint8_t* data, std::size_t size)
{
    const bool bitmap = bytes.substr(0, 2) == "BM";
    const bool png = bytes.substr(0, 4) == "\x89PNG";
    if (!bitmap && !png)
        return false;
    const auto raster = bitmap ? host::editor::decodeBmp(bytes) : host::editor::decodePng(bytes);
    if (raster)
        expectDeclaredPixels(*raster, bytes);
    // Read from a file, the header is judged first: a file refused for its size is never decoded,
    // and of one read only what its declared size needs comes back, no more than the file holds,
    // which decodes to the pixels of the whole file.
    std::string why;
    const auto read =
        host::editor::readPlotImageFile(fuzz::writeInput("image", data, size).string(), why);
    const auto declared = host::db::declaredImageSize(bytes);
    const bool withinBound = declared && host::editor::plotRasterRefusal(*declared).empty();
    expect(read.has_value() == withinBound, "a file read although its header is out of bounds");
    expect(!read || read->size() <= bytes.size(), "a file read beyond what it holds");
    expect(!raster || read, "an image decoded whose file is refused");
    if (raster && read) {
        const auto again = bitmap ? host::editor::decodeBmp(*read) : host::editor::decodePng(*read);
        expect(again && again->alpha == raster->alpha && again->pixels == raster->pixels,
               "an image read from its file other than it decodes whole");
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace host::db;
    static const std::string logo = logoFile();
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (readsAsImage(bytes, data, size))
        return 0;
    std::vector<std::string> warnings;
    auto db = host::dxf::readDxfString(std::string_view(reinterpret_cast<const char*>(data), size),
                                       &warnings);
    if (!db)
        return 0;
    for (ObjectId id : (*db)->objectIds()) {
        if (const auto* def = cast<RasterImageDef>(id.object())) {
            expect(def->size() == host::geom::Point2d() || isUsableImageSize(def->size()),
                   "an image definition without a usable size");
            expect(std::isfinite(def->pixelSize().x) && def->pixelSize().x > 0 &&
                       std::isfinite(def->pixelSize().y) && def->pixelSize().y > 0,
                   "an image definition without a usable pixel size");
        } else if (const auto* image = cast<RasterImage>(id.object())) {
            expect(isUsableImageSize(image->imageSize()), "an image without a usable size");
            auto box = image->getGeomExtents();
            expect(box.ok() && finite(box->minPoint()) && finite(box->maxPoint()),
                   "an image beyond the drawing's reach");
        }
    }
    tvx::Result<ObjectId> placed = imageDefForFile(**db, logo);
    if (placed) {
        const auto* def = cast<RasterImageDef>(placed->object());
        expect(def && def->sourceFileName() == logo && def->size() == host::geom::Point2d(4, 2),
               "the logo's definition names another file");
    }
    const std::string text = host::dxf::writeDxfString(**db);
    auto again = host::dxf::readDxfString(text);
    expect(again.ok(), "the saved drawing does not read again");
    return 0;
}
