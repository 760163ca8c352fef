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

const std::vector<RowReason>& rowReasons()
{
    // Rows that should hold and do not yet: faults of their tools not mended. Each names the
    // systems it fails under; its case fails once the row holds, so that the mark goes.
    static const std::vector<RowReason> reasons = {
        {.row = "Badgestaltung/Montagehoehe",
         .why = "a new dialog row: what differs under the system is not examined yet",
         .failsUnder = {System::Turned}},
        {.row = "Badgestaltung/PositionsnummerPostfix",
         .why = "a new dialog row: what differs under the system is not examined yet",
         .failsUnder = {System::Turned}},
        {.row = "Badgestaltung/PositionsnummerPrefix",
         .why = "a new dialog row: what differs under the system is not examined yet",
         .failsUnder = {System::Turned}},
        {.row = "Badgestaltung/PositionsnummerStellenanzahl",
         .why = "a new dialog row: what differs under the system is not examined yet",
         .failsUnder = {System::Turned}},
        {.row = "Badgestaltung/PositionsnummerTexthoehe",
         .why = "a new dialog row: what differs under the system is not examined yet",
         .failsUnder = {System::Turned}},
        {.row = "Badgestaltung/PositionsrahmenRechteck",
         .why = "a new dialog row: what differs under the system is not examined yet",
         .failsUnder = {System::Turned}},
        {.row = "Bathsuite/BP_InsertComponent",
         .why = "the insertion sets the world system before it asks: the wall picked at the "
                "typed point is not found and the run stops",
         .failsUnder = {System::Turned, System::Moved}},
        {.row = "Bathsuite/BP_Label",
         .why = "its WC is put in by BP_InsertComponent, which stops under the system: the "
                "label's pick finds no object",
         .failsUnder = {System::Turned, System::Moved}},
        {.row = "Dachablauf/KastenrinneBreiteHoeheWinkel",
         .why =
             "the roof or gutter block stands at the typed point taken as a world point, unturned",
         .failsUnder = {System::Turned, System::Moved}},
        {.row = "Dachablauf/KreisrundesFlachdach",
         .why = "under the system a pick of the row finds no object and the run stops",
         .failsUnder = {System::Turned, System::Moved}},
        {.row = "Dachablauf/KreisrundesFlachdachFreispiegel",
         .why = "under the system a pick of the row finds no object and the run stops",
         .failsUnder = {System::Turned, System::Moved}},
        {.row = "Dachablauf/KreisrundesFlachdachInMetern",
         .why = "under the system a pick of the row finds no object and the run stops",
         .failsUnder = {System::Turned, System::Moved}},
        {.row = "Dachablauf/KreisrundesFlachdachKreispunkte3D",
         .why = "under the system a pick of the row finds no object and the run stops",
         .failsUnder = {System::Turned, System::Moved}},
        {.row = "DlgLegende/Beschreibung",
         .why = "the row heights come from each symbol's extents in the world, which a symbol "
                "turned with the system enlarges",
         .failsUnder = {System::Turned}},
        {.row = "DlgLegende/SymbolText",
         .why = "the row heights come from each symbol's extents in the world, which a symbol "
                "turned with the system enlarges",
         .failsUnder = {System::Turned}},
        {.row = "DlgLegende/Symbolfaktor",
         .why = "the row heights come from each symbol's extents in the world, which a symbol "
                "turned with the system enlarges",
         .failsUnder = {System::Turned}},
        {.row = "DlgLegende/Titelzeile",
         .why = "the row heights come from each symbol's extents in the world, which a symbol "
                "turned with the system enlarges",
         .failsUnder = {System::Turned, System::UpperStorey}},
        {.row = "DlgLegende/Zeilen",
         .why = "the row heights come from each symbol's extents in the world, which a symbol "
                "turned with the system enlarges",
         .failsUnder = {System::Turned}},
        {.row = "DrainageGenerator/Abflussbeiwert",
         .why = "a new dialog row: what differs under the system is not examined yet",
         .failsUnder = {System::Turned}},
        {.row = "DrainageGenerator/Bezeichnung",
         .why = "a new dialog row: what differs under the system is not examined yet",
         .failsUnder = {System::Turned}},
        {.row = "DrainageGenerator/DachgroesseFlaeche",
         .why = "a new dialog row: what differs under the system is not examined yet",
         .failsUnder = {System::Turned}},
        {.row = "DrainageGenerator/DachgroesseLaengen",
         .why = "a new dialog row: what differs under the system is not examined yet",
         .failsUnder = {System::Turned, System::Moved, System::UpperStorey}},
        {.row = "DrainageGenerator/Dachhoehe",
         .why = "a new dialog row: what differs under the system is not examined yet",
         .failsUnder = {System::Turned}},
        {.row = "DrainageGenerator/Grundleitungshoehe",
         .why = "a new dialog row: what differs under the system is not examined yet",
         .failsUnder = {System::Turned}},
        {.row = "DrainageGenerator/OptionenReinigungsoeffnung",
         .why = "a new dialog row: what differs under the system is not examined yet",
         .failsUnder = {System::Turned}},
        {.row = "DrainageGenerator/OptionenReinigungsoeffnung90",
         .why = "a new dialog row: what differs under the system is not examined yet",
         .failsUnder = {System::Turned}},
        {.row = "DrainageGenerator/OptionenSeitlichAnbinden",
         .why = "a new dialog row: what differs under the system is not examined yet",
         .failsUnder = {System::Turned}},
        {.row = "DrainageGenerator/Sammelleitung",
         .why = "a new dialog row: what differs under the system is not examined yet",
         .failsUnder = {System::Turned}},
        {.row = "DrainageGenerator/Stauhoehe",
         .why = "a new dialog row: what differs under the system is not examined yet",
         .failsUnder = {System::Turned}},
        {.row = "DrainageGenerator/UebergangEntspannung",
         .why = "a new dialog row: what differs under the system is not examined yet",
         .failsUnder = {System::Turned}},
        {.row = "DrainageGenerator/Ueberlaufkante",
         .why = "a new dialog row: what differs under the system is not examined yet",
         .failsUnder = {System::Turned}},
        {.row = "Gebaeude/RaumsucheWohnungBeheizt",
         .why = "a new dialog row: what differs under the system is not examined yet",
         .failsUnder = {System::Turned}},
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
         .why = "the luminaires stand at the file's world points",
         .failsUnder = {System::Turned}},
        {.row = "HygieneAssistent/Beschriftung",
         .notUnder = {System::UpperStorey},
         .whyNot = "on the upper storey the row stops already in world coordinates"},
        {.row = "Leitungen/LeitungSymbolgroesse",
         .why = "blocks placed at rotation 0 keep the world's axes",
         .failsUnder = {System::Turned}},
        {.row = "Leitungen/SymbolFunktionenSpiegeln",
         .why = "a new dialog row: what differs under the system is not examined yet",
         .failsUnder = {System::Turned}},
        {.row = "Plantools/KNOTEN",
         .why = "the text line's frame is laid out along the world's axes",
         .failsUnder = {System::Turned}},
        {.row = "PlantoolsEdits/FmaAktualisieren",
         .why = "the facility data block stands off its point by an offset along the world's axes",
         .failsUnder = {System::Turned}},
        {.row = "PlantoolsEdits/FmaBeschriften",
         .why = "the facility data block stands off its point by an offset along the world's axes",
         .failsUnder = {System::Turned}},
        {.row = "PlantoolsEdits/GESCHOSSSCHNITT",
         .why = "the storey section is drawn at a place of its own, not moved with the system",
         .failsUnder = {System::Turned}},
        {.row = "PlantoolsEdits/NUMERIEREN",
         .why = "the room numbers are not placed under the system",
         .failsUnder = {System::Turned}},
        {.row = "PlantoolsEdits/TEXTLINIE",
         .why = "the text line's frame is laid out along the world's axes",
         .failsUnder = {System::Turned}},
        {.row = "PlantoolsMore/SymbolSpiegeln",
         .why = "the mirrored symbol is mirrored about a world axis",
         .failsUnder = {System::Turned}},
        {.row = "PlantoolsRoutes/DACHASSISTENT",
         .why =
             "the roof or gutter block stands at the typed point taken as a world point, unturned",
         .failsUnder = {System::Turned}},
        {.row = "PlantoolsRoutes/EntwGenerator",
         .why = "blocks placed at rotation 0 keep the world's axes",
         .failsUnder = {System::Turned}},
        {.row = "Schema/ArmaturenVentil",
         .why = "a new dialog row: what differs under the system is not examined yet",
         .failsUnder = {System::Turned}},
        {.row = "Schema/GeschossKopierenAnzahl",
         .why = "a new dialog row: what differs under the system is not examined yet",
         .failsUnder = {System::Turned}},
        {.row = "Schema/GeschossKopierenZiel",
         .why = "a new dialog row: what differs under the system is not examined yet",
         .failsUnder = {System::Turned}},
        {.row = "Schema/GeschossoptionenGesamthoehe",
         .why = "a new dialog row: what differs under the system is not examined yet",
         .failsUnder = {System::Turned}},
        {.row = "Schema/OptionenAbstandVorlaufRuecklauf",
         .why = "a new dialog row: what differs under the system is not examined yet",
         .failsUnder = {System::Turned, System::Moved, System::UpperStorey}},
        {.row = "Schema/OptionenAbwasserSymbolabstand",
         .why = "a new dialog row: what differs under the system is not examined yet",
         .failsUnder = {System::Turned}},
        {.row = "Schema/OptionenGasSymbolabstand",
         .why = "a new dialog row: what differs under the system is not examined yet",
         .failsUnder = {System::Turned}},
        {.row = "Schema/OptionenTrinkwasserSymbolabstand",
         .why = "a new dialog row: what differs under the system is not examined yet",
         .failsUnder = {System::Turned}},
        {.row = "Schema/StrangKopierenZiel",
         .why = "a new dialog row: what differs under the system is not examined yet",
         .failsUnder = {System::Turned}},
        {.row = "Schema/Strangname",
         .why = "a new dialog row: what differs under the system is not examined yet",
         .failsUnder = {System::Turned}},
        {.row = "Schema/StrangoptionenGasAbsperrventil",
         .why = "a new dialog row: what differs under the system is not examined yet",
         .failsUnder = {System::Turned}},
        {.row = "Schema/StrangoptionenKaltwasserventile",
         .why = "a new dialog row: what differs under the system is not examined yet",
         .failsUnder = {System::Turned}},
        {.row = "Schema/TeilstreckeLaenge",
         .why = "a new dialog row: what differs under the system is not examined yet",
         .failsUnder = {System::Turned}},
        {.row = "TEXTLINIE/Durchmesser0_5",
         .why = "the text line's frame is laid out along the world's axes",
         .failsUnder = {System::Turned}},
        {.row = "TEXTLINIE/Durchmesser3",
         .why = "the text line's frame is laid out along the world's axes",
         .failsUnder = {System::Turned, System::UpperStorey}},
        {.row = "Wohnungsstation/Gespiegelt",
         .notUnder = {System::UpperStorey},
         .whyNot = "on the upper storey the row stops already in world coordinates"},
        {.row = "Zeichenhilfen/FuellschraffurGroessenfaktor",
         .why = "a new dialog row: what differs under the system is not examined yet",
         .failsUnder = {System::Turned}},
        {.row = "Zeichenhilfen/FuellschraffurWinkel",
         .why = "a new dialog row: what differs under the system is not examined yet",
         .failsUnder = {System::Turned}},
        {.row = "Zeichenhilfen/GeschossSchnittLaenge",
         .why = "a new dialog row: what differs under the system is not examined yet",
         .failsUnder = {System::Turned}},
        {.row = "Zeichenhilfen/KnotenDurchmesser",
         .why = "a new dialog row: what differs under the system is not examined yet",
         .failsUnder = {System::Turned, System::UpperStorey}},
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
        {"tvxIfcImport", "it imports into a new drawing at the file's own coordinates"},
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
