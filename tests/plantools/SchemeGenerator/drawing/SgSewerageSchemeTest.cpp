// A sewerage scheme drawn by the sewerage drawing from end to end: a sewer connection beside the
// basement and two stacks with a WC and a washbasin on each storey, vented over the roof; and
// the checks of the sewer connection.
#include "plantools/SchemeGenerator/drawing/CSgDrawingSewerage.h"
#include "tests/plantools/SchemeGenerator/SymbolBlocks.h"
#include "tests/plantools/SchemeGenerator/drawing/TradeSchemeFixture.h"

using host::db::ObjectId;
using host::geom::Point3d;

namespace {

class SgSewerageSchemeTest : public TradeSchemeFixture {
protected:
    void SetUp() override
    {
        TradeSchemeFixture::SetUp();
        ASSERT_TRUE(loadModuleBlocks());
        // The sewer connection, the roof vent hood (with the point where the vent line ends)
        // and the fixtures (with their waste-water points at their feet) as they ship.
        for (const char* name : {"S_98", "S_RBL", "S_WC", "S_Waschtisch"})
            ASSERT_TRUE(loadSanitaryBlock(name)) << name;
        m_doc.newScheme(CSgFiler::kSewerage);
        for (int i = 0; i < 3; ++i) {
            m_doc.insertStorey(i);
            m_doc.getStorey(i).Height = 3000;
            m_doc.getStorey(i).Bodenaufbau = 100;
            m_doc.getStorey(i).Deckendicke = 200;
        }
        for (int j = 0; j < 2; ++j)
            m_doc.insertStrang(j);
        m_doc.getStrangData(0).Name = "Strang 1";
        m_doc.getStrangData(1).Name = "Strang 2";
        m_doc.getSymbol({0, 0, 0, 0}).setBlockName("S_98");
        for (int i = 1; i < 3; ++i)
            for (int j = 0; j < 2; ++j) {
                SG::tSymbol& wc = m_doc.getSymbol({i, j, 1, 0});
                wc.setBlockName("S_WC");
                wc.Section1.Length = 1.25;
                wc.Section1.Dim[0] = 100;
                wc.Section1.AddBend90Count = 1;
                wc.Section1.Sewerage[0] = 2;
                wc.Section1.Sewerage[1] = 5;
                wc.Section1.Sewerage[2] = 6;
                wc.Section1.Sewerage[3] = 7;
                m_doc.getSymbol({i, j, 1, 1}).setBlockName("S_Waschtisch");
            }
        m_doc.settings.DrawSheetFormat = 0;
    }
};

} // namespace

TEST_F(SgSewerageSchemeTest, TwoStacksDrainIntoASewerConnectionBesideTheBasement)
{
    CSgDrawing* drawing = m_doc.getDrawing();
    ASSERT_NE(dynamic_cast<CSgDrawingSewerage*>(drawing), nullptr);
    ASSERT_EQ(drawing->media, (std::vector<int>{128}));
    SG::tDrawOptions options;
    ASSERT_TRUE(drawing->Draw(options));

    // Hand-computed. Storeys from y 1500, 3000 high: base B = 1500 + 3000 i, floor F = B + 100,
    // top T = B + 2800. Strand 0 starts at 2312.5; its left width is 300 (outer) + 500 + 300 +
    // 200 (the sewer connection), so its stack stands at 3612.5. Its right side holds the WC
    // (300 wide) and the washbasin (500 wide), both widened to 500: 3612.5 + 200 + 300 + 250 and
    // 250 + 300 + 250 further; its right width 500 + 2 x 800 and strand 1's left width 500 put
    // strand 1's stack at 6212.5.
    const double stack0 = 3612.5, stack1 = 6212.5;
    auto F = [](int i) { return 1600.0 + 3000 * i; };
    const std::vector<Reference> connection = blocks("S_98");
    ASSERT_EQ(connection.size(), 1u);
    // 200 left of the laid-out box (from 2000), 600 below the basement's base level.
    EXPECT_TRUE(connection[0].at.isEqualTo({1800, 900, 0}));
    EXPECT_NE(connection[0].layer.find("SYA"), std::string::npos);
    const std::vector<Reference> toilets = blocks("S_WC");
    const std::vector<Reference> basins = blocks("S_Waschtisch");
    ASSERT_EQ(toilets.size(), 4u);
    ASSERT_EQ(basins.size(), 4u);
    for (std::size_t k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        const double y = F(1 + static_cast<int>(k) / 2);
        const double dx = k % 2 == 0 ? 0 : stack1 - stack0;
        EXPECT_TRUE(toilets[k].at.isEqualTo({4362.5 + dx, y, 0}));
        EXPECT_TRUE(basins[k].at.isEqualTo({5162.5 + dx, y, 0}));
    }

    // The collecting main runs at the connection's level to 100 short of the second stack (the
    // connection stands on the left: the stubs lean in from the left); each stack takes a 45
    // degree stub from 100 left of it on the main to 100 above the main, rises from there to
    // the top storey's branch (25 below its floor) and goes on as a vent line to 500 above the
    // top of the highest storey, where the roof vents sit.
    EXPECT_TRUE(covered({1800, 900, 0}, {stack1 - 100, 900, 0}, "_SW"));
    EXPECT_FALSE(covered({stack1 - 100, 900, 0}, {stack1, 900, 0}, "_SW"));
    const double top = 1500 + 2 * 3000 + 2800 + 500;
    for (double x : {stack0, stack1}) {
        SCOPED_TRACE(x);
        EXPECT_TRUE(covered({x - 100, 900, 0}, {x, 1000, 0}, "ZEICHNEN_SW"));
        EXPECT_TRUE(covered({x, 1000, 0}, {x, F(2) - 25, 0}, "ZEICHNEN_SW"));
        EXPECT_FALSE(covered({x, 900, 0}, {x, 1000, 0}, "ZEICHNEN_SW"));
        EXPECT_TRUE(covered({x, F(2) - 25, 0}, {x, top, 0}, "ZEICHNEN_SWL"));
        EXPECT_FALSE(covered({x, 1000, 0}, {x, F(2) - 25, 0}, "ZEICHNEN_SWL"));
        // Each storey's branch runs 25 below the floor out to the washbasin.
        for (int i = 1; i < 3; ++i)
            EXPECT_TRUE(covered({x, F(i) - 25, 0}, {x + 1550, F(i) - 25, 0}, "_SW"));
    }
    std::vector<Point3d> vents;
    for (const Reference& r : blocks("S_RBL"))
        vents.push_back(r.at);
    EXPECT_EQ(vents, (std::vector<Point3d>{{stack0, top, 0}, {stack1, top, 0}}));

    // The WC's connection carries its section: length, dimension and the sewer values.
    const ObjectId stub = lineAt({4362.5, F(1), 0}, "_SW");
    ASSERT_FALSE(stub.isNull());
    const host::db::ResultBuffer component = xdata(stub, "TVX_AW_BT");
    ASSERT_EQ(component.size(), 8u);
    EXPECT_EQ(component[6].asDouble(), 1.25);
    EXPECT_EQ(component[7].asInt(), 2);
    EXPECT_EQ(xdata(stub, "TVX_AW_ANS").at(2).asInt(), 100);
    const host::db::ResultBuffer section = xdata(stub, "TVX_AW_TS");
    ASSERT_EQ(section.size(), 24u);
    EXPECT_EQ(section[13].asInt(), 1);
    EXPECT_EQ(section[14].asInt(), 5);
    EXPECT_EQ(section[21].asInt(), 6);
    EXPECT_EQ(section[23].asInt(), 7);
    EXPECT_EQ(openEnds(), "");
    // The fixtures drain at their feet, 25 above their branch: the connection line's slant is
    // half of that long (12.5), so the 45 degree branch on the main and the bend above it, and
    // the washbasin's bends at the branch's end, can only be set in small. The fittings pass
    // marks each of them.
    std::vector<Point3d> small;
    for (int i = 1; i < 3; ++i)
        for (double dx : {0.0, stack1 - stack0}) {
            const double wc = 4362.5 + dx, basin = 5162.5 + dx, branch = F(i) - 25;
            small.push_back({wc - 12.5, branch, 0});
            small.push_back({wc, branch + 12.5, 0});
            small.push_back({basin - 12.5, branch, 0});
            small.push_back({basin, branch + 12.5, 0});
        }
    EXPECT_EQ(fittingWarnings(), pointList(small));

    // Drawn again, the scheme replaces itself.
    const std::size_t count = modelSpace().size();
    ASSERT_TRUE(m_doc.getDrawing()->Draw(options));
    EXPECT_EQ(modelSpace().size(), count);
    EXPECT_EQ(blocks("S_RBL").size(), 2u);
    checkWithIndependentReader("tvx_sewerage_scheme.dxf");
}

TEST_F(SgSewerageSchemeTest, TheSewerConnectionIsChecked)
{
    struct Row {
        const char* name;
        SG::tSymbolPos at;
        bool ok;
    };
    CSgDrawing* drawing = m_doc.getDrawing();
    for (const Row& row : {Row{"left of the first strand", {0, 0, 0, 0}, true},
                           Row{"right of the last strand", {0, 1, 1, 0}, true},
                           Row{"right of the first strand", {0, 0, 1, 0}, false},
                           Row{"left of the last strand", {0, 1, 0, 0}, false},
                           Row{"upstairs", {1, 0, 0, 2}, false}}) {
        SCOPED_TRACE(row.name);
        m_doc.getSymbol({0, 0, 0, 0}).setBlockName("");
        m_doc.getStrangSide({0, 0, 0, 0}).clear();
        m_doc.getSymbol(row.at).setBlockName("S_98");
        ASSERT_TRUE(drawing->prepare());
        drawing->getSymbols(true);
        CString message;
        SG::tSymbolPos position(9, 9, 9, 9);
        EXPECT_EQ(drawing->validate(message, position), row.ok);
        EXPECT_EQ(position, row.ok ? SG::tSymbolPos(9, 9, 9, 9) : row.at);
        EXPECT_TRUE(message.IsEmpty());
        m_doc.getStrangSide(row.at).removeSlot(row.at.slot, false);
    }
    // Without any connection the check names the basement's first place.
    ASSERT_TRUE(drawing->prepare());
    drawing->getSymbols(true);
    CString message;
    SG::tSymbolPos position;
    EXPECT_FALSE(drawing->validate(message, position));
    EXPECT_EQ(message, "Es fehlt ein Kanalanschluss.");
    EXPECT_EQ(position, SG::tSymbolPos(0, 0, 0, 0));
}

TEST_F(SgSewerageSchemeTest, TheConnectionLevelFollowsItsPositionSetting)
{
    auto* drawing = dynamic_cast<CSgDrawingSewerage*>(m_doc.getDrawing());
    ASSERT_NE(drawing, nullptr);
    SG::tDrawOptions options;
    ASSERT_TRUE(drawing->Draw(options));
    m_doc.settings.SewerConnPos = 0;
    EXPECT_EQ(drawing->sewerLevel(), 1500 - 600);
    // Under the basement ceiling: its top level less 300, less the lane offset (none here).
    m_doc.settings.SewerConnPos = 1;
    EXPECT_EQ(drawing->sewerLevel(), 1500 + 2800 - 300);
    m_doc.getStorey(0).Abhangdecke = 300;
    EXPECT_EQ(drawing->sewerLevel(), 1500 + 2800 - 350);
    m_doc.settings.SewerConnPos = 2;
    EXPECT_EQ(drawing->sewerLevel(), 0);
}
