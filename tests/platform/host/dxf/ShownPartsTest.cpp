// Parts a file holds to show objects their libraries draw themselves: written after the object
// with handles of their own and the marker registered, left out when read back, and never given
// a handle that something else holds, whatever the file read before said.
#include "platform/host/dxf/ShownParts.h"

#include "tests/platform/host/dxf/DxfRoundTrip.h"

#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Circle.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/dxf/DxfFile.h"

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>
#include <string>

#include <unistd.h>

namespace host::db {
namespace {

using geom::Point3d;

// While it lives, every line is shown with a circle about its start.
class CirclesAtLineStarts {
public:
    CirclesAtLineStarts()
    {
        dxf::setShownPartsSource("AcDbLine", [](const Database&) {
            return [](const Entity& entity) {
                dxf::ShownParts parts;
                if (const auto* line = cast<Line>(&entity)) {
                    auto circle =
                        std::make_unique<Circle>(line->start(), geom::Vector3d::kZAxis, 5);
                    circle->setPropertiesFrom(entity);
                    parts.push_back(std::move(circle));
                }
                return parts;
            };
        });
    }
    ~CirclesAtLineStarts() { dxf::setShownPartsSource("AcDbLine", nullptr); }
    CirclesAtLineStarts(const CirclesAtLineStarts&) = delete;
    CirclesAtLineStarts& operator=(const CirclesAtLineStarts&) = delete;
};

// The handles of the entities in a DXF text, by type, in file order.
std::multimap<std::string, std::string> entityHandles(const std::string& text)
{
    std::multimap<std::string, std::string> handles;
    const std::regex entity("\\n  0\\n(LINE|CIRCLE)\\n  5\\n([0-9A-F]+)\\n");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), entity);
         it != std::sregex_iterator(); ++it)
        handles.emplace((*it)[1], (*it)[2]);
    return handles;
}

TEST(ShownParts, AreWrittenAfterTheirObjectAndLeftOutWhenRead)
{
    const CirclesAtLineStarts source;
    Database db;
    auto made = db.appendToModelSpace(std::make_unique<Line>(Point3d(0, 0, 0), Point3d(100, 0, 0)));
    ASSERT_TRUE(made);
    ASSERT_FALSE(db.isAppRegistered(dxf::kShownPartApp));
    const std::string text = dxf::writeDxfString(db);
    // The circle follows the line, marked as showing it; its application is registered.
    const std::string line = made->handle().toString();
    EXPECT_TRUE(std::regex_search(text, std::regex("\\n  0\\nLINE\\n  5\\n" + line +
                                                   "\\n[\\s\\S]*?\\n  0\\nCIRCLE\\n[\\s\\S]*?"
                                                   "\\n1001\\nTVX_SHOWN\\n1005\\n" +
                                                   line + "\\n")))
        << text;
    EXPECT_NE(text.find("\n  2\nTVX_SHOWN\n"), std::string::npos);

    const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                       ("tvx_shown_parts_" + std::to_string(::getpid()) + ".dxf");
    auto reopened = dxf::test::saveAndReopen(db, path);
    ASSERT_TRUE(reopened);
    ObjectPtr<BlockTableRecord> space(reopened->modelSpaceId());
    ASSERT_TRUE(space);
    ASSERT_EQ(space->entityIds().size(), 1u);
    EXPECT_TRUE(ObjectPtr<Line>(space->entityIds().front()));
    space.close();
    // Saved again, the circle has the handle it had: the saves are the same.
    EXPECT_EQ(dxf::writeDxfString(*reopened), text);
    std::filesystem::remove(path);
}

TEST(ShownParts, NeverTakeAHandleSomethingElseHolds)
{
    const CirclesAtLineStarts source;
    // A file whose part of line 60 has handle 50, which a line further on holds as well, and
    // a part of line 70 that claims line 60's handle.
    const std::string entities =
        "0\nCIRCLE\n5\n50\n100\nAcDbEntity\n8\n0\n100\nAcDbCircle\n10\n0\n20\n0\n30\n0\n40\n5\n"
        "1001\nTVX_SHOWN\n1005\n60\n"
        "0\nLINE\n5\n60\n100\nAcDbEntity\n8\n0\n100\nAcDbLine\n10\n0\n20\n0\n30\n0\n11\n9\n21\n0\n"
        "31\n0\n"
        "0\nCIRCLE\n5\n60\n100\nAcDbEntity\n8\n0\n100\nAcDbCircle\n10\n0\n20\n0\n30\n0\n40\n5\n"
        "1001\nTVX_SHOWN\n1005\n70\n"
        "0\nLINE\n5\n70\n100\nAcDbEntity\n8\n0\n100\nAcDbLine\n10\n0\n20\n5\n30\n0\n11\n9\n21\n5\n"
        "31\n0\n"
        "0\nLINE\n5\n50\n100\nAcDbEntity\n8\n0\n100\nAcDbLine\n10\n0\n20\n9\n30\n0\n11\n9\n21\n9\n"
        "31\n0\n";
    const std::string file =
        "0\nSECTION\n2\nHEADER\n9\n$HANDSEED\n5\n80\n0\nENDSEC\n"
        "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nAPPID\n5\n2\n330\n0\n100\nAcDbSymbolTable\n70\n1\n"
        "0\nAPPID\n5\n3\n330\n2\n100\nAcDbSymbolTableRecord\n100\nAcDbRegAppTableRecord\n2\n"
        "TVX_SHOWN\n70\n0\n0\nENDTAB\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n" +
        entities + "0\nENDSEC\n0\nEOF\n";
    auto db = dxf::readDxfString(file);
    ASSERT_TRUE(db) << db.error().message;
    ObjectPtr<BlockTableRecord> space((*db)->modelSpaceId());
    ASSERT_TRUE(space);
    EXPECT_EQ(space->entityIds().size(), 3u) << "the three lines, without the parts";
    space.close();

    const std::string text = dxf::writeDxfString(**db);
    const std::multimap<std::string, std::string> handles = entityHandles(text);
    ASSERT_EQ(handles.count("LINE"), 3u);
    ASSERT_EQ(handles.count("CIRCLE"), 3u) << text;
    std::set<std::string> unique;
    for (const auto& [type, handle] : handles)
        EXPECT_TRUE(unique.insert(handle).second) << type << " " << handle << " twice";
}

} // namespace
} // namespace host::db
