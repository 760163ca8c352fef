// The scheme document: keys and names, strands and storeys, sides, usage units, indexing.
#include "plantools/SchemeGenerator/CSgFiler.h"

#include "plantools/app/ModuleGlobals.h"
#include "platform/basekit/CDllModule.h"
#include "platform/basekit/CTranslationManager.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/frame3d/tvxFrameworkManager.h"
#include "platform/host/db/Database.h"
#include "platform/win/WinModule.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using namespace SG;

namespace {

// Takes the zero-based strand index and gives the one-based default name, so D(0) is "1. Strang"
// and D(2) is "3. Strang".
CString D(int k)
{
    CString name;
    name.Format("%d. Strang", k + 1);
    return name;
}

// Gathers the names in strand order, so that one comparison checks names, order and count
// together.
std::vector<CString> strangNames(const CSgFiler& doc)
{
    std::vector<CString> names;
    for (int i = 0; i < doc.getStrangCount(); ++i)
        names.push_back(doc.strangData(i).Name);
    return names;
}

// A sanitary scheme with three strands named D(0), D(1) and a name the user gave.
CSgFiler threeStrands()
{
    CSgFiler doc;
    doc.newScheme(CSgFiler::kSanitary);
    // The storey comes first here, so each strand inserted afterwards has to add its own cell to
    // it; the cell counts checked on storey 0 depend on this.
    doc.insertStorey(0);
    for (int i = 0; i < 3; ++i)
        doc.insertStrang(i);
    // A name that differs from the default pattern has to survive renumbering; the tests tell by
    // it whether only default names are rewritten.
    doc.getStrangData(2).Name = "Nordflügel";
    return doc;
}

// The working drawing with a layer mask whose storey part is `width` characters wide.
struct MaskDrawing {
    // Declared as a member so that it is fully constructed before the constructor body registers
    // its address as the working database.
    host::db::Database db;
    explicit MaskDrawing(int width)
    {
        host::db::setWorkingDatabase(&db);
        const std::string storey(static_cast<std::size_t>(width), 'G');
        // EXPECT is used because a fatal ASSERT returns from the function, which a constructor
        // does not allow. A width of 3 gives the mask <<GGG>>_<<KKKKKKKK>>_<<MMM>>.
        EXPECT_TRUE(tvxFrameworkManager::instance()
                        .setLayerMask(CString("<<" + storey + ">>_<<KKKKKKKK>>_<<MMM>>"), &db)
                        .ok());
    }
    // The destructor body runs before the member db is destroyed, so the global working database
    // does not point at a dead object.
    ~MaskDrawing() { host::db::setWorkingDatabase(nullptr); }
};

} // namespace

TEST(CSgFiler, KeysNamesAndLetters)
{
    struct Row {
        int trade;
        const char *definition, *extents, *generator, *tradeKey, *label;
    };
    // Trade 3 has its own definition and extents keys ending in A but shares the trade key S with
    // trade 0. Trade -1 stands for no trade: its keys carry no suffix, and generator name and
    // trade key are empty.
    const Row rows[] = {
        {0, "SchemeDefinition_S", "SchemeExtents_S", "Generator_Sanitary", "S", "Strang"},
        {1, "SchemeDefinition_H", "SchemeExtents_H", "Generator_Heating", "H", "Heizung_Strang"},
        {2, "SchemeDefinition_G", "SchemeExtents_G", "Generator_Gas", "G", "Strang"},
        {3, "SchemeDefinition_A", "SchemeExtents_A", "Generator_Sewerage", "S", "Strang"},
        {-1, "SchemeDefinition", "SchemeExtents", "", "", "Strang"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.trade);
        EXPECT_EQ(getSchemeDefinitionKey(r.trade), r.definition);
        EXPECT_EQ(getSchemeExtentsKey(r.trade), r.extents);
        CSgFiler doc;
        doc.newScheme(r.trade);
        EXPECT_EQ(doc.getGeneratorName(), r.generator);
        EXPECT_EQ(doc.getTradeKey(), r.tradeKey);
        EXPECT_EQ(doc.settings.StrangLabel, r.label);
        EXPECT_TRUE(doc.isEmpty());
        EXPECT_EQ(doc.getStoreyCount(), 0);
    }
    const char* folders[] = {"Sanitaer", "Heizung", "Gas", "Sanitaer", ""};
    for (int trade = -1; trade < 4; ++trade) {
        CSgFiler doc;
        doc.setTrade(trade);
        // The loop starts at -1, which cannot index the array, so that case is mapped to the last
        // entry, the empty folder name.
        EXPECT_EQ(getNetSymbolFolder(doc), folders[trade < 0 ? 4 : trade]);
    }
    CSgFiler heating;
    heating.newScheme(CSgFiler::kHeating);
    EXPECT_TRUE(heating.getStrangLabelPath().str().ends_with("Labels/Heizung_Strang.dwg"));
    heating.settings.StrangLabel = "Eigen";
    EXPECT_TRUE(heating.getStrangLabelPath().str().ends_with("Labels/Eigen.dwg"));
    // A whole word is accepted as well as a single letter, and the lower-case "s" below shows that
    // case matters.
    EXPECT_EQ(getTradeFromLetter("Sanitär"), 0);
    EXPECT_EQ(getTradeFromLetter("H"), 1);
    EXPECT_EQ(getTradeFromLetter("G"), 2);
    EXPECT_EQ(getTradeFromLetter("A"), 3);
    EXPECT_EQ(getTradeFromLetter("s"), -1);
    EXPECT_EQ(getTradeFromLetter(""), -1);
}

TEST(CSgFiler, TheStrandLabelIsTheUsersOwnElseTheShippedOne)
{
    namespace fs = std::filesystem;
    // A fresh machine: the user's data folder does not even exist.
    const fs::path home =
        fs::temp_directory_path() / ("tvx-filer-label-" + std::to_string(::getpid()));
    // Clears what an earlier run with the same process id may have left; the folder is not created
    // here, so the first queries meet a missing data folder.
    fs::remove_all(home);
    // Redirects the user's data folder for the length of the test and restores it in the
    // destructor, which also runs when an ASSERT leaves the test early. The optional keeps "was
    // not set" apart from "was set to an empty value".
    struct DataHome {
        std::optional<std::string> saved;
        explicit DataHome(const fs::path& folder)
        {
            // The old value is copied into a string before setenv, since changing the variable may
            // invalidate the pointer getenv returned.
            if (const char* was = std::getenv("XDG_DATA_HOME"))
                saved = was;
            ::setenv("XDG_DATA_HOME", folder.c_str(), 1);
        }
        ~DataHome()
        {
            saved ? ::setenv("XDG_DATA_HOME", saved->c_str(), 1) : ::unsetenv("XDG_DATA_HOME");
        }
    } dataHome(home);

    CSgFiler doc;
    doc.newScheme(CSgFiler::kHeating);
    const std::string shipped = doc.getStrangLabelPath().str();
    EXPECT_TRUE(shipped.ends_with("Data/Labels/Heizung_Strang.dwg")) << shipped;
    EXPECT_FALSE(shipped.starts_with(home.string())) << shipped;
    // The program keeps it as DXF beside its drawing name, where the block loader looks.
    EXPECT_TRUE(fs::exists(shipped.substr(0, shipped.size() - 4) + ".dxf")) << shipped;

    // The user data folder is asked of the module that contains getNetTypeSuffix, found through
    // that function's address, instead of being spelled out here.
    CDllModule self;
    ASSERT_TRUE(
        self.Init(win::moduleFromAddress(reinterpret_cast<const void*>(&getNetTypeSuffix))));
    const fs::path own = fs::path(self.Get(DllModule::eUserData).str()) / "Labels";
    fs::create_directories(own);
    // Only a DXF is written, yet the path expected next ends in .dwg: a DXF under the label's name
    // is enough for the user's own label to win, and the drawing name is still what comes back.
    std::ofstream(own / "Heizung_Strang.dxf") << "0\nEOF\n";
    EXPECT_EQ(doc.getStrangLabelPath().str(), (own / "Heizung_Strang.dwg").string());
    // A label the user named but does not keep is looked for among the shipped ones.
    doc.settings.StrangLabel = "Eigen";
    // The user's folder exists by now but holds only Heizung_Strang, so the choice between own and
    // shipped is made for each label, not once for the folder.
    EXPECT_TRUE(doc.getStrangLabelPath().str().ends_with("Data/Labels/Eigen.dwg"));
    // This time only the .dwg is there, so either file ending makes a label count as the user's
    // own.
    std::ofstream(own / "Eigen.dwg") << "x";
    EXPECT_EQ(doc.getStrangLabelPath().str(), (own / "Eigen.dwg").string());
    fs::remove_all(home);
}

TEST(CSgFiler, DefaultStrandNamesFollowTheirStrands)
{
    CSgFiler inserted = threeStrands();
    // The new strand takes index 1 and the default name "2. Strang"; the former second strand
    // moves to index 2 and is renamed "3. Strang", while the user's name moves along unchanged.
    inserted.insertStrang(1);
    EXPECT_EQ(strangNames(inserted), (std::vector<CString>{D(0), D(1), D(2), "Nordflügel"}));
    EXPECT_EQ(inserted.storey(0).strands.GetSize(), 4);
    EXPECT_EQ(inserted.strangData(1).MaxPipeType, 32) << "a new sanitary strand carries all media";

    CSgFiler removed = threeStrands();
    // The strand at index 1 slides to 0, so its default name turns from "2. Strang" into "1.
    // Strang". The storey has to lose the matching cell too, or cells and strands would no longer
    // line up.
    removed.removeStrang(0);
    EXPECT_EQ(strangNames(removed), (std::vector<CString>{D(0), "Nordflügel"}));
    EXPECT_EQ(removed.storey(0).strands.GetSize(), 2);
    removed.removeStrang(5); // no such strand: nothing happens
    EXPECT_EQ(removed.getStrangCount(), 2);

    CSgFiler swapped;
    swapped.newScheme(CSgFiler::kGas);
    swapped.insertStorey(0);
    swapped.insertStrang(0);
    swapped.insertStrang(1);
    swapped.getStrangData(1).Name = "Hof";
    // A position reads storey, strand, side, slot. This symbol sits in strand 0 on side 1, so
    // after the swap it must be found in strand 1 on the same side.
    swapped.getSymbol({0, 0, 1, 0}).setBlockName("G_AH");
    // Before the swap the names are "1. Strang" and "Hof". "Hof" travels with its strand to index
    // 0, and the default name is rewritten for its new index to "2. Strang".
    ASSERT_TRUE(swapped.swapStrangs(0, 1));
    EXPECT_EQ(strangNames(swapped), (std::vector<CString>{"Hof", D(1)}));
    EXPECT_EQ(swapped.storey(0).strands[1].sides[1].symbols[0].BlockName, "G_AH")
        << "the cells move with their strands";
    // With two strands the valid indices are 0 and 1; an index outside them is refused with false.
    EXPECT_FALSE(swapped.swapStrangs(0, 2));
}

TEST(CSgFiler, NewHeatingStrandsTakeTheDesignTemperatures)
{
    host::db::Database db;
    TARVEXVARS store(&db);
    store.make("VLTEMP", 75.0, 2);
    store.make("RLTEMP", 55.0, 2);
    TARVEXVARS* previous = plantools::app::settingsStore();
    // settingsStore hands out a reference to the global pointer, so assigning to the call replaces
    // the store the program uses.
    plantools::app::settingsStore() = &store;
    CSgFiler doc;
    doc.newScheme(CSgFiler::kHeating);
    doc.insertStrang(0);
    // The store is a local object, so the former pointer goes back before the test ends. The
    // checks below still see 75 and 55 because the strand took the values when it was inserted.
    plantools::app::settingsStore() = previous;
    EXPECT_EQ(doc.strangData(0).VLTemp, 75.0);
    EXPECT_EQ(doc.strangData(0).RLTemp, 55.0);
    EXPECT_EQ(doc.strangData(0).MaxPipeType, 0) << "only sanitary strands get all media";
}

TEST(CSgFiler, StoreyNamesCountFromTheGroundFloor)
{
    MaskDrawing drawing(3);
    CSgFiler doc;
    doc.newScheme(CSgFiler::kHeating);
    CString longName, shortName;
    // The document has no storey yet: the default names follow from the index asked for and do not
    // need that storey to exist.
    doc.getDefaultStoreyNames(0, longName, shortName);
    EXPECT_EQ(longName, "Erdgeschoss");
    EXPECT_EQ(shortName, "EG");
    doc.getDefaultStoreyNames(2, longName, shortName);
    EXPECT_EQ(longName, "2. Obergeschoss");
    EXPECT_EQ(shortName, "OG2");

    // A basement moves every name up one storey.
    doc.insertStorey(0);
    // The layer key KG marks the lowest storey as a basement. From then on the upper number is the
    // index less one, so index 3 gives "2. Obergeschoss", where index 2 gave it before.
    doc.getStorey(0).LayerKey = "KG";
    doc.getDefaultStoreyNames(0, longName, shortName);
    EXPECT_EQ(longName, "Keller");
    EXPECT_EQ(shortName, "KG");
    doc.getDefaultStoreyNames(1, longName, shortName);
    EXPECT_EQ(longName, "Erdgeschoss");
    doc.getDefaultStoreyNames(3, longName, shortName);
    EXPECT_EQ(longName, "2. Obergeschoss");
    EXPECT_EQ(shortName, "OG2");

    // A basement known by its name only counts as well.
    CSgFiler named;
    named.insertStorey(0);
    named.getStorey(0).Name = "Keller";
    // A key other than KG is set on purpose, so that only the name "Keller" can identify the
    // basement.
    named.getStorey(0).LayerKey = "UG";
    named.getDefaultStoreyNames(1, longName, shortName);
    EXPECT_EQ(longName, "Erdgeschoss");

    // Russian drawings count the ground floor as storey 1.
    // German stays the user-interface language the manager returns to.
    auto& manager = basekit::CTranslationManager::GetInstance();
    if (manager.GetLanguage().IsEmpty())
        manager.SetLanguage("DE");
    manager.SetLanguage("RU");
    // The document still has its basement at index 0, so the ground floor is index 1 and is
    // numbered 1. Index 3 gives 3 here, where German naming gives "2. Obergeschoss" for the same
    // storey.
    doc.getDefaultStoreyNames(1, longName, shortName);
    EXPECT_EQ(longName, "1. Geschoss");
    EXPECT_EQ(shortName, "1g");
    doc.getDefaultStoreyNames(3, longName, shortName);
    EXPECT_EQ(longName, "3. Geschoss");
    EXPECT_EQ(shortName, "3g");
    doc.getDefaultStoreyNames(0, longName, shortName);
    EXPECT_EQ(longName, "Keller") << "the basement keeps its name";
    // The manager is one shared instance, so without this reset the tests that run afterwards in
    // the same process would get Russian storey names.
    manager.ResetLanguage();
}

TEST(CSgFiler, NarrowLayerKeysShortenUpperStoreys)
{
    MaskDrawing drawing(2);
    CSgFiler doc;
    CString longName, shortName;
    // Three characters do not fit a storey part two wide, so OG2 becomes G2; the long name is not
    // affected.
    doc.getDefaultStoreyNames(2, longName, shortName);
    EXPECT_EQ(longName, "2. Obergeschoss");
    EXPECT_EQ(shortName, "G2");
}

TEST(CSgFiler, InsertedStoreysTakeTheirHeightsFromANeighbour)
{
    MaskDrawing drawing(3);
    CSgFiler doc;
    doc.newScheme(CSgFiler::kSanitary);
    // The strand exists before the storey here, the reverse of threeStrands, so insertStorey
    // itself has to create the cell for it.
    doc.insertStrang(0);
    doc.insertStorey(0);
    // With no neighbour to copy from, the storey gets fixed starting values: height 0, slab 200,
    // floor build-up 150 and no suspended ceiling.
    EXPECT_EQ(doc.storey(0).Height, 0);
    EXPECT_EQ(doc.storey(0).Deckendicke, 200);
    EXPECT_EQ(doc.storey(0).Bodenaufbau, 150);
    EXPECT_EQ(doc.storey(0).Abhangdecke, 0);
    EXPECT_EQ(doc.storey(0).Name, "Erdgeschoss");
    EXPECT_EQ(doc.storey(0).strands.GetSize(), 1) << "one cell per strand";

    doc.getStorey(0).Height = -2800; // heights are taken as absolute values
    doc.getStorey(0).Deckendicke = 250;
    doc.insertStorey(1);
    EXPECT_EQ(doc.storey(1).Height, 2800);
    EXPECT_EQ(doc.storey(1).Deckendicke, 250);
    EXPECT_EQ(doc.storey(1).Name, "1. Obergeschoss");
    EXPECT_EQ(doc.storey(1).LayerKey, "OG1");

    // Storey 1 gets a height different from storey 0, so the 3000 expected next can only have come
    // from the storey directly below the new one.
    doc.getStorey(1).Height = 3000;
    doc.insertStorey(2);
    EXPECT_EQ(doc.storey(2).Height, 3000) << "at the top: from the storey below";
    // The storey above is the one whose height was entered as -2800, so the copied height comes
    // out as 2800.
    doc.insertStorey(0);
    EXPECT_EQ(doc.storey(0).Height, 2800) << "elsewhere: from the storey above";
    doc.removeStorey(0);
    // There are four storeys before the two removals; index 9 does not exist and is ignored, which
    // leaves three.
    doc.removeStorey(9);
    EXPECT_EQ(doc.getStoreyCount(), 3);
}

TEST(CSgFiler, AccessorsGrowOnDemandAndRefuseNegativeIndices)
{
    CSgFiler doc;
    doc.newScheme(CSgFiler::kSanitary);
    // Asking for storey 1, strand 2 creates storeys 0 and 1 but only the cells of storey 1. Storey
    // 0 stays without cells, so the storeys may differ in cell count until strands are inserted.
    SG::tSymbol& symbol = doc.getSymbol({1, 2, 1, 4});
    symbol.setBlockName("S_WC");
    EXPECT_EQ(doc.getStoreyCount(), 2);
    EXPECT_EQ(doc.storey(1).strands.GetSize(), 3);
    EXPECT_EQ(doc.storey(0).strands.GetSize(), 0);
    ASSERT_NE(doc.findSymbolAt({1, 2, 1, 4}), nullptr);
    // The find method only looks: an unused slot gives null and is not created, unlike with
    // getSymbol.
    EXPECT_EQ(doc.findSymbolAt({1, 2, 1, 3}), nullptr);
    EXPECT_TRUE(doc.isEmpty()) << "cells beyond the strand count are no part of the scheme";
    // Asking for strand data 2 raises the strand count to 3, which brings the cell at strand 2
    // into the scheme.
    doc.getStrangData(2);
    EXPECT_FALSE(doc.isEmpty());

    SG::tSymbolPos pos;
    EXPECT_TRUE(doc.findSymbolOfType(0, pos));
    EXPECT_EQ(pos, SG::tSymbolPos(1, 2, 1, 4));
    // A failed search also resets the position, so a caller cannot go on with the result of the
    // search before.
    EXPECT_FALSE(doc.findSymbolOfType(SG::eRadiator, pos));
    EXPECT_FALSE(pos.isValid());
    EXPECT_EQ(doc.getFirstSymbolOfType(SG::eRadiator), nullptr);

    // The unary plus turns each lambda into a plain function pointer, which gives them one common
    // type; without it the braced list could not be deduced for the loop. The last entry is
    // refused for its side: 5 is outside the two sides 0 and 1.
    for (auto access :
         {+[](CSgFiler& d) { d.getStorey(-1); }, +[](CSgFiler& d) { d.getStrang(0, -1); },
          +[](CSgFiler& d) { d.getStrangData(-1); },
          +[](CSgFiler& d) {
              d.getSymbol({0, 0, 5, 0});
          }}) {
        try {
            access(doc);
            ADD_FAILURE() << "no exception";
        } catch (CException* e) {
            // The exception is thrown as a pointer, so whoever catches it has to release it with
            // Delete.
            e->Delete();
        }
    }

    SG::tSymbol heating;
    heating.setBlockName("H_1105");
    EXPECT_FALSE(doc.isTradeSymbol(heating));
    heating.setBlockName("X_Beliebig");
    EXPECT_TRUE(doc.isTradeSymbol(heating));
    doc.setTrade(CSgFiler::kGas);
    heating.setBlockName("X_KWH_V");
    EXPECT_TRUE(doc.isTradeSymbol(heating));
}

TEST(CSgFiler, UsageUnitsAreRemovedWhenNothingUsesThem)
{
    CSgFiler doc;
    doc.newScheme(CSgFiler::kSanitary);
    doc.insertStorey(0);
    doc.insertStrang(0);
    EXPECT_EQ(doc.addUsageUnit("Whg 1"), 1);
    EXPECT_EQ(doc.addUsageUnit("Whg 2"), 2);
    EXPECT_EQ(doc.addUsageUnit("Whg 3"), 3);
    SG::tSymbol& wc = doc.getSymbol({0, 0, 0, 0});
    // Name and unit are set before the next symbol is requested, because a side that grows moves
    // its symbols and an older reference may then no longer hold.
    wc.setBlockName("S_WC");
    wc.ConsumUnitId = 3;
    SG::tSymbol& basin = doc.getSymbol({0, 0, 0, 1});
    basin.setBlockName("S_WT");
    basin.ConsumUnitId = 2;
    // Two units go in this call: unit 2, whose user the basin falls back to 0, and unit 1, which
    // no symbol refers to. Unit 3 stays because the WC uses it, and it keeps its id although it
    // now stands at index 0.
    doc.removeUsageUnit(2);
    ASSERT_EQ(doc.getUsageUnitCount(), 1);
    EXPECT_EQ(doc.usageUnit(0).Id, 3);
    EXPECT_EQ(doc.findUsageUnit(3), 0);
    EXPECT_EQ(doc.findUsageUnit(1), -1);
    EXPECT_EQ(doc.findSymbolAt({0, 0, 0, 1})->ConsumUnitId, 0);
    // The new id is the last unit's id plus one, 3 + 1 = 4. Counting the units instead would give
    // 2 and could later repeat an id in use.
    EXPECT_EQ(doc.addUsageUnit("neu"), 4) << "ids continue after the last unit";
}

TEST(CSgFiler, CopiedSidesShareOneNewUsageUnitAndLoseTheirLinks)
{
    CSgFiler doc;
    doc.newScheme(CSgFiler::kSanitary);
    doc.insertStorey(0);
    doc.insertStorey(1);
    doc.insertStrang(0);
    for (int i = 0; i < 4; ++i)
        doc.addUsageUnit("Whg");
    for (int slot : {0, 2}) {
        SG::tSymbol& s = doc.getSymbol({0, 0, 0, slot});
        s.setBlockName("S_WC");
        s.ConsumUnitId = 4;
    }
    SG::tSymbol& linked = doc.getSymbol({0, 0, 0, 3});
    linked.setBlockName("S_DU");
    linked.ConsumUnitId = 4;
    linked.Pin = 7;
    linked.Hdl2d = "2F";
    doc.getSymbol({0, 0, 0, 5}); // an empty placeholder is not copied
    // This symbol already stands on the target side; the three symbols counted after the copy show
    // that the target is replaced, not added to.
    doc.getSymbol({1, 0, 0, 9}).setBlockName("S_ALT");

    // Slot -1 addresses the side as a whole. The source symbols in slots 0 and 2 both use unit 4
    // and share the new unit 5, so what belonged together stays together in the copy.
    doc.copySide({0, 0, 0, -1}, {1, 0, 0, -1});
    const SG::tStrangSide& copied = doc.storey(1).strands[0].sides[0];
    ASSERT_EQ(copied.symbols.GetSize(), 3);
    EXPECT_EQ(doc.getUsageUnitCount(), 5);
    EXPECT_EQ(copied.symbols[0].ConsumUnitId, 5);
    // The list is packed and the index is not the slot: entry 1 is the symbol of slot 2, entry 2
    // that of slot 3.
    EXPECT_EQ(copied.symbols[1].ConsumUnitId, 5);
    EXPECT_EQ(copied.symbols[1].slot, 2) << "slots are kept";
    EXPECT_EQ(copied.symbols[2].Pin, 0);
    EXPECT_EQ(copied.symbols[2].Hdl2d, "");
    EXPECT_EQ(copied.symbols[2].ConsumUnitId, 4) << "a linked copy keeps its unit";
    EXPECT_EQ(doc.findSymbolAt({0, 0, 0, 3})->Pin, 7) << "the source keeps its link";
}

TEST(CSgFiler, MirrorCopyAndClearCells)
{
    CSgFiler doc;
    doc.newScheme(CSgFiler::kHeating);
    doc.insertStorey(0);
    doc.insertStorey(1);
    doc.insertStrang(0);
    doc.insertStrang(1);
    SG::tSymbol& radiator = doc.getSymbol({0, 0, 0, 0});
    radiator.setBlockName("Radiator");
    radiator.setConnMode(0);
    SG::tSymbol& valve = doc.getSymbol({0, 0, 0, 1});
    valve.setBlockName("H_701");
    valve.ConnMode = 3;
    // This symbol on the right side has to disappear when the left side is mirrored onto it, so
    // two symbols are expected there and not three.
    doc.getSymbol({0, 0, 1, 0}).setBlockName("H_11");
    doc.getStrang(0, 0).Section.Length = 3;
    doc.getStrang(0, 0).PipesPos[0] = 1;

    // Mirroring changes the symbols as well as their side: the block Radiator becomes Radiator2,
    // and the connection modes go from 0 to 2 and from 3 to 5.
    doc.mirrorSide(0, 0, 0);
    const SG::tStrangSide& right = doc.storey(0).strands[0].sides[1];
    ASSERT_EQ(right.symbols.GetSize(), 2);
    EXPECT_EQ(right.symbols[0].BlockName, "Radiator2");
    EXPECT_EQ(right.symbols[0].ConnMode, 2);
    EXPECT_EQ(right.symbols[1].ConnMode, 5);

    doc.copyCell(0, 0, 1, 1);
    EXPECT_EQ(doc.storey(1).strands[1].sides[0].symbols.GetSize(), 2);
    EXPECT_EQ(doc.storey(1).strands[1].Section.Length, 3);
    EXPECT_EQ(doc.storey(1).strands[1].PipesPos[0], 0) << "a cell copy leaves the routing";

    doc.getStrangData(0).Name = "West";
    doc.copyStrang(0, 1);
    EXPECT_EQ(doc.strangData(1).Name, "West");
    EXPECT_EQ(doc.storey(0).strands[1].PipesPos[0], 1) << "a strand copy takes the routing";
    EXPECT_EQ(doc.storey(0).strands[1].sides[1].symbols.GetSize(), 2);

    doc.clearStrang(0, 1);
    EXPECT_TRUE(doc.storey(0).strands[1].sides[0].symbols.IsEmpty());
    EXPECT_TRUE(doc.storey(0).strands[1].sides[1].symbols.IsEmpty());
    doc.clearStrang(0, 7); // no such strand
    // The source is strand 0 of storey 0, which the clearing of strand 1 did not touch, so its two
    // mirrored symbols arrive in storey 1.
    doc.copyStrangToStorey(0, 1, 0);
    EXPECT_EQ(doc.storey(1).strands[0].sides[1].symbols.GetSize(), 2);
}

TEST(CSgFiler, IndexingSetsPositionsAndBackPointers)
{
    CSgFiler doc;
    doc.newScheme(CSgFiler::kGas);
    doc.insertStorey(0);
    doc.insertStorey(1);
    doc.insertStrang(0);
    doc.insertStrang(1);
    // The symbols are created in a different order from the one expected, so the list must be
    // sorted by position: storey first, then strand.
    doc.getSymbol({1, 1, 0, 4}).setBlockName("G_AH");
    doc.getSymbol({0, 1, 1, 0}).setBlockName("G_GS");
    doc.getSymbol({0, 0, 1, 2}).setBlockName("GasMeter");
    std::vector<SG::tSymbol*> all;
    doc.indexForDrawing(all);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0]->BlockName, "GasMeter");
    EXPECT_EQ(all[0]->drawState.pos, SG::tSymbolPos(0, 0, 1, 2));
    EXPECT_EQ(all[2]->drawState.pos, SG::tSymbolPos(1, 1, 0, 4));
    const SG::tStrang& cell = doc.storey(1).strands[1];
    EXPECT_EQ(cell.getPos().storey, 1);
    EXPECT_EQ(cell.getPos().strand, 1);
    EXPECT_EQ(cell.sides[0].getSidePos().side, 0);
    // The addresses are compared, not the contents: the strand data must lead to the document's
    // own cell and not to a copy.
    EXPECT_EQ(SG::getCellOfStorey(doc.strangData(1), 1), &cell);
    // A storey the scheme does not have still gives a usable pointer, so a null test does not tell
    // whether the storey exists.
    EXPECT_NE(SG::getCellOfStorey(doc.strangData(1), 5), nullptr) << "the shared empty cell";

    // Attaches drawing data to one symbol, so that the reset has something to drop.
    all[0]->drawState.getBaseDrawData(true)->ids.resize(2);
    // The reset clears indices, back pointers and drawing data but keeps the symbols themselves,
    // which is why the pointers in the list can still be read below.
    doc.resetDrawState();
    EXPECT_EQ(doc.storey(1).index, -1);
    EXPECT_EQ(cell.storey, nullptr);
    EXPECT_FALSE(all[0]->drawState.pos.isValid());
    EXPECT_EQ(all[0]->drawState.drawData, nullptr);
    EXPECT_EQ(doc.strangData(0).strandIndex, -1);
}

TEST(CSgFiler, AssignmentCopiesContentButNotTheFileIdentity)
{
    CSgFiler source = threeStrands();
    source.EditionName = "Quelmark";
    source.modified = 1;
    source.addUsageUnit("Whg");
    source.getSymbol({0, 1, 0, 0}).setBlockName("S_WC");
    CSgFiler target;
    target = source;
    EXPECT_EQ(target.getTrade(), CSgFiler::kSanitary);
    EXPECT_EQ(target.getStrangCount(), 3);
    EXPECT_EQ(target.getUsageUnitCount(), 1);
    EXPECT_EQ(target.modified, 1);
    EXPECT_EQ(target.EditionName, "");
    EXPECT_TRUE(source.useSwissVariants());
    // Changes the target after the assignment; a symbol shared between the two documents would
    // show the new block name in the source as well.
    target.getSymbol({0, 1, 0, 0}).setBlockName("S_DU");
    EXPECT_EQ(source.findSymbolAt({0, 1, 0, 0})->BlockName, "S_WC") << "a deep copy";
}

// Handing a scheme over takes what an assignment copies, and a symbol moved (as a growing side
// moves its symbols) carries what a copy carries: texts, data block, sub-elements, own
// properties and sections.
TEST(CSgFiler, HandingOverAndMovingKeepWhatACopyKeeps)
{
    CSgFiler source = threeStrands();
    source.modified = 1;
    source.addUsageUnit("Whg");
    tSymbol& symbol = source.getSymbol({0, 1, 0, 0});
    symbol.setBlockName("X_HK");
    symbol.xData = "x";
    symbol.Hdl2d = "2A";
    symbol.Section0.Length = 2.5;
    // Called for its effect: the getters here and on the next line give the symbol a data block
    // and own properties, which the copies are then checked for.
    symbol.getRadiatorData();
    symbol.getOwnProps();
    tSymbol part;
    part.setBlockName("S_WC");
    symbol.appendSubElement(part);
    const tSymbol copied(symbol);

    // The move is made from a second copy, because the symbol in the document must stay intact for
    // the assignment and the handover further down.
    tSymbol toMove(symbol);
    const tSymbol moved(std::move(toMove));
    for (const tSymbol* s : {&copied, &moved}) {
        EXPECT_EQ(s->slot, symbol.slot);
        EXPECT_EQ(s->BlockName, "X_HK");
        EXPECT_EQ(s->xData, "x");
        EXPECT_EQ(s->Hdl2d, "2A");
        EXPECT_EQ(s->type, symbol.type);
        EXPECT_DOUBLE_EQ(s->Section0.Length, 2.5);
        EXPECT_EQ(s->getDataLength(), symbol.getDataLength());
        EXPECT_TRUE(s->hasOwnProps());
        ASSERT_TRUE(s->hasSubElements());
        EXPECT_EQ(s->getSubElements()->symbols[0].BlockName, "S_WC");
    }

    CSgFiler assigned;
    assigned = source;
    CSgFiler taken;
    // Handing over comes after the assignment because it takes the content out of the source,
    // which is not read again afterwards.
    taken.takeContent(source);
    for (CSgFiler* f : {&assigned, &taken}) {
        EXPECT_EQ(f->getTrade(), CSgFiler::kSanitary);
        EXPECT_EQ(f->getStrangCount(), 3);
        EXPECT_EQ(f->getUsageUnitCount(), 1);
        EXPECT_EQ(f->modified, 1);
        ASSERT_NE(f->findSymbolAt({0, 1, 0, 0}), nullptr);
        EXPECT_EQ(f->findSymbolAt({0, 1, 0, 0})->BlockName, "X_HK");
    }
}

namespace {

// A trade factory standing in for the drawing level's. The document never looks into its
// engine, so an engine here is just an address, one per trade; the factory notes the trades it
// made engines for and the engines that went back.
struct FakeTradeFactory {
    // The array only provides four distinct addresses that live as long as the program. The
    // pointers are compared and must not be dereferenced; the trade has to lie within 0 to 3.
    static CSgDrawing* engineOf(int trade)
    {
        static int engines[4];
        return reinterpret_cast<CSgDrawing*>(&engines[trade]);
    }
    static CSgFiler::DrawingPtr make(CSgFiler& document)
    {
        const int trade = document.getTrade();
        // Rejects the trade before it is used as an index or noted, so the request for trade 7
        // leaves no entry among the engines made.
        if (trade < 0 || trade > 3)
            return nullptr;
        made.push_back(trade);
        return CSgFiler::DrawingPtr(engineOf(trade), CSgFiler::DrawingDeleter{&giveBack});
    }
    // Only notes the return: the address belongs to a static array, so nothing may be freed here.
    static void giveBack(CSgDrawing* engine) { gone.push_back(engine); }

    // Both lists are static and outlive a test, so a test has to clear them before it counts.
    static inline std::vector<int> made;
    static inline std::vector<CSgDrawing*> gone;
};

// Lends a factory for one test and gives the one lent before back.
class LentFactory {
public:
    // The former factory is saved in the initialiser list, before the body overwrites it.
    explicit LentFactory(CSgFiler::DrawingFactory factory) : m_before(CSgFiler::drawingFactory())
    {
        CSgFiler::drawingFactory() = factory;
    }
    ~LentFactory() { CSgFiler::drawingFactory() = m_before; }
    // A copy would put the former factory back a second time, possibly while another one is lent.
    LentFactory(const LentFactory&) = delete;
    LentFactory& operator=(const LentFactory&) = delete;

private:
    CSgFiler::DrawingFactory m_before;
};

} // namespace

TEST(CSgFiler, TheDrawingEngineComesFromTheLentFactoryAndGoesBackThroughIt)
{
    {
        const LentFactory none(nullptr);
        CSgFiler doc;
        doc.newScheme(CSgFiler::kHeating);
        EXPECT_EQ(doc.getDrawing(), nullptr) << "no factory lent";
    }
    const LentFactory fake(&FakeTradeFactory::make);
    FakeTradeFactory::made.clear();
    FakeTradeFactory::gone.clear();
    CSgDrawing* const heating = FakeTradeFactory::engineOf(CSgFiler::kHeating);
    CSgDrawing* const gas = FakeTradeFactory::engineOf(CSgFiler::kGas);
    CSgDrawing* const sanitary = FakeTradeFactory::engineOf(CSgFiler::kSanitary);
    {
        CSgFiler doc;
        doc.newScheme(CSgFiler::kHeating);
        EXPECT_EQ(doc.getDrawing(), heating);
        EXPECT_EQ(doc.getDrawing(), heating) << "kept between requests";
        doc.newScheme(CSgFiler::kHeating);
        EXPECT_EQ(doc.getDrawing(), heating) << "a new scheme of the trade keeps the engine";
        // Changing the trade alone does not return the engine; the next getDrawing notices that it
        // belongs to another trade and replaces it.
        doc.setTrade(CSgFiler::kGas);
        EXPECT_EQ(doc.getDrawing(), gas);
        EXPECT_EQ(FakeTradeFactory::gone, std::vector<CSgDrawing*>{heating})
            << "the engine of the old trade went when the new one was asked for";
        doc.setTrade(7);
        EXPECT_EQ(doc.getDrawing(), nullptr) << "no engine for an unknown trade";
        EXPECT_EQ(FakeTradeFactory::gone, (std::vector<CSgDrawing*>{heating, gas}));
        doc.setTrade(CSgFiler::kSanitary);
        EXPECT_EQ(doc.getDrawing(), sanitary);
        CSgFiler copy(doc);
        // One entry for each engine really made: heating 1, gas 2, sanitary 0. The second heating
        // scheme and the unknown trade add none.
        EXPECT_EQ(FakeTradeFactory::made, (std::vector<int>{1, 2, 0}))
            << "a copy makes no engine until it is asked for one";
    }
    // Document and copy have both ended by now, yet the sanitary engine came back once, because
    // the copy never held one.
    EXPECT_EQ(FakeTradeFactory::gone, (std::vector<CSgDrawing*>{heating, gas, sanitary}))
        << "the engine goes with its document";
}
