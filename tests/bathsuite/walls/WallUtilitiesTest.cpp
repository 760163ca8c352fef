// The shared wall utilities: text wrapping, mounting slots, group moves, storey elevations and
// the marker.
#include "tests/bathsuite/walls/WallTestDrawing.h"

#include "bathsuite/walls/WallUtilities.h"

#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/frame3d/tvxLayerPartManagers.h"
#include "platform/host/db/Attribute.h"
#include "platform/host/db/Dictionary.h"
#include "platform/host/db/Group.h"
#include "platform/host/db/LayerTableRecord.h"
#include "platform/host/editor/AcEd.h"
#include "platform/host/editor/TempGraphics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace bathsuite::walls;
using namespace bathsuite::app;
using host::db::ObjectId;
using host::geom::Point3d;

namespace {

// Checks the helpers the wall code shares, from plain text functions up to ones that read and
// change a drawing. The text and tag tests run without a host, while the others use a fixture that
// adds block references, some with attributes, to a fresh test drawing. These tests build a small
// scene, call one helper and read the result back from the database, so they see what was stored
// and not just what was returned. Several call a helper repeatedly on the same objects, and the
// later expectations build on the earlier calls.
std::vector<std::string> linesOf(const CString& text, const std::string& lineBreak)
{
    std::vector<std::string> lines;
    std::string s = text.str();
    // The found line is cut off the front along with its break, so the search starts at the
    // beginning again. The break must not be empty, or the text would not get shorter.
    for (std::size_t at; (at = s.find(lineBreak)) != std::string::npos;) {
        lines.push_back(s.substr(0, at));
        s.erase(0, at + lineBreak.size());
    }
    // The rest after the last break is a line too, so an empty text gives one empty line.
    lines.push_back(s);
    return lines;
}

// A bar decides alone: "Rahmen" stays whole at width 3. Without bars a text longer than the width
// breaks at a blank, which is dropped, and a word with no blank is cut hard, 25 characters at
// width 10 into 10, 10 and 5.
TEST(WrapText, BarsAndWidths)
{
    const std::string thirty = "abcdefgh ijklmnopqr stuvwxyzAB"; // blanks after 8 and 19
    const struct {
        const char* name;
        std::string text;
        int width;
        bool lineFeedOnly;
        std::vector<std::string> lines;
    } rows[] = {
        {"bars, blanks after a bar dropped",
         "Rahmen|  Profil|Schiene",
         3,
         true,
         {"Rahmen", "Profil", "Schiene"}},
        {"bars whatever the width", "a|b", 100, true, {"a", "b"}},
        {"blanks", thirty, 10, true, {"abcdefgh", "ijklmnopqr", "stuvwxyzAB"}},
        {"one long word",
         std::string(25, 'x'),
         10,
         true,
         {std::string(10, 'x'), std::string(10, 'x'), std::string(5, 'x')}},
        {"fits", "kurz", 10, true, {"kurz"}},
        {"exactly the width", "0123456789", 10, true, {"0123456789"}},
        {"one over", "01234 6789A", 10, true, {"01234", "6789A"}},
        {"carriage returns", "abc def", 4, false, {"abc", "def"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        CString text(row.text);
        wrapText(text, row.width, row.lineFeedOnly);
        // Splitting at the expected break checks its kind as well: a stray carriage return would
        // stay on the line, and a bare line feed would not split "\r\n" text.
        EXPECT_EQ(linesOf(text, row.lineFeedOnly ? "\n" : "\r\n"), row.lines);
    }
}

// Zero means no slot. The tag must begin with SWP and continue with digits to its end; a number
// too large for an int also gives 0.
TEST(MountingSlots, TagNumbers)
{
    const struct {
        const char* tag;
        int number;
    } rows[] = {{"SWP1", 1}, {"SWP12", 12}, {"SWP0", 0},  {"SWP", 0},
                {"SWPx", 0}, {"XSWP1", 0},  {"SWP1a", 0}, {"SWP99999999999", 0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.tag);
        EXPECT_EQ(slotNumberOfTag(row.tag), row.number);
    }
}

// Adds block references with attributes and reads them back by id, on top of the wall drawing.
class UtilityDrawing : public WallTestDrawing {
protected:
    UtilityDrawing() : WallTestDrawing("bathsuite_utilities") {}

    // The definition is looked up first and created once per name, so two references called
    // "Modul" share it. Attributes start with empty text, which leaves the slots unmarked.
    ObjectId addBlockRef(const std::string& name, const Point3d& at,
                         const std::vector<std::pair<std::string, Point3d>>& attributes = {})
    {
        host::db::ObjectId block = db().findBlock(name);
        if (block.isNull()) {
            host::db::ObjectPtr<host::db::SymbolTable> blocks(db().blockTableId(),
                                                              host::db::OpenMode::ForWrite);
            block = *blocks->add(std::make_unique<host::db::BlockTableRecord>(name));
        }
        const ObjectId id =
            *db().appendToModelSpace(std::make_unique<host::db::BlockReference>(at, block));
        host::db::ObjectPtr<host::db::BlockReference> ref(id, host::db::OpenMode::ForWrite);
        for (const auto& [tag, position] : attributes)
            ref->appendAttribute(std::make_unique<host::db::Attribute>(position, "", tag));
        return id;
    }

    // Answers "?" for a missing tag, which keeps it apart from an attribute whose text is empty.
    // The id must be that of an existing block reference.
    std::string attributeText(ObjectId ref, const std::string& tag)
    {
        host::db::ObjectPtr<host::db::BlockReference> open(ref);
        for (ObjectId id : open->attributeIds()) {
            host::db::ObjectPtr<host::db::Attribute> attribute(id);
            if (attribute->tag() == tag)
                return attribute->textString();
        }
        return "?";
    }

    Point3d positionOf(ObjectId ref)
    {
        host::db::ObjectPtr<host::db::BlockReference> open(ref);
        return open->position();
    }
};

TEST_F(UtilityDrawing, MarkUsedSlotAndFindIt)
{
    // The slots lie at different points, so the returned position tells which one was found. ART
    // is no slot tag.
    const ObjectId module = addBlockRef(
        "Modul", {100, 0, 0},
        {{"SWP1", {110, 0, 400}}, {"SWP2", {120, 0, 500}}, {"SWP3", {130, 0, 600}}, {"ART", {}}});
    Point3d at;
    ASSERT_TRUE(getUsedSlotPosition(module, at));
    EXPECT_EQ(at, Point3d(100, 0, 0)) << "no used slot: the block's position";

    EXPECT_TRUE(markUsedSlot(module, 2));
    EXPECT_EQ(attributeText(module, "SWP1"), "");
    EXPECT_EQ(attributeText(module, "SWP2"), "used");
    EXPECT_EQ(attributeText(module, "SWP3"), "");
    ASSERT_TRUE(getUsedSlotPosition(module, at));
    EXPECT_EQ(at, Point3d(120, 0, 500));

    // A failed request still clears the old mark: slot 2 loses "used" although slot 4 does not
    // exist.
    EXPECT_FALSE(markUsedSlot(module, 4)) << "no such slot";
    EXPECT_EQ(attributeText(module, "SWP2"), "");
    EXPECT_FALSE(markUsedSlot(ObjectId(), 1));
    EXPECT_FALSE(getUsedSlotPosition(ObjectId(), at));
}

TEST_F(UtilityDrawing, GroupMovesTogetherAndFrameFeetStayOnTheFloor)
{
    const ObjectId component = addBlockRef("Modul", {0, 0, 400});
    const ObjectId foot = addBlockRef(kFrameFootBlock, {50, 0, 0});
    // Same block name as the component but not in the group, so it shows that membership decides
    // what moves.
    const ObjectId outsider = addBlockRef("Modul", {500, 0, 400});
    {
        host::db::ObjectPtr<host::db::Dictionary> groups(db().groupDictionaryId(),
                                                         host::db::OpenMode::ForWrite);
        const ObjectId group = *groups->setAt("*A1", std::make_unique<host::db::Group>("", true));
        host::db::ObjectPtr<host::db::Group> open(group, host::db::OpenMode::ForWrite);
        open->append(component);
        open->append(foot);
    }
    // The component takes the whole shift, 400 + 50 = 450 in height. The foot follows in plan, 50
    // + 100 = 150, but keeps its height of 0.
    transformComponentGroup(component, {100, 0, 50}, true);
    EXPECT_EQ(positionOf(component), Point3d(100, 0, 450));
    EXPECT_EQ(positionOf(foot), Point3d(150, 0, 0));
    EXPECT_EQ(positionOf(outsider), Point3d(500, 0, 400));

    transformComponentGroup(component, {0, 10, 0}, false);
    EXPECT_EQ(positionOf(component), Point3d(100, 10, 450));
    EXPECT_EQ(positionOf(foot), Point3d(150, 0, 0)) << "without the group only the entity";
}

TEST_F(UtilityDrawing, StoreyElevationsInPlanAndIn3d)
{
    tvxGeschossRecord storey;
    storey.dictKey = "BADG";
    storey.layerKey = "BG";
    storey.designation = "Badgeschoss";
    storey.number = 7;
    storey.elevation = 3000.0;
    storey.height = 2800.0;
    storey.floorBuildUp = 80.0;
    ASSERT_TRUE(tvxGeschossManager::instance().appendRec(storey).ok());

    TARVEXVARS* store = vars();
    // Values that no lookup here returns, so the zeros and sums below prove that both outputs were
    // written.
    double raw = -1, finished = -1;
    // Drawing type 0 puts the raw floor at 0 and the finished one at 80. Type 2 adds the storey's
    // elevation: 3000 and 3000 + 80 = 3080. The storey height of 2800 enters neither.
    store->make_set("FR3D_ZEICHNUNGSTYP", 0, kSaveDrawing);
    ASSERT_TRUE(getStoreyElevations("BADG", raw, finished));
    EXPECT_DOUBLE_EQ(raw, 0.0);
    EXPECT_DOUBLE_EQ(finished, 80.0);
    store->set("FR3D_ZEICHNUNGSTYP", 2, kSaveDrawing);
    ASSERT_TRUE(getStoreyElevations("BADG", raw, finished));
    EXPECT_DOUBLE_EQ(raw, 3000.0);
    EXPECT_DOUBLE_EQ(finished, 3080.0);
    // An unknown key also resets both outputs, so no figure of the previous storey is left in
    // them.
    EXPECT_FALSE(getStoreyElevations("KEINS", raw, finished));
    EXPECT_DOUBLE_EQ(raw, 0.0);
    EXPECT_DOUBLE_EQ(finished, 0.0);
}

TEST_F(UtilityDrawing, ComponentHiddenForAScopeAndShownAgain)
{
    auto wall = addWall(0);
    const ObjectId fixing = addPart(*wall, "S", "BEFEST");
    const CString layer = tvxLayerUtil::getLayername(fixing);
    // Opens the layer record anew on each call, so it reports the state at that moment.
    const auto layerOff = [&] {
        host::db::ObjectPtr<host::db::LayerTableRecord> record(tvxLayerUtil::getLayerId(layer));
        return record->isOff();
    };
    ASSERT_FALSE(layerOff());
    {
        LayerComponentVisibility hidden("BEFEST", false);
        EXPECT_TRUE(layerOff());
        {
            // Finds the layer already off. If its end switched the layer on, the outer scope would
            // lose its effect early.
            LayerComponentVisibility alreadyHidden("BEFEST", false);
            EXPECT_TRUE(layerOff());
        }
        EXPECT_TRUE(layerOff()) << "the inner scope changed nothing, so it restores nothing";
    }
    EXPECT_FALSE(layerOff());
    const CString wallLayer = tvxLayerUtil::getLayername(wall->bodyId);
    {
        LayerComponentVisibility shown("BEFEST", true);
        host::db::ObjectPtr<host::db::LayerTableRecord> record(tvxLayerUtil::getLayerId(wallLayer));
        EXPECT_FALSE(record->isOff()) << "other components are left alone";
    }
    // A component without layers must pass through construction and destruction unharmed; there is
    // nothing else to compare.
    LayerComponentVisibility unknown("GIBTSNICHT", false);
}

TEST_F(UtilityDrawing, MarkerIsAClosedSevenSidedArrowAtThePoint)
{
    host::db::resbuf viewSize{};
    ASSERT_EQ(host::editor::acedGetVar("VIEWSIZE", &viewSize), host::db::RTNORM);
    // VIEWSIZE is the view height in drawing units, so the marker grows with the visible area. At
    // a height of 1024, s is 2 and the first edge is 27 * 2 = 54 long.
    const double s = 2.0 * viewSize.resval.rreal / 1024.0;
    auto& drawn = host::editor::temporaryGraphics();
    // Drops vectors drawn earlier, so that the indexes below count from this marker's first edge.
    drawn.clear();
    EXPECT_EQ(flashPointMarker({10, 20, 0}, 2, 1, 2.0), host::db::RTNORM);
    ASSERT_EQ(drawn.size(), 14u) << "seven vectors a pass";
    EXPECT_EQ(drawn[0].from, Point3d(10, 20, 0));
    const double a = 23.0 * std::numbers::pi / 180.0;
    EXPECT_NEAR(drawn[0].to.x, 10 + 27 * s * std::cos(a), 1e-9);
    EXPECT_NEAR(drawn[0].to.y, 20 + 27 * s * std::sin(a), 1e-9);
    EXPECT_EQ(drawn[6].to, Point3d(10, 20, 0)) << "closed";
    EXPECT_EQ(drawn[3].color, 1);
    EXPECT_FALSE(drawn[3].highlight);
}

} // namespace
