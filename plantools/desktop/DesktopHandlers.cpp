// The handlers of the desktop's buttons and page headers.
#include "plantools/desktop/DesktopHandlers.h"
#include "plantools/desktop/ConverterLaunchers.h"

#include "plantools/SchemeGenerator/CSgFiler.h"
#include "plantools/app/Conversions.h"
#include "plantools/app/DrawingUtils.h"
#include "plantools/app/ModuleGlobals.h"

#include "platform/cadkitarx/CommandLinePaste.h"
#include "platform/cadkitarx/GETSETVAR.h"
#include "platform/cadkitdb/DbUtils.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/deskshell/DesktopUtils.h"
#include "platform/frame3d/tvxLayerPartManagers.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/TextStyleTableRecord.h"
#include "platform/host/editor/AcEd.h"
#include "platform/mfc/CWnd.h"
#include "platform/win/WinPaths.h"
#include "platform/win/WinReg.h"
#include "platform/win/WinShell.h"

#include <climits>
#include <cstdint>
#include <iterator>

namespace plantools::desktop {
namespace {

using plantools::app::translate;

// Carries out clicks on the desktop, mostly by pasting a command onto the host's command line.
// Items that need nothing else share onPlainCommandItem, which finds their command in this table
// by item name; the others have handlers that first read settings, set system variables or open a
// page. A pasted command runs after its handler has returned, so whatever it depends on must be in
// place before the paste and must outlast the handler. Handlers for items that may not start under
// an open modal dialog wait for it first.
constexpr PlainCommandItem kPlainItems[] = {
    {"bnLIK", "COPYLAYER", nullptr, false, 0},
    {"bnLIV", "MOVELAYER", nullptr, false, 0},
    {"bnLVW", "LAYERVERWALTUNG", nullptr, true, 0},
    {"bnFMAttribute2Blockattribute", "FMATT2BLOCKATT", nullptr, true, 0},
    {"bnFMAttributeBearbeiten", "FmEditAttributes", nullptr, true, 0},
    {"bnFMAttributeDatenschema", "FmAttrDataScheme", nullptr, true, 0},
    {"bnFarbenAendern", "FARBAENDERN", nullptr, false, 0},
    {"bnMultiDwgEdit", "MultiDwgEdit", nullptr, true, 0},
    {"DlgTeilAendern", "TEILAENDERN", nullptr, false, 0},
    {"DlgBezugsLinie", "TEXTLINIE", nullptr, false, 0},
    {"bnBlockEinfuegen", "_INSERT", nullptr, false, 0},
    {"DlgKnoten", "KNOTEN", nullptr, false, 0},
    {"DlgKreuzung", "KREUZUNG", nullptr, false, 0},
    {"bnLTBuchstabe", "LTBUCHSTABE", nullptr, false, 0},
    {"bnRaumnummer", "RAUMNUMMER", nullptr, false, 0},
    {"bnRemoveMarker", "RemoveMarker", nullptr, false, 0},
    {"bnLeitungenVerbinden", "AutoConnectLines", nullptr, false, 1},
    {"bnBefestigungen", "12056BEFEST", nullptr, false, 1},
    {"bnDachAblauf", "DACHABLAUF", nullptr, false, 1},
    {"bnDachAssistent", "DACHASSISTENT", nullptr, false, 1},
    {"bnEditieren", "TVXDEDIT", nullptr, false, 1},
    {"bnEntwAusgabe", "EntwAusgabe", nullptr, true, 1},
    {"bnEntwGenerator", "EntwGenerator", nullptr, true, 1},
    {"DlgSearchAndReplace", "ERSETZEN", nullptr, false, 1},
    {"bnFreispiegelAblauf", "FREISPIEGELABLAUF", nullptr, false, 1},
    {"bnGaszaehler", "GASZAEHLER", nullptr, false, 1},
    {"DlgGeschossSchnitt", "GESCHOSSSCHNITT", nullptr, false, 1},
    {"bnHeizkoerper", "HEIZKOERPER", nullptr, true, 1},
    {"DlgKanal", "KANAL", "_Gerader", false, 1},
    {"bnLeitungsHoehe", "LEITUNGSHOEHE", nullptr, false, 1},
    {"DlgNummerierung", "NUMERIEREN", nullptr, false, 1},
    {"bnSprinklerAssistent", "SprinklerAssistent", nullptr, false, 1},
    {"bnSprinklerBefestigungen", "SPRINKBEFEST", nullptr, false, 1},
    {"bnSprinklerRoomAssistent", "SprinklerRoomAssist", nullptr, false, 1},
    {"DlgStrompfad", "STROMPFAD", nullptr, false, 1},
    {"bnTextstilAendern", "STILAENDERN", nullptr, false, 1},
    {"bnTranslation", "UEBERSETZUNG", nullptr, true, 1},
    {"DlgTrasse", "TRASSE", nullptr, false, 1},
    {"bnVerteiler", "VERTEILER", nullptr, true, 1},
};

TARVEXVARS* store()
{
    return plantools::app::settingsStore();
}

// Gives the fallback both when there is no settings store and, through the store's own default
// argument, when the key is not set.
int readInt(const char* key, int fallback)
{
    TARVEXVARS* settings = store();
    return settings ? settings->getInt(key, 2, fallback) : fallback;
}

// The other reads preset the variable with the default, so an undefined one reads as it.
double readDouble(const char* key, double preset)
{
    TARVEXVARS* settings = store();
    if (!settings)
        return preset;
    // The preset goes in before the read because get fills the variable by reference and its
    // result is not looked at.
    double value = preset;
    settings->get(key, value, 2);
    return value;
}

// The common way to the command line: FmtCmd builds the text from the command and an optional
// option, where null means none. Handlers that call TarvexPasteToCommandLine directly write the
// "\r" for Enter into the text themselves.
void paste(const char* command, const char* option, int flag)
{
    TarvexPasteToCommandLine(FmtCmd(command, option), flag, 1);
}

} // namespace

std::span<const PlainCommandItem> plainCommandItems()
{
    return kPlainItems;
}

// Compares whole names with case, row by row, and returns the first match. The pointer leads into
// the constant table, so it stays valid and must not be freed.
const PlainCommandItem* findPlainCommandItem(const CString& itemName)
{
    for (const PlainCommandItem& item : kPlainItems)
        if (itemName == item.name)
            return &item;
    return nullptr;
}

void onPlainCommandItem(CString itemName)
{
    const PlainCommandItem* item = findPlainCommandItem(itemName);
    // A name without a row is ignored before anything waits or is pasted.
    if (!item)
        return;
    if (item->waits)
        DesktopUtils::WaitForModalDialog(itemName);
    paste(item->command, item->option, item->flag);
}

// The mode is the index into the list: 0 gives "_Aus" and 5 gives "_AKtuell". The order of the
// list is thus the meaning of the stored setting and must not be changed.
CString elayerOption(int mode)
{
    static constexpr const char* kOptions[] = {"_Aus",        "_Frieren", "_Sperren",
                                               "_Entsperren", "_Löschen", "_AKtuell"};
    // Both ends are checked, as the value comes from stored settings and may be any integer.
    if (mode < 0 || mode >= static_cast<int>(std::size(kOptions)))
        return CString();
    return kOptions[mode];
}

CString legendOption(const CString& planningTypeKey, const CString& tradeKey)
{
    // Tested before the trades, so the planning type wins: "SP" with trade "H" gives
    // "_SChlitzplanung", not "_Heizung".
    if (planningTypeKey == "SP")
        return "_SChlitzplanung";
    static constexpr std::pair<const char*, const char*> kTrades[] = {
        {"H", "_Heizung"},     {"L", "_Lüftung"}, {"E", "_ELektro"}, {"S", "_SAnitär"},
        {"A", "_Architektur"}, {"G", "_Gas"},     {"K", "_Kälte"},   {"B", "_Brandschutz"},
    };
    for (const auto& [key, option] : kTrades)
        if (tradeKey == key)
            return option;
    // Catches every trade key that is not in the list, the empty one included.
    return "_EIgene";
}

int schemeNetTypeOfItem(const CString& itemName)
{
    // The scheme's trade letters: S sanitary, H heating, G gas, A sewerage.
    return itemName.IsEmpty() ? -1 : getTradeFromLetter(itemName.Right(1));
}

// The two special numbers must be written as words; any other colour goes out as digits, so 7
// becomes "7".
CString colourSetting(int colour)
{
    if (colour == 256)
        return "BYLAYER";
    if (colour == 0)
        return "BYBLOCK";
    return plantools::app::intToString(colour);
}

void onELayerHeader(CString)
{
    // INT_MAX lies outside the option list on purpose: a missing setting then yields no option and
    // ELAYER is pasted alone. A fallback of 0 would silently choose "_Aus".
    const CString option = elayerOption(readInt("ELAYERMODUS", INT_MAX));
    paste("ELAYER", option.IsEmpty() ? nullptr : option.GetString(), 0);
}

void onDrawingAidsButton(CString itemName)
{
    DesktopUtils::WaitForModalDialog(itemName);
    // Two entries in one paste: the command with its Enter, then the answer 0 with its own.
    TarvexPasteToCommandLine("._+DSETTINGS\r0\r", 0, 1);
}

void onPlotButton(CString itemName)
{
    DesktopUtils::WaitForModalDialog(itemName);
    TarvexPasteToCommandLine("_plot\r", 0, 1);
}

void onDwgConverterButton(CString itemName)
{
    DesktopUtils::WaitForModalDialog(itemName);
    startDwgConverter();
}

// Unlike the DWG button this does not wait for a modal dialog: the DXF converter is a separate
// program and needs no command line.
void onDxfConverterButton(CString)
{
    startDxfConverter();
}

void onPropertiesHeader(CString)
{
    paste("EIGWECHS", nullptr, 0);
    // Must follow the command, because this bare Enter is input for EIGWECHS.
    TarvexPasteToCommandLine("\r", 0, 1);
}

void onInlinePartsHeader(CString itemName)
{
    DesktopUtils::CreateExpandingWindow(itemName);
    paste("EINBAUTEIL", nullptr, 1);
}

void onPipeConstructionHeader(CString itemName)
{
    // The page is opened first, then brought up to date, and the command comes last. The update
    // addresses the page by item name, so it has to come after the opening.
    DesktopUtils::CreateExpandingWindow(itemName);
    DesktopUtils::UpdateData(itemName, 0);
    paste("ROHR", "_ROhr", 1);
}

void onLegendHeader(CString)
{
    host::db::Database* db = host::db::workingDatabase();
    const CString planningType = tvxPlanartenManager::instance().getActDictkuerzel(db);
    // For "SP" the trade is not looked up, since legendOption decides by the planning type alone
    // in that case.
    const CString trade =
        planningType == "SP" ? CString() : tvxGewerkeManager::instance().getActDictkuerzel(db);
    paste("LEGENDE", legendOption(planningType, trade).GetString(), 1);
}

void onSchemeButton(CString itemName)
{
    DesktopUtils::WaitForModalDialog(itemName);
    const int netType = schemeNetTypeOfItem(itemName);
    // A name whose last letter stands for no trade ends here, with the requested net type
    // unchanged and no command pasted.
    if (netType < 0)
        return;
    // Set before the paste because the command is the same for all scheme buttons and carries no
    // option; this value is what tells them apart. "bnSchemaAssistentG" asks for the net type of
    // "G".
    plantools::app::requestedSchemeNetType() = netType;
    paste("SchemeGenerator", nullptr, 1);
}

// Prepares the host's system variables from the stored text settings and pastes _MTEXT last, so
// that the command finds them set.
void onMTextButton(CString)
{
    const double scale = readDouble("MASSSTAB", 1.0);
    const double unit = readDouble("ZEICHNUNGSEINHEIT", 1.0);
    const double height = readDouble("TEXTHOEHE", 0.0);
    const int colour = readInt("TEXTFARBE", 7);
    // Made with (1, 0): the values stay in force for the pasted _MTEXT, which runs after this
    // handler has returned.
    GETSETVAR cmdEcho("CMDECHO", 5003, 1, 0);
    cmdEcho.set(0);
    GETSETVAR colourVar("CECOLOR", 5005, 1, 0);
    colourVar.set(colourSetting(colour));
    GETSETVAR lineWeightDefault("LWDEFAULT", 5003, 1, 0);
    lineWeightDefault.set(-3);
    GETSETVAR lineWeight("CELWEIGHT", 5003, 1, 0);
    // The line weight follows from the plain text height, before scale and unit are applied.
    lineWeight.set(plantools::app::roundUpToLineWeight(height));
    GETSETVAR textSize("TEXTSIZE", 5001, 1, 0);
    // Converts the height to drawing units: 2.5 at scale 50 with unit 1 gives a TEXTSIZE of 125.
    textSize.set(height * scale * unit);
    // A fixed height of the text style would override the size just set.
    if (host::db::Database* db = host::db::workingDatabase()) {
        // Opened for writing because the height may be reset. The pointer lives only inside this
        // block, so the record is released before the command is pasted.
        host::db::ObjectPtr<host::db::TextStyleTableRecord> style(db->textstyle(),
                                                                  host::db::OpenMode::ForWrite);
        if (style.status() && style->textSize() != 0.0)
            style->setTextSize(0.0);
    }
    paste("_MTEXT", nullptr, 1);
}

void onHygieneSettingsButton(CString)
{
    ShellExecuteW(nullptr, "open", kHygieneConceptPage, nullptr, nullptr, SW_SHOW);
}

void onKelvorndeskBrowserButton(CString)
{
    CString browser;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, "Software\\Wow6432Node\\Kelvorn\\Env", 0, KEY_READ,
                      &key) == 0) {
        char buffer[1024] = {};
        DWORD size = sizeof buffer;
        DWORD type = 0;
        if (RegQueryValueExW(key, "BROWSER_EXECUTABLE", nullptr, &type,
                             reinterpret_cast<LPBYTE>(buffer), &size) == 0 &&
            type == REG_SZ)
            browser = buffer;
        // Closes the key whether or not the value could be read; it runs only when the key was
        // opened.
        RegCloseKey(key);
    }
    // One test covers several failures: a missing key, a missing value or a value of another type
    // leaves the path empty, and a path to a file that is gone fails the second half.
    if (browser.IsEmpty() || _waccess(browser.GetString(), 0) != 0) {
        AfxMessageBox("Das Programm wurde nicht ordnungsgemäß installiert.", 16);
        return;
    }
    // ShellExecuteW reports errors as small numbers in a handle type, hence the cast to an
    // integer. For example, 2 means the file was not found and leads to the message below.
    const auto started = reinterpret_cast<std::uintptr_t>(
        ShellExecuteW(nullptr, "open", browser.GetString(), nullptr, nullptr, SW_SHOWNORMAL));
    if (started < 32) {
        CString text;
        text.Format(translate("Fehler beim Starten des Programms\n'%s'").GetString(),
                    browser.GetString());
        AfxMessageBox(text.GetString(), 16);
    }
}

void onHydraulicsButton(CString itemName)
{
    DesktopUtils::WaitForModalDialog(itemName);
    paste("Hydraulics", nullptr, 1);
}

void onFlatStationButton(CString itemName)
{
    DesktopUtils::WaitForModalDialog(itemName);
    paste("Wohnungsstation", "NoFilter", 1);
}

void onHygieneAssistantButton(CString itemName)
{
    DesktopUtils::WaitForModalDialog(itemName);
    paste("HygieneAssistent", "NoFilter", 1);
}

void onKvrnComposeButton(CString)
{
    TarvexPasteToCommandLine("KvrnCompose\r", 1, 1);
}

} // namespace plantools::desktop
