// Raster image definitions and entities.
#include "platform/host/db/RasterImage.h"

#include "platform/host/db/Database.h"
#include "platform/host/db/Dictionary.h"
#include "platform/host/db/ErrorStatus.h"
#include "platform/host/db/ObjectPtr.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace host::db {

namespace {

// Built by shifts, so the result does not depend on the machine's byte order: 00 01 00 00 gives
// 256. Each byte is widened first, because a byte of 0x80 or more shifted by 24 would not fit a
// signed int.
std::uint32_t littleEndian(const unsigned char* p)
{
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// The same for PNG's order, highest byte first: 00 00 01 00 gives 256.
std::uint32_t bigEndian(const unsigned char* p)
{
    return static_cast<std::uint32_t>(p[3]) | static_cast<std::uint32_t>(p[2]) << 8 |
           static_cast<std::uint32_t>(p[1]) << 16 | static_cast<std::uint32_t>(p[0]) << 24;
}

// The limit as an integer, to compare with the 64-bit sizes read from a file header.
constexpr auto kMaxPixels = static_cast<std::int64_t>(kMaxImagePixels);

} // namespace

// For sizes that did not come through load(), such as those given to setSize(); the range is the
// one load() enforces.
bool isUsableImageSize(const geom::Point2d& pixels)
{
    return std::isfinite(pixels.x) && std::isfinite(pixels.y) && pixels.x > 0 && pixels.y > 0 &&
           pixels.x <= kMaxImagePixels && pixels.y <= kMaxImagePixels;
}

// Reports what the header says without judging it: zero, negative or huge values come back as they
// are, and the caller must check the range. The length tests come first, so no byte beyond head is
// read.
std::optional<ImageSize> declaredImageSize(std::string_view head)
{
    const auto* p = reinterpret_cast<const unsigned char*>(head.data());
    static constexpr std::string_view kPng("\x89PNG\r\n\x1a\n", 8);
    if (head.size() >= 26 && head[0] == 'B' && head[1] == 'M')
        return ImageSize{
            // Both fields are signed. A negative width stays negative, for load() to refuse, while
            // a height of -600 becomes 600. The height is widened to 64 bits before abs, since the
            // lowest 32-bit value has no positive counterpart in 32 bits.
            static_cast<std::int32_t>(littleEndian(p + 18)),
            std::abs(static_cast<std::int64_t>(static_cast<std::int32_t>(littleEndian(p + 22))))};
    // The signature, then the first chunk, which must be the header: its length and name, then
    // width and height.
    if (head.size() >= 24 && head.substr(0, 8) == kPng && head.substr(12, 4) == "IHDR")
        return ImageSize{bigEndian(p + 16), bigEndian(p + 20)};
    return std::nullopt;
}

// Ends in one of two states: a regular file open in m_fd, or m_fd at -1 with the reason in m_why.
ImageFile::ImageFile(const std::string& path)
{
    // Opened without waiting, and judged by what was opened: a pipe would hold the reader until
    // someone wrote to it, and a device such as /dev/zero never ends.
    m_fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (m_fd < 0) {
        m_why = std::string("cannot be opened (") + std::strerror(errno) + ")";
        return;
    }
    struct stat file {};
    if (::fstat(m_fd, &file) != 0 || !S_ISREG(file.st_mode)) {
        ::close(m_fd);
        // Marks the descriptor as gone, so that ok() turns false and the destructor does not close
        // a number the system may have given out again.
        m_fd = -1;
        m_why = "is no plain file";
        return;
    }
    m_size = file.st_size;
    m_identity = {static_cast<std::uint64_t>(file.st_dev), static_cast<std::uint64_t>(file.st_ino)};
}

ImageFile::~ImageFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

// Reads straight into the string's tail: it is first grown by the full count and at the end cut
// back to what arrived. Bytes already in it are kept.
void ImageFile::readInto(std::string& bytes, std::size_t count)
{
    const std::size_t start = bytes.size();
    bytes.resize(start + count);
    std::size_t got = 0;
    while (m_fd >= 0 && got < count) {
        const ssize_t n = ::read(m_fd, bytes.data() + start + got, count - got);
        // A signal broke in before anything was read, so the same read is tried again.
        if (n < 0 && errno == EINTR)
            continue;
        // The end of the file and a read error both stop here; the caller sees only that fewer
        // bytes were added.
        if (n <= 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    bytes.resize(start + got);
}

// A failed seek closes the file, so ok() turns false and later readInto() calls add nothing,
// rather than reading from the wrong place.
void ImageFile::seek(std::int64_t offset)
{
    if (m_fd >= 0 && ::lseek(m_fd, static_cast<off_t>(offset), SEEK_SET) < 0) {
        ::close(m_fd);
        m_fd = -1;
        m_why = std::string("cannot be read (") + std::strerror(errno) + ")";
    }
}

tvx::Status RasterImageDef::load(const std::string& path)
{
    ImageFile file(path);
    if (!file.ok())
        return dbError(ErrorStatus::FileNotFound, "the image file " + path + " " + file.why());
    std::string head;
    // 26 bytes are enough for either format. A shorter file gives a shorter head, which
    // declaredImageSize() turns down by its length.
    file.readInto(head, 26);
    const std::optional<ImageSize> size = declaredImageSize(head);
    if (!size)
        return dbError(ErrorStatus::InvalidInput, path + " is no BMP or PNG image");
    if (size->width <= 0 || size->height <= 0 || size->width > kMaxPixels ||
        size->height > kMaxPixels)
        return dbError(ErrorStatus::InvalidInput, path + " has no usable image size");
    assertWriteEnabled();
    m_fileName = path;
    m_size = geom::Point2d(static_cast<double>(size->width), static_cast<double>(size->height));
    m_loaded = true;
    return tvx::success();
}

// The size is copied, so a later setSize() on the definition does not reach this image. A null id
// or an object of another type is refused before anything changes.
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

// The vectors need not be perpendicular or equally long, so skewed and stretched images are
// accepted.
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
    // All three values are checked before one is stored, so a refused call leaves the old settings
    // whole.
    for (int value : {brightness, contrast, fade})
        if (value < 0 || value > 100)
            return dbError(ErrorStatus::InvalidInput, "an image adjustment lies outside 0 to 100");
    assertWriteEnabled();
    m_brightness = brightness;
    m_contrast = contrast;
    m_fade = fade;
    return tvx::success();
}

// With origin (10,5), u (0.5,0), v (0,0.5) and 200 by 100 pixels, this is (110,55).
geom::Point3d RasterImage::upperRight() const
{
    return m_origin + m_u * m_size.x + m_v * m_size.y;
}

// The pixel counts in m_size stay as they are, because scaling goes into the vectors: doubled, a u
// of 0.5 becomes 1, and 200 pixels cover 200 units instead of 100.
tvx::Status RasterImage::subTransformBy(const geom::Matrix3d& m)
{
    assertWriteEnabled();
    m_origin.transformBy(m);
    m_u.transformBy(m);
    m_v.transformBy(m);
    return tvx::success();
}

// All four corners are needed once the image is turned. One pixel at the origin with u (1,1) and v
// (-1,1) has its lower left at (0,0) and upper right at (0,2), which alone would give a box
// without width.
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
    // "plans/site.png" and "other/site.png" both give "site", which is why the search below may
    // need a numbered key.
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
    // Stops at the first unused key or the first definition that fits. If "site" names another
    // file and "site_2" is unused, the new definition goes under "site_2". Paths are compared as
    // text, so two spellings of one file count as different.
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
    // Loaded before it is listed, so a file that cannot be read leaves no definition behind in the
    // dictionary.
    if (tvx::Status loaded = def->load(path); !loaded)
        return loaded.error();
    return images->setAt(free, std::move(def));
}

} // namespace host::db
