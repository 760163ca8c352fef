// The stored form of a scheme: round trips of every trade through tree, file, settings text and
// drawing, the version rule, older schemes, and hostile input.
#include "plantools/SchemeGenerator/CSgFiler.h"

#include "platform/basekit/CNode.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Line.h"
#include "tests/platform/host/dxf/DxfRoundTrip.h"
#include "tests/platform/win/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>

using namespace SG;

namespace {

// Created on first use and shared by the tests of this run, so each test needs its own file names;
// fehlt.scheme must not be created by any of them.
const win::test::TempDir& tempDir()
{
    static const win::test::TempDir dir;
    return dir;
}

// Turns a whole document into text, so that two documents can be compared in one step. buildTree
// hands over a tree the caller has to delete.
CString treeTextOf(const CSgFiler& doc)
{
    std::unique_ptr<basekit::CNode> tree(doc.buildTree());
    CString text;
    tree->WriteToString(text);
    return text;
}

// Gives the text of a small tree of its own. Some fields hold such a text as their value, so its
// line breaks and angle brackets must survive being stored inside the outer tree.
CString subTree(const char* name, const char* leaf, const char* value)
{
    basekit::CNode node(name);
    node.AddLeaf(leaf, value);
    CString text;
    node.WriteToString(text);
    return text;
}

// The working drawing with one line whose handle symbols can link to.
struct PlanDrawing {
    host::db::Database db;
    CString lineHandle;
    PlanDrawing()
    {
        // Makes db the global working database, against which the reader checks symbol links.
        // Because the destructor sets that global to null, two of these must not overlap.
        host::db::setWorkingDatabase(&db);
        auto id = db.appendToModelSpace(std::make_unique<host::db::Line>(
            host::geom::Point3d(0, 0, 0), host::geom::Point3d(1, 0, 0)));
        lineHandle = CString(id->handle().toString());
    }
    // The destructor body runs before the member db is destroyed, so the global is cleared while
    // the database still exists.
    ~PlanDrawing() { host::db::setWorkingDatabase(nullptr); }
};

// Symbols are addressed by position and need no neighbours: makeScheme fills slots 0, 1 and 3 of
// one side and leaves 2 empty.
void addSymbol(CSgFiler& doc, SG::tSymbolPos pos, const char* block)
{
    doc.getSymbol(pos).setBlockName(block);
}

// A scheme of the trade with two storeys, two strands and symbols on both sides, carrying a
// value other than its default in every stored field the trade knows.
CSgFiler makeScheme(int trade, const CString& linkHandle)
{
    CSgFiler doc;
    doc.newScheme(trade);
    doc.EditionName = "Professional";
    // Two storeys and two strands give the four cells that the positions below use. They are all
    // inserted before references to storeys and strands are taken.
    doc.insertStorey(0);
    doc.insertStorey(1);
    doc.insertStrang(0);
    doc.insertStrang(1);
    SG::tStorey& ground = doc.getStorey(0);
    ground.Height = 2750;
    ground.Abhangdecke = 120;
    ground.Deckendicke = 220;
    ground.LayerKey = "EG";
    ground.Name = "Erdgeschoss";
    // Zero differs from the default here. A writer that skipped zeros, or a reader that took zero
    // for a value not given, would bring the default back.
    doc.getStorey(1).Bodenaufbau = 0;
    // The arguments are storey, then strand; expectTradeValues finds the same cell as
    // storey(0).strands[1].
    SG::tStrang& cell = doc.getStrang(0, 1);
    cell.PipesPos[0] = 2;
    cell.PipesPos[1] = 1;
    cell.DrawR90 = 1;
    cell.Section.Length = 3.25;
    cell.Section.Dim[0] = 32;

    SG::tStrangData& data = doc.getStrangData(1);
    // The colon and the umlaut are part of the check: other stored values use the colon as a
    // separator between their fields.
    data.Name = "Ost: Süd";
    data.Section.Length = 12.5;
    data.Material.UseDefaultMat = 0;
    data.Material.MatInd = 2;
    data.ManifoldSection.AddBend90Count = 3;

    SG::tSettings& s = doc.settings;
    s.ActualStrangInd = 1;
    s.StrangConnMode = 2;
    // The list must not be empty, since the reader resets both material indices of the settings to
    // -1 without one. With two entries the indices 1 and 0 are both valid.
    s.MaterialList = "Cu;PE-X";
    s.MatIndStarr = 1;
    s.MatIndFlex = 0;
    s.DeactivatedList = "3";
    s.SymbolDist = 0.45;
    s.LabelTextHeight = 2.5;
    s.LabelFloorHeight = 1200;
    s.DrawSheetFormat = 0;
    s.DrawSymbolLabels = 0;
    s.ConnectToSupplyChain = 1;
    s.ModuleConfig = "Modul A";
    s.CatId = "KAT-7";
    s.CatManufacturer = "Hersteller";
    s.PageInd = 2;
    s.StrangMaterial.Dim[1] = 20;
    s.KellerMaterial.Length = 4;
    s.StrangLabel = "Strang_Eigen";
    // The entry is itself the text of a tree, so the list tests nesting as well as its length.
    s.GlobalArmatures.Add(subTree("Armature", "Id", "3"));
    s.LastArmaturesId = 3;

    switch (trade) {
    case CSgFiler::kSanitary: {
        addSymbol(doc, {0, 0, 0, 0}, "HouseConnection");
        SG::tHouseConnData& house = *doc.getSymbol({0, 0, 0, 0}).getHouseConnData();
        house.mode = 1;
        house.minPressure = 650000;
        // A small value shows whether the number of decimals written is enough; it is compared
        // exactly after reading.
        house.ceilingDistance = 0.0001;
        house.filterReducerUnit = 2;
        house.booster = 1;
        house.last = 4;
        addSymbol(doc, {0, 0, 0, 1}, "WWB_Direkt");
        doc.getSymbol({0, 0, 0, 1}).getWaterHeaterText() = "TW 300: Keller";
        addSymbol(doc, {0, 0, 0, 3}, "S_WC");
        SG::tSymbol& wc = doc.getSymbol({0, 0, 0, 3});
        // addUsageUnit returns the id that links the symbol to its unit. The first unit of a new
        // scheme gets 1, which expectTradeValues checks. The colon in the name must not be taken
        // for the one between id and name.
        wc.ConsumUnitId = doc.addUsageUnit("Whg 1: EG links");
        wc.Section0.Length = 1.25;
        wc.Section0.Dim[0] = 15;
        wc.Section1.Sewerage[0] = 2;
        // The handle has to name an entity of the drawing that is the working database during
        // reading; otherwise the reader drops the link and the texts differ.
        wc.Hdl2d = linkHandle;
        wc.Pin = 4;
        addSymbol(doc, {1, 1, 1, 0}, "S_VALVE");
        SG::tSymbol& valve = doc.getSymbol({1, 1, 1, 0});
        valve.ConnMode = 2;
        valve.LoopMode[0] = 1;
        valve.LoopMode[1] = 0;
        valve.ValveType = 0;
        valve.ConnSetName = "Satz 2";
        valve.ConsumUnitId = doc.addUsageUnit("Whg 2");
        addSymbol(doc, {1, 1, 1, 2}, "S_PotableWaterConsumer");
        SG::tSymbol& consumer = doc.getSymbol({1, 1, 1, 2});
        consumer.getOwnProps().Height = 450;
        // The brackets inside the value look like a node of the tree, so they must be escaped on
        // writing, and here twice, because the value sits in a tree text that is stored in a tree
        // again.
        consumer.xData = subTree("xData", "Hinweis", "a<b>c");
        SG::tSymbol part;
        part.setBlockName("S_461");
        consumer.appendSubElement(part);
        part.setBlockName("S_Auslaufventil_5LU");
        consumer.appendSubElement(part);
        data.MaxPipeType = 16;
        data.VentBlockName = "S_Luefter";
        data.Valves[1] = 0;
        data.OutletNr = 0;
        s.TraceDistTW = 90;
        s.LoopConnection = 1;
        s.Einbauart = "WHA";
        s.StrangCircValveType = 1;
        s.StoreyCircValveType = 0;
        s.SanitarySTRV = subTree("Ventile", "Typ", "KFR");
        s.SanitaryTSTRV = subTree("Etage", "Typ", "TH");
        break;
    }
    case CSgFiler::kHeating: {
        addSymbol(doc, {0, 0, 0, 0}, "X_KESSELKomponente_V");
        addSymbol(doc, {0, 0, 0, 1}, "X_TE_SIB_V");
        std::int32_t* tank = doc.getSymbol({0, 0, 0, 1}).getHotWaterTankData();
        tank[0] = 2;
        tank[1] = 0;
        addSymbol(doc, {1, 0, 1, 0}, "Radiator");
        SG::tSymbol& radiator = doc.getSymbol({1, 0, 1, 0});
        // The mode becomes part of the block name: "Radiator" with mode 1 is expected back as
        // "Radiator1".
        radiator.setConnMode(1);
        tRadiatorData& r = *radiator.getRadiatorData();
        // The number is the size of the text field. radiatorText has to be given the same size
        // when the field is read, as expectTradeValues does.
        setRadiatorText(r.roomNumber, 16, "1.07");
        setRadiatorText(r.roomName, 64, "Bad: Süd");
        r.roomTemperature = 24;
        r.heatOutput = 1450;
        // The value contains one backslash, the character that starts escapes in the tree text, so
        // it must come back as one and not join with the letter after it.
        setRadiatorText(r.manufacturer, 64, "Wärme\\AG");
        setRadiatorText(r.type, 64, "22");
        setRadiatorText(r.model, 64, "Plan");
        r.height = 600;
        r.depth = 100;
        r.length = 1200;
        r.sections = 0;
        r.massFlow = 62.5;
        r.waterContent = 7.25;
        setRadiatorText(r.connectionCode, 5, "MNU");
        setRadiatorText(r.extraText, 16, "x");
        radiator.Pin = 17;
        addSymbol(doc, {1, 1, 1, 0}, "FHManifold");
        tFbhVerteilerData& m = *doc.getSymbol({1, 1, 1, 0}).getFHManifoldData();
        m.heatOutput = 4200;
        m.massFlow = 180.5;
        m.pressureLoss = 25000;
        setFixedFieldText(m.number, sizeof m.number, "7");
        m.SetName("Verteiler Küche");
        m.waterVolume = 3.5;
        m.circuits = 6;
        m.connections = 12;
        doc.getSymbol({1, 1, 1, 0}).getOwnProps().Height = 800;
        addSymbol(doc, {1, 1, 0, 0}, "WoSt");
        // For this symbol the text field holds a tree text instead of a plain name like the one in
        // the sanitary scheme.
        doc.getSymbol({1, 1, 0, 0}).getWaterHeaterText() = subTree("DrawStation", "Typ", "2");
        data.VLTemp = 70.5;
        data.RLTemp = 50;
        data.SingleMixed = 1;
        data.ValveType = 1;
        data.ControlValveType = 2;
        data.PumpMedium = 2;
        data.Filter = 1;
        s.HorTraceDist = 60;
        s.STRV = "a;b";
        s.STRVSettings = "1|2";
        break;
    }
    case CSgFiler::kGas: {
        addSymbol(doc, {0, 0, 0, 0}, "G_HAE");
        addSymbol(doc, {0, 0, 0, 1}, "GasMeter");
        SG::tGasMeterData& g = *doc.getSymbol({0, 0, 0, 1}).getGasMeterData();
        g.meterKind = 1;
        g.shutOff = 2;
        g.form = 1;
        g.outletValve = 1;
        addSymbol(doc, {1, 1, 1, 0}, "MultiGasMeter");
        // A multiple meter keeps its data in the same structure as the single meter above.
        doc.getSymbol({1, 1, 1, 0}).getGasMeterData()->regulator = 1;
        addSymbol(doc, {1, 1, 0, 4}, "G_AH_TAE");
        data.CutoffValveType = 2;
        break;
    }
    case CSgFiler::kSewerage: {
        addSymbol(doc, {0, 0, 0, 0}, "S_WC");
        SG::tSymbol& wc = doc.getSymbol({0, 0, 0, 0});
        // The four numbers differ from each other where it matters, so a mix-up of their order
        // would change the written text.
        wc.Section0.Sewerage[0] = 1;
        wc.Section0.Sewerage[1] = 100;
        wc.Section0.Sewerage[2] = 2;
        wc.Section0.Sewerage[3] = 3;
        addSymbol(doc, {1, 1, 1, 1}, "S_DU");
        s.SewerBranch = 0;
        s.SewerConnPos = 1;
        break;
    }
    }
    return doc;
}

// Values of the built scheme that must come back; the tree comparison covers the rest.
void expectTradeValues(CSgFiler& doc, int trade, const CString& linkHandle)
{
    EXPECT_EQ(doc.getTrade(), trade);
    EXPECT_EQ(doc.EditionName, "Professional");
    EXPECT_EQ(doc.getStoreyCount(), 2);
    EXPECT_EQ(doc.storey(0).Height, 2750);
    EXPECT_EQ(doc.storey(0).Deckendicke, 220);
    EXPECT_EQ(doc.storey(1).Bodenaufbau, 0);
    EXPECT_EQ(doc.strangData(1).Name, "Ost: Süd");
    EXPECT_EQ(doc.strangData(1).Section.Length, 12.5);
    EXPECT_EQ(doc.strangData(1).Material.MatInd, 2);
    EXPECT_EQ(doc.storey(0).strands[1].PipesPos[0], 2);
    EXPECT_EQ(doc.storey(0).strands[1].PipesPos[1], 1);
    EXPECT_EQ(doc.settings.SymbolDist, 0.45);
    EXPECT_EQ(doc.settings.MatIndStarr, 1);
    // ASSERT leaves only this function. The calling test goes on, but the index access below is
    // not reached with an empty list.
    ASSERT_EQ(doc.settings.GlobalArmatures.GetSize(), 1);
    EXPECT_EQ(doc.settings.GlobalArmatures[0], subTree("Armature", "Id", "3"));
    switch (trade) {
    case CSgFiler::kSanitary: {
        ASSERT_EQ(doc.getUsageUnitCount(), 2);
        EXPECT_EQ(doc.usageUnit(0).name, "Whg 1: EG links");
        EXPECT_EQ(doc.getSymbol({0, 0, 0, 1}).getWaterHeaterText(), "TW 300: Keller");
        const SG::tSymbol& wc = doc.getSymbol({0, 0, 0, 3});
        EXPECT_EQ(wc.Hdl2d, linkHandle);
        EXPECT_EQ(wc.Section0.Length, 1.25);
        EXPECT_EQ(wc.ConsumUnitId, 1);
        EXPECT_EQ(doc.getSymbol({0, 0, 0, 0}).getHouseConnData()->minPressure, 650000);
        EXPECT_EQ(doc.getSymbol({0, 0, 0, 0}).getHouseConnData()->ceilingDistance, 0.0001);
        const SG::tSymbol& consumer = doc.getSymbol({1, 1, 1, 2});
        EXPECT_EQ(consumer.findOwnProps()->Height, 450);
        EXPECT_EQ(consumer.xData, subTree("xData", "Hinweis", "a<b>c"));
        ASSERT_TRUE(consumer.hasSubElements());
        EXPECT_EQ(consumer.getSubElements()->symbols[1].BlockName, "S_Auslaufventil_5LU");
        EXPECT_EQ(doc.settings.SanitarySTRV, subTree("Ventile", "Typ", "KFR"));
        EXPECT_EQ(doc.strangData(1).Valves[1], 0);
        break;
    }
    case CSgFiler::kHeating: {
        tRadiatorData& r = *doc.getSymbol({1, 0, 1, 0}).getRadiatorData();
        EXPECT_EQ(doc.getSymbol({1, 0, 1, 0}).BlockName, "Radiator1");
        EXPECT_EQ(radiatorText(r.roomName, 64), "Bad: Süd");
        EXPECT_EQ(radiatorText(r.manufacturer, 64), "Wärme\\AG");
        EXPECT_EQ(r.heatOutput, 1450);
        EXPECT_EQ(r.massFlow, 62.5);
        EXPECT_EQ(radiatorText(r.connectionCode, 5), "MNU");
        tFbhVerteilerData& m = *doc.getSymbol({1, 1, 1, 0}).getFHManifoldData();
        EXPECT_EQ(m.GetName(), "Verteiler Küche");
        EXPECT_EQ(m.circuits, 6);
        EXPECT_EQ(fixedFieldText(m.number, sizeof m.number), "7");
        EXPECT_EQ(doc.getSymbol({1, 1, 1, 0}).findOwnProps()->Height, 800);
        EXPECT_EQ(doc.getSymbol({0, 0, 0, 1}).getHotWaterTankData()[0], 2);
        EXPECT_EQ(doc.getSymbol({1, 1, 0, 0}).getWaterHeaterText(),
                  subTree("DrawStation", "Typ", "2"));
        EXPECT_EQ(doc.strangData(1).VLTemp, 70.5);
        EXPECT_EQ(doc.settings.STRV, "a;b");
        break;
    }
    case CSgFiler::kGas:
        EXPECT_EQ(doc.getSymbol({0, 0, 0, 1}).getGasMeterData()->outletValve, 1);
        EXPECT_EQ(doc.getSymbol({1, 1, 1, 0}).getGasMeterData()->regulator, 1);
        EXPECT_EQ(doc.strangData(1).CutoffValveType, 2);
        break;
    case CSgFiler::kSewerage:
        EXPECT_EQ(doc.getSymbol({0, 0, 0, 0}).Section0.Sewerage[1], 100);
        EXPECT_EQ(doc.settings.SewerConnPos, 1);
        break;
    }
}

// A tree written as text by hand, for the older and broken forms no program writes today.
std::unique_ptr<basekit::CNode> parse(const char* text)
{
    // ReadFromString returns a tree the caller owns. A text that cannot be parsed is reported here
    // with its content, and null is handed on.
    std::unique_ptr<basekit::CNode> tree(basekit::CNode::ReadFromString(text));
    EXPECT_TRUE(tree) << text;
    return tree;
}

} // namespace

TEST(SgFilerTree, EveryTradeComesBackFromTreeAndFile)
{
    PlanDrawing drawing;
    // The four trades are the numbers 0 to 3, and each one goes once through a tree and once
    // through a file.
    for (int trade = 0; trade < 4; ++trade) {
        SCOPED_TRACE(trade);
        const CSgFiler doc = makeScheme(trade, drawing.lineHandle);
        const CString written = treeTextOf(doc);

        CSgFiler fromTree;
        std::unique_ptr<basekit::CNode> tree(doc.buildTree());
        // The reader gets a plain pointer; the tree stays with the test and is deleted here.
        ASSERT_EQ(fromTree.readSchemeFile(tree.get(), trade), 1) << schemeErrorText().GetString();
        // Writing again what was read covers every field the writer knows. It cannot notice a
        // value that is lost before the first writing, which is why single values are checked as
        // well.
        EXPECT_EQ(treeTextOf(fromTree), written);
        expectTradeValues(fromTree, trade, drawing.lineHandle);

        const CString path(
            (tempDir().path() / ("scheme" + std::to_string(trade) + ".scheme")).string());
        ASSERT_EQ(doc.saveToFile(path), 1);
        CSgFiler fromFile;
        ASSERT_EQ(fromFile.loadFromFile(path, trade), 1) << schemeErrorText().GetString();
        EXPECT_EQ(treeTextOf(fromFile), written);
        expectTradeValues(fromFile, trade, drawing.lineHandle);
        // A saved file carries version 3, so none of the conversions for older schemes may run on
        // it.
        EXPECT_EQ(fromFile.getFileVersion(), 3);
    }
}

TEST(SgFilerTree, EveryTradeComesBackFromTheDrawing)
{
    auto db = std::make_unique<host::db::Database>();
    CString handle;
    {
        auto id = db->appendToModelSpace(std::make_unique<host::db::Line>(
            host::geom::Point3d(0, 0, 0), host::geom::Point3d(1, 0, 0)));
        handle = CString(id->handle().toString());
        // The store lives in this inner block, so it is gone before the database is saved and
        // opened again.
        TARVEXVARS store(db.get());
        for (int trade = 0; trade < 4; ++trade) {
            CString text;
            // Each trade has a key of its own, so the four schemes can stand side by side in one
            // drawing.
            ASSERT_EQ(makeScheme(trade, handle).saveToString(text), 1);
            ASSERT_GT(store.make_set(getSchemeDefinitionKey(trade), text, 0), 0);
        }
        SG::tSchemeExtents extents;
        extents.extents = host::geom::Extents3d({-10, 0, 0}, {5000, 3200.5, 0});
        extents.handle = handle;
        extents.pointFlag = 1;
        extents.point = {2000, 1500, 0};
        // The extents are stored for heating alone and under a different key than the scheme text.
        ASSERT_GT(store.make_set(getSchemeExtentsKey(CSgFiler::kHeating), extents, 0), 0);
    }
    auto reopened = host::dxf::test::saveAndReopen(*db, tempDir().path() / "schemes.dxf");
    ASSERT_TRUE(reopened);
    // Reading checks the symbol links against the working database, so the reopened drawing has to
    // be set before the first scheme is read. The line must have kept its handle through the DXF
    // file for the links to stay.
    host::db::setWorkingDatabase(reopened.get());
    TARVEXVARS store(reopened.get());
    for (int trade = 0; trade < 4; ++trade) {
        SCOPED_TRACE(trade);
        const CString text = store.getString(getSchemeDefinitionKey(trade), 0);
        CSgFiler doc;
        ASSERT_EQ(doc.readFromString(text, trade), 1) << schemeErrorText().GetString();
        // The expected text comes from a freshly built scheme, since the first documents were
        // temporaries.
        EXPECT_EQ(treeTextOf(doc), treeTextOf(makeScheme(trade, handle)));
        expectTradeValues(doc, trade, handle);
    }
    SG::tSchemeExtents extents;
    ASSERT_EQ(store.get(getSchemeExtentsKey(CSgFiler::kHeating), extents, 0), 1);
    EXPECT_EQ(extents.extents, host::geom::Extents3d({-10, 0, 0}, {5000, 3200.5, 0}));
    EXPECT_EQ(extents.handle, handle);
    EXPECT_EQ(extents.pointFlag, 1);
    EXPECT_EQ(extents.point, host::geom::Point3d(2000, 1500, 0));
    // The global is cleared before reopened is destroyed at the end of the test.
    host::db::setWorkingDatabase(nullptr);
}

TEST(SgFilerTree, RefusedTreesLeaveTheLiveDocumentUnchanged)
{
    PlanDrawing drawing;
    CSgFiler live = makeScheme(CSgFiler::kHeating, drawing.lineHandle);
    const CString before = treeTextOf(live);

    struct Row {
        const char* name;
        const char* text;
        int expectedTrade;
        const char* message;
    };
    // Every row is read as heating, trade 1. The second row has no NetType, which counts as 0 and
    // so does not match; the same text is read with success as sanitary at the end. The last row
    // has the right trade, but its root node has another name.
    const Row rows[] = {
        {"another trade", "<Root>\n\tNetType=2\n\tVersion=3\n</Root>\n", 1,
         "Diese Datei enthält ein unpassendes Strangschema."},
        {"no trade is sanitary", "<Root>\n\tVersion=3\n</Root>\n", 1,
         "Diese Datei enthält ein unpassendes Strangschema."},
        {"newer version", "<Root>\n\tNetType=1\n\tVersion=4\n\t<Storey>\n\t</Storey>\n</Root>\n", 1,
         "Dieses Schema wurde mit einer höheren Programmversion erstellt."},
        {"no scheme at all", "<Drainage>\n\tNetType=1\n</Drainage>\n", 1,
         "Diese Datei enthält ein unpassendes Strangschema."},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // The live document is not rebuilt between the rows, so a change left by one refused text
        // would also show in the rows after it.
        EXPECT_EQ(live.readFromString(r.text, r.expectedTrade), 0);
        EXPECT_EQ(schemeErrorText(), r.message);
        EXPECT_EQ(treeTextOf(live), before);
        EXPECT_EQ(live.getTrade(), CSgFiler::kHeating);
    }
    const auto newer = tempDir().path() / "neuer.scheme";
    // The stream is a temporary that is destroyed at the end of the statement, so the file is
    // written and closed before it is loaded.
    std::ofstream(newer) << "<Root>\n\tNetType=1\n\tVersion=7\n</Root>\n";
    EXPECT_EQ(live.loadFromFile(CString(newer.string()), 1), 0);
    EXPECT_EQ(schemeErrorText(), "Dieses Schema wurde mit einer höheren Programmversion erstellt.");
    EXPECT_EQ(treeTextOf(live), before);
    EXPECT_EQ(live.readFromString("", 1), 0);
    EXPECT_EQ(treeTextOf(live), before);
    // A path without a file is refused like a bad content: result 0, an error text, and the
    // document as it was.
    EXPECT_EQ(live.loadFromFile(CString((tempDir().path() / "fehlt.scheme").string()), 1), 0);
    EXPECT_FALSE(schemeErrorText().IsEmpty());
    EXPECT_EQ(treeTextOf(live), before);

    CSgFiler sanitary;
    // The error text of the refused reads above has to be cleared by a read that succeeds.
    ASSERT_EQ(sanitary.readFromString("<Root>\n\tVersion=3\n</Root>\n", 0), 1);
    EXPECT_EQ(sanitary.getTrade(), 0);
    EXPECT_EQ(schemeErrorText(), "");
}

TEST(SgFilerTree, TruncatedAndGarbledFilesChangeNothing)
{
    PlanDrawing drawing;
    CString text;
    // The text is a sanitary scheme while the live document is a gas scheme, so anything taken
    // over from the text would show in the comparison.
    makeScheme(CSgFiler::kSanitary, drawing.lineHandle).saveToString(text);
    CSgFiler live = makeScheme(CSgFiler::kGas, drawing.lineHandle);
    const CString before = treeTextOf(live);
    const std::string full = text.str();

    // The condition leaves at least two characters off the end, so the complete text is never
    // among the cuts. The step of 7 keeps the number of reads down while the cuts still fall at
    // varying places within the lines.
    for (std::size_t cut = 1; cut + 1 < full.size(); cut += 7) {
        const CString part(full.substr(0, cut));
        const int result = live.readFromString(part, CSgFiler::kGas);
        ASSERT_EQ(result, 0) << "cut at " << cut;
        EXPECT_FALSE(schemeErrorText().IsEmpty());
        ASSERT_EQ(treeTextOf(live), before) << "cut at " << cut;
    }

    // Random bytes changed anywhere: never a crash; a refused text changes nothing.
    std::mt19937 random(18);
    // The generator has a fixed seed and is used without a distribution class, so each run changes
    // the same bytes and a failing round can be repeated.
    for (int round = 0; round < 300; ++round) {
        std::string garbled = full;
        for (int k = 0; k < 4; ++k)
            garbled[random() % garbled.size()] = static_cast<char>(random() % 256);
        CSgFiler doc = makeScheme(CSgFiler::kSanitary, drawing.lineHandle);
        const CString kept = treeTextOf(doc);
        // A changed byte may hit no more than a value, so the text can still be a valid scheme.
        // Both results are accepted, each with its own check.
        if (doc.readFromString(CString(garbled), CSgFiler::kSanitary) == 0) {
            ASSERT_EQ(treeTextOf(doc), kept);
            continue;
        }
        // Whatever was read keeps every side in ascending, unique slot order.
        for (int i = 0; i < doc.getStoreyCount(); ++i)
            for (const SG::tStrang& cell : doc.storey(i).strands)
                for (const SG::tStrangSide& side : cell.sides)
                    for (int k = 1; k < side.symbols.GetSize(); ++k)
                        ASSERT_LT(side.symbols[k - 1].slot, side.symbols[k].slot);
    }

    // Storeys times strands beyond any building are refused before a cell is made.
    std::string huge = "<Root>\n\tNetType=2\n\tVersion=3\n";
    // Each pass adds one storey and one strand, which would make 400 times 400, or 160000, cells.
    // The storeys alone are already over their bound of 200, while 400 strands would be allowed.
    for (int i = 0; i < 400; ++i)
        huge += "\t<Storey>\n\t</Storey>\n\t<StrangData>\n\t</StrangData>\n";
    huge += "</Root>\n";
    EXPECT_EQ(live.readFromString(CString(huge), CSgFiler::kGas), 0);
    EXPECT_FALSE(schemeErrorText().IsEmpty());
    EXPECT_EQ(treeTextOf(live), before);

    const auto path = tempDir().path() / "kaputt.scheme";
    // Half of a valid text is written in binary mode, so the bytes arrive unchanged.
    std::ofstream(path, std::ios::binary) << full.substr(0, full.size() / 2);
    EXPECT_EQ(live.loadFromFile(CString(path.string()), CSgFiler::kGas), 0);
    EXPECT_FALSE(schemeErrorText().IsEmpty());
    EXPECT_EQ(treeTextOf(live), before);
}

// A scheme has at most 200 storeys and 500 strands: a file with more is refused before a cell is
// made, naming the bound, and the dialogs' documents add none beyond it.
TEST(SgFilerTree, StoreysAndStrandsBeyondTheSchemesBoundAreRefused)
{
    // Each storey is written with a single cell, whatever the number of strands. The reader has to
    // add the others: a text with 500 strands gives storeys with 500 cells, as checked further
    // down.
    const auto scheme = [](int storeys, int strands) {
        std::string text = "<Root>\n\tNetType=0\n\tVersion=3\n";
        for (int i = 0; i < storeys; ++i)
            text += "\t<Storey>\n\t\tHeight=3000\n\t\t<Strang>\n\t\t</Strang>\n\t</Storey>\n";
        for (int j = 0; j < strands; ++j)
            text += "\t<StrangData>\n\t</StrangData>\n";
        return CString(text + "</Root>\n");
    };
    struct Row {
        int storeys, strands;
        const char* refusal; // empty: read
    };
    // The bounds belong to the allowed range: 200 and 500 are read, alone and together, 201 and
    // 501 are refused. The 99000 row shows that the message names the real count.
    const Row rows[] = {
        {200, 1, ""},
        {1, 500, ""},
        {200, 500, ""},
        {201, 1,
         "Das Strangschema hat 201 Geschosse; ein Strangschema hat höchstens 200 "
         "Geschosse. Es wird nicht gelesen."},
        {99000, 1,
         "Das Strangschema hat 99000 Geschosse; ein Strangschema hat höchstens 200 "
         "Geschosse. Es wird nicht gelesen."},
        {1, 501,
         "Das Strangschema hat 501 Stränge; ein Strangschema hat höchstens 500 "
         "Stränge. Es wird nicht gelesen."},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.storeys << " × " << r.strands);
        CSgFiler doc;
        const int read = doc.readFromString(scheme(r.storeys, r.strands), CSgFiler::kSanitary);
        // The first character of the text decides: an empty refusal means the scheme is to be
        // read.
        EXPECT_EQ(read, *r.refusal ? 0 : 1);
        EXPECT_EQ(schemeErrorText(), r.refusal);
        // A refused scheme leaves the new document without storeys.
        EXPECT_EQ(doc.getStoreyCount(), *r.refusal ? 0 : r.storeys);
    }

    CSgFiler full;
    ASSERT_EQ(full.readFromString(scheme(200, 500), CSgFiler::kSanitary), 1);
    // Both bounds are reached, so neither a storey nor a strand can be added. The counts and the
    // cells of storey 3 then show that the refused calls left nothing half done.
    EXPECT_FALSE(full.insertStorey(3));
    EXPECT_FALSE(full.insertStrang(0));
    EXPECT_EQ(full.getStoreyCount(), 200);
    EXPECT_EQ(full.getStrangCount(), 500);
    EXPECT_EQ(full.storey(3).strands.GetSize(), 500);
    // With one storey removed there are 199, so one more fits again.
    full.removeStorey(0);
    EXPECT_TRUE(full.insertStorey(0));
}

// A file may hold what no dialog of the scheme generator lets a user set: such a value is held to
// its dialog's range and named; a file within the ranges is read without a note.
TEST(SgFilerTree, ValuesBeyondTheDialogsAreHeldToThemAndNamed)
{
    // Nine values of this text lie outside their ranges, spread over the settings, a storey, a
    // cell, a symbol and a strand, so each level has to be checked.
    auto heating = parse("<Root>\n\tNetType=1\n\tVersion=3\n"
                         "\t<Storey>\n\t\tHeight=3000\n\t\tBodenaufbau=5000\n"
                         "\t\tAbhangdecke=-20\n\t\t<Strang>\n\t\t\tPipesPos=7:1\n"
                         "\t\t\t<R>\n\t\t\t\t<0>\n\t\t\t\t\tBlockName=Radiator\n"
                         "\t\t\t\t\tValveType=9\n\t\t\t\t</0>\n\t\t\t</R>\n"
                         "\t\t</Strang>\n\t</Storey>\n"
                         "\t<StrangData>\n\t\tVLTemp=70\n\t\tRLTemp=90\n"
                         "\t\tPumpMedium=3\n\t</StrangData>\n"
                         "\t<Settings>\n\t\tSymbolDist=1e300\n\t\tHorTraceDist=5\n"
                         "\t\tStrangConnMode=-4\n\t</Settings>\n</Root>\n");
    CSgFiler doc;
    ASSERT_EQ(doc.readSchemeFile(heating.get(), CSgFiler::kHeating), 1);
    // A value goes to the nearer end of its range: 1e300 down to 5, 5 up to 10, -4 up to 0. Some
    // limits agree with other values of the text: Bodenaufbau ends at 3000, the storey's Height,
    // and RLTemp at 70, the strand's VLTemp.
    EXPECT_EQ(doc.settings.SymbolDist, 5.0);
    EXPECT_EQ(doc.settings.HorTraceDist, 10);
    EXPECT_EQ(doc.settings.StrangConnMode, 0);
    EXPECT_EQ(doc.storey(0).Bodenaufbau, 3000);
    EXPECT_EQ(doc.storey(0).Abhangdecke, 0);
    EXPECT_EQ(doc.storey(0).strands[0].PipesPos[0], 2);
    EXPECT_EQ(doc.storey(0).strands[0].sides[1].symbols[0].ValveType, 3);
    EXPECT_EQ(doc.strangData(0).RLTemp, 70.0);
    EXPECT_EQ(doc.strangData(0).PumpMedium, 2);
    const std::string notes = schemeReadNotes().str();
    // The settings are named first, although they stand last in the text.
    EXPECT_NE(notes.find("Werte außerhalb dessen, was die Dialoge des Schemagenerators zulassen, "
                         "wurden angepasst:\nSymbolDist 1e+300 liegt nicht zwischen 0.05 und 5; "
                         "es gilt 5."),
              std::string::npos)
        << notes;
    // The message spells out five of the nine values and counts the other four.
    EXPECT_NE(notes.find("und 4 weitere"), std::string::npos) << notes;
    EXPECT_EQ(schemeErrorText(), "");

    // Held once, the scheme saves within the ranges and reads back without a note.
    CString saved;
    doc.saveToString(saved);
    CSgFiler again;
    ASSERT_EQ(again.readFromString(saved, CSgFiler::kHeating), 1);
    // The notes belong to the last read, so the ones from the first text must be gone.
    EXPECT_EQ(schemeReadNotes(), "");
    EXPECT_EQ(again.settings.SymbolDist, 5.0);

    auto tiny = parse("<Root>\n\tNetType=3\n\tVersion=3\n\t<Settings>\n"
                      "\t\tSymbolDist=0.01\n\t\tSewerBranch=3\n\t</Settings>\n</Root>\n");
    // doc still holds the heating scheme here; reading a scheme of another trade replaces it when
    // that trade is the expected one.
    ASSERT_EQ(doc.readSchemeFile(tiny.get(), CSgFiler::kSewerage), 1);
    EXPECT_EQ(doc.settings.SymbolDist, 0.05);
    EXPECT_EQ(doc.settings.SewerBranch, 3);
    // The whole text is compared, which also shows that SewerBranch=3 is within its range and adds
    // no note.
    EXPECT_EQ(schemeReadNotes(),
              "Werte außerhalb dessen, was die Dialoge des Schemagenerators zulassen, wurden "
              "angepasst:\nSymbolDist 0.01 liegt nicht zwischen 0.05 und 5; es gilt 0.05.");

    // A basement outlet no strand has: the strand's own, not two billion outlet groups.
    auto outlet = parse("<Root>\n\tNetType=0\n\tVersion=3\n\t<StrangData>\n"
                        "\t\tOutletNr=2000000000\n\t</StrangData>\n</Root>\n");
    ASSERT_EQ(doc.readSchemeFile(outlet.get(), CSgFiler::kSanitary), 1);
    // This value does not go to the nearer end, which would be 0, but back to -1. With a single
    // strand the range is -1 to 0.
    EXPECT_EQ(doc.strangData(0).OutletNr, -1);
    EXPECT_NE(schemeReadNotes().Find("Strang 1: OutletNr 2000000000 liegt nicht zwischen -1 und 0; "
                                     "es gilt -1."),
              -1)
        << schemeReadNotes().GetString();
}

TEST(SgFilerTree, SymbolsAreTakenInSlotOrderOnceEach)
{
    // The nodes are named after the slots: 5 stands before 2, 2 appears twice, and x and -1 are no
    // slots. Two strand cells face a single StrangData node, and the number of those nodes sets
    // the number of strands.
    auto tree = parse("<Root>\n\tNetType=1\n\tVersion=3\n"
                      "\t<Storey>\n\t\t<Strang>\n\t\t\t<L>\n"
                      "\t\t\t\t<5>\n\t\t\t\t\tBlockName=H_701\n\t\t\t\t</5>\n"
                      "\t\t\t\t<2>\n\t\t\t\t\tBlockName=H_11\n\t\t\t\t</2>\n"
                      "\t\t\t\t<2>\n\t\t\t\t\tBlockName=H_PUMPE\n\t\t\t\t</2>\n"
                      "\t\t\t\t<x>\n\t\t\t\t\tBlockName=H_WMZ\n\t\t\t\t</x>\n"
                      "\t\t\t\t<-1>\n\t\t\t\t\tBlockName=H_WMZ\n\t\t\t\t</-1>\n"
                      "\t\t\t</L>\n\t\t</Strang>\n"
                      "\t\t<Strang>\n\t\t\t<R>\n\t\t\t\t<0>\n\t\t\t\t\tBlockName=H_11\n"
                      "\t\t\t\t</0>\n\t\t\t</R>\n\t\t</Strang>\n"
                      "\t</Storey>\n\t<StrangData>\n\t</StrangData>\n</Root>\n");
    CSgFiler doc;
    ASSERT_EQ(doc.readSchemeFile(tree.get(), 1), 1);
    const SG::tStrangSide& side = doc.storey(0).strands[0].sides[0];
    // Of the five nodes two remain: the first one with slot 2, then slot 5. The gap between the
    // slots is kept.
    ASSERT_EQ(side.symbols.GetSize(), 2);
    EXPECT_EQ(side.symbols[0].slot, 2);
    EXPECT_EQ(side.symbols[0].BlockName, "H_11") << "the first of a doubled slot stays";
    EXPECT_EQ(side.symbols[1].slot, 5);
    EXPECT_EQ(doc.storey(0).strands.GetSize(), 1) << "cells beyond the strand count are not read";
}

// Parts and sides whose symbols have no block are not kept: the text written once is written
// the same way again.
TEST(SgFilerTree, SymbolsWithoutABlockLeaveNoEmptyNodeAndTheTextStaysOnItsNextSave)
{
    // Two things here have no block name: the part inside the meter and the symbol in slot 3 of
    // the right side. With them dropped, SubElements and R would be empty and must not be written.
    const CString text("<Root>\n\tNetType=2\n\tVersion=3\n"
                       "\t<Storey>\n\t\t<Strang>\n\t\t\t<L>\n\t\t\t\t<0>\n"
                       "\t\t\t\t\tBlockName=GasMeter\n"
                       "\t\t\t\t\t<SubElements>\n\t\t\t\t\t\t<0>\n\t\t\t\t\t\t</0>\n"
                       "\t\t\t\t\t</SubElements>\n\t\t\t\t</0>\n\t\t\t</L>\n\t\t\t<R>\n"
                       "\t\t\t\t<3>\n\t\t\t\t</3>\n\t\t\t</R>\n\t\t</Strang>\n"
                       "\t</Storey>\n\t<StrangData>\n\t</StrangData>\n</Root>\n");
    CSgFiler doc;
    ASSERT_EQ(doc.readFromString(text, CSgFiler::kGas), 1) << schemeErrorText().GetString();
    CString once;
    doc.saveToString(once);
    // The search runs on the written text, because a document read from an empty node could look
    // the same as one without it.
    EXPECT_EQ(once.str().find("<SubElements>"), std::string::npos) << once.GetString();
    EXPECT_EQ(once.str().find("<R>"), std::string::npos) << once.GetString();
    CSgFiler again;
    // The second pass starts from the program's own output, so any difference between the two
    // texts comes from reading and writing and not from the hand-written form.
    ASSERT_EQ(again.readFromString(once, CSgFiler::kGas), 1);
    CString twice;
    again.saveToString(twice);
    EXPECT_EQ(twice, once);
}

// A stored radiator's water content beyond any radiator reads as 0, and the scheme saves the
// same again.
TEST(SgFilerTree, RealsBeyondAnySchemeReadAsZeroAndSaveTheSameAgain)
{
    // Two values are far too large and one is far below zero; all three have to end at the same 0.
    for (const char* content : {"6.6e62", "1e300", "-2e9"}) {
        SCOPED_TRACE(content);
        // The tested number stands right after the mass flow of 51.5 in the colon-separated list.
        // The two empty fields at the end keep their separators.
        const CString text("<Root>\n\tNetType=1\n\tVersion=3\n\t<Storey>\n\t\t<Strang>\n"
                           "\t\t\t<L>\n\t\t\t\t<2>\n\t\t\t\t\tBlockName=Radiator\n"
                           "\t\t\t\t\tRadiatorData=1:W:20:1200:H:T:M:600:100:1000:0:51.5:" +
                           CString(content) +
                           "::\n\t\t\t\t</2>\n\t\t\t</L>\n\t\t</Strang>\n\t</Storey>\n"
                           "\t<StrangData>\n\t</StrangData>\n</Root>\n");
        CSgFiler doc;
        ASSERT_EQ(doc.readFromString(text, CSgFiler::kHeating), 1);
        CString once;
        doc.saveToString(once);
        // The search includes the neighbour, so it shows both that the bad value became 0 and that
        // the field before it was left alone.
        EXPECT_NE(once.str().find(":51.500000:0.000000:"), std::string::npos) << once.GetString();
        CSgFiler again;
        ASSERT_EQ(again.readFromString(once, CSgFiler::kHeating), 1);
        CString twice;
        again.saveToString(twice);
        EXPECT_EQ(twice, once);
    }
}

TEST(SgFilerTree, DefaultsAndSettingsRules)
{
    auto tree = parse("<Root>\n\tNetType=1\n\tVersion=3\n"
                      "\t<Settings>\n\t\tMatIndStarr=2\n\t\tMatIndFlex=1\n"
                      "\t\tSTRV=1\\t2\\t3\n\t\tLabelRadiators=0\n\t</Settings>\n</Root>\n");
    // The settings are all this text holds; a scheme without storeys and strands is still read.
    CSgFiler doc;
    ASSERT_EQ(doc.readSchemeFile(tree.get(), 1), 1);
    EXPECT_EQ(doc.settings.SymbolDist, 0.3) << "a missing distance keeps its default";
    EXPECT_EQ(doc.settings.MatIndStarr, -1) << "no material list, no material index";
    EXPECT_EQ(doc.settings.MatIndFlex, -1);
    // The text holds backslash and t, which the tree reads as tabs; the settings then turn these
    // older separators into semicolons.
    EXPECT_EQ(doc.settings.STRV, "1;2;3");
    EXPECT_EQ(doc.settings.DrawSymbolLabels, 0) << "the older name of the label switch";

    CSgFiler fresh;
    // A new scheme has defaults throughout, so what its tree contains is exactly what is written
    // regardless of the value.
    fresh.newScheme(CSgFiler::kSewerage);
    std::unique_ptr<basekit::CNode> written(fresh.buildTree());
    const basekit::CNode* settings = written->GetChild("Settings");
    // The pointer belongs to written and is used in the checks below, so a null has to end the
    // test here.
    ASSERT_NE(settings, nullptr);
    EXPECT_NE(settings->GetLeaf("SymbolDist"), nullptr) << "always written";
    EXPECT_NE(settings->GetLeaf("StrangLabel"), nullptr) << "always written";
    EXPECT_EQ(settings->GetLeaf("SewerBranch"), nullptr) << "defaults are left out";
    // The count covers the two leaves named above, so any other setting written with its default
    // would fail here.
    EXPECT_EQ(settings->GetLeafCount(), 2);
    EXPECT_NE(written->GetLeaf("EditionName"), nullptr) << "written also when empty";
}

TEST(SgFilerTree, OlderSanitarySchemesGetAHouseConnectionAndMetres)
{
    // The text has no Version, which counts as 0. It uses older forms: B for BlockName,
    // PipesPosRelativeCover in the cell, MediumKeys in the strand, and usage units both as a node
    // with an Id and as a leaf with id and name.
    auto withHeater = parse("<Root>\n\tNetType=0\n"
                            "\t<Storey>\n\t\t<Strang>\n\t\t\tPipesPosRelativeCover=1\n"
                            "\t\t\t<L>\n"
                            "\t\t\t\t<0>\n\t\t\t\t\tB=WWB_Direkt\n\t\t\t\t</0>\n"
                            "\t\t\t\t<1>\n\t\t\t\t\tBlockName=S_WC\n"
                            "\t\t\t\t\t<Section0>\n\t\t\t\t\t\tLength=2500\n"
                            "\t\t\t\t\t</Section0>\n\t\t\t\t</1>\n"
                            "\t\t\t</L>\n\t\t</Strang>\n"
                            "\t</Storey>\n"
                            "\t<StrangData>\n\t\tMediumKeys=TWK;TWW\n\t\t<Section>\n"
                            "\t\t\tLength=1500\n\t\t</Section>\n\t</StrangData>\n"
                            "\t<ConsumUnit>\n\t\tId=4\n\t</ConsumUnit>\n"
                            "\tUsageUnit=6:Whg 6\n</Root>\n");
    CSgFiler doc;
    ASSERT_EQ(doc.readSchemeFile(withHeater.get(), 0), 1);
    EXPECT_EQ(doc.getFileVersion(), 0);
    const SG::tStrangSide& side = doc.storey(0).strands[0].sides[0];
    // The house connection goes directly behind the water heater, into slot 1. S_WC had that slot
    // and moves to 2, which makes three symbols out of two.
    ASSERT_EQ(side.symbols.GetSize(), 3);
    EXPECT_EQ(side.symbols[0].BlockName, "WWB_Direkt");
    EXPECT_EQ(side.symbols[1].BlockName, "HouseConnection");
    EXPECT_EQ(side.symbols[1].slot, 1);
    EXPECT_EQ(side.symbols[2].BlockName, "S_WC");
    EXPECT_EQ(side.symbols[2].slot, 2);
    // Lengths of this version are divided by 1000, in symbols and strands alike: 2500 becomes 2.5
    // and 1500 becomes 1.5.
    EXPECT_DOUBLE_EQ(side.symbols[2].Section0.Length, 2.5);
    EXPECT_DOUBLE_EQ(doc.strangData(0).Section.Length, 1.5);
    // MaxPipeType is not in the text; it is worked out from the key list TWK;TWW.
    EXPECT_EQ(doc.strangData(0).MaxPipeType, 16);
    EXPECT_EQ(doc.storey(0).strands[0].PipesPos[1], 1);
    // Both forms of a unit end up in one list in the order of the text, with their own ids 4 and
    // 6.
    ASSERT_EQ(doc.getUsageUnitCount(), 2);
    EXPECT_EQ(doc.usageUnit(0).Id, 4);
    EXPECT_EQ(doc.usageUnit(1).Id, 6);
    EXPECT_EQ(doc.usageUnit(1).name, "Whg 6");

    auto withoutHeater = parse("<Root>\n\tNetType=0\n\tVersion=0\n"
                               "\t<Storey>\n\t\t<Strang>\n\t\t\t<R>\n"
                               "\t\t\t\t<0>\n\t\t\t\t\tBlockName=S_WC\n\t\t\t\t</0>\n"
                               "\t\t\t</R>\n\t\t</Strang>\n\t</Storey>\n"
                               "\t<StrangData>\n\t</StrangData>\n</Root>\n");
    CSgFiler second;
    ASSERT_EQ(second.readSchemeFile(withoutHeater.get(), 0), 1);
    // Without a heater the house connection is put on the left side, even though the text has
    // symbols on the right side only.
    ASSERT_EQ(second.storey(0).strands[0].sides[0].symbols.GetSize(), 1);
    EXPECT_EQ(second.storey(0).strands[0].sides[0].symbols[0].BlockName, "HouseConnection");

    // Version 3 is read as it stands.
    auto current = parse("<Root>\n\tNetType=0\n\tVersion=3\n"
                         "\t<Storey>\n\t\t<Strang>\n\t\t\t<L>\n"
                         "\t\t\t\t<0>\n\t\t\t\t\tBlockName=S_WC\n\t\t\t\t\t<Section0>\n"
                         "\t\t\t\t\t\tLength=2500\n\t\t\t\t\t</Section0>\n\t\t\t\t</0>\n"
                         "\t\t\t</L>\n\t\t</Strang>\n\t</Storey>\n"
                         "\t<StrangData>\n\t</StrangData>\n</Root>\n");
    CSgFiler third;
    ASSERT_EQ(third.readSchemeFile(current.get(), 0), 1);
    // The same length of 2500 stays as it is here and no house connection is added. Running the
    // conversions on a current scheme would change it on each load.
    ASSERT_EQ(third.storey(0).strands[0].sides[0].symbols.GetSize(), 1);
    EXPECT_EQ(third.storey(0).strands[0].sides[0].symbols[0].Section0.Length, 2500);
}

TEST(SgFilerTree, OlderHeatingSchemesGetAMainManifoldAndTPieces)
{
    // The left side holds a tank and two radiators with mode 0, the right side a single radiator
    // with mode 2, so the two sides show when a T-piece is added.
    auto tree = parse("<Root>\n\tNetType=1\n\tVersion=1\n"
                      "\t<Storey>\n\t\t<Strang>\n"
                      "\t\t\t<L>\n"
                      "\t\t\t\t<0>\n\t\t\t\t\tBlockName=X_TE_SIB_V\n\t\t\t\t</0>\n"
                      "\t\t\t\t<1>\n\t\t\t\t\tBlockName=Radiator0\n\t\t\t\t\tConnMode=0\n"
                      "\t\t\t\t</1>\n"
                      "\t\t\t\t<2>\n\t\t\t\t\tBlockName=Radiator0\n\t\t\t\t\tConnMode=0\n"
                      "\t\t\t\t</2>\n"
                      "\t\t\t</L>\n"
                      "\t\t\t<R>\n"
                      "\t\t\t\t<0>\n\t\t\t\t\tBlockName=Radiator2\n\t\t\t\t\tConnMode=2\n"
                      "\t\t\t\t</0>\n"
                      "\t\t\t</R>\n"
                      "\t\t</Strang>\n\t</Storey>\n"
                      "\t<StrangData>\n\t</StrangData>\n</Root>\n");
    CSgFiler doc;
    ASSERT_EQ(doc.readSchemeFile(tree.get(), 1), 1);
    const SG::tStrangSide& left = doc.storey(0).strands[0].sides[0];
    // Three symbols become five: the T-piece takes slot 0 and the main manifold slot 1, directly
    // before the tank. The tank moves from 0 to 2 and the radiators from 1 and 2 to 3 and 4.
    ASSERT_EQ(left.symbols.GetSize(), 5);
    EXPECT_EQ(left.symbols[0].BlockName, "TPeace3");
    EXPECT_EQ(left.symbols[0].ConnMode, 3);
    EXPECT_EQ(left.symbols[1].BlockName, "H_MainManifold");
    EXPECT_EQ(left.symbols[1].slot, 1);
    EXPECT_EQ(left.symbols[2].BlockName, "X_TE_SIB_V");
    EXPECT_EQ(left.symbols[2].slot, 2);
    EXPECT_EQ(left.symbols[4].slot, 4);
    const SG::tStrangSide& right = doc.storey(0).strands[0].sides[1];
    ASSERT_EQ(right.symbols.GetSize(), 1) << "one symbol with mode 2 needs no T-piece";

    // Version 2 is the first that already counts as converted for heating, so two radiators on one
    // side stay two symbols.
    auto version2 = parse("<Root>\n\tNetType=1\n\tVersion=2\n"
                          "\t<Storey>\n\t\t<Strang>\n\t\t\t<R>\n"
                          "\t\t\t\t<0>\n\t\t\t\t\tBlockName=Radiator2\n\t\t\t\t\tConnMode=2\n"
                          "\t\t\t\t</0>\n"
                          "\t\t\t\t<1>\n\t\t\t\t\tBlockName=Radiator2\n\t\t\t\t\tConnMode=2\n"
                          "\t\t\t\t</1>\n"
                          "\t\t\t</R>\n\t\t</Strang>\n\t</Storey>\n"
                          "\t<StrangData>\n\t</StrangData>\n</Root>\n");
    CSgFiler newer;
    ASSERT_EQ(newer.readSchemeFile(version2.get(), 1), 1);
    EXPECT_EQ(newer.storey(0).strands[0].sides[1].symbols.GetSize(), 2) << "version 2 is kept";
}

TEST(SgFilerTree, RenamedGasMeterAndSymbolDetails)
{
    // Both symbols have the same Height, so the different treatment further down comes from their
    // block names. The meter carries an older name that is replaced on reading.
    auto tree = parse("<Root>\n\tNetType=2\n\tVersion=3\n"
                      "\t<Storey>\n\t\t<Strang>\n\t\t\t<L>\n"
                      "\t\t\t\t<0>\n\t\t\t\t\tBlockName=X_GZZ_AEHDRGGS\n"
                      "\t\t\t\t\tGasMeterData=1:0:1:0:0:0\n\t\t\t\t\tHeight=300\n"
                      "\t\t\t\t\tHdl2d=FFFF\n\t\t\t\t</0>\n"
                      "\t\t\t\t<1>\n\t\t\t\t\tBlockName=G_DS\n\t\t\t\t\tHeight=300\n"
                      "\t\t\t\t</1>\n"
                      "\t\t\t</L>\n\t\t</Strang>\n\t</Storey>\n"
                      "\t<StrangData>\n\t</StrangData>\n</Root>\n");
    // The working drawing has one line and no entity with the handle FFFF, so the link can be
    // looked up and is found to lead nowhere.
    PlanDrawing drawing;
    CSgFiler doc;
    ASSERT_EQ(doc.readSchemeFile(tree.get(), 2), 1);
    SG::tSymbol& meter = doc.getSymbol({0, 0, 0, 0});
    EXPECT_EQ(meter.BlockName, "GasMeter");
    EXPECT_EQ(meter.type, SG::eGasMeter);
    EXPECT_EQ(meter.getGasMeterData()->meterKind, 1);
    EXPECT_EQ(meter.getGasMeterData()->form, 1);
    // The ones in the GasMeterData leaf are used up by meterKind and form, so the two regulator
    // flags are set on reading for the older block and do not come from the leaf.
    EXPECT_EQ(meter.getGasMeterData()->regulator, 1);
    EXPECT_EQ(meter.getGasMeterData()->regulatorGs, 1);
    EXPECT_FALSE(meter.hasOwnProps()) << "a meter's height is not its own";
    EXPECT_EQ(meter.Hdl2d, "") << "a link to an entity that is gone is dropped";
    EXPECT_EQ(doc.getSymbol({0, 0, 0, 1}).findOwnProps()->Height, 300);
}

TEST(SgFilerTree, SingleSymbolNodes)
{
    SG::tSymbol symbol;
    // The slot is not a leaf of the node but its name, so 12 has to come back from the text "12".
    symbol.slot = 12;
    symbol.setBlockName("H_PUMPE");
    symbol.ConnMode = 4;
    symbol.Section1.Dim[2] = 25;
    basekit::CNode clipboard("Clipboard");
    writeSymbolNode(clipboard, symbol);
    ASSERT_EQ(clipboard.GetChildCount(), 1);
    EXPECT_EQ(clipboard.GetChild(0)->GetName(), "12");
    SG::tSymbol back;
    // The reader works on a single node without a document around it, the way one symbol is passed
    // on.
    readSymbolNode(*clipboard.GetChild(0), back);
    EXPECT_EQ(back.slot, 12);
    // The type was not set by hand; it follows from the block name.
    EXPECT_EQ(back.type, SG::ePump);
    EXPECT_EQ(back.ConnMode, 4);
    EXPECT_EQ(back.Section1.Dim[2], 25);
    // One value of the section is set and the others are not, so the reader must leave the
    // untouched ones at their defaults.
    EXPECT_EQ(back.Section1.UseDefaultMat, 1);
}
