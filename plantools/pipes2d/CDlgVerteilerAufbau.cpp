// CDlgVerteilerAufbau: the manifold composition dialog and the VERTEILER command.
#include "plantools/pipes2d/CDlgVerteilerAufbau.h"

#include "plantools/app/CApp.h"
#include "plantools/app/Conversions.h"
#include "plantools/app/ModuleGlobals.h"
#include "plantools/app/PipeEnvironment.h"
#include "plantools/pipes2d/PipeRun.h"
#include "plantools/pipes2d/VerteilerDrawing.h"
#include "plantools/pipes2d/VerteilerFiles.h"
#include "plantools/pipes2d/VerteilerPartsList.h"
#include "plantools/pipes2d/VerteilerSettingsDialogs.h"
#include "plantools/pipes2d/VerteilerSocketDialogs.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/cadkitdb/tvxLayerUtil.h"
#include "platform/frame3d/FrameworkHelpers.h"
#include "platform/host/dxf/AtomicFile.h"
#include "platform/host/editor/AcEd.h"
#include "platform/host/editor/Editor.h"
#include "platform/mfc/CDataExchange.h"
#include "platform/mfc/CFileDialog.h"
#include "platform/mfc/Controls.h"
#include "platform/win/WinPaths.h"
#include "platform/win/WinShell.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

using host::editor::PromptStatus;
namespace pp = plantools::pipes2d;

namespace {

// Runs the dialog in which a manifold is put together from sockets and components. One
// composition, owned by the dialog through m_aufbau, is the state that the handlers edit, lay out,
// save, print, draw and label. Eight sockets are visible at a time, starting at m_first, so a
// handler turns a control id into a socket index by adding m_first. Typed numbers travel from the
// fields through UpdateData(TRUE) into two arrays and from there, by the take methods, into the
// composition; the show methods go the opposite way. The usual order after a change is layout
// first, then fields.
CString tr(const char* text)
{
    return CString(pp::pipeTranslate(text));
}

void stopBox(const std::string& text)
{
    AfxMessageBox(text.c_str(), MB_OK | MB_ICONSTOP);
}

// A type-data file without a single manifold type: no type can be chosen, and a manifold drawn
// would be one of no capacity.
void emptyTypeTableBox(const CString& path)
{
    std::string text = pp::pipeTranslate("Die Verteiler-Typdatei %s enthält keine Verteilertypen.");
    // The placeholder is replaced by hand, so a translation without %s is still shown, only
    // without the path.
    if (const std::size_t at = text.find("%s"); at != std::string::npos)
        text.replace(at, 2, path.str());
    stopBox(text);
}

} // namespace

// The composition is created and initialised before the controls are set up, because the click
// handlers capture this and reach it through m_aufbau.
CDlgVerteilerAufbau::CDlgVerteilerAufbau(CWnd* parent)
    : CDialogExt(kTemplateId, parent), m_aufbau(std::make_unique<tVerteilerAufbau>())
{
    setDialogName("DlgVerteilerAufbau");
    m_aufbau->init();
    using mfc::ControlKind;
    for (int i = 0; i < 9; ++i)
        AddControl(kFirstDistance + i, ("Abstand" + std::to_string(i + 1)).c_str(),
                   ControlKind::Edit);
    for (int i = 0; i < 8; ++i)
        AddControl(kFirstLevelHeight + i, ("Hoehe" + std::to_string(i + 1)).c_str(),
                   ControlKind::Edit);
    for (int column = 0; column < kVisible; ++column)
        for (int level = 0; level < kStutzenLevels; ++level) {
            // Ids step by 8 per column and by 1 per level: column 2, level 3, both counted from 0,
            // is 1308 + 16 + 3 = 1327. onBauteil undoes this with / 8 and % 8, which holds only
            // while a column has no more than 8 levels.
            const int id = kFirstComponent + 8 * column + level;
            AddControl(
                id,
                ("Bauteil" + std::to_string(column + 1) + "_" + std::to_string(level + 1)).c_str(),
                ControlKind::Button);
            // The id is captured by value, since the local variable is gone by the time the button
            // is clicked.
            setClickHandler(id, [this, id] { onBauteil(id); });
        }
    for (int column = 0; column < kVisible; ++column) {
        const int id = kFirstHead + column;
        AddControl(id, ("Stutzen" + std::to_string(column + 1)).c_str(), ControlKind::Button);
        setClickHandler(id, [this, id] { onStutzen(id); });
    }
    const std::pair<int, const char*> scroll[] = {{kScrollLeft, "Links"},
                                                  {kScrollFirst, "Anfang"},
                                                  {kScrollRight, "Rechts"},
                                                  {kScrollLast, "Ende"}};
    for (const auto& [id, name] : scroll) {
        AddControl(id, name, ControlKind::Button);
        // The init-capture copies the id out of the structured binding, which a plain capture
        // could not do before C++20.
        setClickHandler(id, [this, id = id] { onScroll(id); });
    }
    AddControl(kDaten, "Verteiler", ControlKind::Button, tr("Verteiler...").GetString());
    AddControl(kKonfiguration, "Konfiguration", ControlKind::Button,
               tr("Konfiguration").GetString());
    AddControl(kNeu, "Neu", ControlKind::Button, tr("Neu").GetString());
    AddControl(kZeichnen, "Zeichnen", ControlKind::Button, tr("Zeichnen <").GetString());
    AddControl(kBeschriften, "Beschriften", ControlKind::Button, tr("Beschriften <").GetString());
    setClickHandler(kDaten, [this] {
        CDlgVerteilerDaten dialog(this, *m_aufbau);
        dialog.DoModal();
    });
    setClickHandler(kKonfiguration, [this] {
        CDlgVerteilerConfig dialog(this, *m_aufbau);
        dialog.DoModal();
    });
    const std::pair<int, const char*> fileButtons[] = {
        {kLaden, "Laden"},       {kSpeichern, "Speichern"}, {kDrucken, "Drucken"},
        {kKopieren, "Kopieren"}, {kLoeschen, "Loeschen"},   {kEinfuegen, "Einfuegen"}};
    // Text i belongs to button i of the array above, so an entry added to one needs its partner at
    // the same place in the other.
    const char* const fileTexts[] = {"Laden...",    "Speichern...", "Drucken...",
                                     "Kopieren...", "Löschen...",   "Einfügen..."};
    for (std::size_t i = 0; i < std::size(fileButtons); ++i)
        AddControl(fileButtons[i].first, fileButtons[i].second, ControlKind::Button,
                   tr(fileTexts[i]).GetString());
    setClickHandler(kLaden, [this] { OnLaden(); });
    setClickHandler(kSpeichern, [this] { OnSpeichern(); });
    setClickHandler(kDrucken, [this] { OnDrucken(); });
    setClickHandler(kKopieren, [this] { OnKopieren(); });
    setClickHandler(kLoeschen, [this] { OnLoeschen(); });
    setClickHandler(kEinfuegen, [this] { OnEinfuegen(); });
    setClickHandler(kNeu, [this] { onNeu(); });
    // IDOK gets no click handler here: the button ends in the OnOK override, which decides whether
    // to save and whether to close.
    AddControl(IDOK, "Beenden", ControlKind::Button, tr("Beenden").GetString());
    // The help button of the template has no handler.
    AddControl(kHilfe, "Hilfe", ControlKind::Button, tr("Hilfe").GetString());
    setClickHandler(kZeichnen, [this] { OnZeichnen(); });
    setClickHandler(kBeschriften, [this] { OnBeschriften(); });
}

CDlgVerteilerAufbau::~CDlgVerteilerAufbau() = default;

// Prepares the composition in a fixed order: settings, material file, manifold types, install
// lengths, cleared sockets, last file, and only then the display. A step that fails returns early
// and leaves the dialog open with what has been set so far. TRUE is returned in each case, which
// lets the framework set the input focus.
BOOL CDlgVerteilerAufbau::OnInitDialog()
{
    CDialogExt::OnInitDialog();
    if (plantools::app::CApp* app = plantools::app::application()) {
        SetRegistryPath(app->registryPath() + "\\Dialogs", "DlgVerteilerAufbau_WndPos");
        RestorePosition(FALSE);
    }
    tVerteilerAufbau& a = *m_aufbau;
    // The values the composition already has are handed over as defaults, except for scale and
    // unit, which default to 1.0. Without a settings store this block is skipped.
    if (TARVEXVARS* store = pp::pipeSettings()) {
        a.restHeight = store->getInt("VERTEILER_RESTHOEHE", 2, a.restHeight);
        a.clearDistance = store->getInt("VERTEILER_STUTZENABSTAND", 2, a.clearDistance);
        a.edgeSetting = store->getInt("VERTEILER_RANDABSTAND", 2, a.edgeSetting);
        a.gasket = store->getDouble("VERTEILER_DICHTUNG", 2, a.gasket);
        a.weldGap = store->getDouble("VERTEILER_SCHWEISSSPALT", 2, a.weldGap);
        a.positionNumbers = store->getInt("VERTEILER_POSNUMMERN", 2, a.positionNumbers);
        a.scale = store->getDouble("MASSSTAB", 2, 1.0);
        a.unit = store->getDouble("ZEICHNUNGSEINHEIT", 2, 1.0);
    }
    const std::pair<int, const char*> images[] = {{kScrollLeft, "1057"},
                                                  {kScrollFirst, "1058"},
                                                  {kScrollRight, "1082"},
                                                  {kScrollLast, "1083"}};
    for (const auto& [id, image] : images)
        GetDlgItem(id)->state().imageFile = image;

    const std::string folder = pp::pipeStandardDataFolder();
    a.typeDataPath = CString(folder + kVerteilerTypeFile);
    // With m_path set, openMaterialFile takes this file and does not consult the ROHRMATERIALDATEN
    // setting; it also converts the backslash.
    a.context.m_path = CString(folder + "2D-Rohr\\DIN2448.rmd");
    const CString materialPath = a.context.m_path;
    if (!a.context.openMaterialFile()) {
        stopBox(pp::pipeTranslate("Das System kann die angegebene Datei nicht finden.") + "\n" +
                materialPath.str());
        return TRUE;
    }
    if (!loadVerteilerTypes(a))
        return TRUE;
    if (!hasVerteilerTypes(a)) {
        emptyTypeTableBox(a.typeDataPath);
        return TRUE;
    }
    // No message is needed here, since readInstallLengths itself reports a section that is missing
    // or breaks off. The chain stops at the first table that fails, so at most one box appears.
    if (!a.context.readInstallLengths("F1:") || !a.context.readInstallLengths("F4:") ||
        !a.context.readInstallLengths("KL:"))
        return TRUE;
    // The sockets are cleared before the last file is read, so that the dialog starts with cleared
    // sockets when there is no such file, and a file that is read is not wiped again.
    for (tVerteilerStutzen& socket : a.sockets)
        clearStutzen(socket);
    // The file comes first because the title, the buttons and the layout all show what it brought
    // in. The layout is computed before the fields are filled, so that they display the values it
    // leaves behind.
    openLastFile();
    updateTitle();
    refreshColumns();
    computeVerteilerLayout(a);
    showDistances();
    showSpindleHeights();
    // The two media are appended only on this path; the early returns above skip them.
    FrameworkHelpers::appendMedium(frame3dLayers::GetDisplayString("MEDIUM_VORLAUF"), "VL",
                                   frame3dLayers::GetDisplayString("MEDIUM_VORLAUF_LKRZ"), 10, 35,
                                   "Continuous");
    FrameworkHelpers::appendMedium(frame3dLayers::GetDisplayString("MEDIUM_RUECKLAUF"), "RL",
                                   frame3dLayers::GetDisplayString("MEDIUM_RUECKLAUF_LKRZ"), 172,
                                   35, "Continuous");
    return TRUE;
}

void CDlgVerteilerAufbau::openLastFile()
{
    TARVEXVARS* store = pp::pipeSettings();
    // An empty name, which OnOK stores when a composition without a file is closed, means there is
    // nothing to open.
    const CString last = store ? store->getString("VERTEILERNAME", 2, CString()) : CString();
    if (last.IsEmpty())
        return;
    std::string refusal;
    if (readVerFile(*m_aufbau, last, &refusal)) {
        m_path = last;
        return;
    }
    // The path stays empty: "Beenden" would otherwise write the composition shown, which is not
    // the file's, over the file.
    if (refusal.empty())
        refusal = pp::pipeTranslate("Die Verteilerdatei konnte nicht gelesen werden.");
    // A failure is reported here even when readVerFile gave no reason, with the general text in
    // its place; OnLaden stays silent in that case.
    pp::pipeErrorBox(refusal + "\n" + last.str());
}

// Moves numbers between the fields and the two arrays, in the direction given by UpdateData. The
// composition is not touched here, so a handler that needs typed values must also call the take
// methods.
void CDlgVerteilerAufbau::DoDataExchange(CDataExchange* dx)
{
    CDialogExt::DoDataExchange(dx);
    for (int i = 0; i < 9; ++i)
        DDX_Text(dx, kFirstDistance + i, m_distances[i]);
    for (int i = 0; i < 8; ++i)
        DDX_Text(dx, kFirstLevelHeight + i, m_levelHeights[i]);
}

// Only the file name is shown, not its folder: a path ending in /Test.ver gives "Verteiler -
// [Test.ver]" if the word is left untranslated. Must be called after each change of m_path.
void CDlgVerteilerAufbau::updateTitle()
{
    const std::string file = m_path.IsEmpty()
                                 ? tr("neu").str()
                                 : std::filesystem::path(m_path.str()).filename().string();
    SetWindowText((tr("Verteiler").str() + " - [" + file + "]").c_str());
}

// Takes a socket index, not a column. With m_first at 3, socket 5 is column 2 and its lowest
// button id is 1308 + 16 = 1324. A socket outside the visible window is ignored, so callers may
// pass one without checking.
void CDlgVerteilerAufbau::refreshStutzenButtons(int socket)
{
    for (int level = 0; level < kStutzenLevels; ++level) {
        // For a socket scrolled out of view this id can belong to some other control, so the
        // window is tested below before the button is changed or the socket is read.
        CWnd* button = GetDlgItem(kFirstComponent + 8 * (socket - m_first) + level);
        if (!button || socket < m_first || socket >= m_first + kVisible)
            continue;
        const int code = m_aufbau->sockets[socket].slots[level].kind;
        // The image file is named after the kind code, written as a decimal number.
        if (code > 0)
            button->state().imageFile = std::to_string(code).c_str();
    }
}

// Needed whenever m_first or the order of the sockets changes. The heads count from 1: with
// m_first at 2 they read 3 to 10.
void CDlgVerteilerAufbau::refreshColumns()
{
    for (int column = 0; column < kVisible; ++column) {
        refreshStutzenButtons(m_first + column);
        SetDlgItemText(kFirstHead + column, std::to_string(m_first + column + 1).c_str());
    }
}

// There is one distance more than there are columns. At the last scroll position the ninth is
// distances[kVerteilerStutzen], so the array must have at least kVerteilerStutzen + 1 entries.
void CDlgVerteilerAufbau::showDistances()
{
    for (int i = 0; i < 9; ++i)
        m_distances[i] = m_aufbau->distances[m_first + i];
    // This writes every exchanged field, the level heights included, from the arrays. Numbers
    // typed but not yet fetched with UpdateData(TRUE) are lost at this point.
    UpdateData(FALSE);
}

// The fields hold whole numbers while the composition keeps floating-point heights, so each height
// passes through truncatedInt on the way out. takeSpindleHeights then stores the whole number
// back.
void CDlgVerteilerAufbau::showSpindleHeights()
{
    // All eight fields, levels 0 to 7: a field that shows a height also takes one typed into it.
    for (std::size_t i = 0; i < m_levelHeights.size(); ++i)
        m_levelHeights[i] = plantools::app::truncatedInt(m_aufbau->levelHeights[i]);
    UpdateData(FALSE);
}

// Copies from the array, not from the controls, so UpdateData(TRUE) must have succeeded before.
// m_first must still be the value the fields were filled with, or the numbers land on the
// distances of other sockets.
void CDlgVerteilerAufbau::takeDistances()
{
    for (int i = 0; i < 9; ++i)
        m_aufbau->distances[m_first + i] = m_distances[i];
}

// The heights belong to the levels of the whole manifold and not to a column, so m_first plays no
// part. UpdateData(TRUE) must have run before, as for takeDistances.
void CDlgVerteilerAufbau::takeSpindleHeights()
{
    for (std::size_t i = 0; i < m_levelHeights.size(); ++i)
        m_aufbau->levelHeights[i] = m_levelHeights[i];
}

void CDlgVerteilerAufbau::onScroll(int button)
{
    // A field whose text is not a number makes UpdateData fail, and the window then stays where it
    // is.
    if (!UpdateData(TRUE))
        return;
    takeSpindleHeights();
    // The typed distances must be stored while m_first still names the old window; after the move
    // they would be written to the wrong sockets.
    takeDistances();
    computeVerteilerLayout(*m_aufbau);
    int first = m_first;
    if (button == kScrollLeft)
        first = m_first - 1;
    else if (button == kScrollFirst)
        first = 0;
    else if (button == kScrollRight)
        first = m_first + 1;
    else
        first = kLastFirstVisible;
    // Scrolling past either end stops there. At m_first = 0 a step to the left gives -1, which is
    // clamped to 0, equals m_first and ends the handler without a redraw.
    first = std::clamp(first, 0, kLastFirstVisible);
    if (first == m_first)
        return;
    m_first = first;
    refreshColumns();
    showSpindleHeights();
    showDistances();
}

void CDlgVerteilerAufbau::onNeu()
{
    resetVerteilerAufbau(*m_aufbau);
    // With an empty path "Beenden" asks before saving, so the new composition cannot overwrite the
    // file that was open before.
    m_path.Empty();
    m_first = 0;
    refreshColumns();
    updateTitle();
    // No layout is computed for the new composition, so distances and heights are set to zero here
    // and the fields show 0.
    m_aufbau->distances.fill(0);
    m_aufbau->levelHeights.fill(0.0);
    showDistances();
    showSpindleHeights();
}

// Edits one socket and chooses the manifold type again, since its load may have changed. The index
// comes from the id of the head button: with m_first at 4, head 1838 is socket 4 + 2 = 6.
void CDlgVerteilerAufbau::onStutzen(int head)
{
    const int index = m_first + (head - kFirstHead);
    tVerteilerAufbau& a = *m_aufbau;
    tVerteilerStutzen& socket = a.sockets[index];
    CDlgVerteilerStutzen dialog(this, a, socket, index);
    if (dialog.DoModal() != IDOK)
        return;
    // Only empty slots take over the socket's DN and PN, and only where they hold 0; a slot with a
    // component keeps its own sizes.
    for (tStutzenBauteil& slot : socket.slots) {
        if (slot.kind != kBauteilLeer)
            continue;
        if (slot.dn == 0)
            slot.dn = socket.dn;
        if (slot.pn == 0)
            slot.pn = socket.pn;
    }
    // The type follows the sum of all sockets' loads.
    double sum = 0.0;
    int largest = 0;
    // The load and the largest DN are gathered afresh from all sockets instead of being adjusted,
    // so a changed socket leaves nothing of its former share behind.
    for (const tVerteilerStutzen& s : a.sockets) {
        sum += s.load;
        largest = std::max(largest, s.dn);
    }
    a.load = sum;
    a.largestDn = largest;
    // Kind 0 is selected with velocity and spread as well; every other kind is passed on as it is.
    // The selection runs before the capacity check and the layout, so that both work with the
    // newly selected type.
    if (a.kind == 0)
        selectRundrohrType(a, sum, a.velocity, a.spread, largest);
    else
        selectKompaktType(a, a.kind, sum, largest);
    checkVerteilerCapacity(a);
    computeVerteilerLayout(a);
    showDistances();
    showSpindleHeights();
}

// Places or changes one component. Button 1327 is 19 behind the first one, so it lies in column 19
// / 8 = 2 at level 19 % 8 = 3; with m_first at 4 that is socket 6.
void CDlgVerteilerAufbau::onBauteil(int button)
{
    const int index = m_first + (button - kFirstComponent) / 8;
    const int level = (button - kFirstComponent) % 8;
    tVerteilerAufbau& a = *m_aufbau;
    tVerteilerStutzen& socket = a.sockets[index];
    CDlgVerteilerBauteil dialog(this, a, socket, socket.slots[level], index, level);
    if (dialog.DoModal() != IDOK)
        return;
    // A socket that still has the default name gets its number, counted from 1: index 6 becomes
    // "Stutzen 7". A name the user gave is kept.
    if (socket.name == unbenannt()) {
        std::string name = tr("Stutzen %d").str();
        if (const std::size_t at = name.find("%d"); at != std::string::npos)
            name.replace(at, 2, std::to_string(index + 1));
        socket.name = CString(name);
    }
    // The gaps are filled before the buttons are refreshed, so that the images include the slots
    // filled here.
    fillStutzenGaps(socket, level);
    refreshStutzenButtons(index);
    // The dialog may also have touched a socket beside this one. Its partner socket is redrawn
    // even when it is not marked valid, and the range test covers the first and last socket, which
    // have only one neighbour.
    for (int neighbour : {index - 1, index + 1})
        if (neighbour >= 0 && neighbour < kVerteilerStutzen &&
            (a.sockets[neighbour].valid || neighbour == dialog.partnerSocket()))
            refreshStutzenButtons(neighbour);
    computeVerteilerLayout(a);
    showDistances();
    showSpindleHeights();
}

// Everything that can refuse the drawing is checked before the user is asked for a point: unit,
// fields, sockets, types, linetypes and dimensions. The typed numbers are taken before the
// dimension check and the layout, so both use them.
void CDlgVerteilerAufbau::OnZeichnen()
{
    tVerteilerAufbau& a = *m_aufbau;
    TARVEXVARS* store = pp::pipeSettings();
    const double unit = store ? store->getDouble("ZEICHNUNGSEINHEIT", 2, 1.0) : 1.0;
    if (unit != 1.0) {
        AfxMessageBox(
            pp::pipeTranslate("Diese Funktion ist nur bei Zeichnungseinheit 'mm' verfügbar.")
                .c_str());
        return;
    }
    if (!UpdateData(TRUE))
        return;
    if (countUsedStutzen(a) == 0) {
        pp::pipeErrorBox(pp::pipeTranslate("Keine Verteilerdaten vorhanden!"));
        return;
    }
    if (!hasVerteilerTypes(a)) {
        emptyTypeTableBox(a.typeDataPath);
        return;
    }
    // The context read scale and unit when it was built; they are read again so that a setting
    // changed since then counts.
    a.context.m_scale = store ? store->getDouble("MASSSTAB", 2, 1.0) : 1.0;
    a.context.m_unit = unit;
    const CString linFile = pp::linetypeFile();
    const std::pair<const CString*, const char*> linetypes[] = {
        {&a.context.m_axisLinetype, "Linientyp für Achslinien konnte nicht geladen werden!"},
        {&a.context.m_hiddenLinetype,
         "Linientyp für verdeckte Linien konnte nicht geladen werden!"}};
    // Both linetypes must be loadable before anything is drawn. An empty file name fails at the
    // first pair, so the message about the axis linetype appears.
    for (const auto& [name, failure] : linetypes)
        if (linFile.IsEmpty() || tvxLineTypeUtil::loadLinetype(*name, linFile).isNull()) {
            AfxMessageBox(pp::pipeTranslate(failure).c_str());
            return;
        }
    checkVerteilerCapacity(a);
    takeSpindleHeights();
    takeDistances();
    if (!checkStutzenDimensions(a))
        return;
    computeVerteilerLayout(a);
    showDistances();
    showSpindleHeights();
    auto& ed = host::editor::editor();
    const auto start = ed.getPoint(pp::pipeTranslate("\nAnfangspunkt für den Verteiler: "));
    // A cancelled prompt ends the command without a drawing; the numbers taken above stay in the
    // composition.
    if (start.status != PromptStatus::Normal)
        return;
    drawVerteiler(a, start.value);
}

// Labels the composition as it stands: neither are the fields read nor is a layout computed here.
// Both prompts must be answered before labelVerteiler is called.
void CDlgVerteilerAufbau::OnBeschriften()
{
    tVerteilerAufbau& a = *m_aufbau;
    if (countUsedStutzen(a) == 0) {
        pp::pipeErrorBox(pp::pipeTranslate("Keine Verteilerdaten vorhanden!"));
        return;
    }
    if (!hasVerteilerTypes(a)) {
        emptyTypeTableBox(a.typeDataPath);
        return;
    }
    auto& ed = host::editor::editor();
    const auto start = ed.getPoint(pp::pipeTranslate("\nAnfangspunkt: "));
    if (start.status != PromptStatus::Normal)
        return;
    // The start point is handed to the prompt as the base from which the angle is taken.
    const auto angle = ed.getAngle(pp::pipeTranslate("\nDrehwinkel: "), start.value);
    if (angle.status != PromptStatus::Normal)
        return;
    labelVerteiler(a, start.value, angle.value);
}

CString CDlgVerteilerAufbau::verFilter() const
{
    return CString(tr("Verteiler-Aufbau").str() + " (*.ver)|*.ver|");
}

// The separator is added only when the folder does not end in one. Without an application object
// the folder is empty and the bare name is returned.
CString CDlgVerteilerAufbau::userDataFile(const char* name) const
{
    std::string folder;
    if (plantools::app::CApp* app = plantools::app::application())
        folder = app->getUserDataFolder().str();
    if (!folder.empty() && folder.back() != '\\' && folder.back() != '/')
        folder += '\\';
    return CString(folder + name);
}

// The path, the scroll position and the title change only after the file has been read, so m_path
// still names the earlier file after a cancelled or refused choice.
void CDlgVerteilerAufbau::OnLaden()
{
    const CString initial = m_path.IsEmpty() ? userDataFile("*.ver") : m_path;
    const CString filter = verFilter();
    const CString title = tr("Verteiler-Aufbau laden");
    CFileDialog chooser(TRUE, "ver", initial.GetString(), OFN_HIDEREADONLY, filter.GetString(),
                        this);
    // The dialog structure keeps only a pointer to the title, so the string must be a named local
    // that outlives DoModal.
    chooser.m_ofn.lpstrTitle = title.GetString();
    if (chooser.DoModal() != IDOK)
        return;
    const CString chosen = chooser.GetPathName();
    std::string refusal;
    if (!readVerFile(*m_aufbau, chosen, &refusal)) {
        // A file that cannot be opened is passed over; one whose contents are refused is named.
        if (!refusal.empty()) {
            pp::pipeErrorBox(refusal + "\n" + chosen.str());
            // The file the user chose was refused: the command reports its failure.
            host::editor::editor().failCommand(chosen.str() + ", " + refusal);
        }
        return;
    }
    m_path = chosen;
    m_first = 0;
    refreshColumns();
    computeVerteilerLayout(*m_aufbau);
    showDistances();
    showSpindleHeights();
    updateTitle();
}

// Asks for a file name even when the composition has one. False stands for an unreadable field, a
// cancelled chooser or a failed write; in all three cases OnOK keeps the dialog open.
bool CDlgVerteilerAufbau::OnSpeichern()
{
    if (!UpdateData(TRUE))
        return false;
    takeSpindleHeights();
    takeDistances();
    const CString initial = m_path.IsEmpty() ? userDataFile("Test.ver") : m_path;
    const CString filter = verFilter();
    const CString title = tr("Verteiler-Aufbau speichern");
    CFileDialog chooser(FALSE, "VER", initial.GetString(), OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                        filter.GetString(), this);
    chooser.m_ofn.lpstrTitle = title.GetString();
    if (chooser.DoModal() != IDOK)
        return false;
    const CString chosen = chooser.GetPathName();
    if (!writeVerFile(*m_aufbau, chosen)) {
        stopBox(pp::pipeTranslate("Datei konnte nicht gespeichert werden."));
        return false;
    }
    // The path and the stored name follow only after a successful write, so a failed one leaves
    // both at the earlier file.
    m_path = chosen;
    if (TARVEXVARS* store = pp::pipeSettings())
        store->set("VERTEILERNAME", m_path, 2);
    updateTitle();
    return true;
}

void CDlgVerteilerAufbau::OnOK()
{
    // Only edited components make saving necessary. A composition with a file is written back
    // without a question; one without a file asks first, and the answer "No" closes the dialog
    // unsaved.
    if (hasEditedComponents(*m_aufbau)) {
        if (m_path.IsEmpty()) {
            const int answer = AfxMessageBox(pp::pipeTranslate("Verteileraufbau sichern?").c_str(),
                                             MB_YESNOCANCEL | MB_ICONQUESTION);
            if (answer == IDCANCEL)
                return;
            // A composition the user wanted kept and that was not written stays open.
            if (answer == IDYES && !OnSpeichern())
                return;
        } else if (!writeVerFile(*m_aufbau, m_path)) {
            stopBox(pp::pipeTranslate("Datei konnte nicht gespeichert werden."));
            return;
        }
    }
    // The name is stored even when nothing was written, since openLastFile reads it at the next
    // start. An empty path is stored too and makes that start a new composition.
    if (TARVEXVARS* store = pp::pipeSettings())
        store->set("VERTEILERNAME", m_path, 2);
    CDialogExt::OnOK();
}

// Prints by way of a text file: the parts list is written to a temporary file and handed to the
// program registered for that type.
void CDlgVerteilerAufbau::OnDrucken()
{
    if (!UpdateData(TRUE))
        return;
    tVerteilerAufbau& a = *m_aufbau;
    if (countUsedStutzen(a) == 0) {
        pp::pipeErrorBox(pp::pipeTranslate("Keine Verteilerdaten vorhanden!"));
        return;
    }
    if (!hasVerteilerTypes(a)) {
        emptyTypeTableBox(a.typeDataPath);
        return;
    }
    takeSpindleHeights();
    takeDistances();
    computeVerteilerLayout(a);
    showDistances();
    showSpindleHeights();
    // A file of the user's own, made anew: a fixed name in the shared temporary folder could be
    // a link planted by someone else, and the list would be written wherever it leads.
    const std::string name = pp::pipeTranslate("Verteiler.txt");
    const std::string path = win::newPrivateTempFile(name);
    bool written = false;
    if (!path.empty()) {
        // The list is collected in memory first, so that the file is written in one piece and not
        // left half finished.
        std::ostringstream list;
        writeVerteilerPartsList(a, list);
        written = host::dxf::writeFileAtomically(path, list.str()).ok();
    }
    if (!written) {
        // An empty path means that no temporary file could be made; the message then names the
        // folder and file name that were wanted.
        stopBox(pp::pipeTranslate("Datei konnte nicht gespeichert werden.") + "\n" +
                (path.empty() ? win::tempFolder() + name : path));
        return;
    }
    // The call does not wait for the program it starts, so the file must remain after this method
    // returns.
    ShellExecuteW(nullptr, "open", path.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

// The fields still hold the distances of the old socket order at this point, so they are filled
// from the composition and must not be taken into it.
void CDlgVerteilerAufbau::afterSocketMove()
{
    refreshColumns();
    checkVerteilerCapacity(*m_aufbau);
    computeVerteilerLayout(*m_aufbau);
    showDistances();
    showSpindleHeights();
}

void CDlgVerteilerAufbau::OnKopieren()
{
    CDlgVerteilerStutzenCopy dialog(this, *m_aufbau);
    if (dialog.DoModal() != IDOK)
        return;
    copyVerteilerStutzen(*m_aufbau, dialog.m_from, dialog.m_to, dialog.m_withReturn != 0);
    afterSocketMove();
}

void CDlgVerteilerAufbau::OnLoeschen()
{
    CDlgVerteilerStutzenDelete dialog(this, *m_aufbau);
    if (dialog.DoModal() == IDOK) {
        deleteVerteilerStutzen(*m_aufbau, dialog.m_number, dialog.m_withReturn != 0);
        afterSocketMove();
    }
    refreshColumns();
}

void CDlgVerteilerAufbau::OnEinfuegen()
{
    CDlgVerteilerStutzenInsert dialog(this, *m_aufbau);
    if (dialog.DoModal() == IDOK) {
        int lost = 0;
        // When the insertion would push a used socket off the end, it is refused and that socket's
        // number comes back in lost. Capacity and layout are then not computed again.
        if (insertVerteilerStutzen(*m_aufbau, dialog.m_number, dialog.m_withReturn != 0, &lost)) {
            afterSocketMove();
        } else {
            std::string text =
                pp::pipeTranslate("Stutzen %d würde verloren gehen: es wird nichts eingefügt.");
            if (const std::size_t at = text.find("%d"); at != std::string::npos)
                text.replace(at, 2, std::to_string(lost));
            pp::pipeErrorBox(text);
        }
    }
    refreshColumns();
}

// The composition lives only as long as this call. What carries over to the next one is the saved
// file and the name stored under VERTEILERNAME.
void verteilerCommand()
{
    CDlgVerteilerAufbau dialog;
    dialog.DoModal();
}
