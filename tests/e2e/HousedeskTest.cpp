// cadhost starting the suite with housedesk on a fresh home: the module, its 24 commands and its
// settings; its services answering while it is loaded, failing cleanly once it is unloaded and
// answering again after a new start; a mirrored room label reading forward again.
#include "tests/e2e/CadhostRun.h"

#include "platform/host/db/Attribute.h"
#include "platform/host/db/AttributeDefinition.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/SymbolTable.h"
#include "platform/host/dxf/DxfFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace e2e;

namespace {

namespace fs = std::filesystem;
using host::db::ObjectId;
using host::db::ObjectPtr;
using host::db::OpenMode;
using host::geom::Point3d;

// The list drives both the script and the checks: housedeskServiceCalls(true) calls the names in
// this order, and the test looks for each of them in the output after the unload.
// VIzorRaumauswertung has to stay in it, since housedeskServiceCalls(false) picks that entry by
// name and would otherwise yield an empty script.
const char* const kHousedeskServices[] = {"VIzorShowElements",
                                          "VIzorHideElements",
                                          "VIzorZoomElements",
                                          "VIzorSelectElement",
                                          "VIzorSetGeschosse",
                                          "VIzorSetProjektdaten",
                                          "VIzorRaumauswertung",
                                          "VIzorRaumUpdateToDwg",
                                          "VIzorRadiatorCoordSys",
                                          "VIzorDwgHdlMap",
                                          "VIzorGetAreaAndNormalForHandle"};

// Takes the first line with the group's prefix and splits the rest at white space, so a command
// keeps its bracketed suffix, as in "ShowWallConnections(swc)". Without such a line the result is
// empty, which the test reads as the group being gone.
std::vector<std::string> housedeskGroupCommands(const std::string& transcript)
{
    std::istringstream in(transcript);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("  TARVEX-GM: ", 0) == 0) {
            // 13 is the length of the prefix compared above, with its two leading blanks and the
            // one after the colon; the two must change together.
            std::istringstream words(line.substr(13));
            std::vector<std::string> out;
            for (std::string w; words >> w;)
                out.push_back(w);
            return out;
        }
    return {};
}

// Each call takes two input lines, DIENST and the service's name. The text ends with a line break,
// so the next command can be appended directly.
std::string housedeskServiceCalls(bool all)
{
    std::string script;
    for (const char* name : kHousedeskServices)
        if (all || std::string(name) == "VIzorRaumauswertung")
            script += std::string("DIENST\n") + name + "\n";
    return script;
}

TEST(HousedeskSuite, FreshStartKnowsItsCommandsAndItsServicesComeAndGoWithIt)
{
    TempFolder folder;
    TempFolder home;
    // The module is unloaded by its bare file name but loaded again by this full path.
    const fs::path bootdeck = fs::path(TVX_STAGE_DIR) / "Basis/bootdeck_2k8x64.arx";
    // The order of the commands matters: the transcript is later cut at the first UnloadModules
    // and the first ARX, so each of the three parts needs its own MODULES listing and service
    // calls.
    const std::string script = "MODULES\n"
                               "(tvxgetvar \"GM_DRAWING_MODE\")\n"
                               "(tvxgetvar \"GM_OPENING_WIDTHS\")\n"
                               "(tvxgetvar \"NORDWINKEL\")\n" +
                               housedeskServiceCalls(false) + "DialuxOut\n" +
                               "UnloadModules\nMODULES\n" + housedeskServiceCalls(true) +
                               "ARX\nUnload\nbootdeck_2k8x64.arx\nARX\nLoad\n" + bootdeck.string() +
                               "\nMODULES\n" + housedeskServiceCalls(false);
    const CadhostResult result =
        runCadhostFresh(folder, home.path(), script, {"--module", TVX_SERVICECALLER});
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    const std::size_t unload = result.transcript.find("Command: UnloadModules");
    const std::size_t reload = result.transcript.find("Command: ARX");
    // Both marks must be there before the cuts below: substr would throw if it started at npos.
    ASSERT_NE(unload, std::string::npos) << result.transcript;
    ASSERT_NE(reload, std::string::npos) << result.transcript;
    const std::string before = result.transcript.substr(0, unload);
    // Ends before the first ARX command, so that the module paths printed or typed during the new
    // start do not count as output of the unloaded state.
    const std::string unloaded = result.transcript.substr(unload, reload - unload);
    const std::string again = result.transcript.substr(reload);

    EXPECT_NE(before.find("GebaeudeManager/housedesk_2k8x64.arx"), std::string::npos) << before;
    const std::vector<std::string> commands = housedeskGroupCommands(before);
    EXPECT_EQ(commands.size(), 24u) << before;
    // The names are compared as whole words, so the bracketed suffix has to match too.
    for (const char* shown :
         {"ShowOpenWalls[2]", "ShowWallConnections(swc)", "ConvSpaces(ConvertSpacesToContours)",
          "EditRoomData[2]", "tvxIfcImport[2097152]", "RoomSearch"}) {
        SCOPED_TRACE(shown);
        EXPECT_NE(std::find(commands.begin(), commands.end(), shown), commands.end());
    }
    // Each text joins the typed expression to the value on the next line, so a value printed
    // elsewhere cannot satisfy it. The line break after the 1 rules out a longer number such as
    // 10; the last value is left open and would accept further digits.
    for (const char* line :
         {"(tvxgetvar \"GM_DRAWING_MODE\")\n1\n",
          "(tvxgetvar \"GM_OPENING_WIDTHS\")\n"
          "\"510;635;760;885;1010;1135;1260;1385;1510;1635;1760;1885;2010;2135;\"",
          "(tvxgetvar \"NORDWINKEL\")\n1.5708"}) {
        SCOPED_TRACE(line);
        EXPECT_NE(before.find(line), std::string::npos) << before;
    }
    // Loaded, the room evaluation's second call without a first one is refused with an error
    // code; the luminaire export in a drawing without a captured building says so.
    EXPECT_NE(before.find("VIzorRaumauswertung RetCode eFailed"), std::string::npos) << before;
    EXPECT_NE(before.find("Das Gebäude wurde noch nicht erfasst."), std::string::npos) << before;
    EXPECT_EQ(before.find("nicht verfügbar"), std::string::npos) << before;

    // Unloaded: every service is unknown, the group is gone, nothing crashed.
    EXPECT_EQ(unloaded.find("housedesk_2k8x64.arx"), std::string::npos) << unloaded;
    EXPECT_TRUE(housedeskGroupCommands(unloaded).empty()) << unloaded;
    for (const char* name : kHousedeskServices) {
        SCOPED_TRACE(name);
        EXPECT_NE(unloaded.find(std::string(name) + " RetCode -1"), std::string::npos) << unloaded;
    }

    // Started again: the module and its services are back.
    EXPECT_NE(again.find("GebaeudeManager/housedesk_2k8x64.arx"), std::string::npos) << again;
    // The script loads only bootdeck again, so the group's return also shows that this start
    // brings housedesk with it.
    EXPECT_EQ(housedeskGroupCommands(again).size(), 24u) << again;
    EXPECT_NE(again.find("VIzorRaumauswertung RetCode eFailed"), std::string::npos) << again;
}

// Attribute positions of a label, by tag.
std::map<std::string, Point3d> housedeskAttributePositions(ObjectId label)
{
    std::map<std::string, Point3d> at;
    ObjectPtr<host::db::BlockReference> ref(label);
    // A label that cannot be opened gives an empty map; the at() calls in the test then throw and
    // fail it.
    if (!ref)
        return at;
    for (ObjectId id : ref->attributeIds()) {
        ObjectPtr<host::db::Attribute> a(id);
        if (a)
            at[a->tag()] = a->position();
    }
    return at;
}

// A drawing with the room-label block (TI left of TIKUEHL) placed twice: a label to be mirrored
// at (2000, 1000), and a label mirrored and repaired long before at (-5000, 1000).
void housedeskWriteLabels(const fs::path& path)
{
    host::db::Database db;
    // Kept outside the scopes below, because the definition and both references need the id after
    // the table pointer has gone.
    ObjectId block;
    {
        ObjectPtr<host::db::SymbolTable> blocks(db.blockTableId(), OpenMode::ForWrite);
        block = *blocks->add(std::make_unique<host::db::BlockTableRecord>("GMRoomLabel"));
    }
    {
        ObjectPtr<host::db::BlockTableRecord> def(block, OpenMode::ForWrite);
        // This line is what the crossing window meets: for the label at (2000, 1000) it runs from
        // (1900, 900) to (2900, 900), through the window from (1900, 850) to (2100, 1100). The
        // other label's line ends at x = -4900, far outside.
        ASSERT_TRUE(def->appendEntity(
            std::make_unique<host::db::Line>(Point3d(-100, -100, 0), Point3d(900, -100, 0))));
        // Only the first entry spells out std::pair; it fixes the element type for the others. The
        // tag is a character pointer, so it is made a string before comparing text.
        for (auto [tag, x] : {std::pair{"RNAME", 0.0}, {"TI", 0.0}, {"TIKUEHL", 600.0}})
            ASSERT_TRUE(def->appendEntity(std::make_unique<host::db::AttributeDefinition>(
                Point3d(x, std::string(tag) == "RNAME" ? 300.0 : 0.0, 0), "", tag, tag, 200.0)));
    }
    const struct {
        Point3d at;
        double sx;
        // ti and tiKuehl are x values in the drawing, not offsets in the block. With scale -1 at
        // -5000 the offsets 0 and 600 would fall on -5000 and -5600; the repaired label has them
        // exchanged, TI at -5600 and TIKUEHL at -5000.
        double ti;
        double tiKuehl;
    } labels[] = {{{2000, 1000, 0}, 1.0, 2000, 2600}, {{-5000, 1000, 0}, -1.0, -5600, -5000}};
    ObjectPtr<host::db::BlockTableRecord> space(db.modelSpaceId(), OpenMode::ForWrite);
    for (const auto& l : labels) {
        auto ref = std::make_unique<host::db::BlockReference>(l.at, block);
        ASSERT_TRUE(ref->setScaleFactors({l.sx, 1.0, 1.0}).ok());
        const ObjectId id = *space->appendEntity(std::move(ref));
        // The reference was moved into model space, so it is reopened by its id to receive its
        // attributes.
        ObjectPtr<host::db::BlockReference> open(id, OpenMode::ForWrite);
        for (auto [tag, x, text] :
             {std::tuple{"RNAME", l.at.x, "Bad"}, {"TI", l.ti, "24"}, {"TIKUEHL", l.tiKuehl, "26"}})
            ASSERT_TRUE(open->appendAttribute(std::make_unique<host::db::Attribute>(
                Point3d(x, std::string(tag) == "RNAME" ? 1300.0 : 1000.0, 0), text, tag, 200.0)));
    }
    // Ends the write access to model space before the database is written out.
    space.close();
    ASSERT_TRUE(host::dxf::writeDxfFile(db, path).ok());
}

TEST(HousedeskSuite, AMirroredRoomLabelReadsForwardAgainAndOthersStayAsTheyWere)
{
    TempFolder folder;
    TempFolder home;
    const fs::path input = folder / "raeume.dxf";
    // An ASSERT in the helper only leaves the helper; this wrapper stops the test as well, before
    // cadhost runs on an incomplete file.
    ASSERT_NO_FATAL_FAILURE(housedeskWriteLabels(input));
    const fs::path output = folder / "gespiegelt.dxf";
    // The label at (2000, 1000) picked by a crossing window and mirrored about the line x = 0.
    const CadhostResult result =
        runCadhostFresh(folder, home.path(), "MIRROR\nC\n1900,850\n2100,1100\n\n0,0\n0,10\nNo\n",
                        {"-i", input.string(), "-o", output.string()});
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    EXPECT_EQ(independentCheck(output), "");

    const auto drawing = readDrawing(output);
    ASSERT_NE(drawing, nullptr);
    ObjectPtr<host::db::BlockTableRecord> space(drawing->modelSpaceId());
    std::map<double, std::map<std::string, Point3d>> byX; // label position x -> attributes
    for (ObjectId id : space->entityIds()) {
        // Empty for entities that are not block references, which are skipped.
        ObjectPtr<host::db::BlockReference> ref(id);
        if (ref)
            byX[ref->position().x] = housedeskAttributePositions(id);
    }
    // Three labels: the source, kept by the answer No, its copy and the old one. Labels sharing an
    // x would collapse into one entry and fail here.
    ASSERT_EQ(byX.size(), 3u) << result.transcript;
    // Checked first because operator[] would silently add an empty entry. The key is compared
    // exactly, without a tolerance.
    ASSERT_TRUE(byX.count(-2000.0)) << result.transcript;

    // The copy: mirrored, TI and TIKUEHL changed places so that TI stands left again.
    const auto& copy = byX[-2000.0];
    // Mirroring about x = 0 alone takes TI from 2000 to -2000 and TIKUEHL from 2600 to -2600,
    // leaving TI on the right; exchanged, TI is at -2600 and TIKUEHL at -2000.
    EXPECT_NEAR(copy.at("TI").x, -2600.0, 1e-6);
    EXPECT_NEAR(copy.at("TIKUEHL").x, -2000.0, 1e-6);
    EXPECT_NEAR(copy.at("TI").y, 1000.0, 1e-6);
    EXPECT_LT(copy.at("TI").x, copy.at("TIKUEHL").x);
    // The picked source and the label mirrored long ago are untouched.
    EXPECT_NEAR(byX[2000.0].at("TI").x, 2000.0, 1e-6);
    EXPECT_NEAR(byX[2000.0].at("TIKUEHL").x, 2600.0, 1e-6);
    // This label also has a negative x scale, so a repair applied to every mirrored label would
    // exchange its attributes once more and put TI at -5000.
    EXPECT_NEAR(byX[-5000.0].at("TI").x, -5600.0, 1e-6);
    EXPECT_NEAR(byX[-5000.0].at("TIKUEHL").x, -5000.0, 1e-6);
}

} // namespace
