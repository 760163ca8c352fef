// Raster image definitions and entities.
#include "platform/host/db/RasterImage.h"

#include "platform/host/db/Database.h"
#include "platform/host/db/Dictionary.h"
#include "platform/host/db/ErrorStatus.h"
#include "platform/host/db/ObjectPtr.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace host::db {

namespace {

std::uint32_t littleEndian(const unsigned char* p)
{
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

std::uint32_t bigEndian(const unsigned char* p)
{
    return static_cast<std::uint32_t>(p[3]) | static_cast<std::uint32_t>(p[2]) << 8 |
           static_cast<std::uint32_t>(p[1]) << 16 | static_cast<std::uint32_t>(p[0]) << 24;
}

constexpr auto kMaxPixels = static_cast<std::int64_t>(kMaxImagePixels);

} // namespace

bool isUsableImageSize(const geom::Point2d& pixels)
{
    return std::isfinite(pixels.x) && std::isfinite(pixels.y) && pixels.x > 0 && pixels.y > 0 &&
           pixels.x <= kMaxImagePixels && pixels.y <= kMaxImagePixels;
}

tvx::Status RasterImageDef::load(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return dbError(ErrorStatus::FileNotFound, "the image file " + path + " cannot be opened");
    std::array<unsigned char, 26> head{};
    in.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size()));
    const auto got = in.gcount();
    std::int64_t width = 0;
    std::int64_t height = 0;
    static constexpr unsigned char kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (got >= 26 && head[0] == 'B' && head[1] == 'M') {
        width = static_cast<std::int32_t>(littleEndian(&head[18]));
        // A negative height marks a picture stored top row first.
        height =
            std::abs(static_cast<std::int64_t>(static_cast<std::int32_t>(littleEndian(&head[22]))));
    } else if (got >= 24 && std::equal(kPng, kPng + 8, head.begin())) {
        width = bigEndian(&head[16]);
        height = bigEndian(&head[20]);
    } else {
        return dbError(ErrorStatus::InvalidInput, path + " is no BMP or PNG image");
    }
    if (width <= 0 || height <= 0 || width > kMaxPixels || height > kMaxPixels)
        return dbError(ErrorStatus::InvalidInput, path + " has no usable image size");
    assertWriteEnabled();
    m_fileName = path;
    m_size = geom::Point2d(static_cast<double>(width), static_cast<double>(height));
    m_loaded = true;
    return tvx::success();
}

tvx::Status RasterImage::setImageDefId(ObjectId def)
{
    const auto* definition = cast<RasterImageDef>(def.object());
    if (!definition)
        return dbError(ErrorStatus::InvalidInput, "no raster image definition");
    assertWriteEnabled();
    m_imageDef = def;
    m_size = definition->size();
    return tvx::success();
}

tvx::Status RasterImage::setOrientation(const geom::Point3d& origin, const geom::Vector3d& u,
                                        const geom::Vector3d& v)
{
    if (u.isZeroLength() || v.isZeroLength() || u.isParallelTo(v))
        return dbError(ErrorStatus::InvalidInput, "the image's vectors span no plane");
    assertWriteEnabled();
    m_origin = origin;
    m_u = u;
    m_v = v;
    return tvx::success();
}

tvx::Status RasterImage::setAdjustments(int brightness, int contrast, int fade)
{
    for (int value : {brightness, contrast, fade})
        if (value < 0 || value > 100)
            return dbError(ErrorStatus::InvalidInput, "an image adjustment lies outside 0 to 100");
    assertWriteEnabled();
    m_brightness = brightness;
    m_contrast = contrast;
    m_fade = fade;
    return tvx::success();
}

geom::Point3d RasterImage::upperRight() const
{
    return m_origin + m_u * m_size.x + m_v * m_size.y;
}

tvx::Status RasterImage::transformBy(const geom::Matrix3d& m)
{
    assertWriteEnabled();
    m_origin.transformBy(m);
    m_u.transformBy(m);
    m_v.transformBy(m);
    return tvx::success();
}

tvx::Result<geom::Extents3d> RasterImage::getGeomExtents() const
{
    geom::Extents3d box(m_origin, m_origin);
    box.addPoint(m_origin + m_u * m_size.x);
    box.addPoint(m_origin + m_v * m_size.y);
    box.addPoint(upperRight());
    return box;
}

tvx::Result<ObjectId> imageDefForFile(Database& db, const std::string& path)
{
    const std::string key = std::filesystem::path(path).stem().string();
    if (key.empty())
        return dbError(ErrorStatus::InvalidInput, "no image file named");
    ObjectPtr<Dictionary> nod(db.namedObjectsDictionaryId(), OpenMode::ForWrite);
    if (!nod)
        return dbError(ErrorStatus::InvalidInput, "the drawing has no named-object dictionary");
    ObjectId dictId = nod->getAt(kImageDictionary);
    if (dictId.isNull()) {
        tvx::Result<ObjectId> made = nod->setAt(kImageDictionary, std::make_unique<Dictionary>());
        if (!made)
            return made.error();
        dictId = *made;
    }
    ObjectPtr<Dictionary> images(dictId, OpenMode::ForWrite);
    if (!images)
        return dbError(ErrorStatus::InvalidInput, "the image dictionary cannot be opened");
    // A drawing is outside data: its definition under the key may name any file, and a sheet
    // placing our image on it would point at that file (or have no usable size).
    std::string free = key;
    for (int n = 2;; ++n) {
        const ObjectId known = images->getAt(free);
        if (known.isNull())
            break;
        const auto* def = cast<RasterImageDef>(known.object());
        if (def && def->sourceFileName() == path && isUsableImageSize(def->size()))
            return known;
        free = key + "_" + std::to_string(n);
    }
    auto def = std::make_unique<RasterImageDef>();
    if (tvx::Status loaded = def->load(path); !loaded)
        return loaded.error();
    return images->setAt(free, std::move(def));
}

} // namespace host::db
