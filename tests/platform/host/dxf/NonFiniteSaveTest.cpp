// A drawing that holds numbers which are no finite number (as made by code that bypassed every
// command) is saved without them: each object holding one is left out and named, what hangs on
// it goes with it, a header variable with one is left out, and the file reads back strictly,
// every number finite, in this reader and in the independent one.
#include "platform/host/db/DrawingObjects.h"
#include "platform/host/dxf/DxfFile.h"
#include "platform/host/dxf/GroupReader.h"
#include "platform/host/dxf/GroupType.h"
#include "tests/platform/host/dxf/DxfRoundTrip.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <unistd.h>
#include <vector>

namespace host::dxf {
namespace nonfinitesave {

namespace fs = std::filesystem;
using namespace host::db;
using geom::Point3d;

constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

template <typename T> T* open(ObjectId id)
{
    return cast<T>(id.object());
}

// Every group of the text whose code carries real numbers, read as a strict reader reads it:
// the whole value a number, and a finite one. The groups that are not are returned.
std::vector<std::string> nonFiniteGroupsOf(const std::string& text)
{
    std::vector<std::string> bad;
    size_t at = 0;
    auto nextLine = [&](std::string& line) {
        if (at >= text.size())
            return false;
        const size_t end = text.find('\n', at);
        line = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
        at = end == std::string::npos ? text.size() : end + 1;
        return true;
    };
    std::string codeLine, value;
    while (nextLine(codeLine) && nextLine(value)) {
        const int code = std::stoi(codeLine);
        if (groupType(code) != GroupType::Double)
            continue;
        const size_t first = value.find_first_not_of(' ');
        const std::string_view v =
            first == std::string::npos ? std::string_view() : std::string_view(value).substr(first);
        double number = 0.0;
        const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), number);
        if (ec != std::errc() || end != v.data() + v.size() || !std::isfinite(number))
            bad.push_back(codeLine + ": " + value);
    }
    return bad;
}

std::string readAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool names(const std::vector<std::string>& lines, const std::string& what)
{
    for (const std::string& line : lines)
        if (line.find(what) != std::string::npos)
            return true;
    return false;
}

TEST(NonFiniteSave, ObjectsHoldingOneAreLeftOutNamedAndTheRestReadsBackStrictly)
{
    Database db;
    auto* model = open<BlockTableRecord>(db.modelSpaceId());
    const ObjectId kept =
        *model->appendEntity(std::make_unique<Line>(Point3d(0, 0, 0), Point3d(1000, 0, 0)));
    const ObjectId nanLine =
        *model->appendEntity(std::make_unique<Line>(Point3d(kNan, 0, 0), Point3d(10, 0, 0)));
    auto circle = std::make_unique<Circle>(Point3d(5, 5, 0), geom::Vector3d::kZAxis, 1.0);
    const ObjectId infCircle = *model->appendEntity(std::move(circle));
    open<Circle>(infCircle)->setRadius(kInf);

    // A reference whose attribute alone holds one: the reference goes with its attribute.
    const ObjectId block =
        *open<SymbolTable>(db.blockTableId())->add(std::make_unique<BlockTableRecord>("MARK"));
    (void)open<BlockTableRecord>(block)->appendEntity(
        std::make_unique<Line>(Point3d(0, 0, 0), Point3d(1, 1, 0)));
    // ... and a block holding one keeps the rest of its definition.
    const ObjectId inBlock = *open<BlockTableRecord>(block)->appendEntity(
        std::make_unique<Line>(Point3d(0, -kInf, 0), Point3d(1, 1, 0)));
    const ObjectId reference =
        *model->appendEntity(std::make_unique<BlockReference>(Point3d(50, 50, 0), block));
    (void)open<BlockReference>(reference)->appendAttribute(
        std::make_unique<Attribute>(Point3d(kNan, 50, 0), "1", "NR", 2.5));

    // Extended data with one, and an extension dictionary hanging on the NaN line.
    const ObjectId withXData =
        *model->appendEntity(std::make_unique<Line>(Point3d(0, 100, 0), Point3d(10, 100, 0)));
    (void)db.registerApp("TVXTEST");
    (void)open<Line>(withXData)->setXData({{1001, "TVXTEST"}, {1040, kInf}});
    const ObjectId dictionary = *open<Line>(nanLine)->createExtensionDictionary();
    (void)open<Dictionary>(dictionary)
        ->setAt("DATA", std::make_unique<XRecord>(ResultBuffer{{1, "hangs on the line"}}));

    // A group of the kept line and the NaN line keeps the kept one.
    const ObjectId group = *open<Dictionary>(db.groupDictionaryId())
                                ->setAt("PAIR", std::make_unique<db::Group>("pair", true));
    (void)open<db::Group>(group)->append(kept);
    (void)open<db::Group>(group)->append(nanLine);

    // An object of the named dictionary, header variables and the view.
    (void)open<Dictionary>(db.namedObjectsDictionaryId())
        ->setAt("ROOMDATA", std::make_unique<XRecord>(ResultBuffer{{40, kNan}, {1, "Raum"}}));
    db.setLtscale(kInf);
    db.otherHeaderVariables().push_back({"$TVXNUMBER", ResultBuffer{{40, -kInf}}});
    db.setActiveView(DrawingView{{0.0, 0.0}, kInf, kViewAspect});

    const fs::path path =
        fs::temp_directory_path() / ("tvx_nonfinite_" + std::to_string(::getpid()) + ".dxf");
    std::vector<std::string> leftOut;
    ASSERT_TRUE(writeDxfFile(db, path, &leftOut).ok());
    const std::string text = readAll(path);
    EXPECT_EQ(nonFiniteGroupsOf(text), std::vector<std::string>{});

    const auto handle = [](ObjectId id) { return id.handle().toString(); };
    for (const std::string& what :
         {"LINE " + handle(nanLine) + " (group 10)", "CIRCLE " + handle(infCircle) + " (group 40)",
          "INSERT " + handle(reference) + " (group 10)", "LINE " + handle(inBlock) + " (group 20)",
          "LINE " + handle(withXData) + " (group 1040)", std::string("XRECORD"),
          std::string("$LTSCALE (group 40)"), std::string("$TVXNUMBER (group 40)")})
        EXPECT_TRUE(names(leftOut, what)) << what;
    EXPECT_EQ(leftOut.size(), 8u);

    std::vector<std::string> warnings;
    auto back = readDxfFile(path, &warnings);
    ASSERT_TRUE(back.ok()) << back.error().message;
    EXPECT_EQ(warnings, std::vector<std::string>{});
    const Database& read = **back;
    // The kept line, alone in model space and in its group; the block's other line.
    ASSERT_EQ(open<BlockTableRecord>(read.modelSpaceId())->entityIds().size(), 1u);
    EXPECT_FALSE(read.getObjectId(kept.handle()).isNull());
    EXPECT_TRUE(read.getObjectId(nanLine.handle()).isNull());
    EXPECT_TRUE(read.getObjectId(dictionary.handle()).isNull());
    const auto* pair = cast<db::Group>(read.getObjectId(group.handle()).object());
    ASSERT_NE(pair, nullptr);
    EXPECT_EQ(pair->memberIds().size(), 1u);
    const ObjectId readBlock = read.findBlock("MARK");
    ASSERT_FALSE(readBlock.isNull());
    EXPECT_EQ(open<BlockTableRecord>(readBlock)->entityIds().size(), 1u);
    ASSERT_TRUE(read.activeView().has_value());
    EXPECT_TRUE(std::isfinite(read.activeView()->height));
    EXPECT_EQ(read.ltscale(), 1.0);
    test::expectIndependentCheckPasses(path);
    fs::remove(path);
}

TEST(NonFiniteSave, TheCheckNamesTheFirstGroupAsTheSaveWritesIt)
{
    Database db;
    auto* model = open<BlockTableRecord>(db.modelSpaceId());
    const ObjectId line =
        *model->appendEntity(std::make_unique<Line>(Point3d(0, 0, 0), Point3d(10, 0, 0)));
    EXPECT_EQ(nonFiniteGroup(*open<Line>(line)), std::nullopt);
    open<Line>(line)->setEndPoint(Point3d(10, kInf, 0));
    EXPECT_EQ(nonFiniteGroup(*open<Line>(line)), std::optional<int>(21));

    // A reference is checked with its attributes; an object of no drawing all the same.
    const ObjectId block =
        *open<SymbolTable>(db.blockTableId())->add(std::make_unique<BlockTableRecord>("B"));
    const ObjectId reference =
        *model->appendEntity(std::make_unique<BlockReference>(Point3d(0, 0, 0), block));
    const ObjectId attribute = *open<BlockReference>(reference)->appendAttribute(
        std::make_unique<Attribute>(Point3d(0, 0, 0), "1", "NR", 2.5));
    EXPECT_EQ(nonFiniteGroup(*open<BlockReference>(reference)), std::nullopt);
    open<Attribute>(attribute)->setHeight(kNan);
    EXPECT_EQ(nonFiniteGroup(*open<BlockReference>(reference)), std::optional<int>(40));
    const Text loose(Point3d(1e308, 1e308, 0), "fern", 1e300);
    EXPECT_EQ(nonFiniteGroup(loose), std::nullopt);
    const XRecord record(ResultBuffer{{10, Point3d(0, kNan, 0)}});
    EXPECT_EQ(nonFiniteGroup(record), std::optional<int>(20));
}

} // namespace nonfinitesave
} // namespace host::dxf
