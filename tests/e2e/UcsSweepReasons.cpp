// What the user coordinate system sweep leaves out, and why: rows that cannot hold under a user
// coordinate system (or the part of them that cannot), and commands that have no row. A test
// holds the list of commands against the three command tables and the desktop's buttons, so that
// the sweep stays whole as the suite changes.
#include "tests/e2e/DesktopPresses.h"
#include "tests/e2e/UcsSweep.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <sstream>

namespace e2e::ucs {

namespace {
// The scheme generator's rows but one type no point: without a corner shown ("Einfuegepunkt"
// off) the scheme stands at the generator's own place, whatever system is current. The row that
// shows one ("Schema/Einfuegepunkt") holds under every system.
const char* const kSchemeAtItsPlace =
    "the scheme is laid out at the generator's fixed place, its lower left corner at world "
    "2000,1500 along the world's axes: the row shows no corner, so under any system the drawing "
    "is the world run's unchanged";
} // namespace

const std::vector<RowReason>& rowReasons()
{
    // The drainage generator designs its net in a plan of its own whose coordinates are the
    // drawing's world coordinates: a roof contour picked in the drawing is taken into it in world
    // coordinates, the net is kept in the drawing and drawn again in place of the one drawn before.
    // The points a row gives in the plan are the plan's, whatever system the drawing has current,
    // and the net is drawn where the plan has it.
    const std::string kGeneratorPlan =
        "the drainage generator's plan holds world coordinates: the points given in it are world "
        "points and its net is drawn where the plan has it under any user system";
    // A row that should hold and does not yet, a fault of its tool not mended, names the systems
    // it fails under (`failsUnder`); its case fails once the row holds, so that the mark goes.
    static const std::vector<RowReason> reasons = {
        {.row = "DrainageGenerator/Abflussbeiwert", .why = kGeneratorPlan},
        {.row = "DrainageGenerator/Bezeichnung", .why = kGeneratorPlan},
        {.row = "DrainageGenerator/DachgroesseFlaeche", .why = kGeneratorPlan},
        {.row = "DrainageGenerator/DachgroesseLaengen", .why = kGeneratorPlan},
        {.row = "DrainageGenerator/Dachhoehe", .why = kGeneratorPlan},
        {.row = "DrainageGenerator/Grundleitungshoehe", .why = kGeneratorPlan},
        {.row = "DrainageGenerator/OptionenReinigungsoeffnung", .why = kGeneratorPlan},
        {.row = "DrainageGenerator/OptionenReinigungsoeffnung90", .why = kGeneratorPlan},
        {.row = "DrainageGenerator/OptionenSeitlichAnbinden", .why = kGeneratorPlan},
        {.row = "DrainageGenerator/Sammelleitung", .why = kGeneratorPlan},
        {.row = "DrainageGenerator/Stauhoehe", .why = kGeneratorPlan},
        {.row = "DrainageGenerator/UebergangEntspannung", .why = kGeneratorPlan},
        {.row = "DrainageGenerator/Ueberlaufkante", .why = kGeneratorPlan},
        {.row = "Heizkoerper/AnschlusslageOben",
         .notUnder = {System::UpperStorey},
         .whyNot = "on the upper storey the row stops already in world coordinates"},
        {.row = "Heizkoerper/AnschlusslageVorne",
         .notUnder = {System::UpperStorey},
         .whyNot = "on the upper storey the row stops already in world coordinates"},
        {.row = "Heizkoerper/Bauhoehe",
         .notUnder = {System::UpperStorey},
         .whyNot = "on the upper storey the row stops already in world coordinates"},
        {.row = "Heizkoerper/Baulaenge",
         .notUnder = {System::UpperStorey},
         .whyNot = "on the upper storey the row stops already in world coordinates"},
        {.row = "Heizkoerper/Bautiefe",
         .notUnder = {System::UpperStorey},
         .whyNot = "on the upper storey the row stops already in world coordinates"},
        {.row = "Heizkoerper/BeschriftenImDialog",
         .notUnder = {System::UpperStorey},
         .whyNot = "on the upper storey the row stops already in world coordinates"},
        {.row = "Heizkoerper/BeschriftungDrehwinkel",
         .notUnder = {System::UpperStorey},
         .whyNot = "on the upper storey the row stops already in world coordinates"},
        {.row = "Heizkoerper/BeschriftungErneuert",
         .notUnder = {System::UpperStorey},
         .whyNot = "on the upper storey the row stops already in world coordinates"},
        {.row = "Heizkoerper/BeschriftungInMetern",
         .notUnder = {System::UpperStorey},
         .whyNot = "on the upper storey the row stops already in world coordinates"},
        {.row = "Heizkoerper/BeschriftungVorgabepunktUndMassstab",
         .notUnder = {System::UpperStorey},
         .whyNot = "on the upper storey the row stops already in world coordinates"},
        {.row = "Heizkoerper/HoeheUeberFussboden",
         .notUnder = {System::UpperStorey},
         .whyNot = "on the upper storey the row stops already in world coordinates"},
        {.row = "Heizkoerper/KonfigurationHoeheUeberFussboden",
         .notUnder = {System::UpperStorey},
         .whyNot = "on the upper storey the row stops already in world coordinates"},
        {.row = "Heizkoerper/KonfigurationWandabstand",
         .notUnder = {System::UpperStorey},
         .whyNot = "on the upper storey the row stops already in world coordinates"},
        {.row = "Heizkoerper/Wandabstand",
         .notUnder = {System::UpperStorey},
         .whyNot = "on the upper storey the row stops already in world coordinates"},
        {.row = "Housedesk/DialuxDraw",
         .why = "the luminaires stand where the light-planning file places them: its points are "
                "the building's world points, as the export wrote the rooms and the light "
                "planning returns them, and nothing the user types or picks places them"},
        {.row = "HygieneAssistent/Beschriftung",
         .notUnder = {System::UpperStorey},
         .whyNot = "on the upper storey the row stops already in world coordinates"},
        {.row = "IfcImport/RaumangabenBezeichnung",
         .why = "the import builds a new drawing from the file's coordinates and opens it: the "
                "system of the drawing it started in does not reach the new drawing"},
        {.row = "IfcImport/Stoerkoerper",
         .why = "the import builds a new drawing from the file's coordinates and opens it: the "
                "system of the drawing it started in does not reach the new drawing"},
        {.row = "PlantoolsRoutes/EntwGenerator", .why = kGeneratorPlan},
        {.row = "Schema/ArmaturenVentil", .why = kSchemeAtItsPlace},
        {.row = "Schema/GeschossKopierenAnzahl", .why = kSchemeAtItsPlace},
        {.row = "Schema/GeschossKopierenZiel", .why = kSchemeAtItsPlace},
        {.row = "Schema/GeschossoptionenGesamthoehe", .why = kSchemeAtItsPlace},
        {.row = "Schema/OptionenAbstandVorlaufRuecklauf", .why = kSchemeAtItsPlace},
        {.row = "Schema/OptionenAbwasserSymbolabstand", .why = kSchemeAtItsPlace},
        {.row = "Schema/OptionenGasSymbolabstand", .why = kSchemeAtItsPlace},
        {.row = "Schema/OptionenTrinkwasserSymbolabstand", .why = kSchemeAtItsPlace},
        {.row = "Schema/StrangKopierenZiel", .why = kSchemeAtItsPlace},
        {.row = "Schema/Strangname", .why = kSchemeAtItsPlace},
        {.row = "Schema/StrangoptionenGasAbsperrventil", .why = kSchemeAtItsPlace},
        {.row = "Schema/StrangoptionenKaltwasserventile", .why = kSchemeAtItsPlace},
        {.row = "Schema/TeilstreckeLaenge", .why = kSchemeAtItsPlace},
        {.row = "SchemaSymbole/GaszaehlerDurchgangsform", .why = kSchemeAtItsPlace},
        {.row = "SchemaSymbole/HausanschlussDruckerhoehung", .why = kSchemeAtItsPlace},
        {.row = "SchemaSymbole/StrangoptionenHeizungSchmutzfaenger", .why = kSchemeAtItsPlace},
        {.row = "SchemaSymbole/WarmwasserspeicherPumpe", .why = kSchemeAtItsPlace},
        {.row = "Wohnungsstation/Gespiegelt",
         .notUnder = {System::UpperStorey},
         .whyNot = "on the upper storey the row stops already in world coordinates"},
        {.row = "Zeichenhilfen/LayerVerwaltungEinAus",
         .notUnder = {System::UpperStorey},
         .whyNot = "the row picks the ground storey's layer node by name; with the upper storey "
                   "current the pipe lies on that storey's layers, so the row stops already in "
                   "world coordinates"},
        {.row = "Zeichenhilfen/LayerVerwaltungFrieren",
         .notUnder = {System::UpperStorey},
         .whyNot = "the row picks the ground storey's layer node by name; with the upper storey "
                   "current the pipe lies on that storey's layers, so the row stops already in "
                   "world coordinates"},
        {.row = "Zeichenhilfen/Linientypfaktor",
         .why = "it draws nothing: it sets the drawing's linetype scale, which no system moves"},
    };
    return reasons;
}

const std::vector<CommandReason>& commandReasons()
{
    static const std::vector<CommandReason> reasons = {
        // The host's commands the desktop pastes that draw nothing and move nothing.
        {"+DSETTINGS", "it sets the drawing aids"},
        {"+OPTIONS", "it sets the options"},
        {"AREA", "it prints an area"},
        {"ATTEDIT", "it only says on the command line what it would edit"},
        {"DIST", "it prints a distance"},
        {"DRAWORDER", "it changes the order objects are drawn in, not where they lie"},
        {"ID", "it prints a point"},
        {"LIST", "it lists objects"},
        {"MULTIPLE", "it repeats another command (FILLET, which has its rows)"},
        {"PLOT", "it writes a print file"},
        {"PTYPE", "it sets how points are shown"},
        {"PURGE", "it removes unused definitions"},
        {"REGEN", "it draws the view again"},
        {"STATUS", "it prints the drawing's state"},
        {"STYLE", "it sets a text style"},
        {"TIME", "it prints times"},
        {"UNITS", "it sets the drawing's units"},
        {"ZOOMMSTAB", "it sets the view's scale"},
        // The suite's commands.
        {"AlignUcs", "it sets the system every row of this sweep runs under"},
        {"BP_DefineIwVpProps", "it sets a viewport's properties"},
        {"BP_InsertIwFromFile", "it acts only on a request of its named service"},
        {"BP_MeasureDistance", "it prints a distance"},
        {"BP_PositionComponent", "it numbers the components in place"},
        {"BP_RemoveComponent", "it erases"},
        {"BP_SawLabels", "it writes a PDF"},
        {"BP_UpdatePosnr", "it relabels the position numbers in place"},
        {"ConvSpaces", "it converts an architect's spaces, which no command makes in a drawing"},
        {"CreateSymbolBlock", "it writes a symbol file"},
        {"CreateSymbolSlide", "it writes a slide file"},
        {"DELBLOCK", "it erases"},
        {"DeleteRoomMarkers", "it erases the building structure"},
        {"DeleteSymbol", "it erases"},
        {"DeleteWalls", "it erases"},
        {"DELLAYER", "it erases"},
        {"DialuxLabel", "it draws nothing"},
        {"DialuxOut", "it writes an STF file"},
        {"EIGHOLEN", "it takes an object's properties"},
        {"EntGet", "it prints an object's data"},
        {"EntwAusgabe", "it writes the drainage net's lists"},
        {"FARBAENDERN", "it changes colours in place"},
        {"FmAttrDataScheme", "it edits attribute groups, not the drawing"},
        {"FMBEREINIG", "it moves every object to one height for an export; nothing is typed"},
        {"FMINFO", "it writes cells at each reference's own point; nothing is typed"},
        {"FMREORGATTDEF", "it changes block definitions only"},
        {"HOLEATTRIBUT", "it keeps a chosen tag"},
        {"HOLEBLOCKNAME", "it reads a block's name"},
        {"KLAYER", "it sets layer states"},
        {"KvrnCompose", "it copies module drawings at their own coordinates, from files only"},
        {"MultiDwgEdit", "it edits drawing files"},
        {"RAP", "it puts attributes back where their block's definition has them"},
        {"RedrawRadiators", "no command sets what it redraws; the radiator services have tests"},
        {"REMOVEMARKER", "it erases"},
        {"ShowOpenWalls", "it reports on the command line"},
        {"ShowWallConnections", "its lines are temporary and go when it ends"},
        {"STILAENDERN", "it changes text styles in place"},
        {"SymbolInfo", "it prints a symbol's data"},
        {"SymbolPartsList", "it writes a parts list"},
        {"TVXDEDIT", "it edits texts in place"},
    };
    return reasons;
}

namespace {

// The command groups of the three deliverables' command tables.
constexpr const char* kSuiteGroups[] = {"TARVEX-PLANUNG", "TARVEX_BADPLANUNG", "TARVEX-GM"};

// The commands of each group as MODULES lists them: "  GROUP: NAME NAME(ALIAS)[FLAGS] ...",
// each under its key (an alias as a name of its own, mapped to the command).
std::map<std::string, std::map<std::string, std::string>>
commandGroups(const std::string& transcript)
{
    std::map<std::string, std::map<std::string, std::string>> groups;
    std::istringstream lines(transcript);
    for (std::string line; std::getline(lines, line);) {
        const std::size_t colon = line.find(": ");
        if (line.rfind("  ", 0) != 0 || colon == std::string::npos)
            continue;
        const std::string group = line.substr(2, colon - 2);
        std::istringstream words(line.substr(colon + 2));
        for (std::string word; words >> word;) {
            const std::string name = word.substr(0, word.find_first_of("(["));
            groups[group][commandKey(name)] = name;
            if (const auto open = word.find('('); open != std::string::npos)
                groups[group][commandKey(word.substr(open + 1, word.find(')') - open - 1))] = name;
        }
    }
    return groups;
}

// Whether a script line presses a desktop item or a page button ("#desktop press bnX",
// "#desktop PAGE | FIELD=VALUE | BUTTON"), rather than only setting its fields.
bool isPress(const std::string& line)
{
    if (line.rfind("#desktop press ", 0) == 0)
        return true;
    if (line.rfind("#desktop ", 0) != 0 || line.rfind("#desktop show ", 0) == 0 ||
        line.rfind("#desktop list", 0) == 0)
        return false;
    const std::size_t bar = line.rfind('|');
    return bar != std::string::npos && line.find('=', bar) == std::string::npos;
}

} // namespace

// Every command of the three command tables, and every host command a desktop button or menu
// pastes, has a row of a sweep table that runs it, or a reason for none; no reason stands for a
// command that has a row now or that no table or button knows.
TEST(UcsSweepCompleteness, EveryCommandAndDrawingButtonHasARowOrAReason)
{
    TempFolder folder;
    TempFolder home;
    const CadhostResult modules = runCadhostFresh(folder, home.path(), "MODULES\n", {});
    ASSERT_EQ(modules.status, 0) << modules.transcript << modules.errors;
    const auto groups = commandGroups(modules.transcript);
    for (const char* group : kSuiteGroups)
        ASSERT_TRUE(groups.contains(group)) << group << "\n" << modules.transcript;
    ASSERT_TRUE(groups.contains("ACAD")) << modules.transcript;

    std::map<std::string, std::vector<std::string>> pasted; // by press
    const std::vector<CadhostResult> runs = pressEveryDesktopItem(folder, home.path(), &pasted);
    ASSERT_FALSE(runs.empty());

    // What has to be swept: each command by its key, with where it comes from.
    std::map<std::string, std::string> owed;
    for (const char* group : kSuiteGroups)
        for (const auto& [key, name] : groups.at(group))
            if (key == commandKey(name))
                owed[key] = std::string(group) + " " + name;
    for (const auto& [press, commands] : pasted)
        for (const std::string& key : commands)
            if (groups.at("ACAD").contains(key))
                owed.emplace(key, "host command pasted by " + press);
    EXPECT_GT(owed.size(), 200u);

    // What the rows run: each line that names a command, and the commands their desktop presses
    // paste, those pressed one after the other as the rows press them.
    std::map<std::string, std::string> alias;
    for (const auto& [group, commands] : groups)
        for (const auto& [key, name] : commands)
            alias[key] = commandKey(name);
    const std::vector<tables::ScriptedRow> rows = tables::allRows();
    std::vector<std::string> presses;
    for (const tables::ScriptedRow& row : rows) {
        std::istringstream lines(row.command);
        for (std::string line; std::getline(lines, line);)
            if (isPress(line) && std::find(presses.begin(), presses.end(), line) == presses.end())
                presses.push_back(line);
    }
    const auto pastedByRows = commandsPastedBy(folder, home.path(), presses);
    std::map<std::string, std::string> rowOf;
    for (const tables::ScriptedRow& row : rows) {
        std::istringstream lines(row.command);
        for (std::string line; std::getline(lines, line);) {
            std::vector<std::string> keys;
            if (isPress(line)) {
                if (const auto found = pastedByRows.find(line); found != pastedByRows.end())
                    keys = found->second;
            } else {
                // "._MULTIPLE ._FILLET" and "_ERSETZEN _Suche" start their first word.
                std::istringstream words(line);
                std::string first;
                words >> first;
                keys.push_back(commandKey(first));
            }
            for (const std::string& key : keys)
                if (const auto known = alias.find(key); known != alias.end())
                    rowOf.emplace(known->second, row.id());
        }
    }

    std::map<std::string, std::string> reasons;
    for (const CommandReason& reason : commandReasons()) {
        EXPECT_TRUE(reasons.emplace(commandKey(reason.command), reason.why).second)
            << reason.command << " has two reasons";
        EXPECT_FALSE(reason.why.empty()) << reason.command;
    }
    std::ostringstream missing;
    for (const auto& [key, from] : owed)
        if (!rowOf.contains(key) && !reasons.contains(key))
            missing << "  " << key << " (" << from << ")\n";
    EXPECT_EQ(missing.str(), "") << "commands with neither a row in a sweep table nor a reason";
    for (const auto& [key, why] : reasons) {
        EXPECT_TRUE(owed.contains(key))
            << key << ": a reason for a command of no command table and no button";
        if (const auto row = rowOf.find(key); row != rowOf.end())
            ADD_FAILURE() << key << " has the row " << row->second << " and the reason \"" << why
                          << "\": drop the reason";
    }
}

// Each reason names a row of the tables, once.
TEST(UcsSweepCompleteness, EveryRowReasonNamesARow)
{
    std::set<std::string> ids;
    for (const tables::ScriptedRow& row : tables::allRows())
        ids.insert(row.id());
    std::set<std::string> named;
    for (const RowReason& reason : rowReasons()) {
        EXPECT_TRUE(ids.contains(reason.row)) << reason.row << " is no row of the sweep tables";
        EXPECT_TRUE(named.insert(reason.row).second) << reason.row << " has two reasons";
        EXPECT_TRUE(!reason.why.empty() || !reason.whyNot.empty()) << reason.row;
        EXPECT_EQ(reason.notUnder.empty(), reason.whyNot.empty()) << reason.row;
    }
}

} // namespace e2e::ucs
