// The annotation palettes: the current-path switches of which exactly the current type's is
// pressed, the settings the node and crossing pages write, and the legend page's text style and
// colours.
#include "plantools/desktop/AnnotationToolPalettes.h"
#include "tests/plantools/app/StoreHostFixture.h"

#include "platform/host/db/Database.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/SymbolTable.h"
#include "platform/host/db/TextStyleTableRecord.h"
#include "platform/host/editor/Editor.h"

#include <gtest/gtest.h>

#include <string>

using namespace plantools::desktop;

namespace {

// Drives the annotation palettes through their named controls and compares what they leave behind
// in the settings store and the drawing database. Each test first makes the settings its palette
// works on, then creates the palette window, changes controls, and reads the result back while the
// window is still open. The settings have to come before Create, because the checks right after it
// expect the controls to show the stored values already. Refusals are checked from two sides: the
// setting that must stay as it was, and the message collected by the transcript helper.
class AnnotationToolPalettesTest : public StoreHostFixture {
protected:
    AnnotationToolPalettesTest() : StoreHostFixture("tvx_annopal") {}
    // What the command line showed, the message boxes included.
    static std::string transcript()
    {
        std::string text;
        // Every line keeps its own line end, so a search in the joined text finds a message only
        // where it stands within one line.
        for (const std::string& line : host::editor::editor().commandLine().transcript())
            text += line + "\n";
        return text;
    }
};

TEST_F(AnnotationToolPalettesTest, ExactlyTheCurrentTerminalSwitchIsPressed)
{
    m_store->make("STROMPFAD_TYP", 2, 3);
    m_store->make("STROMPFAD_ABSTAND", 3.75, 3);
    m_store->make("STROMPFAD_ANZAHL", 10, 3);
    CDlgStrompfad palette;
    ASSERT_TRUE(palette.Create(CDlgStrompfad::kTemplateId, nullptr));
    auto pressed = [&palette] {
        int which = -1, count = 0;
        for (int type = 0; type < 4; ++type)
            if (palette.typeSwitch(type).GetCheck() == BST_CHECKED) {
                which = type;
                ++count;
            }
        return count == 1 ? which : -count;
    };
    // Type 2 was stored before Create and no button has been pressed yet, so this state can only
    // come from the setting.
    EXPECT_EQ(pressed(), 2);
    EXPECT_TRUE(palette.typeSwitch(0).IsSwitch());
    // Stored types count from 0, so the button named Klemme1 replaces the stored 2 by 0.
    ASSERT_TRUE(palette.pressButton("Klemme1"));
    EXPECT_EQ(m_store->getInt("STROMPFAD_TYP", 2), 0);
    EXPECT_EQ(pressed(), 0);
    // There is no OK or apply step: both values are expected in the store as soon as the controls
    // have taken them, with the palette still open.
    ASSERT_TRUE(palette.setControlValue("Anzahl", "4"));
    ASSERT_TRUE(palette.setControlValue("Abstand", "5"));
    EXPECT_EQ(m_store->getInt("STROMPFAD_ANZAHL", 2), 4);
    EXPECT_DOUBLE_EQ(m_store->getDouble("STROMPFAD_ABSTAND", 2), 5.0);
    palette.DestroyWindow();
}

// A count or spacing beyond what STROMPFAD draws is refused as it is typed, with the bound: the
// setting keeps what it had, so the next row drawn is the one the palette showed before.
TEST_F(AnnotationToolPalettesTest, TheCurrentPathPaletteStoresNoCountOrSpacingBeyondItsBound)
{
    m_store->make("STROMPFAD_TYP", 2, 3);
    m_store->make("STROMPFAD_ABSTAND", 3.75, 3);
    m_store->make("STROMPFAD_ANZAHL", 10, 3);
    CDlgStrompfad palette;
    ASSERT_TRUE(palette.Create(CDlgStrompfad::kTemplateId, nullptr));
    // The allowed range is 0 to 1000, so 1001 and -1 are the nearest whole numbers outside it and
    // 2000000 lies far beyond. setControlValue has to give true for a refused count too; only the
    // unchanged 10 in the store shows the refusal.
    for (const char* count : {"2000000", "1001", "-1"}) {
        SCOPED_TRACE(count);
        ASSERT_TRUE(palette.setControlValue("Anzahl", count));
        EXPECT_EQ(m_store->getInt("STROMPFAD_ANZAHL", 2), 10);
    }
    // The text is looked up once after the loop, so it proves that the bound was named at least
    // once, not once for each refused count.
    EXPECT_NE(transcript().find("Geben Sie eine ganze Zahl zwischen 0 und 1000 ein."),
              std::string::npos)
        << transcript();
    // The upper bound itself is allowed, and the earlier refusals do not keep the palette from
    // storing the next good value.
    ASSERT_TRUE(palette.setControlValue("Anzahl", "1000"));
    EXPECT_EQ(m_store->getInt("STROMPFAD_ANZAHL", 2), 1000);
    // A spacing may be negative down to -1000, unlike the count. 1e300 is still a finite double,
    // so it has to be stopped by the range and not by the number format; -1000.5 is just past the
    // lower end.
    for (const char* spacing : {"1e300", "-1000.5"}) {
        SCOPED_TRACE(spacing);
        ASSERT_TRUE(palette.setControlValue("Abstand", spacing));
        EXPECT_DOUBLE_EQ(m_store->getDouble("STROMPFAD_ABSTAND", 2), 3.75);
    }
    EXPECT_NE(transcript().find("Geben Sie eine Zahl zwischen -1000 und 1000 ein."),
              std::string::npos);
    palette.DestroyWindow();
}

TEST_F(AnnotationToolPalettesTest, NodeAndCrossingPagesWriteTheirSettings)
{
    m_store->make("KNOTENDURCHMESSER", 1.0, 0);
    m_store->make("KNOTENMODUS", 1, 0);
    m_store->make("KREUZUNGSBREITE", 3.0, 0);
    CDlgKnoten nodes;
    ASSERT_TRUE(nodes.Create(CDlgKnoten::kTemplateId, nullptr));
    // KNOTENMODUS was made as 1, which the page shows as a checked box; clearing the box below
    // writes 0 back.
    EXPECT_EQ(nodes.IsDlgButtonChecked(CDlgKnoten::kTakeProperties), 1u);
    ASSERT_TRUE(nodes.setControlValue("Durchmesser", "2.5"));
    ASSERT_TRUE(nodes.setControlValue("Eigenschaften", "0"));
    EXPECT_DOUBLE_EQ(m_store->getDouble("KNOTENDURCHMESSER", 2), 2.5);
    EXPECT_EQ(m_store->getInt("KNOTENMODUS", 2), 0);
    nodes.DestroyWindow();
    CDlgKreuzung crossings;
    ASSERT_TRUE(crossings.Create(CDlgKreuzung::kTemplateId, nullptr));
    ASSERT_TRUE(crossings.setControlValue("Breite", "4"));
    EXPECT_DOUBLE_EQ(m_store->getDouble("KREUZUNGSBREITE", 2), 4.0);
    crossings.DestroyWindow();
}

TEST_F(AnnotationToolPalettesTest, LegendPageChoosesTheTextStyleAndColours)
{
    // All spacings, the symbol factor and the heights start at 1.0, so that the 12.0 expected
    // further down can only come from the palette.
    for (const char* key : {"LEGENDE_ABSTANDHOR", "LEGENDE_ABSTANDVER", "LEGENDE_SYMBOLFAKTOR",
                            "LEGENDE_HOEHETITEL", "LEGENDE_HOEHEZEILE"})
        m_store->make(key, 1.0, 1);
    m_store->make("LEGENDE_COLTITEL", 7, 1);
    m_store->make("LEGENDE_COLZEILE", 7, 1);
    // Declared outside the block because the id is needed after the table is closed; both later
    // comparisons with the current text style use it.
    host::db::ObjectId narrow;
    {
        // The inner block limits the write access to the style table: the pointer releases it
        // before the palette is created and looks for styles. The table takes over the new record,
        // and only its id is kept.
        host::db::ObjectPtr<host::db::SymbolTable> styles(m_db->textStyleTableId(),
                                                          host::db::OpenMode::ForWrite);
        narrow = *styles->add(std::make_unique<host::db::TextStyleTableRecord>("Schmal"));
    }
    CDlgLegende palette;
    ASSERT_TRUE(palette.Create(CDlgLegende::kTemplateId, nullptr));
    ASSERT_TRUE(palette.setControlValue("Textstil", "Schmal"));
    // The text style is not a setting in the store: choosing it by name changes the current text
    // style of the drawing database.
    EXPECT_EQ(m_db->textstyle(), narrow);
    ASSERT_TRUE(palette.setControlValue("FarbeTitel", "1"));
    // The control Zeilen belongs to the vertical spacing LEGENDE_ABSTANDVER, a double setting, so
    // the typed 12 is read back as 12.0.
    ASSERT_TRUE(palette.setControlValue("Zeilen", "12"));
    EXPECT_EQ(m_store->getInt("LEGENDE_COLTITEL", 2), 1);
    EXPECT_DOUBLE_EQ(m_store->getDouble("LEGENDE_ABSTANDVER", 2), 12.0);
    // A style the drawing lacks leaves the current one.
    (void)palette.setControlValue("Textstil", "Fehlt");
    EXPECT_EQ(m_db->textstyle(), narrow);
    palette.DestroyWindow();
}

} // namespace
