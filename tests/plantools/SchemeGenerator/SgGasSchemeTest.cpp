// A gas scheme drawn by the gas drawing from end to end: the main shut-off device in the
// basement and a gas heater behind its shut-off valve on each of two storeys; and the checks of
// the building entry.
#include "plantools/SchemeGenerator/CSgDrawingGas.h"
#include "tests/plantools/SchemeGenerator/TradeSchemeFixture.h"

using host::db::ObjectId;
using host::geom::Point3d;

namespace {

class SgGasSchemeTest : public TradeSchemeFixture {
protected:
    void SetUp() override
    {
        TradeSchemeFixture::SetUp();
        defineSymbol("G_HAE", 4, 8, {{"G_1", {0, 8, 0}}});
        defineSymbol("G_AH", 4, 4, {{"G_1", {-4, 0, 0}}, {"G_2", {4, 0, 0}}});
        defineSymbol("G_GZE", 8, 8, {{"G_1", {-4, 8, 0}}, {"G_2", {4, 8, 0}}});
        defineSymbol("X_KWH_V", 200, 500, {{"G_1", {0, 0, 0}}});
        newScheme(3);
        m_doc.getSymbol({0, 0, 0, 0}).setBlockName("G_HAE");
        for (int i = 1; i < 3; ++i) {
            m_doc.getSymbol({i, 0, 1, 0}).setBlockName("G_GZE");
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
    EXPECT_TRUE(covered({riser, 1608, 0}, {riser, F(2) + 8, 0}, "ZEICHNEN_GAS"));
    EXPECT_FALSE(covered({riser, F(2) + 8, 0}, {riser, F(2) + 500, 0}, "ZEICHNEN_GAS"));

    // Each upper storey: meter, shut-off valve and gas heater in this order from the riser,
    // on the storey's floor, the heater fed from the valve.
    const std::vector<Reference> meters = blocks("G_GZE");
    const std::vector<Reference> valves = blocks("G_AH");
    const std::vector<Reference> heaters = blocks("X_KWH_V");
    ASSERT_EQ(meters.size(), 2u);
    ASSERT_EQ(valves.size(), 2u);
    ASSERT_EQ(heaters.size(), 2u);
    for (std::size_t k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        const double floor = F(1 + static_cast<int>(k));
        EXPECT_EQ(meters[k].at.y, floor);
        EXPECT_EQ(valves[k].at.y, floor);
        EXPECT_EQ(heaters[k].at.y, floor);
        EXPECT_LT(riser, meters[k].at.x);
        EXPECT_LT(meters[k].at.x, valves[k].at.x);
        EXPECT_LT(valves[k].at.x, heaters[k].at.x);
        EXPECT_TRUE(
            covered({riser, floor + 8, 0}, {meters[k].at.x - 3, floor + 8, 0}, "ZEICHNEN_GAS"));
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
    EXPECT_TRUE(blocks("Error").empty());

    // Drawn again, the scheme replaces itself.
    const std::size_t count = modelSpace().size();
    ASSERT_TRUE(m_doc.getDrawing()->Draw(options));
    EXPECT_EQ(modelSpace().size(), count);
    EXPECT_EQ(blocks("G_HAE").size(), 1u);
    EXPECT_EQ(blocks("G_AH_TAE").size(), 2u);
    checkWithIndependentReader("tvx_gas_scheme.dxf");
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
    // library draws its blocks.
    defineSymbol("G_AH_TAE", 3.125, 4, {});
    defineSymbol("G_AEH", 200, 75, {});
    const ObjectId straight = drawing->insertGasShutoffBlock({100, 200, 0}, 0.5, 1, 1, 0);
    const ObjectId angle = drawing->insertGasShutoffBlock({300, 200, 0}, 0.0, 0, 0, 0);
    EXPECT_TRUE(drawing->insertGasShutoffBlock({0, 0, 0}, 0.0, 1, 2, 0).isNull())
        << "no G_AH_GS block here";
    ASSERT_EQ(blocks("G_AH_TAE").size(), 1u);
    ASSERT_EQ(blocks("G_AEH").size(), 1u);
    host::db::ObjectPtr<host::db::BlockReference> a(straight);
    host::db::ObjectPtr<host::db::BlockReference> b(angle);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->rotation(), 0.5);
    // Both 6.25 * 25 = 156.25 wide: half the symbol scale for the block in symbol units,
    // 156.25 / 400 for the other; the angle form mirrored on the left side.
    EXPECT_EQ(a->scaleFactors().sx, 25);
    EXPECT_EQ(a->scaleFactors().sy, 25);
    EXPECT_EQ(b->scaleFactors().sx, -0.390625);
    EXPECT_EQ(b->scaleFactors().sy, 0.390625);
    EXPECT_NE(a->layer().find("GAS"), std::string::npos);
}

TEST_F(SgGasSchemeTest, AMultiGasMeterRowFeedsEachStoreyThroughItsOwnMeter)
{
    // The meter row's block: a meter body between its inlet joint (P1, below left) and its
    // outlet (P2, above right), 400 wide.
    defineSymbol("G_VB", 10, 10, {{"P1", {0, -10, 0}}});
    std::vector<std::unique_ptr<host::db::Entity>> parts;
    parts.push_back(
        std::make_unique<host::db::Line>(Point3d(-200, -300, 0), Point3d(200, -300, 0)));
    parts.push_back(std::make_unique<host::db::Line>(Point3d(-200, 300, 0), Point3d(200, 300, 0)));
    parts.push_back(
        std::make_unique<host::db::BlockReference>(Point3d(0, 0, 0), db().findBlock("G_GZE")));
    parts.push_back(
        std::make_unique<host::db::BlockReference>(Point3d(-100, -300, 0), db().findBlock("G_VB")));
    parts.push_back(std::make_unique<host::db::AttributeDefinition>(Point3d(-100, -300, 0), "",
                                                                    "P1", "P1", 10.0));
    parts.push_back(std::make_unique<host::db::AttributeDefinition>(Point3d(100, 300, 0), "", "P2",
                                                                    "P2", 10.0));
    defineBlock("EINROHR_ECK_VERT", std::move(parts));
    // The house entry in the basement behind the main shut-off, then the multi gas meter; a gas
    // heater on each of three storeys.
    newScheme(4);
    m_doc.getSymbol({0, 0, 0, 0}).setBlockName("G_HAE");
    m_doc.getSymbol({0, 0, 0, 1}).setBlockName("MultiGasMeter");
    for (int i = 1; i < 4; ++i)
        m_doc.getSymbol({i, 0, 1, 0}).setBlockName("X_KWH_V");
    m_doc.settings.DrawSheetFormat = 0;
    SG::tDrawOptions options;
    ASSERT_TRUE(m_doc.getDrawing()->Draw(options));

    // Hand-computed from the row's first meter body at B: the meters stand 400 apart (their
    // block's width) on the basement floor, one per storey from the top storey down. Each
    // outlet (B.x + 100 + 400 k, 1900) rises 500 + 70 n (n = 3, 2, 1 for the storeys 3, 2, 1)
    // and runs across to its own riser, 70 apart from the strand's gas axis A on, which rises
    // to its storey's branch 25 below the floor; the heater there is fed from it.
    const std::vector<Reference> meters = blocks("G_GZE");
    ASSERT_EQ(meters.size(), 3u);
    const Point3d b = meters[0].at;
    EXPECT_EQ(b.y, 1600);
    const double a = m_doc.getStrangData(0).axisX[0];
    auto F = [](int i) { return 1600.0 + 3000 * i; };
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        const int storey = 3 - k;
        EXPECT_TRUE(meters[static_cast<std::size_t>(k)].at.isEqualTo({b.x + 400 * k, 1600, 0}));
        const double outlet = b.x + 100 + 400 * k;
        const double level = 1900 + 500 + 70 * storey;
        const double riser = a + 70 * k;
        EXPECT_TRUE(covered({outlet, 1900, 0}, {outlet, level, 0}, "ZEICHNEN_GAS"));
        EXPECT_TRUE(covered({outlet, level, 0}, {riser, level, 0}, "ZEICHNEN_GAS"));
        EXPECT_TRUE(covered({riser, level, 0}, {riser, F(storey) - 25, 0}, "ZEICHNEN_GAS"));
        EXPECT_FALSE(
            covered({riser, F(storey) - 25, 0}, {riser, F(storey) + 500, 0}, "ZEICHNEN_GAS"));
    }
    EXPECT_EQ(blocks("X_KWH_V").size(), 3u);
    EXPECT_EQ(blocks("G_AH_TAE").size(), 3u);
    EXPECT_TRUE(blocks("Error").empty());
    checkWithIndependentReader("tvx_gas_multi_meter_scheme.dxf");
}
