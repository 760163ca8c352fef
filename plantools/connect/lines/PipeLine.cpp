// LEITUNG: pipe lines with chamfers and line-end symbols.
#include "plantools/connect/lines/PipeLine.h"

#include "plantools/app/CApp.h"
#include "plantools/app/CStoreyItemsLock.h"
#include "plantools/app/DrawingUtils.h"
#include "plantools/app/ModuleGlobals.h"
#include "plantools/app/ScopeGuards.h"
#include "plantools/connect/lines/LineCommands.h"
#include "plantools/connect/lines/LineGeometry.h"
#include "platform/basekit/FilePaths.h"
#include "platform/cadkitarx/BlockInsert.h"
#include "platform/cadkitarx/CAdsCollect.h"
#include "platform/cadkitarx/GETSETVAR.h"
#include "platform/cadkitarx/TvxUcs.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/cadkitdb/tLineSeg.h"
#include "platform/deskshell/DesktopUtils.h"
#include "platform/frame3d/FrameworkHelpers.h"
#include "platform/frame3d/tvxLayerPartManagers.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/editor/AcEd.h"
#include "platform/host/editor/Editor.h"

#include <cfloat>
#include <cmath>
#include <vector>

using host::geom::Point3d;
using host::geom::Vector3d;

namespace plantools::connect {
namespace {

using plantools::app::settingsStore;

constexpr const char* kPageName = "DlgLeitung";

// A setting read where it is defined; the fallback when the store has none.
double settingDouble(const char* name, double fallback)
{
    TARVEXVARS* settings = settingsStore();
    // DBL_MAX is passed as the default and so marks a missing value, which keeps a stored 0
    // distinct from no setting at all.
    const double value = settings ? settings->getDouble(name, 2, DBL_MAX) : DBL_MAX;
    return value == DBL_MAX ? fallback : value;
}

CString settingText(const char* name)
{
    TARVEXVARS* settings = settingsStore();
    return settings ? settings->getString(name, 2) : CString();
}

// The chamfer of the host needs two legs that meet at an angle and are each longer than the cut;
// any other pair is left as drawn (the command would otherwise fail and take the line back).
bool canChamfer(host::db::ObjectId a, host::db::ObjectId b, double length)
{
    tLineSeg first, second;
    if (!first.Read(a) || !second.Read(b))
        return false;
    // Both lines are read from the drawing at each bend, so a leg already shortened at the bend
    // before counts with what is left. At length 10, a middle leg of 18 keeps 8 after the first
    // cut, and the second bend stays sharp.
    const Vector3d da = first.m_end - first.m_start;
    const Vector3d db = second.m_end - second.m_start;
    if (da.isZeroLength() || db.isZeroLength() || da.isParallelTo(db))
        return false;
    return da.length() > length && db.length() > length;
}

void chamferBends(const std::vector<host::db::ObjectId>& ids, double length)
{
    GETSETVAR chamferA("CHAMFERA", 5001);
    GETSETVAR chamferB("CHAMFERB", 5001);
    GETSETVAR trimMode("TRIMMODE", 5003);
    chamferA.set(length);
    chamferB.set(length);
    // With trimming on, the chamfer cuts the two legs back to its ends; otherwise they would still
    // run to the old corner.
    trimMode.set(1);
    // Neighbours in the list are taken to share a bend, so the ids must be in drawing order. The
    // test on i + 1 also covers an empty list, where size() - 1 would wrap around.
    for (std::size_t i = 0; i + 1 < ids.size(); ++i) {
        if (!canChamfer(ids[i], ids[i + 1], length))
            continue;
        host::db::ads_name a{}, b{};
        if (host::db::acdbGetAdsName(a, ids[i]) != 0 ||
            host::db::acdbGetAdsName(b, ids[i + 1]) != 0)
            continue;
        host::editor::acedCommandS(host::db::RTSTR, "._CHAMFER", host::db::RTENAME, a,
                                   host::db::RTENAME, b, host::db::RTNONE);
    }
}

host::db::ObjectId insertSymbol(const CString& code, const CString& folder, const Point3d& at,
                                double scale, const CString& layer)
{
    const CString file = CompleteFilePath(code, folder, "dwg");
    // A symbol that is not turned to its line afterwards stands along the user's X axis; one that
    // is starts from the world's, which the turn to the line then replaces.
    const double rotation = isAlignedLineSymbol(code) ? 0.0 : ucsAngleToWorld(0.0);
    return TarvexInsert(file, at, rotation, host::geom::Scale3d{scale, scale, scale},
                        Vector3d::kZAxis, layer);
}

} // namespace

CString lineSymbolFolder()
{
    plantools::app::CApp* app = plantools::app::application();
    CString folder = app ? app->Get(9) : CString();
    // An empty folder gets no separator, since "\Leitung\" would point to the root of the drive;
    // the result is then the relative "Leitung\".
    if (!folder.IsEmpty() && folder.Right(1) != "\\" && folder.Right(1) != "/")
        folder += "\\";
    return folder + "Leitung\\";
}

int& pipeLineEndSymbolState()
{
    static int state = 0;
    return state;
}

// Decides two things that must agree: the rotation insertSymbol starts with, and whether
// drawPipeLine calls alignSymbolToLine afterwards.
bool isAlignedLineSymbol(const CString& code)
{
    return code == "Enddecke" || code == "Reinig" || code == "Sprung";
}

// The two excluded codes and an empty setting insert no block. "Knoten" does insert one, and also
// makes the line input take over the layer found at the start point.
bool isPlacedLineSymbol(const CString& code)
{
    return !code.IsEmpty() && code != "SUnten" && code != "SOben";
}

bool alignSymbolToLine(host::db::ObjectId blockRef, host::db::ObjectId lineId, bool forward)
{
    tLineSeg line;
    if (!line.Read(lineId))
        return false;
    Vector3d d = line.m_end - line.m_start;
    if (d.isZeroLength())
        return false;
    // A symbol at the end of the run looks back along its line: for a line from (0, 0) to (10, 0)
    // it is turned to -X.
    if (!forward)
        d = -d;
    host::db::ObjectPtr<host::db::BlockReference> reference(blockRef, host::db::OpenMode::ForWrite);
    if (!reference)
        return false;
    return reference->transformBy(lineSymbolAlignment(reference->position(), d)).ok();
}

int getMediumChamferDistance(const CString& mediumKey)
{
    const auto medium = frame3d::tvxMedienManager::instance().getAtDictkuerzel(mediumKey);
    // The distance comes from the media file as written: one that is no number or beyond an
    // int's range is no distance, and counts as none.
    if (!medium || !(std::fabs(medium->chamferDistance) <= 2147483647.0))
        return 0;
    // Fractions are cut off, so 12.9 becomes 12. A negative distance passes through, and
    // pipeLineChamferLength turns it into no chamfer.
    return static_cast<int>(medium->chamferDistance);
}

void restoreUcsKeepElevation(TvxUcs& keeper)
{
    Point3d origin;
    Vector3d x, y, z;
    keeper.saved().getCoordSystem(origin, x, y, z);
    // The current elevation has to be read before restore() puts the old system back. With a saved
    // origin (5, 5, 0) and a current one at z 3, the user returns to (5, 5, 3) with the saved
    // axes.
    origin.z = getUCSOrigin().z;
    keeper.setSaved(host::geom::Matrix3d::alignCoordSys(origin, x, y, z));
    keeper.restore();
}

void drawPipeLine(bool is3D)
{
    if (!plantools::app::checkMediumAllowed(plantools::app::translationModule()))
        return;
    GETSETVAR cecolor("CECOLOR", 5005);
    GETSETVAR celtype("CELTYPE", 5005);
    GETSETVAR clayer("CLAYER", 5005);
    GETSETVAR chamferA("CHAMFERA", 5001);
    GETSETVAR chamferB("CHAMFERB", 5001);
    GETSETVAR trimMode("TRIMMODE", 5003);
    GETSETVAR plineType("PLINETYPE", 5003);
    GETSETVAR ucsFollow("UCSFOLLOW", 5003);
    GETSETVAR celweight("CELWEIGHT", 5003);

    const double unit = settingDouble("ZEICHNUNGSEINHEIT", 1.0);
    // The chamfer factor of the pipe drawing; a drawing without it chamfers at the plain
    // distance rather than without end.
    const double factor = settingDouble("VXD_FASENFAKTOR", 1.0);
    const double symbolSize = settingDouble("LEITUNGSSYMBOLGROESSE", 50.0);
    const CString folder = lineSymbolFolder();

    plantools::app::UndoGroupGuard undo;
    trimMode.set(1);
    const CString medium = frame3d::tvxMedienManager::instance().getActDictkuerzel();
    CString layer = FrameworkHelpers::GetLayerNameFor("", "ZEICHNEN", medium, true);
    // An empty name leaves the current layer as it is.
    if (!layer.IsEmpty())
        clayer.set(layer);
    host::editor::acedCommandS(host::db::RTSTR, "QUEDEL", host::db::RTNONE);
    const int ucsFollowBefore = ucsFollow.getInt();
    // With UCSFOLLOW on, the view would change to plan each time the line input moves the
    // coordinate system.
    ucsFollow.set(0);

    // Set up directly before the input, so that what is collected afterwards are the segments of
    // this run.
    CAdsCollect collect(1);
    const CString startCode = settingText("LTGSYMBOL_START");
    // The layer goes in by reference: when the input takes over the layer at the start point, the
    // symbols below are inserted on that one too.
    const bool drawn = inputLinePoints(startCode == "Knoten", layer, is3D);
    pipeLineEndSymbolState() = 0;
    const Point3d start = lastLineInputStart();
    const Point3d end = lastLineInputEnd();
    // With size 50 and drawing unit 0.001 the blocks are inserted at scale 0.05.
    const double scale = symbolSize * unit;

    if (drawn) {
        collect.Collect();
        // Taken before chamfering, so the chamfer lines do not get into the list: front() stays
        // the first drawn segment and back() the last, which the symbols are aligned to.
        const std::vector<host::db::ObjectId> ids = collect.GetIds();
        // front() and back() below need at least one segment.
        if (ids.empty())
            return;
        const double chamfer =
            pipeLineChamferLength(getMediumChamferDistance(medium), unit, factor);
        if (chamfer > 0.0)
            chamferBends(ids, chamfer);
        if (isPlacedLineSymbol(startCode)) {
            const host::db::ObjectId symbol = insertSymbol(startCode, folder, start, scale, layer);
            // A failed insertion gives a null id, and there is nothing to turn.
            if (!symbol.isNull() && isAlignedLineSymbol(startCode))
                alignSymbolToLine(symbol, ids.front(), true);
        }
        const CString endCode = settingText("LTGSYMBOL_ENDE");
        // A run that ends where it began gets no end symbol, as it would sit on top of the start
        // symbol.
        if (!end.isEqualTo(start) && isPlacedLineSymbol(endCode)) {
            const host::db::ObjectId symbol = insertSymbol(endCode, folder, end, scale, layer);
            if (!symbol.isNull() && isAlignedLineSymbol(endCode))
                alignSymbolToLine(symbol, ids.back(), false);
        }
        return;
    }
    cecolor.set("BYLAYER");
    // Without a start point the input has no place of its own for the symbol.
    if (lastLineInputStarted() && isPlacedLineSymbol(startCode))
        insertSymbol(startCode, folder, start, scale, layer);
    DesktopUtils::UpdateData(kPageName, FALSE);
    ucsFollow.set(ucsFollowBefore);
}

void pipeLineCommand()
{
    plantools::app::CStoreyItemsLock storeyLock;
    // Without a settings store the type is 0, so the line is drawn in 2D.
    TARVEXVARS* settings = settingsStore();
    const int drawingType = settings ? settings->getInt("FR3D_ZEICHNUNGSTYP", 2) : 0;
    // Must exist before the drawing starts, because the line input moves the user coordinate
    // system and the keeper has to hold the one from before.
    TvxUcs keeper;
    drawPipeLine(drawingType == 2);
    restoreUcsKeepElevation(keeper);
    // drawPipeLine returns before its own reset when the medium is not allowed; this one covers
    // that path.
    pipeLineEndSymbolState() = 0;
    DesktopUtils::UpdateData(kPageName, FALSE);
}

} // namespace plantools::connect
