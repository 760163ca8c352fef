// The ROHR command: a 2D pipe run drawn point by point, each pass one undo step.
#include "plantools/pipes2d/PipeRun.h"

#include "plantools/pipes2d/CDlgVerteilerAufbau.h"

#include "plantools/app/CEditorReactor.h"
#include "plantools/app/DrawingUtils.h"
#include "plantools/app/PipeEnvironment.h"
#include "plantools/connect/fittings/CLinetypeMarker.h"
#include "plantools/pipes2d/CPipeContext.h"
#include "plantools/pipes2d/EdgeSearch.h"
#include "plantools/pipes2d/ModalDialogWait.h"
#include "plantools/pipes2d/PipeDrawingOps.h"
#include "plantools/pipes2d/PipeGeometry.h"
#include "plantools/pipes2d/internal/PieceDrawing.h"
#include "plantools/pipes2d/internal/StepUndo.h"
#include "platform/basekit/CLocalizer.h"
#include "platform/cadkitarx/CAdsCollect.h"
#include "platform/cadkitarx/GETSETVAR.h"
#include "platform/cadkitarx/TvxKeyWordManager.h"
#include "platform/cadkitarx/TvxUcs.h"
#include "platform/cadkitdb/ObjectsAtPoint.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/cadkitdb/tLineSeg.h"
#include "platform/cadkitdb/tvxLayerUtil.h"
#include "platform/deskshell/DesktopUtils.h"
#include "platform/frame3d/FrameworkHelpers.h"
#include "platform/frame3d/tvxLayerPartManagers.h"
#include "platform/host/db/Hatch.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/editor/AcEd.h"
#include "platform/host/editor/Editor.h"
#include "platform/host/geom/Tol.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

using host::editor::PromptStatus;
using host::geom::Point3d;
using plantools::pipes2d::internal::showDataError;
using plantools::pipes2d::internal::showError;
using plantools::pipes2d::internal::StepUndo;
namespace pp = plantools::pipes2d;

namespace {

constexpr const char* kRunPrompt =
    "\nEnde/ANschluss/BEschriften/ROhr/BOben/BUnten/FOben/FUnten/FSeitlich/BRuch/KAppe/TSeite/"
    "TOben/TUnten/STutzen/PStutzen/RStutzen/VErteiler/RKonz/RExz/<%s>: "
    "|CMD|<E|Ende|Ende><ANschluss|ANschluss|Anschluss><BEschriften|BEschriften|Beschriften>"
    "<ROhr|ROhr|Rohr><BOben|BOben|Bogen oben><BUnten|BUnten|Bogen unten>"
    "<FOben|FOben|Flansch oben><FUnten|FUnten|Flansch unten>"
    "<FSeitlich|FSeitlich|Flansch seitlich><BRuch|BRuch|Bruch><KAppe|KAppe|Kappe>"
    "<TSeite|TSeite|T-Stück seite><TOben|TOben|T-Stück oben><TUnten|TUnten|T-Stück unten>"
    "<STutzen|STutzen|Stutzen><PStutzen|PStutzen|Passstutzen>"
    "<RStutzen|RStutzen|Reduzierstutzen><VErteiler|VErteiler|Verteiler-Rohr>"
    "<RKonz|RKonz|Reduzierung, konzentrisch><RExz|RExz|Reduzierung, exzentrisch>";

// Offered only before the run's first point.
constexpr const char* kStartOnlyKeywords[] = {"BEschriften", "TSeite",  "TOben",
                                              "TUnten",      "STutzen", "PStutzen",
                                              "VErteiler",   "RKonz",   "RExz"};

// The end kinds the keywords choose; there is no kind 8.
int kindOfKeyword(const std::string& keyword)
{
    static const std::pair<const char*, int> kinds[] = {
        {"ROhr", 0},    {"BUnten", 1}, {"BOben", 2}, {"FSeitlich", 3}, {"FUnten", 4},
        {"FOben", 5},   {"BRuch", 6},  {"KAppe", 7}, {"TOben", 9},     {"TSeite", 10},
        {"TUnten", 11}, {"RKonz", 12}, {"RExz", 13}};
    for (const auto& [name, kind] : kinds)
        if (keyword == name)
            return kind;
    return -1;
}

bool isTeeKind(int kind)
{
    return kind >= 9 && kind <= 11;
}

int runSettingInt(const char* key, int fallback)
{
    int value = fallback;
    if (TARVEXVARS* store = pp::pipeSettings(); store && store->get(key, value, 2))
        return value;
    return fallback;
}

// Every fill the command made goes behind everything else the command made: a straight's fill
// would otherwise hide the edges and axes of the bends and ends drawn after it.
void liftOutlinesOverFills(const std::vector<host::db::ObjectId>& made)
{
    std::vector<host::db::ObjectId> hatches, others;
    for (host::db::ObjectId id : made) {
        host::db::ObjectPtr<host::db::Entity> e(id);
        if (e)
            (host::db::cast<host::db::Hatch>(e.get()) ? hatches : others).push_back(id);
    }
    for (host::db::ObjectId hatch : hatches)
        pp::moveAboveFill(others, hatch);
}

void redrawScreen()
{
    pp::internal::runHostCommand({"._REDRAW"});
}

void tempVector(const Point3d& a, const Point3d& b)
{
    host::db::ads_point from = {a.x, a.y, a.z}, to = {b.x, b.y, b.z};
    host::editor::acedGrDraw(from, to, -1, 0);
}

} // namespace

namespace plantools::pipes2d {

CString linetypeFile()
{
    std::string path = pp::pipeDataFolder();
    if (path.empty())
        return CString();
    path += "acadiso.lin";
    std::replace(path.begin(), path.end(), '\\', '/');
    return basekit::CLocalizer::GetLocalizedFile(CString(path), 1);
}

void removePromptKeyword(std::string& prompt, const std::string& keyword)
{
    const std::size_t open = prompt.find("<" + keyword);
    if (open == std::string::npos)
        return;
    const std::size_t close = prompt.find('>', open);
    if (close == std::string::npos || close <= open)
        return;
    prompt.erase(open, close - open + 1);
}

void rohrCommand()
{
    CPipeContext context;
    if (!context.openMaterialFile()) {
        host::editor::editor().failCommand(context.materialFileErrorText());
        return;
    }
    ModalDialogWait wait(rememberedPipeButton());
    context.drawPipeRun();
    rememberedPipeButton() = nullptr;
}

} // namespace plantools::pipes2d

void CPipeContext::drawPipeRun()
{
    auto& ed = host::editor::editor();
    GETSETVAR snapbase("SNAPBASE", 5002);
    GETSETVAR osmode("OSMODE", 5003);
    const int userOsmode = osmode.getInt();
    SettingsIntKeeper modus("ROHR_MODUS");
    modus.set(0);

    // The set-up belongs to the first pass's undo step: the layer and the linetypes it may add
    // go with what the pass draws.
    StepUndo pass;
    const CString linFile = pp::linetypeFile();
    if (linFile.IsEmpty() || tvxLineTypeUtil::loadLinetype(m_axisLinetype, linFile).isNull())
        host::editor::acutPrintf(
            "%s",
            pp::pipeTranslate("\nLinientyp für Achsen konnte nicht geladen werden...").c_str());
    if (linFile.IsEmpty() || tvxLineTypeUtil::loadLinetype(m_hiddenLinetype, linFile).isNull())
        host::editor::acutPrintf(
            "%s",
            pp::pipeTranslate("\nLinientyp für verdeckte Linien konnte nicht geladen werden...")
                .c_str());
    GETSETVAR clayer("CLAYER", 5005);
    const CString layer = FrameworkHelpers::GetLayerNameFor(
        "", "ZEICHNEN", tvxMedienManager::instance().getActDictkuerzel(), true);
    if (!layer.IsEmpty())
        clayer.set(layer);
    prepareFill();
    plantools::app::CEditorReactor::getInstance().requestRefresh("ROHR", "DlgRohrleitung");

    m_runFlag = 0;
    bool firstPoint = true;
    int endKind = -1;
    int startKind = 0;
    bool finish = false;
    std::vector<Point3d> points;
    Point3d current;
    std::optional<Point3d> bodyStart;
    CLinetypeMarker marker;
    TvxKeyWordManager keywords(true);
    const std::string keywordList = [&] {
        TvxKeyWordManager all(true);
        all.init(CString(pp::pipeTranslate(kRunPrompt)), true, nullptr);
        return all.getKeyWordList().str();
    }();

    auto writeSizes = [&] {
        if (TARVEXVARS* store = pp::pipeSettings()) {
            store->set("ROHR_DNIN", m_dnIn, 2);
            store->set("ROHR_DNOUT", m_dnOut, 2);
            store->set("ROHR_PNIN", m_pnIn, 2);
            store->set("ROHR_PNOUT", m_pnOut, 2);
        }
        DesktopUtils::UpdateData("DlgRohrleitung", 0);
        DesktopUtils::PostMessageW("DlgRohrleitung", 1135, 0, 0);
    };
    // After a reducer the run goes on in the reducer's other size; otherwise both ends are
    // the start's. True when the sizes changed.
    auto settleSizes = [&] {
        if ((endKind == 12 || endKind == 13) && m_dnIn != m_dnOut) {
            m_dnIn = m_dnOut;
            m_pnIn = m_pnOut;
            return true;
        }
        m_dnOut = m_dnIn;
        m_pnOut = m_pnIn;
        return false;
    };
    // The one-shot tools and "Ende": true when the keyword ends the command.
    auto endingKeyword = [&](const std::string& keyword) {
        if (keyword == "Ende") {
            redrawScreen();
            return true;
        }
        if (keyword == "VErteiler") {
            drawHeaderPipe();
            return true;
        }
        const std::pair<const char*, int (CPipeContext::*)()> tools[] = {
            {"ANschluss", &CPipeContext::takeOverFromDrawing},
            {"BEschriften", &CPipeContext::labelPipes},
            {"STutzen", &CPipeContext::drawNozzle},
            {"PStutzen", &CPipeContext::drawFlangedSpool},
            {"RStutzen", &CPipeContext::drawReducingSpool}};
        for (const auto& [tool, run] : tools)
            if (keyword == tool) {
                // Each tool is one step of its own, not part of the pass that asked for it.
                pass.close();
                (this->*run)();
                return true;
            }
        return false;
    };

    bool finishedByKind = false;
    CAdsCollect commandCollector(1);
    for (bool running = true; running;) {
        pass.open();
        std::string prompt = pp::pipeTranslate(kRunPrompt);
        const std::string pointPrompt = pp::pipeTranslate(firstPoint ? "von Punkt" : "nach Punkt");
        if (const std::size_t at = prompt.find("%s"); at != std::string::npos)
            prompt.replace(at, 2, pointPrompt);
        if (!firstPoint)
            for (const char* keyword : kStartOnlyKeywords)
                pp::removePromptKeyword(prompt, keyword);
        keywords.init(CString(prompt), true, nullptr);
        ed.initGet(0, keywords.getKeyWordList().str());
        const auto answer = firstPoint ? ed.getPoint(keywords.getPrompt().str())
                                       : ed.getPoint(keywords.getPrompt().str(), current);

        // The palette may have changed the sizes, bend type or insulation since the last point.
        m_dnIn = runSettingInt("ROHR_DNIN", m_dnIn);
        m_dnOut = runSettingInt("ROHR_DNOUT", m_dnOut);
        m_pnIn = runSettingInt("ROHR_PNIN", m_pnIn);
        m_pnOut = runSettingInt("ROHR_PNOUT", m_pnOut);
        if (TARVEXVARS* store = pp::pipeSettings()) {
            CString bendType;
            if (store->get("ROHR_BOGENTYP", bendType, 2))
                m_bendType = CString(bendType.str().substr(0, 4));
            double insulation = m_insulation;
            if (store->get("ROHR_ISO", insulation, 2))
                m_insulation = insulation;
        }
        tRohrDaten pipe;
        if (!readPipeData(m_dnIn, pipe)) {
            showDataError(kPipeDataError);
            break;
        }
        tBogenDaten bend;
        if (!readBendData(m_dnIn, m_bendType, bend)) {
            showDataError(kBendDataError);
            break;
        }

        Point3d newPoint(std::numeric_limits<double>::max(), std::numeric_limits<double>::max(),
                         std::numeric_limits<double>::max());
        if (answer.status == PromptStatus::Normal) {
            if (firstPoint) {
                points.push_back(answer.value);
                current = answer.value;
                m_runFlag = 1;
                firstPoint = false;
                endKind = 0;
                startKind = 0;
                pass.close();
                continue;
            }
            if (pp::isPointWithinTol(answer.value, current,
                                     host::geom::Tol::global().equalPoint())) {
                pass.close();
                continue;
            }
            newPoint = answer.value;
            points.push_back(newPoint);
            host::editor::acedRedraw(nullptr, 0);
        } else if (answer.status == PromptStatus::Keyword) {
            if (endingKeyword(answer.keyword))
                break;
            const int kind = kindOfKeyword(answer.keyword);
            if (kind < 0) {
                pass.close();
                continue;
            }
            endKind = kind;
            if (firstPoint)
                startKind = kind;
            if (m_runFlag == 1)
                finish = true;
        } else {
            redrawScreen();
            break;
        }

        if (m_runFlag == 0) {
            // A kind chosen before the first point: the start point follows.
            if (!plantools::app::checkMediumAllowed())
                break;
            std::optional<Point3d> start;
            bool ended = false;
            while (!start && !ended) {
                if (isTeeKind(endKind)) {
                    osmode.set(512);
                    host::db::ObjectId axisLine;
                    Point3d picked;
                    while (axisLine.isNull()) {
                        const auto pick = ed.getPoint(pp::pipeTranslate("\nRohrachse: "));
                        if (!pick.ok())
                            break;
                        picked = pick.value;
                        axisLine = FindSingleObjectAtPoint(picked, 0, "AcDbLine", 0);
                    }
                    if (axisLine.isNull()) {
                        ended = true;
                        break;
                    }
                    tLineSeg seg;
                    seg.Read(axisLine);
                    const Point3d a = KoordtransWCS_UCS(seg.m_start);
                    const Point3d b = KoordtransWCS_UCS(seg.m_end);
                    const bool nearStart = picked.distanceTo(a) <= picked.distanceTo(b);
                    const Point3d reference = nearStart ? a : b;
                    const double into = pp::planeAngle(reference, nearStart ? b : a);
                    marker.remember(axisLine);
                    marker.setLinetype("Continuous");
                    const auto distance = ed.getDist(pp::pipeTranslate("\nAbstand: "), reference);
                    start =
                        distance.ok() ? pp::polarPoint(reference, into, distance.value) : picked;
                } else {
                    ed.initGet(0, keywordList);
                    const auto pick = ed.getPoint(pp::pipeTranslate("\nvon Punkt: "));
                    if (pick.ok()) {
                        start = pick.value;
                    } else if (pick.status == PromptStatus::Keyword &&
                               !endingKeyword(pick.keyword)) {
                        // Another kind replaces the one chosen; its start point is asked anew.
                        if (const int kind = kindOfKeyword(pick.keyword); kind >= 0)
                            endKind = startKind = kind;
                        osmode.set(userOsmode);
                        if (!plantools::app::checkMediumAllowed())
                            ended = true;
                    } else {
                        ended = true;
                    }
                }
                osmode.set(userOsmode);
            }
            if (ended)
                break;
            points.push_back(*start);
            current = *start;
            m_runFlag = 1;
            firstPoint = false;
            pass.close();
            continue;
        }

        if (finish) {
            // A kind during the run draws its end treatment and the last straight.
            if (!bodyStart)
                break;
            Point3d endPoint;
            Point3d a = current, b = *bodyStart;
            if (!drawRunEnd(endKind, a, b, pipe, endPoint))
                break;
            int flags = endKind == 6 ? 0x20 : 0;
            if (points.size() == 2 && startKind == 6)
                flags |= 0x10;
            if (startKind == 5)
                flags |= 0x1;
            if (endKind == 5)
                flags |= 0x2;
            drawPipeBody(endPoint, *bodyStart, pipe, -flags);
            if (settleSizes())
                writeSizes();
            finishedByKind = true;
            running = false;
            continue;
        }

        if (points.size() == 2 && !bodyStart) {
            // The second point: the start treatment at the first point.
            Point3d a = points[0], b = newPoint, out;
            if (!drawRunStart(endKind, a, b, pipe, out))
                break;
            settleSizes();
            writeSizes();
            tempVector(a, b);
            bodyStart = out;
            current = b;
            marker.restore();
            pass.close();
            continue;
        }

        // Any later point: the corner bend at the current point and the straight before it.
        if (!readBendData(m_dnIn, m_bendType, bend)) {
            showDataError(kBendDataError);
            pass.close();
            continue;
        }
        osmode.set(0);
        Point3d exit;
        if (drawBend(*bodyStart, current, newPoint, bend, 4, exit)) {
            // A break symbol chosen for the start shows on the first straight only.
            const int flags = endKind == 6 ? 0x20 : 0;
            if (endKind == 6)
                endKind = 0;
            drawPipeBody(*bodyStart, m_bendEntry, pipe, -flags);
            bodyStart = exit;
            points.push_back(exit);
            current = newPoint;
        }
        osmode.set(userOsmode);
        tempVector(current, newPoint);
        pass.close();
    }

    if (finishedByKind) {
        if (m_fillSwitch != 0) {
            commandCollector.Collect();
            liftOutlinesOverFills(commandCollector.GetIds());
        }
        redrawScreen();
    }
    marker.restore();
    modus.set(0);
    // The last pass's step closes after what the end of the command did to the drawing.
    pass.close();
}
