// The facade: calculation modules by name, the radiator label record on an entity, the check by a
// calculation module and the meter swap.
#include "plantools/roof/CQxUiModule.h"

#include "plantools/SchemeGenerator/CSgFiler.h"
#include "plantools/SchemeGenerator/SgSymbol.h"
#include "plantools/app/BinaryChunks.h"
#include "platform/basekit/CNode.h"
#include "platform/host/db/Ads.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/Line.h"
#include "platform/host/dxf/DxfFile.h"
#include "platform/namedvalues/CQxRnModuleExports.h"
#include "platform/namedvalues/CQxRnTrinkw.h"
#include "platform/namedvalues/NamedValueStore.h"
#include "tests/platform/host/editor/HostFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using host::db::ObjectId;
using host::geom::Point3d;

namespace {

// Exercises the CQxUiModule facade against a host database, with calculation modules replaced by
// fakes that tests publish under store keys such as QXRNGAS_PTR. The facade finds a module by
// trade, hands it an entity handle and acts on the answer; FakeCalcModule records those handles
// and returns an answer the test can set. FacadeTest supplies lines with extended data and reads
// the TARVEX payload back from them. Other tests build CSgFiler documents and look at the symbols,
// the catalogue file or the usage units that result. A fake has to be in the store before the call
// that needs it.
class FakeCalcModule : public CQxRnModuleExports {
public:
    int processEntity(const CString& entityHandle, void*) override
    {
        handles.push_back(entityHandle);
        return answer;
    }
    void* queryObject(int what) override { return what == 7 ? this : nullptr; }
    CString getDataFolder() override { return "/data"; }

    int answer = 1;
    std::vector<CString> handles;
};

// Takes a calculation module's name out of the store when the test ends.
class PublishedModule {
public:
    // The store gets a plain pointer, so the module must be declared before this object: locals
    // are destroyed in reverse order, and the entry is then gone before the module is.
    PublishedModule(const char* key, CQxRnModuleExports* module) : m_key(key)
    {
        NamedValueStore::instance().setPointer(key, module);
    }
    ~PublishedModule() { NamedValueStore::instance().remove(m_key); }
    // A copy would remove the key in its own destructor while the first object still counts on it.
    PublishedModule(const PublishedModule&) = delete;
    PublishedModule& operator=(const PublishedModule&) = delete;

private:
    // Only the pointer is kept, so the key text must outlive this object; the tests pass string
    // literals.
    const char* m_key;
};

class FacadeTest : public HostFixture {
protected:
    // Adds a line to the drawing and attaches the given groups to it. Each 1001 group names an
    // application, which is registered first because extended data is accepted only for registered
    // names. A name registered earlier must give true again, as the valve marking test registers
    // TVX_TW_BT before it calls this.
    ObjectId lineWith(const host::db::ResultBuffer& xdata)
    {
        const ObjectId id =
            add(std::make_unique<host::db::Line>(Point3d(0, 0, 0), Point3d(1, 0, 0)));
        host::db::ObjectPtr<host::db::Entity> line(id, host::db::OpenMode::ForWrite);
        for (const host::db::TypedValue& group : xdata) {
            if (group.code() == 1001) {
                EXPECT_TRUE(db().registerApp(group.asString()));
            }
        }
        EXPECT_TRUE(line->setXData(xdata).ok());
        return id;
    }
    // A TARVEX section whose binary payload is `size` bytes of a pattern.
    static host::db::ResultBuffer payload(int size)
    {
        host::db::ResultBuffer groups{{1001, "TARVEX"}, {1000, "HK"}};
        // A binary group takes at most 127 bytes here, so 626 bytes become four groups of 127 and
        // a last one of 118. The values run from 0 to 250 and restart, out of step with the group
        // size, so a lost or swapped group shows up in a byte comparison.
        for (int at = 0; at < size; at += 127) {
            host::db::BinaryChunk chunk;
            for (int i = at; i < size && i < at + 127; ++i)
                chunk.push_back(static_cast<std::uint8_t>(i % 251));
            groups.emplace_back(1004, chunk);
        }
        return groups;
    }
    // Joins the binary groups of the TARVEX section into one byte vector: the size is taken first,
    // then the vector is filled from offset 0. The resbuf chain belongs to this function and is
    // released after the read; the check in between is an EXPECT, so a failed read still reaches
    // the release.
    std::vector<std::uint8_t> storedPayload(ObjectId id)
    {
        host::db::ObjectPtr<host::db::DbObject> object(id);
        host::db::resbuf* chain = host::db::resultBufferToResbuf(object->xData("TARVEX"));
        const int size = plantools::app::xdataBinarySize(chain, "TARVEX");
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
        EXPECT_EQ(plantools::app::xdataReadBinary(chain, size, bytes.data(), "TARVEX", 0), 1);
        host::db::acutRelRb(chain);
        return bytes;
    }

    // The test framework builds a new fixture for each test, and with it a new facade. That
    // matters because a facade keeps a module once found, and here the modules are fakes living on
    // one test's stack.
    CQxUiModule facade;
};

} // namespace

TEST_F(FacadeTest, CalculationModulesAreFoundByTradeAndKeptOnceFound)
{
    EXPECT_EQ(facade.getCalcModule(4), nullptr);
    EXPECT_EQ(facade.getCalcModule(-1), nullptr);
    // No gas module installed: nothing, and the store is asked again next time.
    EXPECT_EQ(facade.getCalcModule(2), nullptr);
    FakeCalcModule gas;
    {
        PublishedModule published("QXRNGAS_PTR", &gas);
        EXPECT_EQ(facade.getCalcModule(2), &gas);
        // The query is passed on to the module's queryObject: the fake answers 7 with its own
        // address and other numbers with null.
        EXPECT_EQ(facade.queryCalcModule(2, 7), &gas);
        EXPECT_EQ(facade.queryCalcModule(2, 1), nullptr);
    }
    // Kept although the store has forgotten it.
    EXPECT_EQ(facade.getCalcModule(2), &gas);
    // Nothing was published for trade 1, so the query has no module to ask and gives null instead
    // of failing.
    EXPECT_EQ(facade.queryCalcModule(1, 7), nullptr);
}

TEST_F(FacadeTest, LabelSidesAreWrittenBehindTheKeptRadiatorData)
{
    const ObjectId radiator = lineWith(payload(626));
    // Each side is one colon-separated text. The two sides add 1008 bytes to the 626 that were
    // there, which gives the 1634 checked below.
    ASSERT_EQ(facade.updateLabelXdata(radiator, "R1:Bad:VL 55:0", "R2:Ost:RL 45:0:1"), 1);

    const std::vector<std::uint8_t> record = storedPayload(radiator);
    ASSERT_EQ(record.size(), 1634u);
    // The old radiator bytes must come through untouched, since the label sides go behind them and
    // not over them.
    for (int i = 0; i < 626; ++i)
        ASSERT_EQ(record[static_cast<std::size_t>(i)], i % 251) << "byte " << i;
    EXPECT_EQ(record[626], 'R');
    // The second character of R1 sits two bytes after the first, so text takes two bytes per
    // character. The next field, Bad, starts 22 bytes into the side.
    EXPECT_EQ(record[628], '1');
    EXPECT_EQ(record[626 + 22], 'B');
    EXPECT_EQ(record[1118 + 226], 'R');
    EXPECT_EQ(record[1617], 0x40);
    EXPECT_EQ(record[1626], 2);
    EXPECT_EQ(record[1630], 7);
    // The groups in front of the payload stay.
    host::db::ObjectPtr<host::db::DbObject> object(radiator);
    EXPECT_EQ(object->xData("TARVEX").at(1), host::db::TypedValue(1000, "HK"));
}

TEST_F(FacadeTest, ARecordTooShortOrNoSideTakenLeavesTheEntityAlone)
{
    // 600 bytes are fewer than the 626 of the record accepted above, so nothing may be appended
    // and the stored size has to stay 600.
    const ObjectId shortRecord = lineWith(payload(600));
    EXPECT_EQ(facade.updateLabelXdata(shortRecord, "R1:Bad:VL:0", ""), 0);
    EXPECT_EQ(storedPayload(shortRecord).size(), 600u);

    const ObjectId radiator = lineWith(payload(626));
    // The last fields are the reverse of the accepted pair: the first side ends in 1 instead of 0,
    // the second in 0 instead of 1. Neither side is taken, so the result is 0 and the record keeps
    // its 626 bytes.
    EXPECT_EQ(facade.updateLabelXdata(radiator, "R1:Bad:VL:1", "R2:Ost:RL:0:0"), 0);
    EXPECT_EQ(storedPayload(radiator).size(), 626u);

    EXPECT_EQ(facade.updateLabelXdata(ObjectId(), "R1:Bad:VL:0", ""), 0);
}

TEST_F(FacadeTest, TheCalculationModuleCheckRewritesTheValveMarkingIntoTheSymbolsText)
{
    FakeCalcModule water;
    PublishedModule published("QXRNTRINKW_PTR", &water);
    ASSERT_TRUE(db().registerApp("TVX_TW_BT"));
    const ObjectId entity = lineWith(
        {{1001, "TVX_TW_BT"}, {1071, 6}, {1071, 0}, {1071, -1}, {1071, 0}, {1000, "Waschtisch"}});
    CSgFiler document;
    document.setTrade(CSgFiler::kSanitary);
    SG::tSymbol symbol;
    symbol.drawState.entityId = entity;

    // The result 1 means that the symbol's text changed. The module receives the entity's handle
    // as text, and the entity's groups then end up in symbol.xData as a node tree.
    ASSERT_EQ(facade.checkWithCalcModule(&document, &symbol, nullptr), 1);
    ASSERT_EQ(water.handles.size(), 1u);
    EXPECT_EQ(water.handles[0], CString(entity.handle().toString()));
    // ReadFromString hands over a node that the caller has to delete, hence the unique_ptr; app
    // points into that tree and is valid only as long as stored is.
    std::unique_ptr<basekit::CNode> stored(basekit::CNode::ReadFromString(symbol.xData));
    ASSERT_TRUE(stored);
    const basekit::CNode* app = stored->GetChild("TVX_TW_BT");
    ASSERT_TRUE(app);
    std::vector<std::string> groups;
    for (int i = 0; i < app->GetLeafCount(); ++i)
        groups.push_back(app->GetLeaf(i)->GetName().str() + ":" + app->GetLeaf(i)->value());
    // The first value goes from 6 to 4, and the fourth integer group comes back as a 1005 group
    // with the same 0. The other values keep their code and content.
    EXPECT_EQ(groups, (std::vector<std::string>{"1071:4", "1071:0", "1071:-1", "1005:0",
                                                "1000:Waschtisch"}));
    // The same text again: no change.
    EXPECT_EQ(facade.checkWithCalcModule(&document, &symbol, nullptr), 0);

    // A module that did not process the entity changes nothing.
    water.answer = 0;
    // With the text cleared, any rewrite would show as a change, so the 0 below has to come from
    // the module's answer.
    symbol.xData = "";
    EXPECT_EQ(facade.checkWithCalcModule(&document, &symbol, nullptr), 0);
    EXPECT_EQ(symbol.xData, "");
    // Without the trade's module the check does not run.
    document.setTrade(CSgFiler::kGas);
    EXPECT_EQ(facade.checkWithCalcModule(&document, &symbol, nullptr), 0);
}

TEST_F(FacadeTest, AConnectionSymbolRightInFrontOfAMeterChangesPlacesWithIt)
{
    // Slot 4 directly follows the connection in slot 3, so the two change places; with the meter
    // in slot 5 there is a gap and both stay. Each pass uses its own document, so the first swap
    // cannot affect the second case.
    for (const int meterSlot : {4, 5}) {
        SCOPED_TRACE(meterSlot);
        CSgFiler document;
        document.setTrade(CSgFiler::kSanitary);
        document.getStorey(0).setStrangCount(1);
        SG::tSymbol& connection = document.getSymbol(SG::tSymbolPos(0, 0, 1, 3));
        connection.type = SG::eConnType;
        connection.BlockName = "ANSCHLUSS";
        SG::tSymbol& meter = document.getSymbol(SG::tSymbolPos(0, 0, 1, meterSlot));
        meter.type = SG::eWaterMeter;
        meter.BlockName = "ZAEHLER";

        facade.mergeAdjacentSymbols(&document);

        const SG::tStrangSide& side = document.getStorey(0).strands[0].sides[1];
        const bool swapped = meterSlot == 4;
        EXPECT_EQ(side.getSymbolOrEmpty(3).BlockName, swapped ? "ZAEHLER" : "ANSCHLUSS");
        EXPECT_EQ(side.getSymbolOrEmpty(meterSlot).BlockName, swapped ? "ANSCHLUSS" : "ZAEHLER");
    }
}

TEST_F(FacadeTest, StoreySymbolsComeSideBySideInOneArrayRefilledOnEachCall)
{
    CSgFiler document;
    document.getStorey(0).setStrangCount(2);
    // The position reads storey, strand, side, slot. Symbols are collected strand by strand and,
    // within a strand, side 0 before side 1, so B on strand 0 comes before C on strand 1 although
    // its slot number is higher.
    document.getSymbol(SG::tSymbolPos(0, 0, 0, 0)).BlockName = "A";
    document.getSymbol(SG::tSymbolPos(0, 0, 1, 2)).BlockName = "B";
    document.getSymbol(SG::tSymbolPos(0, 1, 0, 1)).BlockName = "C";
    CArrayEx<SG::tSymbol*>* first = facade.allSymbols(&document.getStorey(0));
    ASSERT_EQ(first->GetSize(), 3);
    EXPECT_EQ((*first)[0]->BlockName, "A");
    EXPECT_EQ((*first)[1]->BlockName, "B");
    EXPECT_EQ((*first)[2]->BlockName, "C");
    CSgFiler empty;
    empty.getStorey(0);
    // The second call returns the same array, now emptied. A caller that still needs an earlier
    // result must copy it before asking again.
    EXPECT_EQ(facade.allSymbols(&empty.getStorey(0)), first);
    EXPECT_EQ(first->GetSize(), 0);
}

TEST_F(FacadeTest, SymbolNumbersAndMissingScheme)
{
    CSgFiler document;
    document.setTrade(CSgFiler::kHeating);
    // Zero and negative numbers give null, so callers have to check the result before using it.
    EXPECT_EQ(facade.symbolByNumber(&document, 0), nullptr);
    EXPECT_EQ(facade.symbolByNumber(&document, -3), nullptr);
    // Without the trade's calculation module the scheme generator does not open.
    EXPECT_EQ(facade.openSchemeGenerator(&document, nullptr), nullptr);
}

TEST_F(FacadeTest, TheSymbolCatalogueIsTheDrawingAsXmlWithTheModulesBlocks)
{
    namespace fs = std::filesystem;
    const fs::path root = fs::temp_directory_path() / "tvx-facade-catalogue";
    // The folder name is fixed, so whatever an aborted run left behind is removed first.
    fs::remove_all(root);
    fs::create_directories(root / "Module");
    {
        host::db::Database block;
        (void)block.appendToModelSpace(
            std::make_unique<host::db::Line>(Point3d(0, 0, 0), Point3d(5, 0, 0)));
        ASSERT_TRUE(host::dxf::writeDxfFile(block, root / "Module" / "MODUL.dxf").ok());
    }
    struct BlockFolderModule : FakeCalcModule {
        CString getBlockFolder() override { return folder; }
        CString folder;
    } module;
    module.folder = CString((root / "Module").string());
    PublishedModule published("QXRNHEIZUNG2_PTR", &module);
    // The block has the same name as MODUL.dxf in the module's folder; that match is what lets the
    // insert be given a file.
    const ObjectId definition = defineBlock("MODUL", {});
    add(std::make_unique<host::db::BlockReference>(Point3d(10, 0, 0), definition));
    add(std::make_unique<host::db::Line>(Point3d(0, 0, 0), Point3d(1, 0, 0)));

    CSgFiler document;
    document.setTrade(CSgFiler::kHeating);
    facade.setStandardDataFolder(CString((root / "Data").string()));
    const fs::path file = root / "catalogue.xml";
    ASSERT_EQ(facade.writeSymbolCatalog(&document, CString(file.string())), 1);
    // A standard parser reads it: the trade, the line and the insert whose file is the
    // module's.
    const std::string command =
        "python3 -c \"import sys, xml.etree.ElementTree as E; r = E.parse(sys.argv[1]).getroot(); "
        "print(r.find('leaf').text, [n.get('name') for n in r.iter('node')][3:], "
        "[n.get('BlockFile') for n in r.iter('node') if n.get('name') == 'INSERT'])\" " +
        file.string() + " > " + (root / "parsed.txt").string();
    // The script prints the root's first leaf, the node names after the first three, and the
    // BlockFile of the inserts. Python's list notation is why the expected line has brackets and
    // quotes. The test needs python3 on the search path.
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream parsed(root / "parsed.txt");
    std::string line;
    std::getline(parsed, line);
    EXPECT_EQ(line, "H ['LINE', 'INSERT'] ['" + (root / "Module" / "MODUL.dxf").string() + "']");

    // No document, or a file that cannot be written: nothing is written, and it says so.
    EXPECT_EQ(facade.writeSymbolCatalog(nullptr, CString(file.string())), 0);
    // The path is an existing directory, which cannot be opened as an output file.
    EXPECT_EQ(facade.writeSymbolCatalog(&document, CString(root.string())), 0);
    fs::remove_all(root);
}

TEST_F(FacadeTest, ARadiatorIsReadIntoTheSymbolFromItsHeatingSurfaceNode)
{
    basekit::CNode surface("HEIZFLAECHE");
    surface.AddLeaf("ProEl", "HK:1001");
    surface.AddLeaf("Exp", "Kermi:FKO:22");
    surface.AddLeaf("AnbSet", "Set A");
    SG::tSymbol symbol;
    // Leaves are split at colons: the number in ProEl becomes the Pin, and the part of Exp in
    // front of its first colon becomes the manufacturer. The size is checked before the data is
    // read as a tRadiatorData.
    facade.readLabelData(&symbol, &surface);
    ASSERT_EQ(symbol.getDataLength(), static_cast<int>(sizeof(tRadiatorData)));
    const tRadiatorData* data = symbol.getRadiatorData();
    EXPECT_EQ(radiatorText(data->manufacturer, 64), "Kermi");
    // Without geometry there is no code: connected at the bottom middle.
    EXPECT_EQ(radiatorText(data->connectionCode, 5), "MNU");
    EXPECT_EQ(symbol.Pin, 1001);
    EXPECT_EQ(symbol.ConnSetName, "Set A");

    // The sixth field, 1000, is the length, and the closing HG supplies the first two letters of
    // the connection code HGU.
    surface.AddLeaf("GD", "0:0:1:1:600:1000:100::::::::::::::::::HG");
    SG::tSymbol coded;
    facade.readLabelData(&coded, &surface);
    EXPECT_EQ(radiatorText(coded.getRadiatorData()->connectionCode, 5), "HGU");
    EXPECT_EQ(coded.getRadiatorData()->length, 1000);
}

namespace {

// A drinking-water calculation that records the usage units it is handed.
class FakeTrinkw : public CQxRnTrinkw {
public:
    int processEntity(const CString&, void*) override { return 0; }
    void* queryObject(int) override { return nullptr; }
    CString getDataFolder() override { return {}; }
    bool circulationColourQuestion() override { return false; }
    bool getEntityMedia(const CString&, float&, float&) override { return false; }
    bool linkObjects(const CString&, const CString&) override { return false; }
    CString getLabelText(const CString&) override { return {}; }
    // Flattens a call into one text: name, reset flag, then each handle followed by a comma. A
    // unit Bad with two handles and no reset gives "Bad:0:h1,h2,", while the opening reset, with
    // no name and no handles, gives ":1:".
    void setUsageUnit(const CString& name, const std::vector<CString>& handles, int reset) override
    {
        std::string line = std::string(name.GetString()) + ":" + std::to_string(reset) + ":";
        for (const CString& handle : handles)
            line += std::string(handle.GetString()) + ",";
        calls.push_back(line);
    }
    // Recorded in the same list as the units, so one comparison also proves that the close comes
    // last.
    void endUsageUnits() override { calls.push_back("end"); }

    std::vector<std::string> calls;
};

} // namespace

// The usage units get the entities of the symbols drawn for them, and a sanitary draw hands them
// to the drinking-water calculation in order, after a reset and before the close.
TEST_F(FacadeTest, UsageUnitsGetTheirDrawnSymbolsAndGoToTheDrinkingWaterCalculation)
{
    CSgFiler document;
    document.setTrade(CSgFiler::kSanitary);
    document.getStorey(0).setStrangCount(1);
    const int bath = document.addUsageUnit("Bad");
    const int kitchen = document.addUsageUnit("Küche");
    const ObjectId first =
        add(std::make_unique<host::db::Line>(Point3d(0, 0, 0), Point3d(1, 0, 0)));
    const ObjectId second =
        add(std::make_unique<host::db::Line>(Point3d(0, 1, 0), Point3d(1, 1, 0)));
    const ObjectId third =
        add(std::make_unique<host::db::Line>(Point3d(0, 2, 0), Point3d(1, 2, 0)));
    const auto place = [&](int slot, int unit, ObjectId entity) {
        SG::tSymbol& symbol = document.getSymbol(SG::tSymbolPos(0, 0, 1, slot));
        symbol.BlockName = "WT";
        symbol.ConsumUnitId = unit;
        symbol.drawState.entityId = entity;
    };
    place(0, bath, first);
    place(1, bath, second);
    place(2, kitchen, ObjectId()); // not drawn
    place(3, 99, third);           // a unit the document no longer has
    // Ids of an earlier draw are replaced.
    document.usageUnit(1).ids.push_back(third);

    // Must run before the units are handed over, because it fills their id lists. Bad gets its two
    // entities in slot order; the kitchen loses its earlier id and gains none, as its only symbol
    // has no entity, and the symbol with unit 99 is left out.
    facade.linkDrawnSymbols(&document);
    EXPECT_EQ(document.usageUnit(0).ids, (std::vector<ObjectId>{first, second}));
    EXPECT_TRUE(document.usageUnit(1).ids.empty());

    // Without the calculation module nothing is handed over and nothing fails.
    facade.handUsageUnitsOver(*document.getDrawing());
    FakeTrinkw water;
    PublishedModule published("QXRNTRINKW_PTR", &water);
    // The earlier call without a module leaves nothing behind that blocks this one. The kitchen is
    // still reported, with an empty handle list.
    facade.handUsageUnitsOver(*document.getDrawing());
    const std::string h1 = first.handle().toString(), h2 = second.handle().toString();
    EXPECT_EQ(water.calls,
              (std::vector<std::string>{":1:", "Bad:0:" + h1 + "," + h2 + ",", "Küche:0:", "end"}));
}
