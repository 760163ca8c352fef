/*
 * Builds manifold symbols as block definitions from a socket count and a spacing, and inserts them
 * into the drawing. A command asks for its values in a dialog, which remembers them in the
 * registry, passes them to the heating or sprinkler builder and inserts the block it gets back.
 * Both builders only work out a name, the socket positions and the right end of the body; the
 * shared buildManifoldBlock draws the geometry. A definition is found again by its name, so equal
 * inputs share one block.
 */
#include "plantools/equipment/ManifoldGenerators.h"

#include "plantools/app/CApp.h"
#include "plantools/app/ModuleGlobals.h"
#include "plantools/app/ScopeGuards.h"
#include "platform/basekit/CRegUtil.h"
#include "platform/basekit/DialogEx.h"
#include "platform/cadkitarx/CTarvexInsert.h"
#include "platform/cadkitdb/DbUtils.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/cadkitdb/tvxLayerUtil.h"
#include "platform/frame3d/FrameworkHelpers.h"
#include "platform/host/db/Arc.h"
#include "platform/host/db/AttributeDefinition.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/editor/AcEd.h"
#include "platform/mfc/Controls.h"

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

using host::db::ObjectId;
using host::geom::Point3d;

namespace ManifoldGen {

namespace {

// ---- The block ----

// Appends the generated entities to a new definition; a definition left half made is deleted.
class ManifoldBlockBuilder {
public:
    // Creates the empty definition with its origin at 0,0. If that fails the id stays null, made()
    // is false and add() refuses each entity.
    explicit ManifoldBlockBuilder(const CString& name)
    {
        auto* record = new host::db::BlockTableRecord(name.str());
        record->setOrigin(Point3d(0, 0, 0));
        m_id = BlockDefEinfuegen(record);
    }
    ~ManifoldBlockBuilder()
    {
        // Runs on every way out of the build, so a definition for which keep() was not called
        // disappears again and cannot be found by name later.
        if (!m_kept && !m_id.isNull())
            (void)ElementLoeschen(m_id);
    }
    ManifoldBlockBuilder(const ManifoldBlockBuilder&) = delete;
    ManifoldBlockBuilder& operator=(const ManifoldBlockBuilder&) = delete;

    // Takes over the entity, puts it on layer "0" and appends it to the definition. False when
    // there is no definition, it cannot be opened or it refuses the entity.
    bool add(std::unique_ptr<host::db::Entity> entity)
    {
        if (m_id.isNull())
            return false;
        (void)entity->setLayer(m_layer);
        host::db::ObjectPtr<host::db::BlockTableRecord> record(m_id, host::db::OpenMode::ForWrite);
        return record && record->appendEntity(std::move(entity));
    }
    bool line(double x1, double y1, double x2, double y2)
    {
        return add(std::make_unique<host::db::Line>(Point3d(x1, y1, 0), Point3d(x2, y2, 0)));
    }
    // A connection point is an attribute definition with an empty default text whose tag, also its
    // prompt, is P and the number.
    bool point(int number, double x, double y)
    {
        CString tag;
        tag.Format("P%i", number);
        auto definition = std::make_unique<host::db::AttributeDefinition>(
            Point3d(x, y, 0), std::string(), tag.str(), tag.str(), 25.0);
        definition->setWidthFactor(0.8);
        return add(std::move(definition));
    }
    // An end cap with radius 125 centred on the axis, drawn counterclockwise from start to end
    // (radians).
    bool arc(double x, double start, double end)
    {
        return add(std::make_unique<host::db::Arc>(Point3d(x, 0, 0), host::geom::Vector3d::kZAxis,
                                                   125.0, start, end));
    }
    ObjectId keep()
    {
        m_kept = true;
        return m_id;
    }
    bool made() const { return !m_id.isNull(); }

private:
    ObjectId m_id;
    // Every entity on layer "0", so that the reference's layer shows it.
    ObjectId m_layer = tvxLayerUtil::getLayerId("0", 7);
    bool m_kept = false;
};

// The sockets' x in order, the right end of the body and whether it carries the double arrow.
ObjectId buildManifoldBlock(const CString& name, const std::vector<double>& sockets, double right,
                            bool arrow)
{
    // A definition of this name is returned unchanged, so the name must contain each input that
    // changes the geometry. New geometry under an old name would not reach drawings that already
    // have the block.
    if (ObjectId existing = getBlockDefId(name); !existing.isNull())
        return existing;
    ManifoldBlockBuilder block(name);
    if (!block.made())
        return {};
    const double x = right;
    // The body runs from 245 to x and 125 to either side of the axis, with a pipe stub of 120 at
    // each end. The stubs end where the arcs of radius 125 reach the axis, at 245 - 125 = 120 and
    // at x + 125. After the first failure the && chain draws nothing more.
    bool ok = block.line(0, 0, 120, 0) && block.line(245, 125, 245, -125) &&
              block.line(245, 125, x, 125) && block.line(245, -125, x, -125) &&
              block.line(x, 125, x, -125) && block.line(x + 125, 0, x + 245, 0);
    for (double s : sockets)
        ok = ok && block.line(s, 125, s, 260);
    if (arrow) {
        // The arrow is centred in the body and 300 long: with x = 845 the middle is 545 and it
        // runs from 395 to 695.
        const double m = (245 + x) / 2;
        ok = ok && block.line(m - 150, 0, m + 150, 0) && block.line(m - 150, 0, m - 100.5, 17.2) &&
             block.line(m - 150, 0, m - 100.5, -17.2) && block.line(m + 150, 0, m + 100.5, 17.2) &&
             block.line(m + 150, 0, m + 100.5, -17.2);
    }
    // P1 and P2 are the outer ends of the two stubs; the sockets follow from P3 in the order of
    // the vector, each at its upper end.
    ok = ok && block.point(1, 0, 0) && block.point(2, x + 245, 0);
    int number = 3;
    for (double s : sockets)
        ok = ok && block.point(number++, s, 260);
    const double quarter = std::numbers::pi / 2;
    // Counterclockwise from 90 to -90 degrees passes through 180, so the first arc bulges to the
    // left; the second passes through 0 and bulges to the right.
    ok = ok && block.arc(245, quarter, -quarter) && block.arc(x, -quarter, quarter);
    // Only a complete block is kept; otherwise the builder's destructor deletes it on return.
    return ok ? block.keep() : ObjectId();
}

// ---- The commands ----

template <class Dialog> bool manifoldGenAsk(int& count, int& spacing)
{
    INT_PTR result = IDCANCEL;
    Dialog dialog;
    {
        const plantools::app::ModuleResourceGuard resources;
        result = dialog.DoModal();
    }
    // Repeats the limits of the count field, because the count decides how many sockets are
    // generated. On false the caller's variables are unchanged.
    if (result != IDOK || dialog.count() < 1 || dialog.count() > 1000)
        return false;
    count = dialog.count();
    spacing = dialog.spacing();
    return true;
}

// A null block, the result of a failed build, ends the command without a message. The geometry is
// in millimetres and is scaled by the drawing unit: with 0.001 a length of 1090 becomes 1.09.
void manifoldGenInsert(ObjectId block)
{
    if (block.isNull())
        return;
    TARVEXVARS* store = plantools::app::settingsStore();
    const double unit = store ? store->getDouble("ZEICHNUNGSEINHEIT", 2, 1.0) : 1.0;
    const CString layer = FrameworkHelpers::GetLayerNameFor("", "SYMBOLE", "$OHNE$", true);
    CTarvexInsert insert;
    (void)insert.insert(block, false, layer, nullptr, nullptr,
                        host::geom::Scale3d{unit, unit, unit});
}

} // namespace

void hManifoldGenCommand()
{
    // No flag forbids empty input, so Enter returns RTNONE with an empty answer and is taken as
    // the normal form.
    host::editor::acedInitGet(0, "Normal Open");
    char answer[64] = {};
    const int status = host::editor::acedGetKword("", answer, sizeof answer);
    // Any other status, such as a cancel, ends the command before the dialog opens.
    if (status != host::db::RTNORM && status != host::db::RTNONE)
        return;
    const bool open = CString(answer) == "Open";
    int count = 0;
    int spacing = 0;
    if (manifoldGenAsk<CDlgHeatingManifoldGenerator>(count, spacing))
        manifoldGenInsert(buildHeatingManifoldBlock(count, spacing, open));
}

void sprinklerManifoldGenCommand()
{
    int count = 0;
    int spacing = 0;
    if (manifoldGenAsk<CDlgSprinklerManifoldGenerator>(count, spacing))
        manifoldGenInsert(buildSprinklerManifoldBlock(count, spacing));
}

// ---- Dialogs ----

CDlgManifoldGenerator::CDlgManifoldGenerator(UINT templateId, const char* name,
                                             const char* countLabel, CWnd* parent)
    : CDialogExt(templateId, parent)
{
    // The name also forms the registry key, so each derived dialog keeps its own values and window
    // position.
    setDialogName(name);
    using mfc::ControlKind;
    using Dlg = CDlgManifoldGenerator;
    // The limits given to the two edit fields are checked in the data exchange, and OnOK depends
    // on that: 1 to 1000 sockets, spacing 10 to 10000.
    m_controls.declare({
        {-1, "AnzahlText", ControlKind::Static, countLabel},
        {kCount, "Anzahl", ControlKind::Edit, mfc::exchange(DDX_Text, &Dlg::m_count, 1, 1000)},
        {-1, "AbstandText", ControlKind::Static, "Abstand zwischen Anschlüssen"},
        {kSpacing, "Abstand", ControlKind::Edit,
         mfc::exchange(DDX_Text, &Dlg::m_spacing, 10, 10000)},
        {-1, "AbstandEinheit", ControlKind::Static, "mm"},
        {IDOK, "OK", ControlKind::Button, "OK"},
        {IDCANCEL, "Abbrechen", ControlKind::Button, "Abbrechen"},
    });
}

CString CDlgManifoldGenerator::registryKey() const
{
    CString key;
    if (plantools::app::CApp* app = plantools::app::application())
        key = app->registryPath() + "\\Dialogs\\";
    return key + CString(dialogName().c_str());
}

BOOL CDlgManifoldGenerator::OnInitDialog()
{
    SetWindowText("Verteiler");
    basekit::DialogEx::OnInitDialog(this, 0, plantools::app::translationModule());
    const CString name = CString(dialogName().c_str());
    // The path must be set before RestorePosition, which reads the saved window position from it.
    if (plantools::app::CApp* app = plantools::app::application())
        SetRegistryPath(app->registryPath() + "\\Dialogs", name + "_WndPos");
    RestorePosition(TRUE, -1, -1);
    // Missing values leave the first ones.
    const CString key = registryKey();
    // The members' present values are passed as defaults, so the first call shows the initial
    // ones. UpdateData(FALSE) has to follow to bring the loaded values into the fields.
    m_count = CRegUtil::GetProfileIntCurUser(key, "SocketCnt", m_count);
    m_spacing = CRegUtil::GetProfileIntCurUser(key, "SocketWidth", m_spacing);
    UpdateData(FALSE);
    return TRUE;
}

void CDlgManifoldGenerator::DoDataExchange(CDataExchange* dx)
{
    CDialogExt::DoDataExchange(dx);
    m_controls.exchange(dx);
}

void CDlgManifoldGenerator::OnOK()
{
    // An input that the exchange refuses keeps the dialog open, and nothing is saved; only
    // accepted values reach the registry.
    if (!UpdateData(TRUE))
        return;
    const CString key = registryKey();
    CRegUtil::WriteProfileIntCurUser(key, "SocketCnt", m_count);
    CRegUtil::WriteProfileIntCurUser(key, "SocketWidth", m_spacing);
    EndDialog(IDOK);
}

CDlgHeatingManifoldGenerator::CDlgHeatingManifoldGenerator(CWnd* parent)
    : CDlgManifoldGenerator(IDD, "DlgHeatingManifoldGenerator", "Anzahl Stränge", parent)
{
}

CDlgSprinklerManifoldGenerator::CDlgSprinklerManifoldGenerator(CWnd* parent)
    : CDlgManifoldGenerator(IDD, "DlgSprinklerManifoldGenerator", "Anzahl Stutzen", parent)
{
}

// ---- Blocks ----

ObjectId buildHeatingManifoldBlock(int count, int spacing, bool open)
{
    CString kind;
    kind.Format("H_%s", open ? "OFFENER_VERTEILER" : "VERTEILER");
    CString name;
    name.Format("%s_%i_%i", kind.GetString(), count, spacing);
    const double w = spacing;
    std::vector<double> sockets;
    // Each count stands for a pair of sockets: count 2 and spacing 100 give 395, 495, 595 and 695.
    for (int i = 0; i < count; ++i) {
        sockets.push_back(395 + 2 * i * w);
        sockets.push_back(395 + (2 * i + 1) * w);
    }
    // The body ends 150 beyond the last socket, just as the first one stands 150 after 245: 545 +
    // 3 * 100 = 845 for the last at 695. The open form carries the double arrow and has its own
    // name.
    return buildManifoldBlock(name, sockets, 545 + (2 * count - 1) * w, open);
}

ObjectId buildSprinklerManifoldBlock(int count, int spacing)
{
    CString name;
    name.Format("%s_%i_%i", "B_VERTEILER", count, spacing);
    const double w = spacing;
    std::vector<double> sockets;
    // One socket per count here: 3 with spacing 200 give 395, 595 and 795, and the body ends at
    // 545 + 2 * 200 = 945.
    for (int i = 0; i < count; ++i)
        sockets.push_back(395 + i * w);
    return buildManifoldBlock(name, sockets, 545 + (count - 1) * w, false);
}

} // namespace ManifoldGen
