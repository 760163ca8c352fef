// A heating scheme drawn by the heating drawing from end to end: a boiler in the basement and two
// radiators on each of three storeys above, on one strand with flow and return; and the checks
// of the heat generation.
#include "plantools/SchemeGenerator/SgDataBlocks.h"
#include "plantools/SchemeGenerator/SgTradeXData.h"
#include "plantools/SchemeGenerator/drawing/CSgDrawingHeating.h"
#include "platform/basekit/CNode.h"
#include "platform/cadkitarx/BlockInsert.h"
#include "tests/plantools/SchemeGenerator/drawing/TradeSchemeFixture.h"

#include <algorithm>
#include <bit>

using host::db::ObjectId;
using host::geom::Point3d;

namespace {

class SgHeatingSchemeTest : public TradeSchemeFixture {
protected:
    void SetUp() override
    {
        TradeSchemeFixture::SetUp();
        ASSERT_TRUE(loadModuleBlocks());
        // Flow leaves the boiler top right, return comes in top left.
        defineSymbol("X_KESSELKomponente_V", 200, 600,
                     {{"VL1", {100, 600, 0}}, {"RL1", {-100, 600, 0}}});
        m_doc.newScheme(CSgFiler::kHeating);
        for (int i = 0; i < 4; ++i) {
            m_doc.insertStorey(i);
            m_doc.getStorey(i).Height = 3000;
            m_doc.getStorey(i).Bodenaufbau = 100;
            m_doc.getStorey(i).Deckendicke = 200;
        }
        m_doc.insertStrang(0);
        m_doc.getStrangData(0).Name = "Strang 1";
        m_doc.getSymbol({0, 0, 0, 0}).setBlockName("X_KESSELKomponente_V");
        for (int i = 1; i < 4; ++i)
            for (int slot = 0; slot < 2; ++slot) {
                SG::tSymbol& radiator = m_doc.getSymbol({i, 0, 1, slot});
                radiator.setBlockName("Radiator");
                radiator.getRadiatorData()->height = 600;
                radiator.getRadiatorData()->length = 1000 + 200 * slot;
                setRadiatorText(radiator.getRadiatorData()->connectionCode, 5, "CF");
                radiator.Section1.Length = 1.5 + slot;
                radiator.Section1.Dim[0] = 15;
                radiator.Section1.AddBend90Count = 3;
            }
        m_doc.settings.StrangMaterial.Dim[0] = 28;
        m_doc.settings.StrangMaterial.UseDefaultMat = 0;
        m_doc.settings.StrangMaterial.MatInd = 2;
        m_doc.settings.DrawSheetFormat = 0;
    }
};

// Two storeys of one strand, a boiler in the basement.
void boilerInBasement(CSgFiler& doc)
{
    doc.newScheme(CSgFiler::kHeating);
    for (int i = 0; i < 2; ++i) {
        doc.insertStorey(i);
        doc.getStorey(i).Height = 3000;
    }
    doc.insertStrang(0);
    doc.getSymbol({0, 0, 0, 0}).setBlockName("X_KESSELKomponente_V");
}

} // namespace

TEST_F(SgHeatingSchemeTest, ABoilerFeedsSixRadiatorsOnThreeStoreys)
{
    CSgDrawing* drawing = m_doc.getDrawing();
    ASSERT_NE(dynamic_cast<CSgDrawingHeating*>(drawing), nullptr);
    ASSERT_EQ(drawing->media, (std::vector<int>{1, 2}));
    SG::tDrawOptions options;
    ASSERT_TRUE(drawing->Draw(options));

    // Hand-computed. Storeys from y 1500, 3000 high: base B = 1500 + 3000 i, floor F = B + 100,
    // top T = B + 2800. The strand starts at 2000 + 6.25 x 50 = 2312.5; its left width is 300
    // (outer) + 500 + 300 + 400 (the boiler, 400 wide), so the flow axis is at 3812.5 and the
    // return axis 100 (the heating layout distance) right of it. The boiler stands 200 + 300 +
    // 200 left of the flow axis; the radiators (1000 and 1200 long) 200 + 300 + 500 right of
    // the return axis and 500 + 300 + 600 further, 100 (HK_BODENABSTAND) above the floor.
    const double flow = 3812.5, back = 3912.5;
    auto F = [](int i) { return 1600.0 + 3000 * i; };
    const std::vector<Reference> boilers = blocks("X_KESSELKomponente_V");
    ASSERT_EQ(boilers.size(), 1u);
    EXPECT_TRUE(boilers[0].at.isEqualTo({3112.5, 1600, 0}));
    const std::vector<Reference> small = blocks("V_HK_0600_1000_000_CF");
    const std::vector<Reference> large = blocks("V_HK_0600_1200_000_CF");
    ASSERT_EQ(small.size(), 3u);
    ASSERT_EQ(large.size(), 3u);
    for (int i = 1; i < 4; ++i) {
        SCOPED_TRACE(testing::Message() << "storey " << i);
        EXPECT_TRUE(small[static_cast<std::size_t>(i - 1)].at.isEqualTo({4912.5, F(i) + 100, 0}));
        EXPECT_TRUE(large[static_cast<std::size_t>(i - 1)].at.isEqualTo({6312.5, F(i) + 100, 0}));
        EXPECT_NE(small[static_cast<std::size_t>(i - 1)].layer.find("HEIZKP"), std::string::npos);
    }

    // The basement mains run under the ceiling, flow at T0 - 25 - 325 = 3950 and return 40
    // (the horizontal trace distance) lower, from the boiler's points (+-100, 600) to the axes.
    EXPECT_TRUE(covered({3212.5, 2200, 0}, {3212.5, 3950, 0}, "_VL"));
    EXPECT_TRUE(covered({3212.5, 3950, 0}, {flow, 3950, 0}, "_VL"));
    EXPECT_TRUE(covered({3012.5, 2200, 0}, {3012.5, 3910, 0}, "_RL"));
    EXPECT_TRUE(covered({3012.5, 3910, 0}, {back, 3910, 0}, "_RL"));
    // The risers up to the top storey's branches, which lie 25 and 65 below the floor.
    EXPECT_TRUE(covered({flow, 3950, 0}, {flow, F(3) - 25, 0}, "_VL"));
    EXPECT_TRUE(covered({back, 3910, 0}, {back, F(3) - 65, 0}, "_RL"));
    EXPECT_FALSE(covered({flow, F(3) - 25, 0}, {flow, F(3) + 500, 0}, "_VL"));
    // Each storey's branches reach the radiators' flow (connection code "CF": 40 in from the
    // left end, its stub reaching 30 below the body) and return (40 in from the right end) points.
    for (int i = 1; i < 4; ++i) {
        SCOPED_TRACE(testing::Message() << "storey " << i);
        const double f = F(i) - 25, r = F(i) - 65, at = F(i) + 70;
        EXPECT_TRUE(covered({flow, f, 0}, {5752.5, f, 0}, "_VL"));
        EXPECT_TRUE(covered({back, r, 0}, {6872.5, r, 0}, "_RL"));
        EXPECT_TRUE(covered({4452.5, at, 0}, {4452.5, f, 0}, "_VL"));
        EXPECT_TRUE(covered({5752.5, at, 0}, {5752.5, f, 0}, "_VL"));
        EXPECT_TRUE(covered({5372.5, at, 0}, {5372.5, r, 0}, "_RL"));
        EXPECT_TRUE(covered({6872.5, at, 0}, {6872.5, r, 0}, "_RL"));
        EXPECT_FALSE(covered({6872.5, at, 0}, {6872.5, f, 0}, "_VL")) << "no flow at a return";
    }

    // The radiators' connections carry their sections: length, dimension and the tagged bends.
    const ObjectId stub = lineAt({4452.5, F(1) + 70, 0}, "_VL");
    ASSERT_FALSE(stub.isNull());
    const host::db::ResultBuffer component = xdata(stub, "TVX_HZ_BT");
    ASSERT_EQ(component.size(), 12u);
    EXPECT_EQ(component[7].asDouble(), 1.5);
    EXPECT_EQ(component[11].asInt(), 2);
    const host::db::ResultBuffer dimension = xdata(stub, "TVX_HZ_ANS");
    ASSERT_EQ(dimension.size(), 4u);
    EXPECT_EQ(dimension[2].asInt(), 15);
    const host::db::ResultBuffer bends = xdata(stub, "TVX_HZ_TS");
    ASSERT_EQ(bends.size(), 5u);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(static_cast<float>(bends[4].asDouble())), 0x55AA0300u);
    EXPECT_EQ(xdata(lineAt({5752.5, F(1) + 70, 0}, "_VL"), "TVX_HZ_BT").at(7).asDouble(), 2.5);
    // The risers carry the strand material.
    const ObjectId riser = lineAt({flow, 3970, 0}, "_VL");
    ASSERT_FALSE(riser.isNull());
    EXPECT_EQ(xdata(riser, "TVX_HZ_ANS").at(2).asInt(), 28);
    const host::db::ResultBuffer material = xdata(riser, "TVX_HZ_MAT");
    ASSERT_EQ(material.size(), 8u);
    EXPECT_EQ(material[7].asInt(), 2);
    EXPECT_EQ(openEnds(), "");

    // Drawn again, the scheme replaces itself.
    const std::size_t count = modelSpace().size();
    ASSERT_TRUE(m_doc.getDrawing()->Draw(options));
    EXPECT_EQ(modelSpace().size(), count);
    EXPECT_EQ(blocks("V_HK_0600_1000_000_CF").size(), 3u);
    checkWithIndependentReader("tvx_heating_scheme.dxf");
}

TEST_F(SgHeatingSchemeTest, TheHeatGenerationIsChecked)
{
    struct Row {
        const char* name;
        std::vector<std::pair<SG::tSymbolPos, const char*>> symbols;
        const char* message;
        SG::tSymbolPos position;
    };
    const SG::tSymbolPos unchanged(9, 9, 9, 9);
    const Row rows[] = {
        {"one boiler", {}, "", unchanged},
        {"two boilers",
         {{{1, 0, 0, 0}, "X_WP_V"}},
         "Es wird nur eine Kesselanlage unterstützt.",
         {1, 0, 0, 0}},
        {"boiler and gas heater",
         {{{1, 0, 0, 0}, "X_KWH_V"}},
         "Es wird entweder eine Kesselanlage oder eine Gastherme unterstützt.",
         {1, 0, 0, 0}},
        {"hot-water tank without manifold",
         {{{1, 0, 0, 0}, "X_TE_SIB_V"}},
         "Warmwasserspeicher erfordert ein Symbol für die Kellerverteilung.",
         {1, 0, 0, 0}},
        {"buffer tank without manifold",
         {{{1, 0, 0, 0}, "H_PUFFERSPEICHER"}},
         "Pufferspeicher erfordert ein Symbol für die Kellerverteilung.",
         {1, 0, 0, 0}},
        {"buffer tank between boiler and manifold",
         {{{0, 0, 0, 1}, "H_PUFFERSPEICHER"}, {{0, 0, 0, 2}, "H_MainManifold"}},
         "",
         unchanged},
        {"hot-water tank with manifold",
         {{{0, 0, 0, 1}, "H_MainManifold"}, {{1, 0, 0, 0}, "X_TE_SIB_V"}},
         "",
         unchanged},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CSgFiler doc;
        boilerInBasement(doc);
        for (const auto& [pos, name] : row.symbols)
            doc.getSymbol(pos).setBlockName(name);
        CSgDrawing* drawing = doc.getDrawing();
        ASSERT_TRUE(drawing->prepare());
        drawing->getSymbols(true);
        CString message;
        SG::tSymbolPos position = unchanged;
        EXPECT_EQ(drawing->validate(message, position), *row.message == 0);
        EXPECT_EQ(message, row.message);
        EXPECT_EQ(position, row.position);
    }
}

TEST_F(SgHeatingSchemeTest, StrandsThatDifferWithoutAManifoldAreRefused)
{
    CSgDrawing* drawing = m_doc.getDrawing();
    m_doc.insertStrang(1);
    m_doc.getStrangData(1).Name = "Strang 2";
    m_doc.getSymbol({1, 1, 1, 0}).setBlockName("Radiator");
    for (const auto& [vl, mixed, message] :
         {std::tuple(55.0, 0, ""),
          std::tuple(70.0, 0,
                     "Unterschiedliche Auslegungs-Temperaturen erfordern ein Symbol für die "
                     "Kellerverteilung."),
          std::tuple(55.0, 1,
                     "Strangoption 'Separater Abgang am Hauptverteiler' erfordert ein Symbol für "
                     "die Kellerverteilung.")}) {
        m_doc.getStrangData(0).VLTemp = 55;
        m_doc.getStrangData(1).VLTemp = vl;
        m_doc.getStrangData(1).SingleMixed = mixed;
        ASSERT_TRUE(drawing->prepare());
        drawing->getSymbols(true);
        CString text;
        SG::tSymbolPos position;
        EXPECT_EQ(drawing->validate(text, position), *message == 0) << vl << " " << mixed;
        EXPECT_EQ(text, message);
    }
}

TEST_F(SgHeatingSchemeTest, SeventeenConsumersOnASingleConnectionDistributionAreTooMany)
{
    m_doc.insertStrang(0);
    CSgDrawing* drawing = m_doc.getDrawing();
    for (int count : {16, 17}) {
        SG::tStrangSide& side = m_doc.getStrang(2, 0).sides[0];
        side.clear();
        m_doc.getSymbol({2, 0, 0, 0}).setBlockName("ConnType_Einzel");
        for (int k = 1; k <= count; ++k)
            m_doc.getSymbol({2, 0, 0, k}).setBlockName("H_1105");
        ASSERT_TRUE(drawing->prepare());
        drawing->getSymbols(true);
        CString text;
        SG::tSymbolPos position;
        EXPECT_EQ(drawing->validate(text, position), count == 16) << count;
        if (count == 17) {
            EXPECT_EQ(text, "Es dürfen maximal 16 Einrichtungsgegenstände an einem Verteiler "
                            "angeschlossen werden.");
            EXPECT_EQ(position, SG::tSymbolPos(2, 0, 0, 0));
        }
    }
}

TEST_F(SgHeatingSchemeTest, AnExplodedBoilersPumpIsTakenOutOfItsConnectionLine)
{
    CSgDrawingHeating* drawing = dynamic_cast<CSgDrawingHeating*>(m_doc.getDrawing());
    ASSERT_NE(drawing, nullptr);
    ASSERT_TRUE(drawing->prepare());
    // A pump between two vertical line pieces; a third line elsewhere stays.
    defineSymbol("H_PUMPE", 50, 100, {{"P1", {0, 0, 0}}, {"P2", {0, 100, 0}}});
    std::vector<ObjectId> ids = {
        add(std::make_unique<host::db::Line>(Point3d(500, 0, 0), Point3d(500, 200, 0))),
        TarvexInsert("H_PUMPE", Point3d(500, 200, 0)),
        add(std::make_unique<host::db::Line>(Point3d(500, 300, 0), Point3d(500, 600, 0))),
        add(std::make_unique<host::db::Line>(Point3d(0, 0, 0), Point3d(100, 0, 0))),
    };
    ASSERT_FALSE(ids[1].isNull());
    drawing->removePumpBlock(ids);
    ASSERT_EQ(ids.size(), 2u);
    host::db::ObjectPtr<host::db::Line> joined(ids[0]);
    ASSERT_TRUE(joined);
    EXPECT_TRUE(joined->start().isEqualTo({500, 0, 0}));
    EXPECT_TRUE(joined->end().isEqualTo({500, 600, 0}));
    EXPECT_TRUE(blocks("H_PUMPE").empty());
}

TEST_F(SgHeatingSchemeTest, AStoreyStrandAskingForBendsGetsThemOnBothRisers)
{
    defineSymbol("H_R90", 1, 1, {});
    m_doc.getStrang(1, 0).DrawR90 = 1;
    SG::tDrawOptions options;
    ASSERT_TRUE(m_doc.getDrawing()->Draw(options));
    // 87.5 (half of ten bend sizes of 17.5) below the top of storey 1, on flow and return.
    const double y = 4500 + 2800 - 87.5;
    std::vector<Point3d> bends;
    for (const Reference& r : blocks("H_R90"))
        bends.push_back(r.at);
    ASSERT_EQ(bends.size(), 2u);
    EXPECT_TRUE(bends[0].isEqualTo({3812.5, y, 0}));
    EXPECT_TRUE(bends[1].isEqualTo({3912.5, y, 0}));
    host::db::ObjectPtr<host::db::BlockReference> bend(blocks("H_R90")[0].id);
    // A quarter turn, at 17.5 units.
    EXPECT_NEAR(bend->rotation(), 1.5707963267948966, 1e-12);
    EXPECT_NEAR(bend->scaleFactors().sx, 17.5, 1e-9);
}

TEST_F(SgHeatingSchemeTest, AMainManifoldFeedsStrandsOfTwoTemperaturesFromTwoSockets)
{
    // Beside the boiler a main manifold; a second strand with a lower flow temperature and a
    // radiator on the first storey gets a socket of its own.
    m_doc.getSymbol({0, 0, 0, 1}).setBlockName("H_MainManifold");
    m_doc.insertStrang(1);
    m_doc.getStrangData(1).Name = "Strang 2";
    m_doc.getStrangData(1).VLTemp = 55;
    SG::tSymbol& radiator = m_doc.getSymbol({1, 1, 1, 0});
    radiator.setBlockName("Radiator");
    radiator.getRadiatorData()->height = 600;
    radiator.getRadiatorData()->length = 1000;
    setRadiatorText(radiator.getRadiatorData()->connectionCode, 5, "CF");
    SG::tDrawOptions options;
    ASSERT_TRUE(m_doc.getDrawing()->Draw(options));

    // Hand-computed from the manifold's point M (its sockets start 500 right of it, as it is
    // not the side's first symbol): socket k's flow lane stands at M.x + 500 + 500 k and rises
    // from M.y to M.y + 1625 + 100 k, its return lane 200 further right from M.y + 100 to
    // 100 + 40 (the return's lane offset) lower than the flow's top. From each lane top the
    // main runs to its strand's axis, and the strand rises from there.
    const Point3d m = m_doc.getSymbol({0, 0, 0, 1}).drawState.insertionPoint;
    EXPECT_EQ(m.y, 1600);
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        const SG::tStrangData& strand = m_doc.getStrangData(k);
        const double flowLane = m.x + 500 + 500 * k, returnLane = flowLane + 200;
        const double flowTop = m.y + 1625 + 100 * k, returnTop = flowTop - 40;
        // Each lane carries its two valves, 1900 and 2950 up from the storey's floor.
        for (double x : {flowLane, returnLane}) {
            std::size_t valves = 0;
            for (const Reference& r : blocks("H_701"))
                valves += r.at.x == x && (r.at.y == 1900 || r.at.y == 2950) ? 1 : 0;
            EXPECT_EQ(valves, 2u) << x;
        }
        EXPECT_TRUE(covered({flowLane, flowTop, 0}, {strand.axisX[0], flowTop, 0}, "_VL"));
        EXPECT_TRUE(covered({returnLane, returnTop, 0}, {strand.axisX[1], returnTop, 0}, "_RL"));
        EXPECT_TRUE(
            covered({strand.axisX[0], flowTop + 130, 0}, {strand.axisX[0], 4555, 0}, "_VL"));
        EXPECT_TRUE(
            covered({strand.axisX[1], returnTop + 170, 0}, {strand.axisX[1], 4515, 0}, "_RL"));
    }
    // The header joins the two sockets' lane bottoms.
    EXPECT_TRUE(covered({m.x + 500, m.y, 0}, {m.x + 1000, m.y, 0}, "_VL"));
    EXPECT_TRUE(covered({m.x + 700, m.y + 100, 0}, {m.x + 1200, m.y + 100, 0}, "_RL"));
    // The radiator of the second strand is fed from its riser.
    const std::vector<Reference> second = blocks("V_HK_0600_1000_000_CF");
    ASSERT_EQ(second.size(), 4u);
    EXPECT_EQ(openEnds(), "");
    // Each strand's valves sit on its risers side by side, d = 53 + 6.25 x 25 x 0.75 / 2 =
    // 111.6 above the return main (the flow valve 40, the trace distance, lower than its own
    // main's level): the flow valve's lower end lies 111.6 - 40 - 58.3 = 13.3 above the bend
    // where the flow main turns up, too short for a full-size bend. The fittings pass sets a
    // smaller one there and marks it, as it does wherever pipes are too short.
    std::vector<Point3d> smallBends;
    for (int k = 0; k < 2; ++k) {
        const double flowTop = m.y + 1625 + 100 * k;
        smallBends.push_back({m_doc.getStrangData(k).axisX[0], flowTop, 0});
        std::size_t valves = 0;
        for (const Reference& r : blocks("H_701"))
            valves += r.at.isEqualTo({m_doc.getStrangData(k).axisX[0], flowTop - 40 + 111.6, 0},
                                     host::geom::Tol(0.1, 1e-6))
                          ? 1
                          : 0;
        EXPECT_EQ(valves, 1u) << k;
    }
    EXPECT_EQ(fittingWarnings(), pointList(smallBends));
    checkWithIndependentReader("tvx_heating_manifold_scheme.dxf");
}

TEST_F(SgHeatingSchemeTest, TwoLastSymbolsOnASideNeedABranch)
{
    struct Row {
        const char* name;
        int side;
        std::vector<int> modes;
        bool tee;
        bool passes;
    };
    const Row rows[] = {
        {"two last on the left", 0, {0, 0}, false, false},
        {"two last on the right", 1, {2, 2}, false, false},
        {"one last, one other", 1, {2, 1}, false, true},
        {"two last beside a branch", 0, {0, 0}, true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CSgFiler doc;
        boilerInBasement(doc);
        int slot = 0;
        if (row.tee)
            doc.getSymbol({1, 0, row.side, slot++}).setBlockName("TPeace");
        for (int mode : row.modes) {
            SG::tSymbol& radiator = doc.getSymbol({1, 0, row.side, slot++});
            radiator.setBlockName("Radiator");
            radiator.ConnMode = mode;
        }
        CSgDrawing* drawing = doc.getDrawing();
        ASSERT_TRUE(drawing->prepare());
        drawing->getSymbols(true);
        CString message;
        SG::tSymbolPos position(9, 9, 9, 9);
        EXPECT_EQ(drawing->validate(message, position), row.passes);
        if (!row.passes) {
            EXPECT_EQ(message,
                      "Für die Option 'Letzter' ist zusätzlich ein Abzweig-Symbol notwendig.");
            EXPECT_EQ(position, SG::tSymbolPos(1, 0, row.side, 0));
        }
    }
}

TEST_F(SgHeatingSchemeTest, APlacedRadiatorTakesItsLinkedObjectAlong)
{
    CSgDrawingHeating* drawing = dynamic_cast<CSgDrawingHeating*>(m_doc.getDrawing());
    ASSERT_NE(drawing, nullptr);
    ASSERT_TRUE(drawing->prepare());
    defineSymbol("HK_PLACED", 500, 300, {});
    defineSymbol("VALVE_SET", 50, 50, {});
    const ObjectId placed = TarvexInsert("HK_PLACED", Point3d(0, 0, 0));
    const ObjectId linked = TarvexInsert("VALVE_SET", Point3d(100, -50, 0));
    ASSERT_TRUE(writeStandardXData(placed, linked, nullptr, 0));
    EXPECT_EQ(getLinkedRadiatorId(placed), linked);
    EXPECT_TRUE(getLinkedRadiatorId(linked).isNull()) << "nothing linked to the valve set";

    SG::tSymbol& radiator = m_doc.getSymbol({1, 0, 1, 0});
    radiator.Hdl2d = placed.handle().toString().c_str();
    radiator.drawState.insertionPoint = Point3d(1000, 500, 0);
    drawing->drawSymbol(radiator, 0);
    // Raised by the floor distance of 100, the radiator lands on its point and its valve set
    // moves by as much.
    EXPECT_EQ(radiator.drawState.entityId, placed);
    EXPECT_TRUE(host::db::ObjectPtr<host::db::BlockReference>(placed)->position().isEqualTo(
        {1000, 600, 0}));
    EXPECT_TRUE(host::db::ObjectPtr<host::db::BlockReference>(linked)->position().isEqualTo(
        {1100, 550, 0}));
}

TEST_F(SgHeatingSchemeTest, AFloorDistributionAndAFlatStationAreDrawnInTheScheme)
{
    // On the left of storey 1 a single-connection distribution feeds two radiators; on the
    // left of storey 2 a flat station drawn from its station file.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / "tvx-heating-stations";
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(
        std::filesystem::path(TVX_SOURCE_DIR) / "data" / "Data" / "PTManifolds" / "FBHVVL04.dxf",
        folder / "WoSt_L.dxf", std::filesystem::copy_options::overwrite_existing);
    m_doc.getSymbol({1, 0, 0, 0}).setBlockName("ConnType_Einzel");
    for (int slot = 1; slot < 3; ++slot) {
        SG::tSymbol& radiator = m_doc.getSymbol({1, 0, 0, slot});
        radiator.setBlockName("Radiator");
        radiator.getRadiatorData()->height = 600;
        radiator.getRadiatorData()->length = 800;
        setRadiatorText(radiator.getRadiatorData()->connectionCode, 5, "CF");
    }
    SG::tSymbol& station = m_doc.getSymbol({2, 0, 0, 0});
    station.setBlockName("WoSt");
    basekit::CNode tree("DrawStation");
    tree.AddLeaf("BlockFile2D", (folder / "WoSt_L.dwg").string().c_str());
    tree.WriteToString(station.getWaterHeaterText());
    SG::tDrawOptions options;
    ASSERT_TRUE(m_doc.getDrawing()->Draw(options));

    // Hand-computed from the distribution's point M: its bars are the shipped four-outlet
    // "VV_R04" (four radiators on the storey), flow at M, return 40 (its lane offset) + 30
    // (second lane) right and 40 + 30 (heating's lane step) lower. Outlet k stands 50 k right
    // of a bar's inlet and 50 above it.
    const Point3d m = m_doc.getSymbol({1, 0, 0, 0}).drawState.insertionPoint;
    EXPECT_EQ(m.y, 4600);
    const std::vector<Reference> bars = blocks("VV_R04");
    ASSERT_EQ(bars.size(), 2u);
    EXPECT_TRUE(bars[0].at.isEqualTo(m));
    EXPECT_TRUE(bars[1].at.isEqualTo(m + host::geom::Vector3d(70, -70, 0)));
    // Single connections: outwards to the right from the last outlet at the flow level
    // F - 25 = 4575 and 33 lower for the next; to the left again from 4575, the nearest
    // radiator from the bar's inlet end. Return likewise 40 lower from the return bar.
    const double flowX[] = {6472.5, 7772.5}, leftFlowX[] = {4052.5, 2952.5};
    EXPECT_TRUE(covered({m.x + 200, m.y + 50, 0}, {m.x + 200, 4575, 0}, "_VL"));
    EXPECT_TRUE(covered({m.x + 200, 4575, 0}, {flowX[0], 4575, 0}, "_VL"));
    EXPECT_TRUE(covered({flowX[0], 4575, 0}, {flowX[0], 4670, 0}, "_VL"));
    EXPECT_TRUE(covered({m.x + 150, 4542, 0}, {flowX[1], 4542, 0}, "_VL"));
    EXPECT_TRUE(covered({m.x, 4575, 0}, {leftFlowX[0], 4575, 0}, "_VL"));
    EXPECT_TRUE(covered({m.x + 50, 4542, 0}, {leftFlowX[1], 4542, 0}, "_VL"));
    const double r = m.x + 70;
    EXPECT_TRUE(covered({r + 200, 4535, 0}, {7392.5, 4535, 0}, "_RL"));
    EXPECT_TRUE(covered({r + 150, 4502, 0}, {8892.5, 4502, 0}, "_RL"));
    EXPECT_TRUE(covered({r, 4535, 0}, {4772.5, 4535, 0}, "_RL"));
    EXPECT_TRUE(covered({r + 50, 4502, 0}, {3672.5, 4502, 0}, "_RL"));

    // The flat station stands on the left as its left-handed file, unmirrored; its flow point
    // (175 left of and 300 above its point) drops to storey 2's flow level 7575 and runs to
    // the flow riser.
    const Point3d w = station.drawState.insertionPoint;
    const std::vector<Reference> stations = blocks("WoSt_L");
    ASSERT_EQ(stations.size(), 1u);
    EXPECT_TRUE(stations[0].at.isEqualTo(w));
    EXPECT_GT(host::db::ObjectPtr<host::db::BlockReference>(stations[0].id)->scaleFactors().sx, 0);
    const double riser = m_doc.getStrangData(0).axisX[0];
    EXPECT_TRUE(covered({w.x - 175, w.y + 300, 0}, {w.x - 175, 7575, 0}, "_VL"));
    EXPECT_TRUE(covered({w.x - 175, 7575, 0}, {riser, 7575, 0}, "_VL"));
    checkWithIndependentReader("tvx_heating_distribution_station.dxf");
}

TEST_F(SgHeatingSchemeTest, AManifoldOfFourCircuitsIsFedByTheBoilerAndEachRadiatorIsLabelled)
{
    // Beside the boiler a main manifold; three more strands, each with its own flow
    // temperature and a radiator on the first storey, make four circuits.
    m_doc.getSymbol({0, 0, 0, 1}).setBlockName("H_MainManifold");
    for (int j = 1; j < 4; ++j) {
        m_doc.insertStrang(j);
        m_doc.getStrangData(j).Name.Format("Strang %d", j + 1);
        m_doc.getStrangData(j).VLTemp = 70 - 5 * j;
        SG::tSymbol& radiator = m_doc.getSymbol({1, j, 1, 0});
        radiator.setBlockName("Radiator");
        radiator.getRadiatorData()->height = 600;
        radiator.getRadiatorData()->length = 1000;
        setRadiatorText(radiator.getRadiatorData()->connectionCode, 5, "CF");
    }
    SG::tDrawOptions options;
    options.drawLabels = 1;
    ASSERT_TRUE(m_doc.getDrawing()->Draw(options));

    // Hand-computed from the manifold's point M and the boiler's point G (the boiler stands
    // right of the manifold, nearer to the strand): the four strand sockets' flow lanes at
    // M.x + 500 + 500 k rise from M.y to M.y + 1625 + 100 k (the storey is 3000 high, so no
    // lane is shortened) through its valves, each with its main across to its strand's flow
    // axis. The boiler's
    // socket comes last, at M.x + 2500: its flow lane rises 1450 and runs across to the boiler's
    // flow point G + (100, 600) and down to it; its return lane 200 further right rises from
    // M.y + 100 by 1450 - 40 - 100 and runs to the return point G + (-100, 600).
    const Point3d m = m_doc.getSymbol({0, 0, 0, 1}).drawState.insertionPoint;
    const Point3d g = m_doc.getSymbol({0, 0, 0, 0}).drawState.insertionPoint;
    EXPECT_EQ(m.y, 1600);
    EXPECT_LT(m.x + 2700, g.x - 100);
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        const double lane = m.x + 500 + 500 * k, top = m.y + 1625 + 100 * k;
        // Above the closing valve (400 high, 1350 up) the lane pipe reaches the top.
        EXPECT_TRUE(covered({lane, m.y + 1550, 0}, {lane, top, 0}, "_VL"));
        EXPECT_TRUE(covered({lane, top, 0}, {m_doc.getStrangData(k).axisX[0], top, 0}, "_VL"));
        EXPECT_TRUE(covered({lane + 200, m.y + 1550, 0}, {lane + 200, top - 40, 0}, "_RL"));
        // Every strand asks for a mixing valve by default: it stands 250 above the first
        // closing valve (1900 + 250 = 2150 up) with its motor on it, its inlet 50 below on
        // that valve's outlet (1900 + 200), so no pipe joins them; the lane goes on from its
        // outlet 50 above.
        const Point3d mixerAt(lane, m.y + 550, 0);
        for (const char* name : {"H_MIXERVALVE_Armatur", "H_MIXER_Motor"}) {
            const std::vector<Reference> found = blocks(name);
            EXPECT_EQ(std::count_if(found.begin(), found.end(),
                                    [&](const Reference& r) { return r.at.isEqualTo(mixerAt); }),
                      1)
                << name;
        }
        EXPECT_TRUE(lineAt({lane, m.y + 500, 0}, "_VL").isNull());
        // Above the mixer the pump (100 long) 300 up, the check valve (100 long) 250 above it,
        // on whose outlet the closing valve's inlet lies.
        for (const auto& [name, up] : {std::pair("H_PUMP2", 850.0), std::pair("H_731", 1100.0)}) {
            const std::vector<Reference> found = blocks(name);
            const double y = m.y + up;
            EXPECT_EQ(std::count_if(found.begin(), found.end(),
                                    [&](const Reference& r) {
                                        return r.at.isEqualTo({lane, y, 0});
                                    }),
                      1)
                << name;
        }
        EXPECT_TRUE(covered({lane, m.y + 600, 0}, {lane, m.y + 800, 0}, "_VL"));
        EXPECT_TRUE(covered({lane, m.y + 900, 0}, {lane, m.y + 1050, 0}, "_VL"));
        EXPECT_TRUE(lineAt({lane, m.y + 1150, 0}, "_VL").isNull());
        // Its bypass: from the mixer's side point (50 right of it) straight across to the
        // branch of the tee that stands on the return lane at the mixer's height (a unit tee
        // turned upright, its branch 1 towards the mixer), the tee among the return pipes.
        EXPECT_FALSE(
            findLine({lane + 50, m.y + 550, 0}, {lane + 199, m.y + 550, 0}, "_RL").isNull());
        const std::vector<Reference> tees = blocks("FIT_T");
        const auto tee = std::find_if(tees.begin(), tees.end(), [&](const Reference& r) {
            return r.at.isEqualTo({lane + 200, m.y + 550, 0});
        });
        ASSERT_NE(tee, tees.end());
        EXPECT_NE(tee->layer.find("_RL"), std::string::npos) << tee->layer;
    }
    EXPECT_EQ(blocks("H_MIXERVALVE_Armatur").size(), 4u);
    const double flowLane = m.x + 2500, returnLane = m.x + 2700;
    EXPECT_TRUE(covered({flowLane, m.y, 0}, {flowLane, m.y + 1450, 0}, "_VL"));
    EXPECT_TRUE(covered({flowLane, m.y + 1450, 0}, {g.x + 100, m.y + 1450, 0}, "_VL"));
    EXPECT_TRUE(covered({g.x + 100, m.y + 1450, 0}, {g.x + 100, g.y + 600, 0}, "_VL"));
    EXPECT_TRUE(covered({returnLane, m.y + 100, 0}, {returnLane, m.y + 1410, 0}, "_RL"));
    EXPECT_TRUE(covered({returnLane, m.y + 1410, 0}, {g.x - 100, m.y + 1410, 0}, "_RL"));
    EXPECT_TRUE(covered({g.x - 100, m.y + 1410, 0}, {g.x - 100, g.y + 600, 0}, "_RL"));
    // The header joins all five sockets' lane bottoms.
    EXPECT_TRUE(covered({m.x + 500, m.y, 0}, {flowLane, m.y, 0}, "_VL"));
    EXPECT_TRUE(covered({m.x + 700, m.y + 100, 0}, {returnLane, m.y + 100, 0}, "_RL"));

    // Each radiator carries the radiator label the user chose last (by default
    // "Heizung_Heizkoerper3", 40 x 25.5 at 50 = 1.0 x 50 x 2.5 / its text height 2.5). Its
    // symbol's room is its measured width plus the symbol distance of 300: 1300 for 1000 long
    // radiators, 1500 for 1200 long ones, less than the label's 2000 + 2 x 25, so the label is
    // narrowed across to the room less 25 on either side and centred on the radiator, 1400
    // above its storey's floor.
    std::vector<Reference> labels = blocks("Heizung_Heizkoerper3");
    ASSERT_EQ(labels.size(), 9u);
    std::size_t checked = 0;
    for (int i = 1; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            for (int slot = 0; slot < 2; ++slot) {
                SG::tSymbol& radiator = m_doc.getSymbol({i, j, 1, slot});
                if (!radiator.hasBlockName())
                    continue;
                SCOPED_TRACE(testing::Message() << i << " " << j << " " << slot);
                const double room = radiator.getRadiatorData()->length + 300;
                const double sx = 50 * (room - 50) / 2000;
                const Point3d at(radiator.drawState.insertionPoint.x - 40 * sx / 2,
                                 1600 + 3000 * i + 1400, 0);
                const auto label =
                    std::find_if(labels.begin(), labels.end(),
                                 [&](const Reference& r) { return r.at.isEqualTo(at); });
                ASSERT_NE(label, labels.end()) << at.x << " " << at.y;
                host::db::ObjectPtr<host::db::BlockReference> ref(label->id);
                ASSERT_TRUE(ref);
                EXPECT_NEAR(ref->scaleFactors().sx, sx, 1e-9);
                EXPECT_DOUBLE_EQ(ref->scaleFactors().sy, 50);
                ++checked;
            }
    EXPECT_EQ(checked, 9u);
    EXPECT_EQ(openEnds(), "");
    // The flow main of each strand turns up under its strand valve, too close to it for a
    // full-size bend (as with two sockets above): the fittings pass marks the smaller bends.
    std::vector<Point3d> smallBends;
    for (int k = 0; k < 4; ++k)
        smallBends.push_back({m_doc.getStrangData(k).axisX[0], m.y + 1625 + 100 * k, 0});
    EXPECT_EQ(fittingWarnings(), pointList(smallBends));

    // Drawn again, the scheme with its labels replaces itself.
    const std::size_t count = modelSpace().size();
    ASSERT_TRUE(m_doc.getDrawing()->Draw(options));
    EXPECT_EQ(modelSpace().size(), count);
    EXPECT_EQ(blocks("Heizung_Heizkoerper3").size(), 9u);
    checkWithIndependentReader("tvx_heating_four_circuits.dxf");
}

namespace {

// Boiler, buffer tank and main manifold side by side in the basement, the tank between the
// other two. All x are relative to the manifold's point M: the generator socket's flow and
// return lanes, and the return lane of the strands' socket beside it.
struct BufferTankRow {
    const char* name;
    int manifoldSlot, boilerSlot;
    double flowLane, returnLane, neighbourReturn;
};

class SgHeatingBufferTankTest : public SgHeatingSchemeTest,
                                public testing::WithParamInterface<BufferTankRow> {};

} // namespace

TEST_P(SgHeatingBufferTankTest, TheTankIsSetIntoThePipesBetweenTheBoilerAndTheManifold)
{
    const BufferTankRow& row = GetParam();
    m_doc.getSymbol({0, 0, 0, row.boilerSlot}).setBlockName("X_KESSELKomponente_V");
    m_doc.getSymbol({0, 0, 0, 1}).setBlockName("H_PUFFERSPEICHER");
    m_doc.getSymbol({0, 0, 0, row.manifoldSlot}).setBlockName("H_MainManifold");
    // The pipes between the manifold and the boiler are 42 wide.
    SG::tSymbol& manifold = m_doc.getSymbol({0, 0, 0, row.manifoldSlot});
    SG::tSymbol& boiler = m_doc.getSymbol({0, 0, 0, row.boilerSlot});
    for (SG::tSymbol* symbol : {&manifold, &boiler}) {
        for (SG::tSection* section : {&symbol->Section0, &symbol->Section1})
            section->Dim[0] = section->Dim[1] = 42;
    }
    // The tank's label as a label file of the user's may hold it, with a text: the shipped one
    // holds only an empty text, and an empty label is not drawn.
    std::vector<std::unique_ptr<host::db::Entity>> label;
    label.push_back(std::make_unique<host::db::AttributeDefinition>(
        Point3d(0.3, 0.3, 0), "Puffer 500 l", "TEXT", "TEXT", 1.0));
    label.push_back(std::make_unique<host::db::Line>(Point3d(0, 0, 0), Point3d(6, 1.6, 0)));
    defineBlock("Pufferspeicher_Handwerker", std::move(label));
    SG::tDrawOptions options;
    options.drawLabels = 1;
    ASSERT_TRUE(m_doc.getDrawing()->Draw(options));

    const Point3d m = manifold.drawState.insertionPoint;
    const Point3d g = boiler.drawState.insertionPoint;
    EXPECT_EQ(m.y, 1600);
    // The generator's flow pipe runs level 1450 above M from its lane to the boiler's flow
    // point (100, 600); the return header runs 100 above M. The tank (0.3185 x 0.637) is
    // stretched to reach from the header to the flow pipe: 1350 high, so 675 wide, and stands
    // midway between the generator's two lanes.
    const double flowY = m.y + 1450, returnY = m.y + 100;
    const double middle = m.x + (row.flowLane + row.returnLane) / 2;
    const std::vector<Reference> tanks = blocks("H_PUFFERSPEICHER");
    ASSERT_EQ(tanks.size(), 1u);
    EXPECT_TRUE(tanks[0].at.isEqualTo({middle, returnY, 0}));
    host::db::ObjectPtr<host::db::BlockReference> tank(tanks[0].id);
    ASSERT_TRUE(tank);
    EXPECT_NEAR(tank->scaleFactors().sx, 1350 / 0.637, 1e-6);
    const auto box = tank->getGeomExtents();
    ASSERT_TRUE(box);
    EXPECT_LT(box->minPoint().distanceTo({middle - 337.5, returnY, 0}), 1e-6);
    EXPECT_LT(box->maxPoint().distanceTo({middle + 337.5, flowY, 0}), 1e-6);
    tank.close();

    // Both pipes are cut at the tank's sides: a piece on either side ends there, and none
    // runs through it.
    auto nearSide = [&](double x) {
        return std::abs(x - (middle - 337.5)) < std::abs(x - (middle + 337.5)) ? middle - 337.5
                                                                               : middle + 337.5;
    };
    auto farSide = [&](double x) { return 2 * middle - nearSide(x); };
    const double lane = m.x + row.flowLane, boilerFlow = g.x + 100;
    const double header = m.x + row.neighbourReturn, returnLane = m.x + row.returnLane;
    EXPECT_TRUE(covered({lane, flowY, 0}, {nearSide(lane), flowY, 0}, "_VL"));
    EXPECT_TRUE(covered({farSide(lane), flowY, 0}, {boilerFlow, flowY, 0}, "_VL"));
    EXPECT_TRUE(covered({header, returnY, 0}, {nearSide(header), returnY, 0}, "_RL"));
    EXPECT_TRUE(covered({farSide(header), returnY, 0}, {returnLane, returnY, 0}, "_RL"));
    EXPECT_FALSE(covered({middle - 337.5, flowY, 0}, {middle + 337.5, flowY, 0}, "_VL"));
    EXPECT_FALSE(covered({middle - 337.5, returnY, 0}, {middle + 337.5, returnY, 0}, "_RL"));
    for (double x : {middle - 337.5, middle + 337.5})
        EXPECT_FALSE(lineAt({x, returnY, 0}, "_RL").isNull()) << x;
    // The flow pipe's piece cut off keeps the pipe's dimension.
    const ObjectId flowPieces[] = {lineAt({middle - 337.5, flowY, 0}, "_VL"),
                                   lineAt({middle + 337.5, flowY, 0}, "_VL")};
    EXPECT_NE(flowPieces[0], flowPieces[1]);
    for (const ObjectId& piece : flowPieces) {
        ASSERT_FALSE(piece.isNull());
        const host::db::ResultBuffer dimension = xdata(piece, "TVX_HZ_ANS");
        ASSERT_EQ(dimension.size(), 4u);
        EXPECT_EQ(dimension[2].asInt(), 42);
    }

    // Its label stands 100 above the moved tank.
    const std::vector<Reference> labels = blocks("Pufferspeicher_Handwerker");
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_TRUE(labels[0].at.isEqualTo({middle, flowY + 100, 0}));
    EXPECT_EQ(openEnds(), "");

    // Drawn again, the scheme replaces itself.
    const std::size_t count = modelSpace().size();
    ASSERT_TRUE(m_doc.getDrawing()->Draw(options));
    EXPECT_EQ(modelSpace().size(), count);
    EXPECT_EQ(blocks("H_PUFFERSPEICHER").size(), 1u);
    checkWithIndependentReader(row.manifoldSlot == 2 ? "tvx_heating_buffer_tank_after.dxf"
                                                     : "tvx_heating_buffer_tank_before.dxf");
}

INSTANTIATE_TEST_SUITE_P(
    BothSides, SgHeatingBufferTankTest,
    testing::Values(
        // M is not the side's first symbol, so its sockets start 500 right of it; the boiler's
        // socket comes last, its return lane 1100 further right than usual.
        BufferTankRow{"ManifoldOutermost", 2, 0, 1000, 1200 + 1100, 700},
        // Its sockets start at M; the boiler's comes first, its return lane 1200 further left.
        BufferTankRow{"ManifoldNextToTheStrand", 0, 2, 0, 200 - 1200, 700}),
    [](const testing::TestParamInfo<BufferTankRow>& info) { return info.param.name; });
