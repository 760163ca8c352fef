// The desktop of plantools: its items in order.
#include "plantools/desktop/DesktopBuild.h"

#include "plantools/app/CApp.h"
#include "plantools/app/ModuleGlobals.h"
#include "plantools/connect/commands/CDlgAnbinden.h"
#include "plantools/connect/commands/CDlgFittings.h"
#include "plantools/connect/commands/ConnectionDesktop.h"
#include "plantools/connect/lines/CDlgLeitung.h"
#include "plantools/connect/routes/CDlgTrasse.h"
#include "plantools/connect/symbols/CDlgSymbolEdit.h"
#include "plantools/connect/symbols/CDlgSymbolFunctions.h"
#include "plantools/connect/symbols/CDlgSymbolOptions.h"
#include "plantools/desktop/AnnotationPalettes.h"
#include "plantools/desktop/AnnotationToolPalettes.h"
#include "plantools/desktop/CDlgAbfragen.h"
#include "plantools/desktop/CDlgDesktopConfiguration.h"
#include "plantools/desktop/CDlgELayer.h"
#include "plantools/desktop/CDlgEinbauart.h"
#include "plantools/desktop/CDlgEinstellungen.h"
#include "plantools/desktop/CDlgGeschossSchnitt.h"
#include "plantools/desktop/CDlgNummerierung.h"
#include "plantools/desktop/CDlgTeilAendern.h"
#include "plantools/desktop/CDlgZeichnen.h"
#include "plantools/desktop/DesktopHandlers.h"
#include "plantools/desktop/DraftingPalettes.h"
#include "plantools/desktop/ToolPages.h"
#include "plantools/ducts2d/CDlgKanal.h"
#include "plantools/facility/CFmDbMatchDlg.h"
#include "plantools/pipes2d/CDlgEinbauteile.h"
#include "plantools/pipes2d/CDlgRohrleitung.h"

#include "platform/basekit/StringTools.h"
#include "platform/cadkitarx/CommandLinePaste.h"
#include "platform/frame3d/CHmWrapper.h"
#include "platform/frame3dui/CFmAttribTextLabel.h"
#include "platform/frame3dui/tvxApplicationManager.h"
#include "platform/planlib/CSymbolToolbarManager.h"
#include "platform/planlib/DlgSymbols.h"
#include "platform/win/WinPaths.h"

namespace plantools::desktop {
namespace {

using deskshell::ItemKind;
using plantools::app::translate;
using plantools::connect::onConnectionItem;
using plantools::connect::onFittingsPageHeader;
using plantools::connect::onPipeLineItem;

// Builds the tool desktop from one constant table. installDesktop only stores two function
// pointers with the application module; the work starts when addDesktopItems is called through one
// of them. That function walks kItems from top to bottom, drops rows whose condition fails, works
// out the caption and passes the row to the desktop manager in the way its kind asks for. Table
// order is therefore the order of adding. A row's name goes along with it and is also what shared
// handlers use to tell items apart, so names here and in the handlers' own tables have to agree.
constexpr ItemKind kFixed = ItemKind::StaticWnd;
constexpr ItemKind kExpand = ItemKind::ExpandWnd;
constexpr ItemKind kButton = ItemKind::Button;
constexpr ItemKind kLabel = ItemKind::Label;
constexpr CaptionKind kText = CaptionKind::Translated;
constexpr ItemCondition kAlways = ItemCondition::Always;

template <ToolPageId Id> constexpr deskshell::PageFactory page()
{
    return &createToolPage<Id>;
}

// One handler serves every row marked with this. It finds its command by looking up the item name
// in the plain command table of the handlers, so a new row marked this way also needs an entry
// there under the same spelling; without one a click does nothing.
constexpr deskshell::ItemHandler kPlain = &onPlainCommandItem;

// The columns are name, kind, caption source, caption kind, handler, page factory, flag and
// condition. The kind column decides how a row is added, not the prefix of its name:
// "DlgAnbindenFlex" is a button and has no page factory. Fixed windows carry no caption and no
// handler, since addDesktopItems passes neither on for them. An expandable row with a null handler
// has a page but no command of its own behind the header.
constexpr DesktopItemSpec kItems[] = {
    {"DlgZeichnen", kFixed, "", CaptionKind::None, nullptr, &CDlgZeichnen::CreateWnd, 0, kAlways},
    {"DlgRohrleitung", kExpand, "Rohrkonstruktion <", kText, &onPipeConstructionHeader,
     &CDlgRohrleitung::CreateWnd, 1, kAlways},
    {"DlgEinbauteile", kExpand, "Einbauteile <", kText, &onInlinePartsHeader,
     &CDlgEinbauteile::CreateWnd, 0, kAlways},
    {"bnVerteiler", kButton, "Verteiler ...", kText, kPlain, nullptr, 0, kAlways},
    {"bnSchemaAssistentS", kButton, "Schemagenerator, Trinkwasser ...", kText, &onSchemeButton,
     nullptr, 0, kAlways},
    {"bnSchemaAssistentA", kButton, "Schemagenerator, Abwasser ...", kText, &onSchemeButton,
     nullptr, 0, kAlways},
    {"bnSchemaAssistentH", kButton, "Schemagenerator, Heizung ...", kText, &onSchemeButton, nullptr,
     0, kAlways},
    {"bnSchemaAssistentG", kButton, "Schemagenerator, Gas ...", kText, &onSchemeButton, nullptr, 0,
     kAlways},
    {"DlgGeschossSchnitt", kExpand, "Geschossschnitt <", kText, kPlain,
     &CDlgGeschossSchnitt::CreateWnd, 0, kAlways},
    {"DlgSymbolFuncs", kExpand, "Symbole-Funktionen", kText, nullptr,
     &plantools::connect::CDlgSymbolFunctions::CreateWnd, 0, kAlways},
    {"DlgSymbols", kExpand, "Symbole ...", kText, &SymbolToolbars::OnOpenToolbar,
     &CDlgSymbols::CreateWnd, 0, kAlways},
    {"bnSymbolToolbar", kButton, "Symbole ...", kText, &SymbolToolbars::OnOpenToolbar, nullptr, 0,
     kAlways},
    {"bnUserToolbar", kButton, "%s ...", CaptionKind::UserSymbols,
     &SymbolToolbars::OnOpenUserToolbar, nullptr, 0, kAlways},
    {"DlgLeitung", kExpand, "Leitung <", kText, &onPipeLineItem,
     &plantools::connect::CDlgLeitung::CreateWnd, 0, kAlways},
    {"DlgTrasse", kExpand, "Trasse <", kText, kPlain, &plantools::connect::CDlgTrasse::CreateWnd, 0,
     kAlways},
    {"DlgAnbindenStarr", kExpand, "Starr anbinden <", kText, &onConnectionItem,
     &plantools::connect::CDlgAnbinden::CreateWnd, 0, kAlways},
    {"DlgAnbindenFlex", kButton, "Flexibel anbinden <", kText, &onConnectionItem, nullptr, 0,
     kAlways},
    {"DlgFittings", kExpand, "Fittings <", kText, &onFittingsPageHeader,
     &plantools::connect::CDlgFittings::CreateWnd, 0, kAlways},
    {"DlgKnoten", kExpand, "Knoten <", kText, kPlain, &CDlgKnoten::CreateWnd, 0, kAlways},
    {"DlgKreuzung", kExpand, "Kreuzung <", kText, kPlain, &CDlgKreuzung::CreateWnd, 0, kAlways},
    {"bnLeitungenVerbinden", kButton, "Leitungen verbinden <", kText, kPlain, nullptr, 0, kAlways},
    {"bnHeizkoerper", kButton, "Heizkörper ...", kText, kPlain, nullptr, 0, kAlways},
    {"DlgKanal", kExpand, "Kanal <", kText, kPlain, &plantools::ducts2d::CDlgKanal::CreateWnd, 0,
     kAlways},
    {"DlgStrompfad", kExpand, "Strompfad <", kText, kPlain, &CDlgStrompfad::CreateWnd, 0, kAlways},
    {"DlgNummerierung", kExpand, "Nummerierung <", kText, kPlain, &CDlgNummerierung::CreateWnd, 0,
     kAlways},
    {"bnGaszaehler", kButton, "Gaszähler ...", kText, kPlain, nullptr, 0, kAlways},
    {"DlgGrundelemente", kExpand, "Grundelemente", kText, nullptr, &CDlgGrundelemente::CreateWnd, 0,
     kAlways},
    {"bnBlockEinfuegen", kButton, "Block einfügen <", kText, kPlain, nullptr, 0, kAlways},
    {"bnTextstilAendern", kButton, "Textstil ändern <", kText, kPlain, nullptr, 0, kAlways},
    {"bnMText", kButton, "M-Text <", kText, &onMTextButton, nullptr, 0, kAlways},
    {"DlgStandardTexte", kExpand, "Standard-Texte", kText, nullptr, &CDlgStandardTexte::CreateWnd,
     0, kAlways},
    {"DlgBezugsLinie", kExpand, "Bezugslinie <", kText, kPlain, &CDlgBezugsLinie::CreateWnd, 0,
     kAlways},
    {"bnRaumnummer", kButton, "Raumnummer <", kText, kPlain, nullptr, 0, kAlways},
    {"DlgLegende", kExpand, "Legende <", kText, &onLegendHeader, &CDlgLegende::CreateWnd, 0,
     kAlways},
    {"bnLTBuchstabe", kButton, "LT-Buchstabe <", kText, kPlain, nullptr, 0, kAlways},
    {"bnEditieren", kButton, "Editieren <", kText, kPlain, nullptr, 0, kAlways},
    {"DlgSearchAndReplace", kExpand, "Suchen und Ersetzen <", kText, kPlain,
     &CDlgSearchAndReplace::CreateWnd, 0, kAlways},
    {"bnTranslation", kButton, "Übersetzung ...", kText, kPlain, nullptr, 0, kAlways},
    {"bnLeitungsHoehe", kButton, "Leitungshöhe ...", kText, kPlain, nullptr, 0, kAlways},
    {"bnRemoveMarker", kButton, "Report-Layer löschen", kText, kPlain, nullptr, 0, kAlways},
    {"bnLIK", kButton, "Layerinhalt kopieren <", kText, kPlain, nullptr, 0, kAlways},
    {"bnLIV", kButton, "Layerinhalt verschieben <", kText, kPlain, nullptr, 0, kAlways},
    {"DlgEditierBefehle", kExpand, "Erweiterte Editierbefehle", kText, nullptr,
     &CDlgEditierBefehle::CreateWnd, 0, kAlways},
    {"DlgSymbolEdit", kFixed, "", CaptionKind::None, nullptr,
     &plantools::connect::CDlgSymbolEdit::CreateWnd, 0, kAlways},
    {"DlgTeilAendern", kExpand, "Teiländern <", kText, kPlain, &CDlgTeilAendern::CreateWnd, 0,
     kAlways},
    {"DlgEigenschaften", kExpand, "Eigenschaften übertragen <", kText, &onPropertiesHeader,
     &CDlgEigenschaften::CreateWnd, 0, kAlways},
    {"bnFarbenAendern", kButton, "Farben ändern <", kText, kPlain, nullptr, 0, kAlways},
    {"bnTextstilAendern", kButton, "Textstil ändern <", kText, kPlain, nullptr, 0, kAlways},
    {"bnDWGKonverter", kButton, "DWG-Konverter ...", kText, &onDwgConverterButton, nullptr, 0,
     ItemCondition::DwgConverter},
    {"bnDXFKonverter", kButton, "DXF-Konverter ...", kText, &onDxfConverterButton, nullptr, 0,
     ItemCondition::DxfConverter},
    {"bnMultiDwgEdit", kButton, "Multi-DWG Editor ...", kText, kPlain, nullptr, 0, kAlways},
    {"bnLVW", kButton, "Layer-Verwaltung ...", kText, kPlain, nullptr, 0, kAlways},
    {"DlgELayer", kExpand, "ELayer <", kText, &onELayerHeader, &CDlgELayer::CreateWnd, 0, kAlways},
    {"DlgEinstellungen", kExpand, "Einstellungen", kText, nullptr, &CDlgEinstellungen::CreateWnd, 0,
     kAlways},
    {"DlgAbfragen", kExpand, "Abfragen", kText, nullptr, &CDlgAbfragen::CreateWnd, 0, kAlways},
    {"bnZeichnungshilfen", kButton, "Zeichnungshilfen ...", kText, &onDrawingAidsButton, nullptr, 0,
     kAlways},
    {"bnPlot", kButton, "Plotten ...", kText, &onPlotButton, nullptr, 0, kAlways},
    {"bnFMAttributeBearbeiten", kButton, "Bauteildaten bearbeiten ...", kText, kPlain, nullptr, 0,
     kAlways},
    {"bnFMAttributeDatenschema", kButton, "Bauteilgruppen bearbeiten ...", kText, kPlain, nullptr,
     0, kAlways},
    {"bnFMAttribute2Blockattribute", kButton, "Bauteildaten -> Blockattribute", kText, kPlain,
     nullptr, 0, kAlways},
    {"DlgFMBeschriften", kExpand, "Bauteildaten beschriften", kText, nullptr,
     &CFmAttribTextLabel::CreateWnd, 0, kAlways},
    {"DlgFmDbMatch", kExpand, "Bauteildatenbank", kText, nullptr,
     &plantools::facility::CFmDbMatchDlg::CreateWnd, 0, kAlways},
    {"DlgEinbauart", kFixed, "", CaptionKind::None, nullptr, &CDlgEinbauart::CreateWnd, 0, kAlways},
    {"DlgFasenFaktor", kFixed, "", CaptionKind::None, nullptr, &CDlgFasenFaktor::CreateWnd, 0,
     kAlways},
    {"DlgDrawUtils", kExpand, "Zeichnen-Funktionen", kText, nullptr, &CDlgDrawUtils::CreateWnd, 0,
     kAlways},
    {"bnLeitungStarr", kButton, "Starre Leitung zeichnen <", kText, &onPipeLineItem, nullptr, 0,
     kAlways},
    {"bnLeitungFlex", kButton, "Flexible Leitung zeichnen <", kText, &onConnectionItem, nullptr, 0,
     kAlways},
    {"bnDachAssistent", kButton, "Dachassistent ...", kText, kPlain, nullptr, 0, kAlways},
    {"bnDachAblauf", kButton, "Dachablauf ...", kText, kPlain, nullptr, 0, kAlways},
    {"bnBefestigungen", kButton, "Befestigungen ...", kText, kPlain, nullptr, 0, kAlways},
    {"bnAnbindenDruck", kButton, "Starr anbinden 45° <", kText, &onConnectionItem, nullptr, 0,
     kAlways},
    {"bnAnbindenSchlauch", kButton, "Anbinden mit Schlauch <", kText, &onConnectionItem, nullptr, 0,
     kAlways},
    {"bnAnbindenEinrohr", kButton, "Einrohranbindung <", kText, &onConnectionItem, nullptr, 0,
     kAlways},
    {"bnSprinklerRoomAssistent", kButton, "Raumkontur ...", kText, kPlain, nullptr, 0, kAlways},
    {"bnSprinklerAssistent", kButton, "Sprinkler ...", kText, kPlain, nullptr, 0, kAlways},
    {"bnSprinklerBefestigungen", kButton, "Befestigungen ...", kText, kPlain, nullptr, 0, kAlways},
    {"labEntwStep1", kLabel, "Schritt %d", CaptionKind::Step, nullptr, nullptr, 1, kAlways},
    {"labEntwStep2", kLabel, "Schritt %d", CaptionKind::Step, nullptr, nullptr, 2, kAlways},
    {"labEntwStep3", kLabel, "Schritt %d", CaptionKind::Step, nullptr, nullptr, 3, kAlways},
    {"labEntwStep4", kLabel, "Schritt %d", CaptionKind::Step, nullptr, nullptr, 4, kAlways},
    {"labEntwStep5", kLabel, "Schritt %d", CaptionKind::Step, nullptr, nullptr, 5, kAlways},
    {"labEntwStep6", kLabel, "Schritt %d", CaptionKind::Step, nullptr, nullptr, 6, kAlways},
    {"bnEntwGenerator", kButton, "Netzgenerator ...", kText, kPlain, nullptr, 0, kAlways},
    {"bnEntwAusgabe", kButton, "Ausgabe ...", kText, kPlain, nullptr, 0, kAlways},
    {"bnFreispiegelAblauf", kButton, "Dachablauf (Freispiegel) ...", kText, kPlain, nullptr, 0,
     kAlways},
    {"bnHygieneSettings", kButton, "", CaptionKind::None, &onHygieneSettingsButton, nullptr, 0,
     kAlways},
    {"bnKelvorndeskBrowser", kButton, "Kelvorn Schemata ...", kText, &onKelvorndeskBrowserButton,
     nullptr, 0, ItemCondition::KelvornEdition},
    {"bnHydraulics", kButton, "Hydraulische Schaltungen ...", kText, &onHydraulicsButton, nullptr,
     0, kAlways},
    {"bnWohnungsstation", kButton, "Wohnungsstation ...", kText, &onFlatStationButton, nullptr, 0,
     kAlways},
    {"bnHygieneAssistent", kButton, "Hygiene-Assistent ...", CaptionKind::HygieneAssistant,
     &onHygieneAssistantButton, nullptr, 0, kAlways},
    {"bnKelvornCompose", kButton, "Schema-Composer ...", CaptionKind::Untranslated,
     &onKvrnComposeButton, nullptr, 0, kAlways},
};
// Adding or removing a row stops the build until this number is changed too, which is the reminder
// to keep the count stated in the header in step.
static_assert(std::size(kItems) == 91);

// Answers no when the folder cannot be determined, so a converter's button is left out rather than
// added without its program. The test is made anew at each call; nothing is remembered.
bool programSubfolderExists(const char* folder)
{
    // The application object can be absent, and without it there is no program folder to look in.
    const plantools::app::CApp* app = plantools::app::application();
    if (!app)
        return false;
    // The subfolder name is appended without a separator, so the program folder has to end in a
    // backslash: "C:\Tools\" and "DwgConv\" give "C:\Tools\DwgConv\".
    const CString path = app->getProgramFolder();
    // An empty path must be ruled out first: the bare "DwgConv\" would be a relative path and be
    // looked up in the current directory of the process. Mode 0 asks for existence alone, so the
    // result says nothing about read rights or about what the folder contains.
    return !path.IsEmpty() && _waccess((path + folder).GetString(), 0) == 0;
}

} // namespace

// Hands out a view of the constant table, not a copy. The table has static storage, so the span
// and pointers into it stay valid for the whole run.
std::span<const DesktopItemSpec> desktopItemSpecs()
{
    return kItems;
}

// Turns the caption source of a row into the text to show. Translation happens here, at the time
// of the call, so the table itself can stay constant and hold source texts. The result is an
// independent string that the caller keeps alive while using its buffer.
CString desktopItemCaption(const DesktopItemSpec& spec)
{
    switch (spec.captionKind) {
    case CaptionKind::Translated:
        return translate(spec.caption);
    case CaptionKind::Untranslated:
        return spec.caption;
    case CaptionKind::None:
        return CString();
    // The pattern itself is not translated; only the inserted display text comes from the
    // framework. If that text were "My symbols", the caption would be "My symbols ...".
    case CaptionKind::UserSymbols:
        return sformat(spec.caption, AppMan::GetDisplayString("USER_SYMBOLS").GetString());
    // The edition picks the source text first and the choice is translated afterwards, so both
    // names need their own entry in the translations. Outside edition 5 the caption from the table
    // is used.
    case CaptionKind::HygieneAssistant:
        return translate(HmVersionIs(5) ? "Aquaclar Konfigurator ..." : spec.caption);
    // The pattern is translated before the number goes in, so one translation serves all step
    // labels, and it has to keep the %d. For "labEntwStep3" the flag is 3, which gives "Schritt 3"
    // where the text is left in German.
    case CaptionKind::Step:
        return sformat(translate(spec.caption).GetString(), spec.flag);
    }
    // Reached only by a value outside the enumeration; such a row is treated like one without a
    // caption. A new caption kind needs its own case above or it ends up here.
    return CString();
}

// Decides from the installation and the edition, not from the kind of the item. The conditions
// read the disk or the edition at the moment of the call, so a converter folder that appears after
// the desktop was built has no effect until the items are added again.
bool desktopItemWanted(const DesktopItemSpec& spec)
{
    switch (spec.condition) {
    case ItemCondition::Always:
        return true;
    // The trailing backslash makes the path name a directory, so a plain file called DwgConv does
    // not count.
    case ItemCondition::DwgConverter:
        return programSubfolderExists("DwgConv\\");
    case ItemCondition::DxfConverter:
        return programSubfolderExists("DxfConv\\");
    // Tied to the edition alone: whether the program behind the button is installed is found out
    // by its handler when it is clicked.
    case ItemCondition::KelvornEdition:
        return HmVersionIs(7);
    }
    // A condition without a case above keeps its item off the desktop, so a new condition must be
    // given a case before rows can use it.
    return false;
}

// Each row goes through the same steps: condition, preparation of the symbol page, caption, then
// the add call for its kind. Nothing here checks for items added earlier, so the function relies
// on being called once for each desktop that is built.
void addDesktopItems()
{
    CDesktopManager* desktop = CDesktopManager::GetDesktopManager();
    // One placement serves every item, so the items differ in position only through the order in
    // which they are added.
    const _PlacementInfo placement(3, "", 1, 0);
    for (const DesktopItemSpec& spec : kItems) {
        // Skipped before the caption is made. A skipped row leaves no placeholder, and the rows
        // after it keep their order.
        if (!desktopItemWanted(spec))
            continue;
        // Wrapping the name in a string view compares the characters; comparing the two char
        // pointers would compare addresses instead.
        if (std::string_view(spec.name) == "DlgSymbolFuncs") {
            // Both functions are set before the page's factory is handed over, so the page cannot
            // be created without them. This row also stands before "DlgSymbols" in the table, so
            // they are in place for that page as well; keep this order when moving rows.
            DlgSymbols::SetShowSymbolOptionsFunc(&plantools::connect::showSymbolOptions);
            DlgSymbols::SetTarvexPasteToCommandLineFunc(&TarvexPasteToCommandLine);
        }
        // Held in a local because the button case below passes a pointer into its buffer. It has
        // to live until the add call has returned.
        const CString caption = desktopItemCaption(spec);
        switch (spec.kind) {
        case ItemKind::StaticWnd:
            desktop->AddStaticWnd(spec.name, nullptr, placement, spec.factory);
            break;
        // The only kind that uses both the handler and the factory, and the only one that receives
        // the flag as an argument. Among the rows of this kind, "DlgRohrleitung" passes 1 and the
        // others 0.
        case ItemKind::ExpandWnd:
            desktop->AddExpandWnd(spec.name, nullptr, placement, caption, nullptr, spec.handler,
                                  spec.factory, spec.flag);
            break;
        case ItemKind::Button:
            // A button without a caption is given a null pointer, not an empty string.
            // "bnHygieneSettings" is the row that takes this path.
            desktop->AddButton(spec.name, nullptr, placement,
                               spec.captionKind == CaptionKind::None ? nullptr
                                                                     : caption.GetString(),
                               nullptr, spec.handler);
            break;
        // The flag is not passed on for a label, because desktopItemCaption has already written it
        // into the text.
        case ItemKind::Label:
            desktop->AddLabel(spec.name, nullptr, placement, caption);
            break;
        }
    }
}

// Has to run before the application builds its desktop, since the item function is found through
// the pointer set here. Calling it again just stores the same two pointers.
void installDesktop()
{
    // The function returns a reference to the application's slot, so the assignment writes the
    // slot itself. Only the address is stored; no item is added yet.
    plantools::app::toolDesktopItems() = &addDesktopItems;
    plantools::app::configPageFactory() = &CDlgDesktopConfiguration::CreatePage;
}

} // namespace plantools::desktop
