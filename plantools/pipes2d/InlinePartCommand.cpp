// The EINBAUTEIL command: asks for length, kind and point, fits the part between two flanges on
// the picked pipe, cuts the pipe's gap and inserts the part.
#include "plantools/app/PipeEnvironment.h"
#include "plantools/pipes2d/CDlgEinbauteile.h"
#include "plantools/pipes2d/CPipeContext.h"
#include "plantools/pipes2d/InlinePartGeometry.h"
#include "plantools/pipes2d/ModalDialogWait.h"
#include "plantools/pipes2d/PipeGeometry.h"
#include "plantools/pipes2d/PipeRun.h"
#include "plantools/pipes2d/internal/PieceDrawing.h"
#include "platform/cadkitarx/CAdsCollect.h"
#include "platform/cadkitarx/GETSETVAR.h"
#include "platform/cadkitarx/TvxUcs.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/cadkitdb/tvxLayerUtil.h"
#include "platform/frame3d/FrameworkHelpers.h"
#include "platform/frame3d/tvxLayerPartManagers.h"
#include "platform/host/db/Ads.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/editor/AcEd.h"
#include "platform/host/editor/Editor.h"
#include "platform/host/geom/Matrix3d.h"
#include "shared/storeys/StoreyPick.h"

#include <numbers>
#include <optional>

using host::db::ObjectId;
using host::editor::PromptStatus;
using host::geom::Point3d;
namespace pp = plantools::pipes2d;

namespace {

struct PickedLine {
    Point3d start;
    Point3d end;
};

// The first line through the point (a crossing selection of the point alone), in user
// coordinates. Where the storeys' plans lie over one another the crossing also meets the other
// storeys' lines there: the line is the storey worked on's (or one on a layer of no storey).
std::optional<PickedLine> pickedLineAt(const Point3d& point)
{
    host::db::ads_point corner = {point.x, point.y, point.z};
    host::db::resbuf* filter = host::db::acutBuildList(host::db::RTDXF0, "LINE", 0);
    host::db::ads_name ss{0, 0};
    std::optional<PickedLine> found;
    if (host::editor::acedSSGet("_C", corner, corner, filter, ss) == host::editor::RTNORM) {
        int length = 0;
        host::editor::acedSSLength(ss, &length);
        for (int i = 0; i < length && !found; ++i) {
            host::db::ads_name entity{0, 0};
            ObjectId id;
            if (host::editor::acedSSName(ss, i, entity) != host::editor::RTNORM ||
                host::db::acdbGetObjectId(id, entity) != 0 || shared::storeys::onOtherStorey(id))
                continue;
            if (host::db::ObjectPtr<host::db::Line> line(id); line)
                found =
                    PickedLine{KoordtransWCS_UCS(line->start()), KoordtransWCS_UCS(line->end())};
        }
        host::editor::acedSSFree(ss);
    }
    host::db::acutRelRb(filter);
    return found;
}

} // namespace

namespace plantools::pipes2d {

void einbauteilCommand()
{
    // The palette's button shows the command as running; the command forgets it when it ends,
    // drawn or cancelled, so that the next start from the command line holds no button.
    ModalDialogWait wait(rememberedInlinePartButton());
    struct Forget {
        ~Forget() { rememberedInlinePartButton() = nullptr; }
    } forget;
    auto& ed = host::editor::editor();
    TARVEXVARS* store = pipeSettings();
    const double u = store ? store->getDouble("ZEICHNUNGSEINHEIT", 2, 1.0) : 1.0;
    const int dn = store ? store->getInt("ROHR_DNIN", 2, 0) : 0;
    const int pn = store ? store->getInt("ROHR_PNIN", 2, 0) : 0;

    const auto length = ed.getInt(pipeTranslate("\nEinbaulänge in mm: "));
    if (length.status != PromptStatus::Normal)
        return;
    if (length.value <= 0) {
        internal::showError("Ungültige Einbaulänge!");
        return;
    }
    const auto kind = ed.getInt(pipeTranslate("\nBauteiltyp: "));
    if (kind.status != PromptStatus::Normal)
        return;

    GETSETVAR osmode("OSMODE", 5003);
    if (osmode.getInt() == 0)
        osmode.set(512);
    const auto picked = ed.getPoint(pipeTranslate("\nEinfügepunkt: "));
    if (picked.status != PromptStatus::Normal)
        return;
    const Point3d p = picked.value;
    const std::optional<PickedLine> line = pickedLineAt(p);
    double angle = 0.0;
    if (line) {
        angle = planeAngle(line->start, line->end);
    } else {
        const auto typed =
            ed.getAngle(pipeTranslate("\nDrehwinkel (in Richtung der Rohrachse): "), p);
        if (typed.status != PromptStatus::Normal)
            return;
        angle = typed.value;
    }
    osmode.set(0);
    const int l = length.value;
    Point3d s = polarPoint(p, angle, (l + 2) * u);
    const Point3d q = polarPoint(p, angle, 1.0 * u);
    const Point3d m((p.x + s.x) / 2, (p.y + s.y) / 2, (p.z + s.z) / 2);

    CPipeContext context;
    if (!context.openMaterialFile()) {
        host::editor::editor().failCommand(context.materialFileErrorText());
        return;
    }
    context.prepareFill();
    const CString linFile = linetypeFile();
    if (linFile.IsEmpty() ||
        tvxLineTypeUtil::loadLinetype(context.m_axisLinetype, linFile).isNull())
        host::editor::acutPrintf(
            "%s", pipeTranslate("\nLinientyp für Achsen konnte nicht geladen werden...").c_str());

    tFlanschDaten flange;
    if (line && context.readFlangeData(dn, pn, flange) &&
        !inlinePartFits(p, line->start, line->end, inlinePartHalfLength(l, flange.length, u))) {
        internal::showError("Einbauteil lässt sich an dieser Position nicht plazieren!");
        return;
    }

    GETSETVAR clayer("CLAYER", 5005);
    GETSETVAR cmdecho("CMDECHO", 5003);
    const CString layer = FrameworkHelpers::GetLayerNameFor(
        "", "ZEICHNEN", tvxMedienManager::instance().getActDictkuerzel(), true);
    if (!layer.IsEmpty())
        clayer.set(layer);
    cmdecho.set(0);
    Point3d a = p;
    if (!context.drawFlangePair(a, s, dn, pn, dn, pn, nullptr, 1, 0, 1))
        return;
    if (kind.value == 0)
        return;
    CAdsCollect made(1);
    if (!context.insertInlinePart(kind.value, dn, pn, l, q, angle - std::numbers::pi / 2))
        return;
    made.Collect();
    if (made.GetIds().empty())
        return;
    // The user turns the part (with its fill) about its middle, e.g. a valve's spindle to the
    // side it is operated from.
    const auto turn = ed.getAngle(pipeTranslate("\nDrehwinkel: "), m);
    if (turn.status != PromptStatus::Normal || turn.value == 0.0)
        return;
    const Point3d centre = ed.ucsToWorld(m);
    const host::geom::Matrix3d rotation =
        host::geom::Matrix3d::rotation(turn.value, host::geom::Vector3d(0, 0, 1), centre);
    for (ObjectId id : made.GetIds())
        if (host::db::ObjectPtr<host::db::Entity> e(id, host::db::OpenMode::ForWrite); e)
            e->transformBy(rotation);
}

} // namespace plantools::pipes2d
