// Tests of LEITUNGSHOEHE: heights walked along a slope, the slope in degrees, the label block
// names, and the dialog's walk with its temporary path.
#include "plantools/drafting/commands/PipeHeights.h"
#include "tests/plantools/app/StoreHostFixture.h"

#include "platform/host/app/UiDriver.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/LwPolyline.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/editor/Editor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

using host::geom::Point3d;
using plantools::drafting::CDlgLeitungsHoehe;

namespace {

std::string twoDecimals(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

TEST(PipeHeights, HeightsAlongTheSlope)
{
    using namespace plantools::drafting;
    const double d = walkedDistance(Point3d(0, 0, 0), Point3d(3000, 4000, 0), 1.0);
    EXPECT_EQ(twoDecimals(d), "5.00");
    EXPECT_DOUBLE_EQ(walkedDistance(Point3d(0, 0, 0), Point3d(500, 0, 0), 0.1), 5.0)
        << "a drawing in centimetres: 0.1 units per millimetre";
    const struct {
        double start, distance, percent;
        int type;
        const char* height;
    } cases[] = {
        {2.50, 5.0, 2.0, 0, "2.40"},
        {2.50, 5.0, 2.0, 1, "2.60"},
        {2.50, 5.0, slopePercent(10.0), 0, "1.62"}, // tan 10° × 5 = 0.88
        {2.50, 0.0, 2.0, 0, "2.50"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(twoDecimals(heightAfter(c.start, c.distance, c.percent, c.type)), c.height)
            << c.percent << " " << c.type;
}

TEST(PipeHeights, DegreesAreTheArctangentOfThePercentage)
{
    using namespace plantools::drafting;
    EXPECT_NEAR(slopeDegrees(100.0), 45.0, 1e-12);
    EXPECT_EQ(twoDecimals(slopeDegrees(1.0)), "0.57");
    EXPECT_NEAR(slopePercent(45.0), 100.0, 1e-9);
    EXPECT_NEAR(slopePercent(slopeDegrees(2.0)), 2.0, 1e-12);
}

TEST(PipeHeights, ChosenFilesBecomeLabelBlockNames)
{
    using plantools::drafting::labelBlockFile;
    using plantools::drafting::labelBlockName;
    const CString labels = "/opt/tvx/Data/Labels/";
    EXPECT_EQ(labelBlockName("/opt/tvx/Data/Labels/Hoehe_de.dwg", labels, "de"), "Hoehe");
    EXPECT_EQ(labelBlockName("/opt/tvx/Data/labels/Hoehe_DE.DXF", labels, "de"), "Hoehe");
    EXPECT_EQ(labelBlockName("/opt/tvx/Data/Labels/Hoehe_en.dwg", labels, "de"), "Hoehe_en");
    // Outside the labels folder the path stays, without extension and language.
    EXPECT_EQ(labelBlockName("/home/u/Eigene/Marke_de.dwg", labels, "de"), "/home/u/Eigene/Marke");
    EXPECT_EQ(labelBlockFile("OLeitungshoehe", labels), "/opt/tvx/Data/Labels/OLeitungshoehe.dwg");
    EXPECT_EQ(labelBlockFile("/home/u/Eigene/Marke", labels), "/home/u/Eigene/Marke.dwg");
}

class PipeHeightsDialogTest : public StoreHostFixture {
protected:
    PipeHeightsDialogTest() : StoreHostFixture("tvx_gefaelle") {}

    int paths() const
    {
        int n = 0;
        host::db::ObjectPtr<host::db::BlockTableRecord> space(m_db->modelSpaceId());
        for (host::db::ObjectId id : space->entityIds())
            if (host::db::ObjectPtr<host::db::LwPolyline> p(id); p)
                ++n;
        return n;
    }
    std::string shown(CDlgLeitungsHoehe& dialog, int id)
    {
        CString text;
        dialog.GetDlgItemText(id, text);
        return text.str();
    }
};

TEST_F(PipeHeightsDialogTest, WalkingAFallingRunAndClosingLeavesNoPath)
{
    m_store->make("GEFAELLE_STARTHOEHE", 0.0, 5);
    m_store->make("GEFAELLE_TYP", 0, 5);
    m_store->make("GEFAELLE_PROZENT", 0.0, 5);
    m_store->make_set("ZEICHNUNGSEINHEIT", 1.0, 2);
    host::editor::Editor& ed = host::editor::editor();
    ed.commandLine().appendScript({"0,0", "5000,0", "5000,3000"}, "test");

    CDlgLeitungsHoehe dialog;
    ASSERT_TRUE(dialog.Create(CDlgLeitungsHoehe::kTemplateId));
    ASSERT_TRUE(dialog.setControlValue("Hoehe", "2.5"));
    ASSERT_TRUE(dialog.setControlValue("Prozent", "2"));
    EXPECT_EQ(shown(dialog, CDlgLeitungsHoehe::kDegrees), "1.145763");
    EXPECT_DOUBLE_EQ(m_store->getDouble("GEFAELLE_STARTHOEHE", 2), 2.5);
    ASSERT_TRUE(dialog.pressButton("Punkt"));
    EXPECT_EQ(paths(), 1);
    ASSERT_TRUE(dialog.pressButton("Punkt"));
    EXPECT_EQ(shown(dialog, CDlgLeitungsHoehe::kDistance), "5.00");
    EXPECT_EQ(shown(dialog, CDlgLeitungsHoehe::kHeight), "2.40");
    ASSERT_TRUE(dialog.setControlValue("Steigung", "1"));
    ASSERT_TRUE(dialog.pressButton("Punkt"));
    EXPECT_EQ(shown(dialog, CDlgLeitungsHoehe::kLastHeight), "2.40");
    EXPECT_EQ(shown(dialog, CDlgLeitungsHoehe::kHeight), "2.46");
    // A distance typed in gives the height from the last one.
    ASSERT_TRUE(dialog.setControlValue("Abstand", "10"));
    EXPECT_EQ(shown(dialog, CDlgLeitungsHoehe::kHeight), "2.60");
    // Ten degrees typed give their tangent as percentage.
    ASSERT_TRUE(dialog.setControlValue("Grad", "10"));
    EXPECT_NEAR(m_store->getDouble("GEFAELLE_PROZENT", 2), 17.632698, 1e-5);

    dialog.DestroyWindow();
    EXPECT_EQ(paths(), 0) << "the walked path goes with the dialog";
    EXPECT_EQ(m_store->getInt("GEFAELLE_TYP", 5), 1);
}

} // namespace
