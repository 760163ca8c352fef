// Tests of the symbol operations: angles, trades of media, names and paths of symbols, the pairing
// order of connection points, and the layer and block operations on a drawing.
#include "plantools/connect/symbols/SymbolOps.h"
#include "plantools/connect/engine/PipeRuns.h"
#include "plantools/connect/symbols/SymbolEditCommands.h"
#include "plantools/connect/symbols/SymbolInsert.h"
#include "tests/TestAngles.h"
#include "tests/plantools/app/StoreHostFixture.h"
#include "tests/plantools/connect/ConnTestDrawing.h"

#include "platform/frame3d/tvxFrameworkManager.h"
#include "platform/frame3d/tvxLayerPartManagers.h"
#include "platform/frame3dui/CMediumGroups.h"
#include "platform/host/db/Attribute.h"
#include "platform/host/db/AttributeDefinition.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/LayerTableRecord.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/SymbolTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

using host::db::ObjectId;
using host::db::ObjectPtr;
using host::db::OpenMode;
using host::geom::Point3d;

namespace {
}

// Two functions with different ranges. normalizeAngle removes whole turns and keeps the sign, so
// -3 pi gives -pi; normalizeAngle2Pi changes its argument in place and lifts negative angles, so
// -pi/2 becomes 3 pi/2.
TEST(SymbolOps, NormalizeAngleTakesAwayWholeTurns)
{
    struct Row {
        double in;
        double out;
    };
    // The rows with 1e-11 show that a remainder next to zero is set to 0: the check allows 1e-12,
    // so handing back 1e-11 unchanged would fail.
    const Row rows[] = {
        {2 * kPi, 0.0},
        {3 * kPi, kPi},
        {-2 * kPi, 0.0},
        {7 * kPi / 2, 3 * kPi / 2},
        {-3 * kPi, -kPi},
        {kPi / 4, kPi / 4},
        {2 * kPi + 1e-11, 0.0},
        {1e-11, 0.0},
        {-7 * kPi / 2, -3 * kPi / 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.in);
        EXPECT_NEAR(normalizeAngle(row.in), row.out, 1e-12);
    }
    struct Row2Pi {
        double in;
        double out;
    };
    for (const Row2Pi& row : {Row2Pi{-kPi / 2, 3 * kPi / 2}, Row2Pi{2 * kPi, 0.0},
                              Row2Pi{5 * kPi, kPi}, Row2Pi{1.0, 1.0}}) {
        // The function takes its argument by reference, so a copy is turned and the row keeps its
        // input for the message.
        double angle = row.in;
        normalizeAngle2Pi(angle);
        EXPECT_NEAR(angle, row.out, 1e-12) << row.in;
    }
}

// A turn read from a drawing may be any size or not finite: each normalisation ends at once in
// its range, and the mirror axis of such a symbol is found.
TEST(SymbolOps, HugeAndNonFiniteTurnsEndInRange)
{
    const double inf = std::numeric_limits<double>::infinity();
    // Near 1e20 neighbouring doubles lie thousands apart, so taking away 2 pi changes nothing, and
    // a loop that subtracts turn by turn would never end.
    const double kinds[] = {1e300, -1e300, 1e20, -1e20, 1e20 * kDeg,
                            1e15,  -1e15,  -inf, inf,   std::numeric_limits<double>::quiet_NaN()};
    for (const double a : kinds) {
        SCOPED_TRACE(a);
        const double r = normalizeAngle(a);
        // The first range excludes a whole turn at both ends; the one below admits 2 pi itself,
        // which rounding can produce when a tiny negative angle is lifted.
        EXPECT_TRUE(r > -2 * kPi && r < 2 * kPi) << r;
        double positive = a;
        normalizeAngle2Pi(positive);
        EXPECT_TRUE(positive >= 0.0 && positive <= 2 * kPi) << positive;
        // Infinity and NaN have no remainder, so both functions answer 0 for them.
        if (!std::isfinite(a)) {
            EXPECT_EQ(r, 0.0);
            EXPECT_EQ(positive, 0.0);
        }
        const host::geom::Point3d at(100, 100, 0);
        const double axis =
            plantools::connect::symbolMirrorAxisAngle(a, at, host::geom::Point3d(105, 100, 0));
        if (std::isfinite(a)) {
            // The axis is the symbol's own angle or the one square to it. Exact comparison works
            // because the test forms the sum in the same way; for the huge values a + pi/2 is
            // simply a again. For a non-finite turn it is enough that the call returns.
            EXPECT_TRUE(axis == a || axis == a + kPi / 2) << axis;
        }
    }
}

TEST(SymbolOps, AnglesParallelByMultiplesOfPi)
{
    EXPECT_TRUE(anglesParallel(0.1, 0.1 + kPi, 1e-10));
    // The larger angle may stand on either side, and the difference may be several times pi.
    EXPECT_TRUE(anglesParallel(0.1 + 3 * kPi, 0.1, 1e-10));
    EXPECT_FALSE(anglesParallel(0.1, 0.1 + kPi / 2, 1e-10));
    // Equal angles pass with a tolerance of 0, so the limit itself counts as parallel.
    EXPECT_TRUE(anglesParallel(0.3, 0.3, 0.0));
    // The tolerance counts after each step of pi, on both sides of it.
    EXPECT_TRUE(anglesParallel(0.0, kPi + 0.009, 0.01));
    EXPECT_FALSE(anglesParallel(0.0, kPi + 0.011, 0.01));
}

TEST(SymbolOps, TradeOfMediumFromGroupsThenFixedTable)
{
    // The groups are a singleton and may be filled by an earlier test. Emptied, they leave the
    // fixed table to answer.
    CMediumGroups::GetInstance().Reset();
    struct Row {
        const char* key;
        const char* trade;
    };
    // Keys are matched with their case, so "twk" is unknown although "TWK" is S. An unknown key
    // gives an empty trade and no error.
    const Row rows[] = {{"TWK", "S"}, {"TWKE", "S"}, {"TWKR", "S"}, {"VL", "H"}, {"RLK", "K"},
                        {"GAS", "G"}, {"twk", ""},   {"XYZ", ""},   {"SW", "S"}};
    for (const Row& row : rows)
        EXPECT_EQ(getTradeOfMedium(row.key), row.trade) << row.key;
    // The groups come first: a group that puts a key elsewhere wins over the table.
    CMediumGroups::GetInstance().SetGroups({{"Test", "H", {"TWKE"}}});
    EXPECT_EQ(getTradeOfMedium("TWKE"), "H");
    // Left in place, the test group would go on giving H for TWKE in later tests.
    CMediumGroups::GetInstance().Reset();
}

// An absolute name ignores the folder, and a relative one is appended to it. A missing extension
// becomes .dwg while a given one is kept, "." and ".." are resolved, and the separator follows the
// style of the folder.
TEST(SymbolOps, SymbolSourcesFromNameAndFolder)
{
    struct Row {
        const char* dir;
        const char* name;
        const char* block;
        const char* file;
    };
    const Row rows[] = {
        {"D:\\X", "C:\\Sym\\Valve.dwg", "Valve", "C:\\Sym\\Valve.dwg"},
        {"D:\\S", "Sub\\Valve", "Valve", "D:\\S\\Sub\\Valve.dwg"},
        {"D:\\S", "Sub\\..\\Other\\.\\Valve.dxf", "Valve", "D:\\S\\Other\\Valve.dxf"},
        {"D:\\S", "Pumpe", "Pumpe", "D:\\S\\Pumpe.dwg"},
        {"/data/Sym", "Pumpe.dwg", "Pumpe", "/data/Sym/Pumpe.dwg"},
        {"/data/Sym", "/abs/V.dwg", "V", "/abs/V.dwg"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const SymbolSource source = resolveSymbolSource(row.dir, row.name);
        EXPECT_EQ(source.blockName, row.block);
        EXPECT_EQ(source.filePath, row.file);
    }
}

TEST(SymbolOps, ValvesWithAFlowDirectionAreNeverMirrored)
{
    // What counts is the start of the name up to the underscore; VDVH_ with nothing behind it is
    // still an exception.
    for (const char* name : {"VDD_12", "VEV_1", "VXVV_3", "VDDH_2", "VDVH_", "VDV_7"})
        EXPECT_TRUE(isMirrorException(name)) << name;
    // The match is case sensitive and tied to the first letter, and names shorter than a prefix,
    // even an empty one, are handled.
    for (const char* name : {"XVDD_12", "vdd_12", "VALVE", "V", ""})
        EXPECT_FALSE(isMirrorException(name)) << name;
}

TEST(SymbolOps, ConnectionPointsPairInNaturalTagOrder)
{
    ConnTestDrawing drawing;
    std::vector<ObjectId> ids;
    // The points have no useful positions, so nothing but the tags can decide the order. The ids
    // follow the list: 0 is P10, 1 is P2, 2 is P1 and 3 is P02.
    drawing.addComponent("X", {{"P10", "", {}}, {"P2", "", {}}, {"P1", "", {}}, {"P02", "", {}}},
                         &ids);
    // Just the attribute id is filled in, so the comparison has to fetch the tag from the
    // attribute in the drawing.
    auto point = [&](std::size_t k) {
        ConnTypes::tAttrData data;
        data.attributeId = ids[k];
        return data;
    };
    // Compared as text P10 would come before P2; the digits are compared as a number. The function
    // is a strict "less than", so equal numbers such as 2 and 02 give false.
    EXPECT_TRUE(comparePointTagsNaturally(point(1), point(0))) << "P2 before P10";
    EXPECT_TRUE(comparePointTagsNaturally(point(2), point(1))) << "P1 before P2";
    EXPECT_FALSE(comparePointTagsNaturally(point(0), point(1)));
    EXPECT_FALSE(comparePointTagsNaturally(point(1), point(3))) << "P2 and P02 are equal";
}

namespace {

// Adds lines on named layers to the fixture's drawing. The returned id is how a test finds the
// line again after an operation has changed it.
class SymbolOpsDrawing : public StoreHostFixture {
protected:
    SymbolOpsDrawing() : StoreHostFixture("tvx_symbolops") {}

    ObjectId addLine(const Point3d& a, const Point3d& b, const char* layer = nullptr)
    {
        auto line = std::make_unique<host::db::Line>(a, b);
        if (layer) {
            ensureLayer(layer);
            (void)line->setLayer(layer);
        }
        return *m_db->appendToModelSpace(std::move(line));
    }

    void ensureLayer(const char* name)
    {
        // Tests may name the same layer repeatedly; a layer that is already there is left as it
        // is.
        if (!m_db->findLayer(name).isNull())
            return;
        ObjectPtr<host::db::SymbolTable> layers(m_db->layerTableId(), OpenMode::ForWrite);
        (void)layers->add(std::make_unique<host::db::LayerTableRecord>(name));
    }
};

} // namespace

// The angle is found when exactly one line passes within a unit of the point. The return value 1
// says so; for no line or several it is 0, and the angle should not be used.
TEST_F(SymbolOpsDrawing, LineAngleAtAPointWhateverItsSense)
{
    const double a150 = 150.0 * kPi / 180.0;
    // Drawn at 150 degrees, this line is reported as 30, which is 180 - 150.
    addLine({1000, 0, 0}, {1000 + 100 * std::cos(a150), 100 * std::sin(a150), 0});
    addLine({0, 0, 0}, {0, 100, 0});
    addLine({0, 0, 0}, {100, 0, 0});
    double angle = -1.0;
    ASSERT_EQ(getLineAngleAtPoint({1000, 0, 0}, angle), 1);
    EXPECT_NEAR(angle, 30.0 * kPi / 180.0, 1e-12);
    // The point lies on the upright line and 0.5 above the level one, so both qualify and neither
    // is preferred. At 0,50 further down the level line is 50 away and the answer is clear again.
    EXPECT_EQ(getLineAngleAtPoint({0, 0.5, 0}, angle), 0) << "two lines within a unit";
    EXPECT_EQ(getLineAngleAtPoint({500, 500, 0}, angle), 0) << "no line";
    ASSERT_EQ(getLineAngleAtPoint({0, 50, 0}, angle), 1);
    EXPECT_NEAR(angle, kPi / 2, 1e-12);
}

// Three cases in one call: a line on layer 0 goes to the given target layer, one on the medium
// layer VL goes to a layer composed for its trade, and one on ABCD stays.
TEST_F(SymbolOpsDrawing, EntitiesMoveFromMediumLayersToTradeLayers)
{
    const ObjectId onZero = addLine({0, 0, 0}, {1, 0, 0});
    const ObjectId onFlow = addLine({0, 1, 0}, {1, 1, 0}, "VL");
    const ObjectId onLong = addLine({0, 2, 0}, {1, 2, 0}, "ABCD");
    ensureLayer("ZIEL");
    std::vector<ObjectId> old;
    moveEntitiesToTradeLayers({onZero, onFlow, onLong}, m_db->findLayer("ZIEL"), old);
    ObjectPtr<host::db::Line> zero(onZero), flow(onFlow), other(onLong);
    EXPECT_EQ(zero->layer(), "ZIEL");
    EXPECT_EQ(other->layer(), "ABCD");
    // The list names the medium layers that lines were moved away from, for the caller to deal
    // with. Layer 0 is not among them, though a line left it.
    EXPECT_EQ(old, std::vector<ObjectId>{m_db->findLayer("VL")});
    LayerNameParts parts;
    // The new layer's name is taken apart by the framework instead of being compared as text, so
    // the test does not depend on how the parts are joined. The trade H is the one
    // getTradeOfMedium gives for VL.
    ASSERT_TRUE(tvxFrameworkManager::instance().deComposeLayername(flow->layer().c_str(), parts))
        << flow->layer();
    EXPECT_EQ(frame3d::partOf(parts, frame3d::LayerPart::Gewerk), "H");
    EXPECT_EQ(frame3d::partOf(parts, frame3d::LayerPart::Komponente), "ZEICHNEN");
    EXPECT_EQ(frame3d::partOf(parts, frame3d::LayerPart::Medium), "VL");
}

// A new component takes its designation from SYMBOLE. For a key that starts with SY the rest is
// added in brackets, SYSPEZ giving " (SPEZ)"; XYZ gets the designation unchanged.
TEST_F(SymbolOpsDrawing, SymbolComponentsAreMadeFromSymbole)
{
    auto symbols = tvxKomponentenManager::instance().getAtDictkuerzel("SYMBOLE");
    ASSERT_TRUE(symbols);
    EXPECT_EQ(ensureSymbolComponent("SYSPEZ", m_db), 1);
    auto made = tvxKomponentenManager::instance().getAtDictkuerzel("SYSPEZ");
    ASSERT_TRUE(made);
    EXPECT_EQ(made->designation, symbols->designation + " (SPEZ)");
    EXPECT_EQ(ensureSymbolComponent("XYZ", m_db), 1);
    EXPECT_EQ(tvxKomponentenManager::instance().getAtDictkuerzel("XYZ")->designation,
              symbols->designation);
    // So 1 means that the component is there now, not that it was just made.
    EXPECT_EQ(ensureSymbolComponent("SYMBOLE", m_db), 1) << "an existing component";
}

// The definition holds a line and an attribute definition. A plain explode would leave the tag P1
// behind as a piece of its own; here one piece has to remain.
TEST_F(SymbolOpsDrawing, ExplodingLeavesNoAttributeDefinitions)
{
    ObjectId block;
    {
        // The scope closes the block table and the record before a reference to the block is made
        // and exploded.
        ObjectPtr<host::db::SymbolTable> blocks(m_db->blockTableId(), OpenMode::ForWrite);
        block = *blocks->add(std::make_unique<host::db::BlockTableRecord>("SYM"));
        ObjectPtr<host::db::BlockTableRecord> record(block, OpenMode::ForWrite);
        (void)record->appendEntity(
            std::make_unique<host::db::Line>(Point3d(0, 0, 0), Point3d(10, 0, 0)));
        auto tag = std::make_unique<host::db::AttributeDefinition>();
        tag->setTag("P1");
        (void)record->appendEntity(std::move(tag));
    }
    const ObjectId reference = *m_db->appendToModelSpace(
        std::make_unique<host::db::BlockReference>(Point3d(100, 0, 0), block));
    std::vector<ObjectId> pieces;
    ASSERT_EQ(explodeBlockWithoutAttDefs(reference, pieces), 1);
    ASSERT_EQ(pieces.size(), 1u);
    ObjectPtr<host::db::Line> line(pieces[0]);
    ASSERT_TRUE(line);
    // The line starts at the block's origin, so in the drawing it starts at the reference's
    // position, 100,0.
    EXPECT_TRUE(line->start().isEqualTo({100, 0, 0}));
    ObjectPtr<host::db::BlockReference> stays(reference);
    EXPECT_TRUE(stays) << "the reference is left for the caller";
}
