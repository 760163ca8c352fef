// A gas scheme drawn by the gas drawing from end to end: the main shut-off device in the
// basement and a gas heater behind its shut-off valve on each of two storeys; and the checks of
// the building entry.
#include "plantools/SchemeGenerator/drawing/CSgDrawingGas.h"
#include "tests/plantools/SchemeGenerator/SymbolBlocks.h"
#include "tests/plantools/SchemeGenerator/drawing/TradeSchemeFixture.h"

using host::db::ObjectId;
using host::geom::Point3d;

namespace {

class SgGasSchemeTest : public TradeSchemeFixture {
protected:
    void SetUp() override
    {
        TradeSchemeFixture::SetUp();
        ASSERT_TRUE(loadModuleBlocks());
        defineSymbol("G_HAE", 4, 8, {{"G_1", {0, 8, 0}}});
        defineSymbol("G_AH", 4, 4, {{"G_1", {-4, 0, 0}}, {"G_2", {4, 0, 0}}});
        // The meter row's shut-off and body as the symbol library ships them.
        for (const char* name : {"G_AEH", "G_GZE"})
            ASSERT_TRUE(loadLibraryBlock("Gas", name)) << name;
        defineSymbol("X_KWH_V", 200, 500, {{"G_1", {0, 0, 0}}});
        newScheme(3);
        m_doc.getSymbol({0, 0, 0, 0}).setBlockName("G_HAE");
        for (int i = 1; i < 3; ++i) {
            SG::tSymbol& meter = m_doc.getSymbol({i, 0, 1, 0});
            meter.setBlockName("G_GZE");
            *meter.getGasMeterData() = SG::tGasMeterData{};
            m_doc.getSymbol({i, 0, 1, 1}).setBlockName("G_AH");
            SG::tSymbol& heater = m_doc.getSymbol({i, 0, 1, 2});
            heater.setBlockName("X_KWH_V");
            heater.Section1.Length = 0.75;
            heater.Section1.Dim[0] = 20;
            heater.Section1.AddBend90Count = 2;
        }
        m_doc.settings.DrawSheetFormat = 0;
    }
    // A gas scheme of storeys 3000 high from the basement and one strand.
    void newScheme(int storeys)
    {
        m_doc.newScheme(CSgFiler::kGas);
        for (int i = 0; i < storeys; ++i) {
            m_doc.insertStorey(i);
            m_doc.getStorey(i).Height = 3000;
            m_doc.getStorey(i).Bodenaufbau = 100;
            m_doc.getStorey(i).Deckendicke = 200;
        }
        m_doc.insertStrang(0);
        m_doc.getStrangData(0).Name = "Strang 1";
    }
};

} // namespace

TEST_F(SgGasSchemeTest, TheMainShutoffFeedsTwoStoreysThroughMetersAndValves)
{
    CSgDrawing* drawing = m_doc.getDrawing();
    ASSERT_NE(dynamic_cast<CSgDrawingGas*>(drawing), nullptr);
    ASSERT_EQ(drawing->media, (std::vector<int>{8192}));
    SG::tDrawOptions options;
    ASSERT_TRUE(drawing->Draw(options));

    // Hand-computed. Storeys from y 1500, 3000 high: floor F = 1600 + 3000 i. The strand
    // starts at 2312.5; its left width is 300 (outer) + 500 + 300 + 8 (the main shut-off
    // device, 8 wide at the unit scale), so the gas riser stands at 3420.5 and the device
    // 200 + 300 + 4 left of it, on the basement floor.
    const double riser = 3420.5;
    auto F = [](int i) { return 1600.0 + 3000 * i; };
    const std::vector<Reference> shutoffs = blocks("G_HAE");
    ASSERT_EQ(shutoffs.size(), 1u);
    EXPECT_TRUE(shutoffs[0].at.isEqualTo({2916.5, 1600, 0}));
    EXPECT_NE(shutoffs[0].layer.find("SYMBOLE"), std::string::npos);
    // From its outlet (0, 8) the gas runs across to the riser and up to the top storey.
    EXPECT_TRUE(covered({2916.5, 1608, 0}, {riser, 1608, 0}, "ZEICHNEN_GAS"));
    EXPECT_TRUE(covered({riser, 1608, 0}, {riser, F(2), 0}, "ZEICHNEN_GAS"));
    EXPECT_FALSE(covered({riser, F(2), 0}, {riser, F(2) + 500, 0}, "ZEICHNEN_GAS"));

    // Each upper storey: the meter row, the shut-off valve and the gas heater in this order from
    // the riser, on the storey's floor, the heater fed from the valve. The row stands at the
    // meter's point M: the angle shut-off (pins P1 (-200, 0), P2 (0, -200)) at M, unmirrored on
    // the right side, and the meter body (pins (-300, 0), (300, 0)) hung on its outlet by its
    // P1, so at M + (300, -200). The gas comes along the floor to the shut-off's inlet
    // M - (200, 0) and leaves from the body's outlet M + (600, -200) through a stub of 100 and
    // up to the floor again towards the valve.
    const std::vector<Reference> shutoffValves = blocks("G_AEH");
    const std::vector<Reference> meters = blocks("G_GZE");
    const std::vector<Reference> valves = blocks("G_AH");
    const std::vector<Reference> heaters = blocks("X_KWH_V");
    ASSERT_EQ(shutoffValves.size(), 2u);
    ASSERT_EQ(meters.size(), 2u);
    ASSERT_EQ(valves.size(), 2u);
    ASSERT_EQ(heaters.size(), 2u);
    for (std::size_t k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        const double floor = F(1 + static_cast<int>(k));
        const Point3d m =
            m_doc.getSymbol({1 + static_cast<int>(k), 0, 1, 0}).drawState.insertionPoint;
        EXPECT_EQ(m.y, floor);
        EXPECT_TRUE(shutoffValves[k].at.isEqualTo(m));
        EXPECT_TRUE(meters[k].at.isEqualTo({m.x + 300, floor - 200, 0}));
        EXPECT_NE(meters[k].layer.find("SYMBOLE_GAS"), std::string::npos);
        EXPECT_EQ(valves[k].at.y, floor);
        EXPECT_EQ(heaters[k].at.y, floor);
        EXPECT_LT(riser, m.x - 200);
        EXPECT_LT(m.x + 700, valves[k].at.x);
        EXPECT_LT(valves[k].at.x, heaters[k].at.x);
        EXPECT_TRUE(covered({riser, floor, 0}, {m.x - 200, floor, 0}, "ZEICHNEN_GAS"));
        EXPECT_TRUE(
            covered({m.x + 600, floor - 200, 0}, {m.x + 700, floor - 200, 0}, "ZEICHNEN_GAS"));
        EXPECT_TRUE(covered({m.x + 700, floor - 200, 0}, {m.x + 700, floor, 0}, "ZEICHNEN_GAS"));
        EXPECT_TRUE(covered({m.x + 700, floor, 0}, {valves[k].at.x, floor, 0}, "ZEICHNEN_GAS"));
        EXPECT_FALSE(covered({m.x - 200, floor, 0}, {m.x + 700, floor, 0}, "ZEICHNEN_GAS"))
            << "no pipe through the row";
        EXPECT_FALSE(lineAt(heaters[k].at, "ZEICHNEN_GAS").isNull());
    }
    // The heaters' own shut-offs with thermal release sit in their connection lines, turned
    // upright and as long as an armature takes (6.25 * 25 = 156.25) whatever the block's size.
    const std::vector<Reference> own = blocks("G_AH_TAE");
    ASSERT_EQ(own.size(), 2u);
    for (std::size_t k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(own[k].at.x, heaters[k].at.x);
        EXPECT_LT(own[k].at.y, heaters[k].at.y);
        EXPECT_GT(own[k].at.y, heaters[k].at.y - 50);
        host::db::ObjectPtr<host::db::BlockReference> ref(own[k].id);
        ASSERT_TRUE(ref);
        const auto box = ref->getGeomExtents();
        ASSERT_TRUE(box);
        // Its attribute texts count into the width fitted, not into the drawn lines.
        EXPECT_LE(box->maxPoint().y - box->minPoint().y, 156.25);
        EXPECT_GT(box->maxPoint().y - box->minPoint().y, 150);
    }

    // The heater's connection carries its section.
    const ObjectId stub = lineAt(heaters[0].at, "ZEICHNEN_GAS");
    const host::db::ResultBuffer component = xdata(stub, "TVX_GAS_BT");
    ASSERT_EQ(component.size(), 10u);
    EXPECT_EQ(component[1].asInt(), 3);
    EXPECT_EQ(component[8].asDouble(), 0.75);
    const host::db::ResultBuffer section = xdata(stub, "TVX_GAS_TS");
    ASSERT_EQ(section.size(), 8u);
    EXPECT_EQ(section[4].asInt(), 20);
    EXPECT_EQ(section[5].asInt(), 2);
    EXPECT_EQ(section[7].asInt(), -1);
    EXPECT_EQ(openEnds(), "");

    // Drawn again, the scheme replaces itself.
    const std::size_t count = modelSpace().size();
    ASSERT_TRUE(m_doc.getDrawing()->Draw(options));
    EXPECT_EQ(modelSpace().size(), count);
    EXPECT_EQ(blocks("G_HAE").size(), 1u);
    EXPECT_EQ(blocks("G_AH_TAE").size(), 2u);
    checkWithIndependentReader("tvx_gas_scheme.dxf");
}

TEST_F(SgGasSchemeTest, AMeterWhoseRowCannotBeDrawnIsStillReplacedByARedraw)
{
    // Without its data the meter's row is not drawn; the riser chain then sets the meter's own
    // block, which must stand on a scheme layer like everything else the meter leaves.
    for (int i = 1; i < 3; ++i)
        m_doc.getSymbol({i, 0, 1, 0}).freeDataBlock();
    SG::tDrawOptions options;
    ASSERT_TRUE(m_doc.getDrawing()->Draw(options));
    const std::vector<Reference> meters = blocks("G_GZE");
    ASSERT_EQ(meters.size(), 2u);
    for (const Reference& meter : meters)
        EXPECT_NE(meter.layer.find("SYMBOLE_GAS"), std::string::npos) << meter.layer;
    const std::size_t count = modelSpace().size();
    ASSERT_TRUE(m_doc.getDrawing()->Draw(options));
    EXPECT_EQ(modelSpace().size(), count);
    EXPECT_EQ(blocks("G_GZE").size(), 2u);
}

TEST_F(SgGasSchemeTest, TheOrderWhereGasEntersTheBuildingIsChecked)
{
    struct Row {
        const char* name;
        std::vector<const char*> side;
        const char* message;
        int failingSlot;
    };
    const char* order = "Diese Symbolreihenfolge kann nicht gezeichnet werden.";
    const Row rows[] = {
        {"outside, meter, shut-off", {"OutsideBuilding", "G_GZE", "G_HAE"}, "", -1},
        {"outside, shut-off, meter", {"OutsideBuilding", "G_HAE", "G_GZE"}, order, 0},
        {"a valve between meter and shut-off",
         {"OutsideBuilding", "G_GZE", "G_AH", "G_HAE"},
         order,
         0},
        {"no meter", {"OutsideBuilding", "G_HAE"}, "HAE oder Gaszähler wurde nicht angegeben.", 0},
        {"with a multi gas meter",
         {"OutsideBuilding", "G_GZE", "G_HAE", "MultiGasMeter"},
         "Ein Multi-Gaszähler wird in dieser Kombination nicht unterstüzt.",
         0},
        {"a tank outside", {"OutsideBuilding", "G_HAE", "G_FLUEBEH1_TRF"}, "", -1},
        {"a tank not last", {"G_HAE", "G_FLUEBEH1_TRF", "G_AH"}, order, 1},
        {"two tanks", {"G_HAE", "G_FLUEBEH1_TRF", "G_FLUEBEH2_TRF"}, order, 1},
        {"no shut-off", {"G_GZE"}, "Es fehlt eine Hauptabsperreinrichtung (HAE).", -2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CSgFiler doc;
        doc.newScheme(CSgFiler::kGas);
        doc.insertStorey(0);
        doc.getStorey(0).Height = 3000;
        doc.insertStrang(0);
        for (std::size_t k = 0; k < row.side.size(); ++k)
            doc.getSymbol({0, 0, 0, static_cast<int>(k)}).setBlockName(row.side[k]);
        CSgDrawing* drawing = doc.getDrawing();
        ASSERT_TRUE(drawing->prepare());
        drawing->getSymbols(true);
        CString message;
        SG::tSymbolPos position(9, 9, 9, 9);
        EXPECT_EQ(drawing->validate(message, position), *row.message == 0);
        EXPECT_EQ(message, row.message);
        if (row.failingSlot >= 0)
            EXPECT_EQ(position, SG::tSymbolPos(0, 0, 0, row.failingSlot));
        else
            EXPECT_EQ(position, SG::tSymbolPos(9, 9, 9, 9));
    }
}

TEST_F(SgGasSchemeTest, ShutoffBlocksAreChosenByFormAndShutoff)
{
    CSgDrawing* drawing = m_doc.getDrawing();
    ASSERT_TRUE(drawing->prepare());
    // G_AH_TAE drawn in symbol units (6.25 wide); G_AEH at full drawing size, as the shipped
    // library draws it (250 wide from its inlet stub at -200 to its body's edge at 50).
    defineSymbol("G_AH_TAE", 3.125, 4, {});
    const ObjectId straight = drawing->insertGasShutoffBlock({100, 200, 0}, 0.5, 1, 1, 0);
    const ObjectId angle = drawing->insertGasShutoffBlock({300, 200, 0}, 0.0, 0, 0, 0);
    EXPECT_FALSE(drawing->insertGasShutoffBlock({0, 0, 0}, 0.0, 1, 2, 0).isNull())
        << "G_AH_GS from the symbol library";
    EXPECT_EQ(blocks("G_AH_GS").size(), 1u);
    ASSERT_EQ(blocks("G_AH_TAE").size(), 1u);
    ASSERT_EQ(blocks("G_AEH").size(), 1u);
    host::db::ObjectPtr<host::db::BlockReference> a(straight);
    host::db::ObjectPtr<host::db::BlockReference> b(angle);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->rotation(), 0.5);
    // Both 6.25 * 25 = 156.25 wide: half the symbol scale for the block in symbol units,
    // 156.25 / 250 for the other; the angle form mirrored on the left side.
    EXPECT_EQ(a->scaleFactors().sx, 25);
    EXPECT_EQ(a->scaleFactors().sy, 25);
    EXPECT_EQ(b->scaleFactors().sx, -0.625);
    EXPECT_EQ(b->scaleFactors().sy, 0.625);
    EXPECT_NE(a->layer().find("GAS"), std::string::npos);
}

TEST_F(SgGasSchemeTest, TheHouseEntryFeedsARowOfThreeMetersFromTheShippedMeterBlock)
{
    // The house entry in the basement: the main shut-off, then the multi gas meter (one-pipe,
    // no options: the shipped "EINROHR_ECK_VERT"); a gas heater on each of three storeys.
    newScheme(4);
    m_doc.getSymbol({0, 0, 0, 0}).setBlockName("G_HAE");
    SG::tSymbol& row = m_doc.getSymbol({0, 0, 0, 1});
    row.setBlockName("MultiGasMeter");
    *row.getGasMeterData() = SG::tGasMeterData{};
    for (int i = 1; i < 4; ++i)
        m_doc.getSymbol({i, 0, 1, 0}).setBlockName("X_KWH_V");
    m_doc.settings.DrawSheetFormat = 0;
    SG::tDrawOptions options;
    ASSERT_TRUE(m_doc.getDrawing()->Draw(options));

    // Hand-computed from the shipped block, set at B = the row's point on the basement floor,
    // 600 apart (the connection piece "G_VB" is the widest part, its header from (-300, 0) to
    // (300, 0)), one meter per storey from the top storey down. Each meter is exploded: the
    // connection piece at B + (600 k, 0), the meter body at half size at B + (100 + 600 k, 350),
    // the outlet at B + (100 + 600 k, 500). The outlet rises 500 + 70 x 3 less 70 per meter of
    // the strand before it and runs across to its own riser, 70 apart from the strand's gas
    // axis A on, which rises to its storey's branch 25 below the floor.
    const Point3d b = row.drawState.insertionPoint;
    EXPECT_EQ(b.y, 1600);
    const std::vector<Reference> joints = blocks("G_VB");
    const std::vector<Reference> meters = blocks("G_GZE");
    ASSERT_EQ(joints.size(), 3u);
    ASSERT_EQ(meters.size(), 3u);
    EXPECT_TRUE(blocks("EINROHR_ECK_VERT").empty()) << "the meters are exploded";
    const double a = m_doc.getStrangData(0).axisX[0];
    auto F = [](int i) { return 1600.0 + 3000 * i; };
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        const int storey = 3 - k;
        const std::size_t i = static_cast<std::size_t>(k);
        EXPECT_TRUE(joints[i].at.isEqualTo({b.x + 600 * k, b.y, 0}));
        EXPECT_TRUE(meters[i].at.isEqualTo({b.x + 100 + 600 * k, b.y + 350, 0}));
        EXPECT_NE(meters[i].layer, "0");
        const double outlet = b.x + 100 + 600 * k;
        const double level = b.y + 500 + 500 + 70 * 3 - 70 * k;
        const double riser = a + 70 * k;
        EXPECT_TRUE(covered({outlet, b.y + 500, 0}, {outlet, level, 0}, "ZEICHNEN_GAS"));
        EXPECT_TRUE(covered({outlet, level, 0}, {riser, level, 0}, "ZEICHNEN_GAS"));
        EXPECT_TRUE(covered({riser, level, 0}, {riser, F(storey) - 25, 0}, "ZEICHNEN_GAS"));
        EXPECT_FALSE(
            covered({riser, F(storey) - 25, 0}, {riser, F(storey) + 500, 0}, "ZEICHNEN_GAS"));
    }
    // The main shut-off stands right of the row, nearer to the strand: it feeds the header of
    // the last meter at its right end B + (1500, 0) from its connection (0, 8).
    const std::vector<Reference> entry = blocks("G_HAE");
    ASSERT_EQ(entry.size(), 1u);
    EXPECT_GT(entry[0].at.x, b.x + 1500);
    EXPECT_FALSE(
        findLine({b.x + 1500, b.y, 0}, entry[0].at + host::geom::Vector3d(0, 8, 0), "ZEICHNEN_GAS")
            .isNull());
    EXPECT_EQ(blocks("X_KWH_V").size(), 3u);
    EXPECT_EQ(blocks("G_AH_TAE").size(), 3u);
    EXPECT_EQ(openEnds(), "");

    // Drawn again, the row replaces itself: nothing it inserted is left behind.
    const std::size_t count = modelSpace().size();
    ASSERT_TRUE(m_doc.getDrawing()->Draw(options));
    EXPECT_EQ(modelSpace().size(), count);
    EXPECT_EQ(blocks("G_GZE").size(), 3u);
    EXPECT_TRUE(row.drawState.insertionPoint.isEqualTo(b));
    checkWithIndependentReader("tvx_gas_meter_row_from_house_entry.dxf");
}
