// Tests of the images a plot places: PNG files of every colour type read into pixels, headers that
// declare more pixels than a plot takes refused before anything is decoded, only plain files read
// (a pipe, a device, a folder refused at once), and each file read once for a whole sheet.
#include "platform/host/editor/PlotImages.h"
#include "platform/host/app/UiDriver.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/RasterImage.h"
#include "tests/platform/host/editor/HostFixture.h"
#include "tests/platform/host/editor/PngBytes.h"
#include "tests/platform/win/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using host::editor::decodePng;
using host::editor::readPlotImageFile;
using host::geom::Point3d;
using host::geom::Vector3d;
using pngtest::png;

std::string bytes(std::initializer_list<int> values)
{
    std::string out;
    for (int v : values)
        out += static_cast<char>(v);
    return out;
}

TEST(PlotImages, PngImagesOfEveryColourTypeAreReadTopRowFirst)
{
    const std::uint32_t red = 0xff0000, white = 0xffffff, blue = 0x0000ff, green = 0x00ff00;
    const struct {
        const char* what;
        std::string file;
        bool alpha;
        std::vector<std::uint32_t> pixels;
    } rows[] = {
        {"RGB, 8 bits",
         png(2, 2, 8, 2, bytes({0, 255, 0, 0, 255, 255, 255}) + bytes({0, 0, 0, 255, 0, 255, 0})),
         false,
         {red, white, blue, green}},
        // Rows filtered "up": the second row adds to the first.
        {"RGB, second row filtered",
         png(2, 2, 8, 2, bytes({0, 255, 0, 0, 0, 0, 0}) + bytes({2, 1, 255, 0, 0, 0, 255})),
         false,
         {red, 0, green, blue}},
        {"grey, 1 bit", png(3, 1, 1, 0, bytes({0, 0xa0})), false, {white, 0, white}},
        // Two palette entries, the first half transparent: its colour weighed by its alpha.
        {"palette with transparency",
         png(2, 1, 2, 3, bytes({0, 0x10}),
             pngtest::chunk("PLTE", bytes({255, 0, 0, 0, 255, 0})) +
                 pngtest::chunk("tRNS", bytes({128}))),
         true,
         {0x80800000, 0xff00ff00}},
        // 16 bits a channel keep their high bytes: red, blue 0x80, alpha 0x80.
        {"RGBA, 16 bits",
         png(1, 1, 16, 6, bytes({0, 255, 255, 0, 0, 128, 128, 128, 0})),
         true,
         {0x80800040}},
        {"grey and alpha", png(1, 1, 8, 4, bytes({0, 200, 255})), true, {0xffc8c8c8}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        auto raster = decodePng(row.file);
        ASSERT_TRUE(raster);
        EXPECT_EQ(raster->alpha, row.alpha);
        EXPECT_EQ(raster->pixels, row.pixels);
    }
}

TEST(PlotImages, PngFilesBeyondTheBoundOrDamagedAreRefused)
{
    const std::string good =
        png(2, 2, 8, 2, bytes({0, 255, 0, 0, 255, 255, 255}) + bytes({0, 0, 0, 255, 0, 255, 0}));
    std::string badChecksum = good;
    badChecksum[29] ^= 1; // the header's checksum
    const struct {
        const char* what;
        std::string file;
    } rows[] = {
        // 20000 x 20000 black pixels would take 1.6 GB; the rows are never looked at.
        {"a bomb", png(20000, 20000, 1, 0, std::string(1, '\0'))},
        {"2^32 - 1 each way", png(0xffffffffu, 0xffffffffu, 8, 0, std::string(1, '\0'))},
        {"8193 x 8192", png(8193, 8192, 8, 0, std::string(1, '\0'))},
        {"no width", png(0, 1, 8, 0, std::string(2, '\0'))},
        {"data ending early", good.substr(0, good.size() - 20)},
        {"header ending early", good.substr(0, 30)},
        {"damaged header", badChecksum},
        {"fewer rows than declared", png(2, 3, 8, 2, std::string(7, '\0'))},
        {"a bitmap", "BM" + std::string(60, '\0')},
        {"nothing", ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_FALSE(decodePng(row.file));
    }
}

TEST(PlotImages, OnlyPlainFilesWithinTheBoundsAreReadAsImages)
{
    win::test::TempDir temp;
    const auto write = [&](const std::string& name, const std::string& content) {
        std::ofstream(temp.path() / name, std::ios::binary) << content;
        return (temp.path() / name).string();
    };
    const std::string logo = write("logo.png", png(1, 1, 8, 0, bytes({0, 7})));
    const fs::path pipe = temp.path() / "rohr";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    fs::create_symlink(logo, temp.path() / "verweis.png");
    const fs::path huge = temp.path() / "riesig.png";
    write("riesig.png", "");
    fs::resize_file(huge, static_cast<std::uintmax_t>(host::editor::kPlotImageFileBytes) + 1);
    const struct {
        std::string path;
        const char* why; // nullptr: read
    } rows[] = {
        {logo, nullptr},
        {(temp.path() / "verweis.png").string(), nullptr},
        {write("8192.png", png(8192, 8192, 8, 0, "")), nullptr}, // the bound itself, not decoded
        // A pipe without a writer would hold a plain open; a device never ends.
        {pipe.string(), "is no plain file"},
        {"/dev/zero", "is no plain file"},
        {temp.path().string(), "is no plain file"},
        {(temp.path() / "fehlt.png").string(), "cannot be opened (No such file or directory)"},
        {huge.string(), "is larger than 268500992 bytes"},
        {write("text.png", "kein Bild"), "is no BMP or PNG image"},
        {write("bombe.png", png(20000, 20000, 1, 0, std::string(1, '\0'))),
         "declares 20000 x 20000 pixels, more than the 67108864 an image may have"},
        {write("leer.png", png(0, 5, 1, 0, "")), "declares no pixels"},
        // Few pixels, but wider than cairo places an image.
        {write("band.png", png(40000, 10, 1, 0, "")),
         "declares 40000 x 10 pixels, more than the 32767 a side an image may have"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.path);
        std::string why;
        const auto read = readPlotImageFile(row.path, why);
        if (!row.why) {
            ASSERT_TRUE(read) << why;
            EXPECT_EQ(*read, [&] {
                std::ifstream in(row.path, std::ios::binary);
                return std::string((std::istreambuf_iterator<char>(in)), {});
            }());
            continue;
        }
        EXPECT_FALSE(read);
        EXPECT_EQ(why, row.why);
    }
    // The drawing's image definitions open files the same way.
    host::db::Database db;
    EXPECT_FALSE(host::db::imageDefForFile(db, pipe.string()));
    EXPECT_TRUE(host::db::imageDefForFile(db, logo));
}

class PlotImageCommand : public HostFixture {
protected:
    void place(const std::string& file, const Point3d& at)
    {
        auto def = host::db::imageDefForFile(db(), file);
        ASSERT_TRUE(def) << file;
        placeDefinition(*def, at);
    }
    void placeDefinition(host::db::ObjectId def, const Point3d& at)
    {
        auto image = std::make_unique<host::db::RasterImage>();
        ASSERT_TRUE(image->setImageDefId(def));
        ASSERT_TRUE(image->setOrientation(at, Vector3d(100, 0, 0), Vector3d(0, 100, 0)));
        add(std::move(image));
    }
    win::test::TempDir m_temp;
};

TEST_F(PlotImageCommand, AFileShownManyTimesIsReadOnceAndRefusedFilesAreNamed)
{
    const fs::path logo = m_temp.path() / "logo.png";
    std::ofstream(logo, std::ios::binary)
        << png(2, 2, 8, 2, bytes({0, 255, 0, 0, 255, 255, 255}) + bytes({0, 0, 0, 255, 0, 255, 0}));
    for (int i = 0; i < 3; ++i)
        place(logo.string(), Point3d(i * 200.0, 0, 0));
    // A definition naming a bomb and one naming a pipe, as a drawing from elsewhere brings them:
    // the pipe is made after the definition, which named a plain file when it was read.
    const fs::path bomb = m_temp.path() / "bombe.png";
    std::ofstream(bomb, std::ios::binary) << png(20000, 20000, 1, 0, std::string(1, '\0'));
    const fs::path pipe = m_temp.path() / "rohr.png";
    std::ofstream(pipe, std::ios::binary) << png(1, 1, 8, 0, bytes({0, 7}));
    auto bombDef = host::db::imageDefForFile(db(), bomb.string());
    auto pipeDef = host::db::imageDefForFile(db(), pipe.string());
    ASSERT_TRUE(bombDef);
    ASSERT_TRUE(pipeDef);
    fs::remove(pipe);
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    placeDefinition(*bombDef, Point3d(0, 300, 0));
    placeDefinition(*bombDef, Point3d(200, 300, 0));
    placeDefinition(*pipeDef, Point3d(400, 300, 0));

    const fs::path pdf = m_temp.path() / "bilder.pdf";
    host::app::uiDriver().queueFileAnswer(pdf.string());
    ASSERT_EQ(run({"PLOT"}), 0);
    EXPECT_TRUE(said("Not printed, nothing here draws them: 3 IMAGE."));
    EXPECT_TRUE(said("Image " + bomb.string() +
                     " declares 20000 x 20000 pixels, more than the 67108864 an image may have."));
    EXPECT_TRUE(said("Image " + pipe.string() + " is no plain file."));
    // The logo's three places share one picture in the file.
    std::ifstream in(pdf, std::ios::binary);
    const std::string content((std::istreambuf_iterator<char>(in)), {});
    std::size_t images = 0;
    for (std::size_t at = content.find("/Subtype /Image"); at != std::string::npos;
         at = content.find("/Subtype /Image", at + 1))
        ++images;
    EXPECT_EQ(images, 1u);
}

} // namespace
