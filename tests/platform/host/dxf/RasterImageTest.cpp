// Raster images: the definition reads the picture's size, the image keeps its placement, and
// both survive a DXF save and reload that other programs accept.
#include "platform/host/db/DrawingObjects.h"
#include "platform/host/dxf/DxfFile.h"
#include "tests/platform/host/dxf/DxfRoundTrip.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace host::dxf {
namespace {

namespace fs = std::filesystem;
using namespace host::db;
using geom::Point3d;
using geom::Vector3d;

fs::path imageTempPath(const std::string& name)
{
    return fs::temp_directory_path() / ("tvx_image_" + std::to_string(::getpid()) + "_" + name);
}

// A 24-bit BMP of the size, black; `height` negative stores it top row first.
void writeBmp(const fs::path& path, int width, int height)
{
    const int rowBytes = (width * 3 + 3) / 4 * 4;
    const int pixels = rowBytes * std::abs(height);
    std::vector<unsigned char> b(54 + static_cast<size_t>(pixels), 0);
    auto put = [&](size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b[at + static_cast<size_t>(i)] = static_cast<unsigned char>(v >> (8 * i));
    };
    b[0] = 'B';
    b[1] = 'M';
    put(2, static_cast<std::uint32_t>(b.size()));
    put(10, 54);
    put(14, 40);
    put(18, static_cast<std::uint32_t>(width));
    put(22, static_cast<std::uint32_t>(height));
    b[26] = 1;
    b[28] = 24;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

TEST(RasterImage, DefinitionReadsThePictureSizeAndRefusesOtherFiles)
{
    const fs::path bottomUp = imageTempPath("Logo.bmp");
    const fs::path topDown = imageTempPath("TopDown.bmp");
    const fs::path text = imageTempPath("NoImage.bmp");
    writeBmp(bottomUp, 40, 20);
    writeBmp(topDown, 8, -6);
    std::ofstream(text) << "not a picture at all, just some text";

    RasterImageDef def;
    ASSERT_TRUE(def.load(bottomUp.string()));
    EXPECT_DOUBLE_EQ(def.size().x, 40);
    EXPECT_DOUBLE_EQ(def.size().y, 20);
    ASSERT_TRUE(def.load(topDown.string()));
    EXPECT_DOUBLE_EQ(def.size().y, 6);
    // A failed load leaves the definition as it was.
    EXPECT_FALSE(def.load(text.string()));
    EXPECT_FALSE(def.load(imageTempPath("missing.bmp").string()));
    EXPECT_EQ(def.sourceFileName(), topDown.string());
    EXPECT_DOUBLE_EQ(def.size().x, 8);

    Database db;
    tvx::Result<ObjectId> first = imageDefForFile(db, bottomUp.string());
    ASSERT_TRUE(first.ok());
    // One definition per file name, kept in the image dictionary under its short name.
    tvx::Result<ObjectId> again = imageDefForFile(db, bottomUp.string());
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(*first, *again);
    const auto* nod = cast<Dictionary>(db.namedObjectsDictionaryId().object());
    const auto* images = cast<Dictionary>(nod->getAt(kImageDictionary).object());
    ASSERT_NE(images, nullptr);
    EXPECT_EQ(images->getAt(bottomUp.stem().string()), *first);
    EXPECT_FALSE(imageDefForFile(db, text.string()).ok());
    EXPECT_EQ(images->numEntries(), 1u);

    for (const fs::path& p : {bottomUp, topDown, text})
        fs::remove(p);
}

TEST(RasterImage, PlacementCornersAndRefusedVectors)
{
    RasterImage image;
    image.setImageSize(geom::Point2d(40, 20));
    ASSERT_TRUE(image.setOrientation(Point3d(10, 5, 0), Vector3d(0.5, 0, 0), Vector3d(0, 0.5, 0)));
    EXPECT_TRUE(image.upperRight().isEqualTo(Point3d(30, 15, 0)));
    auto box = image.getGeomExtents();
    ASSERT_TRUE(box.ok());
    EXPECT_TRUE(box->minPoint().isEqualTo(Point3d(10, 5, 0)));
    EXPECT_TRUE(box->maxPoint().isEqualTo(Point3d(30, 15, 0)));
    EXPECT_FALSE(image.setOrientation(Point3d(), Vector3d(1, 0, 0), Vector3d(2, 0, 0)));
    EXPECT_FALSE(image.setOrientation(Point3d(), Vector3d(), Vector3d(0, 1, 0)));
    EXPECT_TRUE(image.origin().isEqualTo(Point3d(10, 5, 0)));
    EXPECT_FALSE(image.setAdjustments(50, 101, 0));
    EXPECT_EQ(image.contrast(), 50);
}

TEST(RasterImage, SurvivesSaveAndReloadTwice)
{
    const fs::path bmp = imageTempPath("HeadLogo.bmp");
    writeBmp(bmp, 64, 32);
    Database db;
    tvx::Result<ObjectId> def = imageDefForFile(db, bmp.string());
    ASSERT_TRUE(def.ok());
    auto image = std::make_unique<RasterImage>();
    ASSERT_TRUE(image->setImageDefId(*def));
    ASSERT_TRUE(image->setOrientation(Point3d(100, 200, 0), Vector3d(2, 0, 0), Vector3d(0, 2, 0)));
    auto* model = cast<BlockTableRecord>(db.modelSpaceId().object());
    ASSERT_TRUE(model->appendEntity(std::move(image)).ok());

    const fs::path first = imageTempPath("image1.dxf");
    auto reopened = test::saveAndReopen(db, first);
    ASSERT_TRUE(reopened);
    // Saving the reloaded drawing again makes no second reactor or definition.
    const fs::path second = imageTempPath("image2.dxf");
    auto again = test::saveAndReopen(*reopened, second);
    ASSERT_TRUE(again);
    for (const Database* d : {reopened.get(), again.get()}) {
        const auto* space = cast<BlockTableRecord>(d->modelSpaceId().object());
        ASSERT_EQ(space->entityIds().size(), 1u);
        const auto* read = cast<RasterImage>(space->entityIds().front().object());
        ASSERT_NE(read, nullptr);
        EXPECT_TRUE(read->origin().isEqualTo(Point3d(100, 200, 0)));
        EXPECT_TRUE(read->upperRight().isEqualTo(Point3d(228, 264, 0)));
        const auto* readDef = cast<RasterImageDef>(read->imageDefId().object());
        ASSERT_NE(readDef, nullptr);
        EXPECT_EQ(readDef->sourceFileName(), bmp.string());
        EXPECT_DOUBLE_EQ(readDef->size().x, 64);
        const auto* nod = cast<Dictionary>(d->namedObjectsDictionaryId().object());
        const auto* images = cast<Dictionary>(nod->getAt(kImageDictionary).object());
        ASSERT_NE(images, nullptr);
        EXPECT_EQ(images->numEntries(), 1u);
    }
    std::string text = writeDxfString(*again);
    // A reloaded drawing saves as it was read: the reactor keeps its handle. The file names the
    // image from its own folder, as it lies beside it; the text, written for no folder, in full.
    std::ifstream in(second, std::ios::binary);
    const std::string saved(std::istreambuf_iterator<char>(in), {});
    EXPECT_EQ(saved.find(bmp.string()), std::string::npos);
    const std::string named = "\n" + bmp.filename().string() + "\n";
    EXPECT_NE(saved.find(named), std::string::npos);
    text.replace(text.find("\n" + bmp.string() + "\n"), bmp.string().size() + 2, named);
    EXPECT_EQ(text, saved);
    // Written into a folder below the image's, the drawing names it one folder up, and is found
    // from there when read.
    const fs::path below = imageTempPath("drawings");
    fs::create_directories(below);
    ASSERT_TRUE(writeDxfFile(*again, below / "image3.dxf").ok());
    std::ifstream third(below / "image3.dxf", std::ios::binary);
    const std::string belowText(std::istreambuf_iterator<char>(third), {});
    EXPECT_NE(belowText.find("\n../" + bmp.filename().string() + "\n"), std::string::npos);
    auto fromBelow = readDxfFile(below / "image3.dxf");
    ASSERT_TRUE(fromBelow.ok());
    const auto* nod = cast<Dictionary>((*fromBelow)->namedObjectsDictionaryId().object());
    const auto* images = cast<Dictionary>(nod->getAt(kImageDictionary).object());
    ASSERT_NE(images, nullptr);
    ASSERT_EQ(images->entries().size(), 1u);
    const auto* belowDef = cast<RasterImageDef>(images->entries().front().second.object());
    ASSERT_NE(belowDef, nullptr);
    EXPECT_EQ(belowDef->sourceFileName(), bmp.string());
    fs::remove_all(below);
    size_t reactors = 0;
    for (size_t at = text.find("IMAGEDEF_REACTOR\n"); at != std::string::npos;
         at = text.find("IMAGEDEF_REACTOR\n", at + 1))
        ++reactors;
    // One class entry and one reactor object.
    EXPECT_EQ(reactors, 2u);
    for (const fs::path& p : {bmp, first, second})
        fs::remove(p);
}

TEST(RasterImage, BrokenImagesAreReadWithWarningsAndOnlySoundOnesAreSaved)
{
    // One image on a definition; one whose definition link names a line; one without vectors
    // or size, and with a brightness beyond 100.
    const std::string text =
        "0\nSECTION\n2\nHEADER\n9\n$HANDSEED\n5\n100\n0\nENDSEC\n"
        "0\nSECTION\n2\nENTITIES\n"
        "0\nLINE\n5\n30\n100\nAcDbEntity\n8\n0\n100\nAcDbLine\n10\n0\n20\n0\n30\n0\n"
        "11\n1\n21\n0\n31\n0\n"
        "0\nIMAGE\n5\n31\n100\nAcDbEntity\n8\n0\n100\nAcDbRasterImage\n10\n5\n20\n6\n30\n0\n"
        "11\n2\n21\n0\n31\n0\n12\n0\n22\n2\n32\n0\n13\n10\n23\n5\n340\n2B\n360\n99\n"
        "0\nIMAGE\n5\n32\n100\nAcDbEntity\n8\n0\n100\nAcDbRasterImage\n10\n0\n20\n0\n30\n0\n"
        "13\n10\n23\n5\n340\n30\n"
        "0\nIMAGE\n5\n33\n100\nAcDbEntity\n8\n0\n100\nAcDbRasterImage\n11\n0\n21\n0\n31\n0\n"
        "12\n0\n22\n0\n32\n0\n281\n400\n340\n2B\n"
        "0\nENDSEC\n0\nSECTION\n2\nOBJECTS\n"
        "0\nDICTIONARY\n5\nC\n330\n0\n100\nAcDbDictionary\n281\n1\n"
        "3\nACAD_IMAGE_DICT\n350\n2A\n"
        "0\nDICTIONARY\n5\n2A\n330\nC\n100\nAcDbDictionary\n281\n1\n3\nplan\n350\n2B\n"
        "0\nIMAGEDEF\n5\n2B\n330\n2A\n100\nAcDbRasterImageDef\n1\nplan.png\n10\n10\n20\n5\n"
        "0\nENDSEC\n0\nEOF\n";
    std::vector<std::string> warnings;
    auto db = readDxfString(text, &warnings);
    ASSERT_TRUE(db.ok()) << db.error().message;
    EXPECT_GE(warnings.size(), 3u);
    const auto* space = cast<BlockTableRecord>((*db)->modelSpaceId().object());
    ASSERT_EQ(space->entityIds().size(), 4u);
    const auto* sound = cast<RasterImage>(space->entityIds()[1].object());
    ASSERT_NE(sound, nullptr);
    EXPECT_TRUE(sound->upperRight().isEqualTo(Point3d(25, 16, 0)));
    EXPECT_EQ(sound->brightness(), 50);
    const std::string out = writeDxfString(**db);
    // The sound image keeps its reactor's handle; the image on a line is left out.
    EXPECT_NE(out.find("IMAGE\n  5\n31\n"), std::string::npos);
    EXPECT_EQ(out.find("IMAGE\n  5\n32\n"), std::string::npos);
    EXPECT_NE(out.find("360\n99\n"), std::string::npos);
    auto again = readDxfString(out);
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(writeDxfString(**again), out);
}

// A drawing's image dictionary, with one definition under "HeadLogo" naming `file` with `size`,
// and one image on it placed at `origin` with `pixels`.
std::string drawingWithLogoDef(const std::string& file, const std::string& size,
                               const std::string& origin = "5", const std::string& pixels = "10")
{
    return "0\nSECTION\n2\nHEADER\n9\n$HANDSEED\n5\n100\n0\nENDSEC\n"
           "0\nSECTION\n2\nENTITIES\n"
           "0\nIMAGE\n5\n31\n100\nAcDbEntity\n8\n0\n100\nAcDbRasterImage\n10\n" +
           origin + "\n20\n6\n30\n0\n11\n2\n21\n0\n31\n0\n12\n0\n22\n2\n32\n0\n13\n" + pixels +
           "\n23\n5\n340\n2B\n"
           "0\nENDSEC\n0\nSECTION\n2\nOBJECTS\n"
           "0\nDICTIONARY\n5\nC\n330\n0\n100\nAcDbDictionary\n281\n1\n"
           "3\nACAD_IMAGE_DICT\n350\n2A\n"
           "0\nDICTIONARY\n5\n2A\n330\nC\n100\nAcDbDictionary\n281\n1\n3\nHeadLogo\n350\n2B\n"
           "0\nIMAGEDEF\n5\n2B\n330\n2A\n100\nAcDbRasterImageDef\n1\n" +
           file + "\n10\n" + size + "\n20\n5\n0\nENDSEC\n0\nEOF\n";
}

TEST(RasterImage, ImageSizesAndPlacesBeyondReachAreReadWithAWarning)
{
    struct Case {
        const char* size;   // the definition's width in pixels
        const char* origin; // the image's corner x
        const char* pixels; // the image's width in pixels
        const char* warning;
    };
    const Case cases[] = {
        {"nan", "5", "10", "IMAGEDEF has no usable size in pixels"},
        {"1e300", "5", "10", "IMAGEDEF has no usable size in pixels"},
        {"-4", "5", "10", "IMAGEDEF has no usable size in pixels"},
        {"10", "nan", "10", "IMAGE lies beyond the drawing's reach"},
        {"10", "1e300", "10", "IMAGE lies beyond the drawing's reach"},
        {"10", "5", "inf", "IMAGE has no usable size in pixels"},
        {"10", "5", "1e300", "IMAGE has no usable size in pixels"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.size) + " " + c.origin + " " + c.pixels);
        std::vector<std::string> warnings;
        auto db =
            readDxfString(drawingWithLogoDef("plan.png", c.size, c.origin, c.pixels), &warnings);
        ASSERT_TRUE(db.ok()) << db.error().message;
        bool warned = false;
        for (const std::string& w : warnings)
            warned = warned || w.find(c.warning) != std::string::npos;
        EXPECT_TRUE(warned) << ::testing::PrintToString(warnings);
        const auto* space = cast<BlockTableRecord>((*db)->modelSpaceId().object());
        const auto* image = cast<RasterImage>(space->entityIds().at(0).object());
        ASSERT_NE(image, nullptr);
        const auto* def = cast<RasterImageDef>(image->imageDefId().object());
        ASSERT_NE(def, nullptr);
        EXPECT_TRUE(def->size() == geom::Point2d() || isUsableImageSize(def->size()));
        EXPECT_TRUE(isUsableImageSize(image->imageSize()));
        const auto box = image->getGeomExtents();
        ASSERT_TRUE(box.ok());
        for (double v : {box->minPoint().x, box->maxPoint().x, box->maxPoint().y})
            EXPECT_TRUE(std::isfinite(v) && std::fabs(v) < 1e20) << v;
    }
}

TEST(RasterImage, TheLogoIsNeverTakenFromADefinitionNamingAnotherFile)
{
    // The logo's key is its short name: the file is called as the drawing's definition is keyed.
    const fs::path folder = imageTempPath("logo");
    fs::create_directories(folder);
    const fs::path bmp = folder / "HeadLogo.bmp";
    writeBmp(bmp, 64, 32);
    // The drawing's own definition under the logo's key: a file elsewhere, of no usable size;
    // then one naming the very file, but read with a size beyond any image.
    for (const auto& [file, size] :
         {std::pair<std::string, std::string>{"//server/share/x.bmp", "nan"},
          {"/etc/HeadLogo.bmp", "64"},
          {bmp.string(), "1e300"}}) {
        SCOPED_TRACE(file + " " + size);
        auto db = readDxfString(drawingWithLogoDef(file, size));
        ASSERT_TRUE(db.ok());
        const auto* nod = cast<Dictionary>((*db)->namedObjectsDictionaryId().object());
        const ObjectId theirs =
            cast<Dictionary>(nod->getAt(kImageDictionary).object())->getAt("HeadLogo");
        tvx::Result<ObjectId> def = imageDefForFile(**db, bmp.string());
        ASSERT_TRUE(def.ok()) << def.error().message;
        EXPECT_NE(*def, theirs);
        const auto* ours = cast<RasterImageDef>(def->object());
        ASSERT_NE(ours, nullptr);
        EXPECT_EQ(ours->sourceFileName(), bmp.string());
        EXPECT_DOUBLE_EQ(ours->size().x, 64);
        // The drawing's own definition stays as it was, under its key.
        EXPECT_EQ(cast<RasterImageDef>(theirs.object())->sourceFileName(), file);
        const auto* images = cast<Dictionary>(nod->getAt(kImageDictionary).object());
        EXPECT_EQ(images->getAt("HeadLogo_2"), *def);
        // Asked again, the same definition serves.
        EXPECT_EQ(*imageDefForFile(**db, bmp.string()), *def);
    }
    fs::remove_all(folder);
}

} // namespace
} // namespace host::dxf
