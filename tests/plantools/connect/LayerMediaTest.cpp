// Tests of trade and medium keys read from layer names and of lines filtered by them.
#include "plantools/connect/engine/LayerMedia.h"
#include "plantools/connect/lines/PipeLine.h"
#include "tests/plantools/connect/ConnTestDrawing.h"

#include "platform/frame3d/tvxLayerPartManagers.h"
#include "platform/host/db/LayerTableRecord.h"
#include "platform/host/db/Line.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace host::db;

namespace {

// Adds to the test drawing a medium whose dictionary key PRÜF differs from its layer key PRF, so a
// lookup that returns the wrong one of the two is noticed. Lines are told apart by layer alone and
// share the same geometry.
struct MediaDrawing : ConnTestDrawing {
    MediaDrawing()
    {
        frame3d::tvxMediumRecord medium;
        medium.dictKey = "PRÜF";
        medium.layerKey = "PRF";
        medium.designation = "Prüfleitung";
        medium.dimension = 28.0;
        // EXPECT is used since the ASSERT macros return from the function, which a constructor
        // does not allow.
        EXPECT_TRUE(tvxMedienManager::instance().appendRec(medium, &database).ok());
    }

    ObjectId lineOn(const char* layerName)
    {
        {
            // The block closes the layer table before the line is made and put on the layer.
            ObjectPtr<SymbolTable> layers(database.layerTableId(), OpenMode::ForWrite);
            if (!layers->has(layerName)) {
                EXPECT_TRUE(layers->add(std::make_unique<LayerTableRecord>(layerName)).ok());
            }
        }
        const ObjectId id = addLine({0, 0, 0}, {10, 0, 0});
        ObjectPtr<Line> line(id, OpenMode::ForWrite);
        EXPECT_TRUE(line->setLayer(layerName).ok());
        return id;
    }
};

} // namespace

TEST(LayerMedia, KeysOfLayerNames)
{
    MediaDrawing drawing;
    struct Case {
        const char* layer;
        int hasMedium;
        const char* medium;
        int hasTrade;
        const char* trade;
    };
    const std::vector<Case> cases = {
        {"KG_1_H_GR_SYMBOLE_VL", 1, "VL", 1, "H"},
        {"OG2_1_S_GR_ZEICHNEN_PRF", 1, "PRÜF", 1, "S"},
        {"Walls", 0, "", 0, ""},
        {"0", 0, "", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layer);
        // Both outputs start with a marker text, so the test can see that a layer without a medium
        // leaves the caller's string as it was.
        CString medium = "unchanged";
        CString trade = "unchanged";
        EXPECT_EQ(getMediumKeyOfLayer(c.layer, medium), c.hasMedium);
        EXPECT_EQ(getTradeKeyOfLayer(c.layer, trade), c.hasTrade);
        EXPECT_EQ(medium, CString(c.hasMedium ? c.medium : "unchanged"));
        if (c.hasTrade) {
            EXPECT_EQ(trade, CString(c.trade));
        }
        // The question is asked with the dictionary key, so of these rows only the first, ending
        // in VL, may answer yes.
        EXPECT_EQ(layerHasMedium(c.layer, "VL"), CString(c.medium) == CString("VL"));
    }
    EXPECT_EQ(getMediumDimension("PRÜF"), 28);
    // An unknown key gives 0, the same answer as a medium without a dimension.
    EXPECT_EQ(getMediumDimension("FEHLT"), 0);
}

// A media file may hold any number as a dimension: one that is no number or beyond an int's
// range counts as no dimension; the largest int and a half below it still round.
TEST(LayerMedia, DimensionsBeyondAnIntCountAsNone)
{
    MediaDrawing drawing;
    const struct {
        const char* key;
        double dimension;
        int expected;
        // The two readers convert differently: the dimension rounds halves away from zero, the
        // chamfer distance drops the fraction. So 27.5 gives 28 and 27, and -27.5 gives -28 and
        // -27. 2147483648.0 is one above the largest int and gives 0 for both.
        int chamfer;
    } rows[] = {
        {"NAN", std::nan(""), 0, 0},  {"INF", INFINITY, 0, 0},
        {"NINF", -INFINITY, 0, 0},    {"HUGE", 1e300, 0, 0},
        {"OVER", 2147483648.0, 0, 0}, {"MAX", 2147483647.0, 2147483647, 2147483647},
        {"HALF", 27.5, 28, 27},       {"NEG", -27.5, -28, -27},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.key);
        frame3d::tvxMediumRecord medium;
        medium.dictKey = row.key;
        medium.layerKey = row.key;
        medium.dimension = row.dimension;
        // Both fields get the same number, so a difference between the results can come only from
        // the conversion.
        medium.chamferDistance = row.dimension;
        ASSERT_TRUE(tvxMedienManager::instance().appendRec(medium, &drawing.database).ok());
        EXPECT_EQ(getMediumDimension(row.key), row.expected);
        EXPECT_EQ(plantools::connect::getMediumChamferDistance(row.key), row.chamfer);
    }
}

TEST(LayerMedia, TheShippedRingLineHasNoDimensionSoThatBoxesLoopItThrough)
{
    // The plain drawing is used here, without the extra medium, as the test is about the shipped
    // values.
    ConnTestDrawing drawing;
    // A connection through a box loops the pipe through it only where the medium has no
    // dimension: the ring line. The media that branch off keep theirs for their chamfers.
    EXPECT_EQ(getMediumDimension("TWR"), 0);
    for (const char* key : {"VL", "RL", "TWK", "TWW", "SW"}) {
        SCOPED_TRACE(key);
        // Only a positive value is asked for, so the shipped sizes may change without breaking
        // this test.
        EXPECT_GT(getMediumDimension(key), 0);
    }
}

TEST(LayerMedia, LinesOfAMediumAndOfATrade)
{
    MediaDrawing drawing;
    const ObjectId flow = drawing.lineOn("KG_1_H_GR_SYMBOLE_VL");
    const ObjectId ret = drawing.lineOn("KG_1_H_GR_SYMBOLE_RL");
    const ObjectId flowToo = drawing.lineOn("KG_1_H_GR_SYMBOLE_VL");
    const ObjectId plain = drawing.lineOn("Walls");
    // The list also holds a null id and a line on a layer without keys; both filters have to pass
    // over them.
    const std::vector<ObjectId> lines = {flow, plain, ret, ObjectId(), flowToo};

    std::vector<ObjectId> result = {plain};
    // The filter appends and returns the size of the whole list: the one entry already there plus
    // two VL lines make 3. Input order is kept.
    EXPECT_EQ(filterLinesByMedium(lines, "VL", result), 3);
    EXPECT_EQ(result, (std::vector<ObjectId>{plain, flow, flowToo}));

    auto trade = tvxGewerkeManager::instance().getAtDictkuerzel("H", &drawing.database);
    ASSERT_TRUE(trade);
    trade->deactivatedMedia = {"RL"};
    // The changed record has to be written back before the filter can respect it. With RL
    // deactivated, the return line drops out although its layer belongs to trade H.
    ASSERT_TRUE(tvxGewerkeManager::instance().updateRec(*trade, &drawing.database).ok());
    result.clear();
    EXPECT_EQ(filterLinesByTrade("H", lines, result), 2);
    EXPECT_EQ(result, (std::vector<ObjectId>{flow, flowToo}));

    result.clear();
    EXPECT_EQ(filterLinesByTrade("FEHLT", lines, result), 0);
    EXPECT_TRUE(result.empty());
}
