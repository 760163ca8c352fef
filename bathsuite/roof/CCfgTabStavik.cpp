// The configuration page of installation walls.
#include "bathsuite/roof/CCfgTabStavik.h"

#include "bathsuite/app/ModuleGlobals.h"
#include "bathsuite/app/SettingsDefinitions.h"
#include "bathsuite/outputs/CPosPropDlg.h"

#include "platform/basekit/DialogEx.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/mfc/CDataExchange.h"

#include <memory>
#include <string>

namespace bathsuite::roof {
namespace {

using mfc::ControlKind;

// A value kept in the drawing and as the user's configuration.
struct DrawingAndConfig {
    // Name under which OnApply stores the value at the level given by drawingSaveType.
    // OnInitDialog reads this same name back, so the two must stay in step.
    const char* key;
    // Save level for key alone. It differs from row to row: most rows use kSaveDrawing, the wall
    // length limit and the distance between walls use kSaveAnyLevel, and the board type uses
    // kSaveConfig.
    int drawingSaveType;
    // Second name for the same value, written with kSaveConfig in each of the three loops of
    // OnApply. This page writes it but does not read it back.
    const char* configKey;
};

} // namespace

// Only the value 1 selects the Montaro template; any other number gives the Stavik page. The
// constructor declares controls, labels and click handlers but loads no settings, so the members
// stay at zero until OnInitDialog runs.
CCfgTabStavik::CCfgTabStavik(int montaro)
    : CPropertyPage(montaro == 1 ? kMontaroTemplate : kStavikTemplate), m_montaro(montaro == 1)
{
    setDialogName("CCfgTabStavik");
    SetWindowText(app::translate("@ConfigPage@Badgestaltung").GetString());

    using Page = CCfgTabStavik;
    // Each row ties a control id to a name, a kind and, where it has an exchange, the member that
    // holds its value. The three rows here exist in both product lines.
    m_controls.declare({
        {kCladdingThickness, "Verkleidungsdicke", ControlKind::Edit,
         mfc::exchange(DDX_Text, &Page::claddingThickness)},
        {kMaxRailLength, "MaxStablaenge", ControlKind::Edit,
         mfc::exchange(DDX_Text, &Page::maxRailLength)},
        {kSimpleDrawings, "VereinfachteSchienen", ControlKind::CheckBox,
         "Vereinfachte Schienendarstellung", mfc::exchange(DDX_Check, &Page::useSimpleDrawings)},
    });
    // Without these rows the Montaro page has no exchange for the limits, distances and
    // pre-assembly flag, so UpdateData never touches their members. They keep what OnInitDialog
    // read, which OnApply relies on when it writes them back.
    if (!m_montaro)
        m_controls.declare({
            {kPreAssembly, "VormontageStandard", ControlKind::CheckBox, "Vormontage als Standard",
             mfc::exchange(DDX_Check, &Page::preAssemblyDefault)},
            {kMaxNetLength, "MaxNettoLaenge", ControlKind::Edit,
             mfc::exchange(DDX_Text, &Page::maxNetLength)},
            {kMaxNetWidth, "MaxNettoBreite", ControlKind::Edit,
             mfc::exchange(DDX_Text, &Page::maxNetWidth)},
            {kMaxWeight, "MaxGewicht", ControlKind::Edit,
             mfc::exchange(DDX_Text, &Page::maxWeight)},
            {kDistSolid, "AbstandBaukoerper", ControlKind::Edit,
             mfc::exchange(DDX_Text, &Page::distSolid)},
            {kDistFloor, "AbstandBoden", ControlKind::Edit,
             mfc::exchange(DDX_Text, &Page::distFloor)},
            {kDistWalls, "AbstandUntereinander", ControlKind::Edit,
             mfc::exchange(DDX_Text, &Page::distWalls)},
        });
    // Only the first button of each radio group carries the true flag and the exchange. DDX_Radio
    // moves the zero-based index of the chosen button, so the three rail buttons give 0 for
    // metres, 1 for pieces and 2 for pieces with waste. That index is also the stored setting of
    // the board and output groups: reordering or inserting a button changes what existing settings
    // mean.
    m_controls.declare({
        {kLongTexts, "Langtexte", ControlKind::Radio, "Langtexte ausgeben (wenn vorhanden)", true,
         mfc::exchange(DDX_Radio, &Page::longTextsChoice)},
        {kShortTexts, "Kurztexte", ControlKind::Radio, "Kurztexte ausgeben"},
        {kWholeWalls, "GanzeWaende", ControlKind::Radio,
         "Material ganzer Installationswände ausgeben", true,
         mfc::exchange(DDX_Radio, &Page::wholeWallsChoice)},
        {kSelectedOnly, "NurGewaehltes", ControlKind::Radio, "Nur gewähltes Material"},
        {kBoardFirst, "PlatteTyp1", ControlKind::Radio,
         m_montaro ? "GKV-Platte" : "Stavik-GKFI-Verkleidung", true,
         mfc::exchange(DDX_Radio, &Page::boardType)},
        {kBoardSecond, "PlatteTyp2", ControlKind::Radio,
         m_montaro ? "GKV-Platte (hochnässe.)" : "Stavik-Aqua-KS-Verkleidung"},
        {kRailsMetres, "SchienenMeter", ControlKind::Radio, "Schienen in Meter ausgeben", true,
         mfc::exchange(DDX_Radio, &Page::railOutput)},
        {kRailsPieces, "SchienenStueck", ControlKind::Radio, "Schienen in Stück ausgeben"},
        {kRailsPiecesWithWaste, "SchienenStueckVerschnitt", ControlKind::Radio,
         "Schienen in Stück (mit Verschnittberechnung)"},
        {kConnectorsSingle, "VerbinderEinzeln", ControlKind::Radio,
         "Verbinder als Einzelstücke ausgeben", true,
         mfc::exchange(DDX_Radio, &Page::connectorOutput)},
        {kConnectorsPackagesAndRest, "VerbinderPakete", ControlKind::Radio,
         "Verbinder als Pakete + Restanzahl ausgeben"},
        {kConnectorsFullPackages, "VerbinderVollePakete", ControlKind::Radio,
         "Verbinder als volle Pakete ausgeben"},
        {kBoardM2, "BeplankungM2", ControlKind::Radio, "Beplankung in m² (ohne Verschnitt)", true,
         mfc::exchange(DDX_Radio, &Page::boardOutput)},
        {kBoardPieces, "BeplankungStueck", ControlKind::Radio,
         "Beplankung in Stück (mit Verschnitt)"},
        {kBoardPiecesNoWaste, "BeplankungStueckOhne", ControlKind::Radio,
         "Beplankung in Stück (ohne Verschnitt)"},
        {kFillerKg, "SpachtelKg", ControlKind::Radio, "Spachtelmasse in kg ausgeben", true,
         mfc::exchange(DDX_Radio, &Page::fillerOutput)},
        {kFillerPieces, "SpachtelStueck", ControlKind::Radio, "Spachtelmasse in Stück ausgeben"},
        {kPositionNumbers, "Positionsnummern", ControlKind::Button,
         "Einstellungen Positionsummern..."},
    });
    // The page's own exchange order: the limits and distances (absent in the Montaro system)
    // right after the rail length, the board type before the output choices.
    m_controls.setExchangeOrder({kCladdingThickness, kMaxRailLength, kMaxNetLength, kMaxNetWidth,
                                 kMaxWeight, kDistSolid, kDistFloor, kDistWalls, kPreAssembly,
                                 kSimpleDrawings, kBoardFirst, kLongTexts, kWholeWalls,
                                 kRailsMetres, kConnectorsSingle, kBoardM2, kFillerKg});

    // The page's labels and group boxes; they carry no values, so their ids only keep them
    // apart. The pre-assembly, size-limit and distance labels go with their fields.
    struct Label {
        int id;
        const char* text;
        // True for a label whose field is declared only outside the Montaro system; the loop below
        // skips it there. The label of the rail length is false because that field is on both
        // pages.
        bool stavikOnly;
    };
    static constexpr Label kLabels[] = {
        {kLabelPreAssembly, "Angaben zur Vormontage ", true},
        {kLabelDistFloor, "Abstand zum Boden", true},
        {kLabelDistSolid, "Abstand zum Baukörper", true},
        {kLabelDistWalls, "Abstand untereinander", true},
        {kLabelMaxNetLength, "maximale Netto-Länge", true},
        {kLabelMaxNetWidth, "maximale Netto-Breite", true},
        {kLabelMaxRailLength, "maximale Stablänge", false},
        {kLabelMaxWeight, "maximales Gewicht", true},
        {kLabelCladding, "Beplankung", false},
        {kGroupWall, "Installationswand", false},
        {kGroupLists, "Stückliste / Sägeliste", false},
        {kGroupBoards, "Verkleidungsplatten", false},
        {kLabelLimitsNote,
         "Die oben stehenden Maximalmaße beziehen sich auf OKRFB und werden ohne "
         "Beplankung+Fliesenstärke angegeben.",
         true},
    };
    // Labels have no name of their own, so the id written as text serves as one: kLabelPreAssembly
    // becomes "1300". m_montaro is already set by the initializer list when this loop reads it.
    for (const Label& label : kLabels)
        if (!label.stavikOnly || !m_montaro)
            AddControl(label.id, std::to_string(label.id).c_str(), ControlKind::Static,
                       app::translate(label.text).GetString());

    // Every button of a radio group needs the handler, not just the first one that carries the
    // exchange; otherwise choosing the second or third would not mark the page as modified. The
    // edit fields are not in the list, but changed() reads them too because UpdateData covers the
    // whole page.
    for (int id :
         {kSimpleDrawings, kPreAssembly, kLongTexts, kShortTexts, kWholeWalls, kSelectedOnly,
          kRailsMetres, kRailsPieces, kRailsPiecesWithWaste, kConnectorsSingle,
          kConnectorsPackagesAndRest, kConnectorsFullPackages, kBoardM2, kBoardPieces,
          kBoardPiecesNoWaste, kFillerKg, kFillerPieces, kBoardFirst, kBoardSecond})
        setClickHandler(id, [this] { changed(); });
    setClickHandler(kPositionNumbers, [this] { editPositionNumbers(); });
}

CCfgTabStavik::~CCfgTabStavik() = default;

// The static pointer owns the page and the caller gets only a borrowed one. It stays valid until
// the next call, which destroys that page, so the caller must neither delete it nor keep it across
// calls. The parent is ignored.
int CCfgTabStavik::CreatePage(CWnd*& page, CWnd*)
{
    // The product line may have changed since the last dialog: the page follows it.
    static std::unique_ptr<CCfgTabStavik> thePage;
    // The new page is fully built before the assignment destroys the old one, so for a moment both
    // exist.
    thePage = std::make_unique<CCfgTabStavik>(app::montaroMode());
    page = thePage.get();
    return 1;
}

// Runs for both directions of UpdateData: FALSE fills the controls from the members, TRUE reads
// them back. The control table does the moves, in the order set by the constructor.
void CCfgTabStavik::DoDataExchange(CDataExchange* dx)
{
    CPropertyPage::DoDataExchange(dx);
    m_controls.exchange(dx);
}

BOOL CCfgTabStavik::OnInitDialog()
{
    DialogEx::OnInitDialog(this, m_templateId << 16, app::translationModule());
    // Without a settings store the members keep their current values, zero on a new page, and the
    // dialog still opens. The limits and distances are read in the Montaro system too, although it
    // shows no controls for them.
    if (TARVEXVARS* settings = app::vars()) {
        claddingThickness = settings->getDouble("IW_VERKLEIDUNGSDICKE", app::kSaveAnyLevel);
        maxRailLength = settings->getDouble("IW_MAX_STABLAENGE", app::kSaveAnyLevel);
        useSimpleDrawings = settings->getInt("IW_USE_SIMPLE_DRAWINGS", app::kSaveAnyLevel);
        preAssemblyDefault = settings->getInt("IW_VORMONTAGE", app::kSaveAnyLevel);
        maxNetLength = settings->getDouble("IW_MAX_WANDLAENGE", app::kSaveAnyLevel);
        maxNetWidth = settings->getDouble("IW_MAX_WANDBREITE", app::kSaveAnyLevel);
        maxWeight = settings->getDouble("IW_MAX_WANDGEWICHT", app::kSaveAnyLevel);
        distSolid = settings->getDouble("IW_DIST_MASSIV", app::kSaveAnyLevel);
        distFloor = settings->getDouble("IW_DIST_BODEN", app::kSaveAnyLevel);
        distWalls = settings->getDouble("IW_DIST_INSTWAND", app::kSaveAnyLevel);
        boardType = settings->getInt("IW_VERKLEIDUNGSPLATTE_TYP", app::kSaveAnyLevel);
        railOutput = settings->getInt("STL_AUSGABE_SCHIENE_TYP", app::kSaveAnyLevel);
        connectorOutput = settings->getInt("STL_AUSGABE_VERBINDER_TYP", app::kSaveAnyLevel);
        boardOutput = settings->getInt("STL_AUSGABE_BEPLANKUNGS_TYP", app::kSaveAnyLevel);
        fillerOutput = settings->getInt("STL_AUSGABE_SPACHTEL_TYP", app::kSaveAnyLevel);
        // The setting is a yes/no flag while the member is a button index, so the sense flips: a
        // stored 0 selects index 1, short texts, and any other number selects index 0, long texts.
        // OnApply reverses this.
        longTextsChoice = settings->getInt("STL_LANGTEXT", app::kSaveAnyLevel) == 0 ? 1 : 0;
        wholeWallsChoice = settings->getInt("STL_GANZEWAND", app::kSaveAnyLevel) == 0 ? 1 : 0;
    }
    // Must follow the reads above, since it copies the members into the controls; earlier, the
    // page would show the values from before loading.
    UpdateData(FALSE);
    return TRUE;
}

void CCfgTabStavik::changed()
{
    // Set before the controls are read, so the page counts as modified even if the exchange fails
    // on an entry.
    SetModified(TRUE);
    UpdateData(TRUE);
}

// Only OK marks the page as modified; after a cancel nothing happens here. No value passes from
// the dialog into the members of this page.
void CCfgTabStavik::editPositionNumbers()
{
    outputs::CPosPropDlg dialog;
    if (dialog.DoModal() == IDOK)
        changed();
}

// Writes the members as they stand, without reading the controls first, so they must already be up
// to date through UpdateData(TRUE). Values are first set one by one and then stored with a single
// save.
BOOL CCfgTabStavik::OnApply()
{
    if (TARVEXVARS* settings = app::vars()) {
        const struct {
            DrawingAndConfig keys;
            double value;
        } numbers[] = {
            {{"IW_VERKLEIDUNGSDICKE", app::kSaveDrawing, "IW_VERKLEIDUNGSDICKE_CFG"},
             claddingThickness},
            {{"IW_MAX_STABLAENGE", app::kSaveDrawing, "IW_MAX_STABLAENGE_CFG"}, maxRailLength},
        };
        // Each number goes out twice: a cladding thickness of 12.5 is set as IW_VERKLEIDUNGSDICKE
        // for the drawing and as IW_VERKLEIDUNGSDICKE_CFG for the configuration.
        for (const auto& n : numbers) {
            settings->set(n.keys.key, n.value, n.keys.drawingSaveType);
            settings->set(n.keys.configKey, n.value, app::kSaveConfig);
        }
        // The board type names the same key and level in both halves of its row, so it is written
        // only to the configuration and not at drawing level.
        const struct {
            DrawingAndConfig keys;
            int value;
        } flags[] = {
            {{"IW_USE_SIMPLE_DRAWINGS", app::kSaveDrawing, "IW_USE_SIMPLE_DRAWINGS_CFG"},
             useSimpleDrawings},
            {{"IW_VORMONTAGE", app::kSaveDrawing, "IW_VORMONTAGE_CFG"}, preAssemblyDefault},
            {{"IW_VERKLEIDUNGSPLATTE_TYP", app::kSaveConfig, "IW_VERKLEIDUNGSPLATTE_TYP"},
             boardType},
        };
        for (const auto& f : flags) {
            settings->set(f.keys.key, f.value, f.keys.drawingSaveType);
            settings->set(f.keys.configKey, f.value, app::kSaveConfig);
        }
        // In the Montaro system the limits are not on the page and go back as they were read.
        const struct {
            DrawingAndConfig keys;
            double value;
        } limits[] = {
            {{"IW_MAX_WANDLAENGE", app::kSaveAnyLevel, "IW_MAX_WANDLAENGE_CFG"}, maxNetLength},
            {{"IW_MAX_WANDBREITE", app::kSaveDrawing, "IW_MAX_WANDBREITE_CFG"}, maxNetWidth},
            {{"IW_MAX_WANDGEWICHT", app::kSaveDrawing, "IW_MAX_WANDGEWICHT_CFG"}, maxWeight},
            {{"IW_DIST_MASSIV", app::kSaveDrawing, "IW_DIST_MASSIV_CFG"}, distSolid},
            {{"IW_DIST_BODEN", app::kSaveDrawing, "IW_DIST_BODEN_CFG"}, distFloor},
            {{"IW_DIST_INSTWAND", app::kSaveAnyLevel, "IW_DIST_INSTWAND_CFG"}, distWalls},
        };
        // Depends on OnInitDialog having filled the members: on a page that was never initialised
        // they are 0.0, and that is what would be stored.
        for (const auto& l : limits) {
            settings->set(l.keys.key, l.value, l.keys.drawingSaveType);
            settings->set(l.keys.configKey, l.value, app::kSaveConfig);
        }
        // DDX_Radio gives -1 when no button of the group is chosen; the stored flag then stays as
        // it is. Otherwise index 0 becomes 1 and index 1 becomes 0.
        if (longTextsChoice == 0 || longTextsChoice == 1)
            settings->set("STL_LANGTEXT", longTextsChoice == 0 ? 1 : 0, app::kSaveAnyLevel);
        if (wholeWallsChoice == 0 || wholeWallsChoice == 1)
            settings->set("STL_GANZEWAND", wholeWallsChoice == 0 ? 1 : 0, app::kSaveAnyLevel);
        // Unlike the two flags above, these four settings hold the button index itself, so no
        // conversion takes place: filler in pieces is stored as 1.
        settings->set("STL_AUSGABE_SCHIENE_TYP", railOutput, app::kSaveAnyLevel);
        settings->set("STL_AUSGABE_VERBINDER_TYP", connectorOutput, app::kSaveAnyLevel);
        settings->set("STL_AUSGABE_BEPLANKUNGS_TYP", boardOutput, app::kSaveAnyLevel);
        settings->set("STL_AUSGABE_SPACHTEL_TYP", fillerOutput, app::kSaveAnyLevel);
        settings->save();
    }
    // Reached with or without a settings store, and its result alone decides what the caller sees.
    return CPropertyPage::OnApply();
}

} // namespace bathsuite::roof
