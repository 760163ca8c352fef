// Raster images: the definition that names an image file with its size in pixels (kept in the
// image dictionary of the drawing, one per file) and the entity that places it in a space.
#pragma once

#include "platform/host/db/Entity.h"
#include "platform/host/db/Handle.h"
#include "platform/host/geom/Point2d.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace host::db {

class Database;

// The width and height an image file's first bytes declare: a BMP's (26 bytes, a height stored top
// row first counted as it is) or a PNG's (24 bytes); nothing for other files.
struct ImageSize {
    std::int64_t width = 0;
    std::int64_t height = 0;
};
std::optional<ImageSize> declaredImageSize(std::string_view head);

// An image file opened as every reader of images opens one: without waiting, so that a pipe or a
// device named as an image holds nobody up, and kept only when what was opened is a plain file.
class ImageFile {
public:
    explicit ImageFile(const std::string& path);
    ~ImageFile();
    ImageFile(const ImageFile&) = delete;
    ImageFile& operator=(const ImageFile&) = delete;

    // Whether it is open; else why not ("cannot be opened (...)", "is no plain file").
    bool ok() const { return m_fd >= 0; }
    const std::string& why() const { return m_why; }
    // Its size when it was opened, in bytes.
    std::int64_t size() const { return m_size; }
    // The file itself, whatever name it was opened by: its device and its inode.
    std::pair<std::uint64_t, std::uint64_t> identity() const { return m_identity; }
    // Appends up to `count` more bytes of it; fewer where it ends.
    void readInto(std::string& bytes, std::size_t count);
    // Goes on reading at `offset` from its start, passing over what lies between unread.
    void seek(std::int64_t offset);

private:
    int m_fd = -1;
    std::int64_t m_size = 0;
    std::pair<std::uint64_t, std::uint64_t> m_identity;
    std::string m_why;
};

// Larger images are not what a drawing places: a width or height beyond it is taken for garbage.
inline constexpr double kMaxImagePixels = 1 << 20;

// A width and height in pixels that an image can have: finite, above 0, at most kMaxImagePixels.
bool isUsableImageSize(const geom::Point2d& pixels);

class RasterImageDef : public DbObject {
public:
    RasterImageDef() = default;

    const char* className() const override { return "AcDbRasterImageDef"; }
    const char* dxfName() const override { return "IMAGEDEF"; }

    const std::string& sourceFileName() const { return m_fileName; }
    void setSourceFileName(std::string name)
    {
        assertWriteEnabled();
        m_fileName = std::move(name);
    }
    // Width and height in pixels.
    const geom::Point2d& size() const { return m_size; }
    void setSize(const geom::Point2d& pixels)
    {
        assertWriteEnabled();
        m_size = pixels;
    }
    // The default size of one pixel in drawing units.
    const geom::Point2d& pixelSize() const { return m_pixelSize; }
    void setPixelSize(const geom::Point2d& size)
    {
        assertWriteEnabled();
        m_pixelSize = size;
    }
    bool isLoaded() const { return m_loaded; }
    void setLoaded(bool on)
    {
        assertWriteEnabled();
        m_loaded = on;
    }
    // 0 none, 2 centimetres, 5 inches.
    int resolutionUnits() const { return m_resolutionUnits; }
    void setResolutionUnits(int units)
    {
        assertWriteEnabled();
        m_resolutionUnits = units == 2 || units == 5 ? units : 0;
    }

    // Reads the pixel size of a BMP or PNG file and takes the file's name; an error, and no
    // change, when the file cannot be read or is no such image.
    tvx::Status load(const std::string& path);

protected:
    std::unique_ptr<DbObject> cloneData() const override { return cloneDataOf(*this); }
    void restoreData(const DbObject& s) override { restoreDataOf(*this, s); }

private:
    std::string m_fileName;
    geom::Point2d m_size;
    geom::Point2d m_pixelSize{1.0, 1.0};
    bool m_loaded = true;
    int m_resolutionUnits = 0;
};

class RasterImage : public Entity {
public:
    RasterImage() = default;

    const char* className() const override { return "AcDbRasterImage"; }
    const char* dxfName() const override { return "IMAGE"; }

    ObjectId imageDefId() const { return m_imageDef; }
    // The definition's pixel size becomes the image's; the orientation is kept.
    tvx::Status setImageDefId(ObjectId def);
    // For readers: the definition may come later in the file.
    void setImageDefAsRead(ObjectId def)
    {
        assertWriteEnabled();
        m_imageDef = def;
    }
    // The handle the file gave the object that ties the image to its definition; saving gives
    // that object the same handle again, so that saves repeat.
    Handle reactorHandle() const { return m_reactorHandle; }
    void setReactorHandleAsRead(Handle handle)
    {
        assertWriteEnabled();
        m_reactorHandle = handle;
    }
    // The lower left corner, the vector along one pixel's width and the one along its height.
    const geom::Point3d& origin() const { return m_origin; }
    const geom::Vector3d& uVector() const { return m_u; }
    const geom::Vector3d& vVector() const { return m_v; }
    // Refused when a vector is zero or both are parallel.
    tvx::Status setOrientation(const geom::Point3d& origin, const geom::Vector3d& u,
                               const geom::Vector3d& v);
    // Width and height in pixels.
    const geom::Point2d& imageSize() const { return m_size; }
    void setImageSize(const geom::Point2d& pixels)
    {
        assertWriteEnabled();
        m_size = pixels;
    }
    // Display flags: 1 show, 2 show when not aligned with the screen, 4 use the clip boundary.
    int displayFlags() const { return m_flags; }
    void setDisplayFlags(int flags)
    {
        assertWriteEnabled();
        m_flags = flags;
    }
    int brightness() const { return m_brightness; }
    int contrast() const { return m_contrast; }
    int fade() const { return m_fade; }
    // Each between 0 and 100.
    tvx::Status setAdjustments(int brightness, int contrast, int fade);
    // The corners of the placed image: origin + width × u and height × v.
    geom::Point3d upperRight() const;

    tvx::Result<geom::Extents3d> getGeomExtents() const override;

protected:
    tvx::Status subTransformBy(const geom::Matrix3d& m) override;
    std::unique_ptr<DbObject> cloneData() const override { return cloneDataOf(*this); }
    void restoreData(const DbObject& s) override { restoreDataOf(*this, s); }

private:
    ObjectId m_imageDef;
    Handle m_reactorHandle;
    geom::Point3d m_origin;
    geom::Vector3d m_u{1.0, 0.0, 0.0};
    geom::Vector3d m_v{0.0, 1.0, 0.0};
    geom::Point2d m_size{1.0, 1.0};
    int m_flags = 7;
    int m_brightness = 50;
    int m_contrast = 50;
    int m_fade = 0;
};

// The name under which the image dictionary lists the definitions.
inline constexpr const char* kImageDictionary = "ACAD_IMAGE_DICT";

// The definition of the image file in the database's image dictionary, keyed by the file's
// short name (its name without folder and extension); made and loaded when there is none.
// A definition the drawing brought under that key is taken only when it names the same file and
// has a usable size: one naming another file (anywhere at all) is left as it is, and the file
// gets a key of its own ("name_2", ...). An error when the file cannot be read.
tvx::Result<ObjectId> imageDefForFile(Database& db, const std::string& path);

} // namespace host::db
