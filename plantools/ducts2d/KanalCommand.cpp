// The KANAL command: straight ducts between picked points, a bend at every change of direction,
// Zurück taking the newest element back, and the run end kept in the drawing for the next run.
#include "plantools/ducts2d/KanalCommand.h"

#include "plantools/app/DrawingUtils.h"
#include "plantools/app/ModuleGlobals.h"
#include "plantools/app/PipeEnvironment.h"
#include "plantools/ducts2d/CDlgDimHelp.h"
#include "plantools/ducts2d/Kanal2dRun.h"
#include "plantools/ducts2d/internal/ElementDrawing.h"
#include "plantools/ducts2d/internal/FittingFrame.h"
#include "plantools/ducts2d/internal/KanalFittingKeywords.h"
#include "platform/cadkitarx/CommandLinePaste.h"
#include "platform/cadkitarx/GETSETVAR.h"
#include "platform/cadkitarx/TvxKeyWordManager.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/cadkitdb/tvxLayerUtil.h"
#include "platform/deskshell/DesktopUtils.h"
#include "platform/frame3d/FrameworkHelpers.h"
#include "platform/frame3d/tvxLayerPartManagers.h"
#include "platform/host/editor/AcEd.h"
#include "platform/host/editor/Editor.h"
#include "platform/host/geom/Tol.h"
#include "platform/mfc/CDynLinkLibrary.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <variant>
#include <vector>

using host::db::ObjectId;
using host::editor::PromptStatus;
using host::geom::Point3d;
namespace pp = plantools::pipes2d;

namespace {

constexpr const char* kKanalKeywords =
    "<Ende|Ende><Gerader|Gerader><Bogen|Bogen><Übergang|Übergang><Rohrübergang|Rohrübergang>"
    "<ETage|ETage><Tstück|Tstück><Hosenstück|Hosenstück><EInbauteil|EInbauteil><Flex|Flex>"
    "<Zurück|Zurück><beSchriften|beSchriften><Löschen|Löschen>";
constexpr const char* kKanalStartPrompt =
    "\nEnde/Gerader/Bogen/Übergang/Rohrübergang/ETage/Tstück/Hosenstück/Einbauteil/Flex/"
    "beSchriften/Löschen/<von Punkt>: |CMD|";
constexpr const char* kKanalNextPrompt =
    "\nEnde/Gerader/Bogen/Übergang/Rohrübergang/ETage/Tstück/Hosenstück/Einbauteil/Flex/"
    "beSchriften/Löschen/Zurück/<nach Punkt>: |CMD|";

// The module's resources for the command's time, the previous ones back on every way out.
class KanalResourceScope {
public:
    KanalResourceScope() : m_previous(AfxGetResourceHandle())
    {
        if (HINSTANCE own = plantools::app::moduleInstance())
            AfxSetResourceHandle(own);
    }
    ~KanalResourceScope()
    {
        if (m_previous)
            AfxSetResourceHandle(m_previous);
    }
    KanalResourceScope(const KanalResourceScope&) = delete;
    KanalResourceScope& operator=(const KanalResourceScope&) = delete;

private:
    HINSTANCE m_previous;
};

using Kanal2d::internal::ductSetting;

// One element the command drew: its group, whether it is a straight, and the run's direction
// at its end.
struct KanalElement {
    ObjectId group;
    bool straight = false;
    double heading = 0.0;
};

Point3d lastListPoint(const RESBUFCLASS& list)
{
    if (list.IsEmpty())
        return Kanal2d::unsetPoint();
    const cadkitdb::ResbufItem& item = list.Items().back();
    const Point3d* point = std::get_if<Point3d>(&item.value);
    return point ? *point : Kanal2d::unsetPoint();
}

} // namespace

namespace plantools::ducts2d {

void kanalCommand()
{
    using Kanal2d::tRun;
    if (!plantools::app::checkMediumAllowed(plantools::app::translationModule()))
        return;
    KanalResourceScope resources;
    auto& ed = host::editor::editor();

    GETSETVAR clayer("CLAYER", host::db::RTSTR);
    const CString mediumKey = tvxMedienManager::instance().getActDictkuerzel();
    const CString layer = FrameworkHelpers::GetLayerNameFor("", "ZEICHNEN", mediumKey, true);
    if (!layer.IsEmpty())
        clayer.set(layer);

    const int fillOn = ductSetting("KANAL2D_FUELLEN", 0);
    const int regenAuto = ductSetting("KANAL2D_REGENAUTO", 0);
    if (fillOn && FrameworkHelpers::IsLayerMgrActive()) {
        GETSETVAR current("CLAYER", host::db::RTSTR, 0, 0);
        (void)tvxLayerUtil::modifyLayer(current.getString(), CString(), -3, 7, -1,
                                        host::db::workingDatabase());
    }

    std::vector<KanalElement> elements;
    tRun run;
    run.isRound = ductSetting("KANAL2D_TYP", 0);
    // Without the setting the axis lies on the picked line; the largest double would throw it
    // out of the drawing.
    run.axisOffset = ductSetting("KANAL2D_VERSATZ", 0.0);
    if (run.isRound) {
        const double d = ductSetting("KANAL2D_DURCHMESSER", 250.0);
        run.width1 = run.width2 = run.height1 = run.height2 = d;
    } else {
        run.width1 = run.width2 = ductSetting("KANAL2D_BREITE", 500.0);
        run.height1 = run.height2 = ductSetting("KANAL2D_HOEHE", 300.0);
    }
    // A duct has a size: zero and negative ones alike are refused before anything is drawn.
    if (!(run.width1 > 0.0) || !(run.height1 > 0.0)) {
        pp::pipeErrorBox(pp::pipeTranslate("Ungültiges Kanalmaß!"));
        return;
    }
    // Nor beyond a whole millimetre count: the sides of a larger one lie so far from the run that
    // its points vanish in them, and the run would be drawn as if it had no length.
    constexpr double kMostDuctSize = 2147483648.0;
    if (const double size = std::max(run.width1, run.height1); !(size < kMostDuctSize)) {
        char text[256];
        std::snprintf(text, sizeof text,
                      pp::pipeTranslate("Das Kanalmaß %g mm liegt nicht unter %.0f mm; es wird "
                                        "nichts gezeichnet.")
                          .c_str(),
                      size, kMostDuctSize);
        pp::pipeErrorBox(text);
        return;
    }
    run.flangeWidth = ductSetting("KANAL2D_FLANSCHBREITE", run.flangeWidth);
    run.pieceLength = ductSetting("KANAL2D_SCHUSSLAENGE", run.pieceLength);
    run.transitionLength = ductSetting("KANAL2D_UEBERGANGSLAENGE", 500.0);
    run.flexPitch = ductSetting("KANAL2D_FLEXWELLENABSTAND", run.flexPitch);
    run.curvedBends = ductSetting("KANAL2D_WINKEL", 0) == 0 ? 1 : 0;
    run.textHeight = ductSetting("KANAL2D_TEXTHOEHE", 2.5);
    run.textColour = Kanal2d::internal::ductTextColour(run.textHeight);
    run.axisColour = ductSetting("COLOR_ACHSEN", run.axisColour);
    run.axisLinetype = ductSetting("LTYP_ACHSEN", run.axisLinetype);

    GETSETVAR snapang("SNAPANG", host::db::RTREAL);
    const CString tradeKey = frame3d::tvxGewerkeManager::instance().getActDictkuerzel();
    if (run.drawing.tradeKey != tradeKey || run.drawing.mediumKey != mediumKey)
        run.drawing.finishRun();

    bool noStart = true;
    Point3d current;
    const double startHeading = run.drawing.heading;
    if (Kanal2d::isSetPoint(run.drawing.lastPoint)) {
        current = run.drawing.lastPoint;
        snapang.set(run.drawing.heading);
        run.Add(5009, current);
        noStart = false;
    }
    ObjectId lastStraight;
    TvxKeyWordManager keywords(true);
    Kanal2d::tFittingParams fittingParams;

    auto closingSteps = [&] {
        if (fillOn && regenAuto)
            TarvexPasteToCommandLine("._regen\r", 0, 1);
        run.drawing.showDirection();
        run.drawing.tradeKey = tradeKey;
        run.drawing.mediumKey = mediumKey;
        (void)Kanal2d::saveDrawingState(run.drawing);
    };
    // Every point after the first belongs to the element that ends there, drawn or (a straight
    // of no length) not, so that Zurück takes back a point and its element together.
    auto addElement = [&](ObjectId group, bool straight, double heading) {
        elements.push_back({group, straight, heading});
        if (straight)
            lastStraight = group;
    };
    auto straight = [&](const Point3d& from, const Point3d& to) {
        ObjectId group;
        run.drawStraight(group, from, to, 1);
        addElement(group, true, Kanal2d::internal::planeHeading(from, to));
    };

    for (;;) {
        run.labelled = ductSetting("KANAL2D_BESCHRIFTEN", run.labelled);
        run.drawing.showDirection();
        const std::string prompt = pp::pipeTranslate(
            std::string(noStart ? kKanalStartPrompt : kKanalNextPrompt) + kKanalKeywords);
        keywords.init(CString(prompt), true, nullptr);
        ed.initGet(0, keywords.getKeyWordList().str());
        auto answer = noStart ? ed.getPoint(keywords.getPrompt().str())
                              : ed.getPoint(keywords.getPrompt().str(), current);
        keywords.deActivateMe();

        if (answer.status == PromptStatus::Keyword) {
            const CString keyword = keywords.getInternalKeyWord(CString(answer.keyword));
            if (keyword == "Ende") {
                closingSteps();
                return;
            }
            if (keyword == "Gerader")
                continue;
            if (keyword == "Zurück") {
                const int n = run.GetCount();
                if (n <= 1)
                    return;
                run.RemoveLast();
                current = lastListPoint(run);
                if (!elements.empty()) {
                    Kanal2d::eraseElement(elements.back().group);
                    elements.pop_back();
                }
                // The run goes on from the element now newest: a corner there shortens it only
                // when it is a straight, and the run end is where it ends.
                lastStraight = !elements.empty() && elements.back().straight ? elements.back().group
                                                                             : ObjectId();
                run.drawing.lastPoint = current;
                run.drawing.heading = elements.empty() ? startHeading : elements.back().heading;
                continue;
            }
            if (Kanal2d::internal::isDialogFittingKeyword(keyword)) {
                bool cancelled = false;
                const auto next =
                    Kanal2d::internal::runFittingKeyword(keyword, run, fittingParams, cancelled);
                if (cancelled)
                    return;
                if (next == Kanal2d::internal::FittingNext::CloseAndEnd) {
                    closingSteps();
                    return;
                }
                // Back at the prompt: a start asked for by the fitting begins the run.
                if (noStart && Kanal2d::isSetPoint(run.drawing.lastPoint)) {
                    current = run.drawing.lastPoint;
                    run.Add(5009, current);
                    noStart = false;
                }
                continue;
            }
            if (keyword == "EInbauteil") {
                bool cancelled = false;
                (void)Kanal2d::internal::runInlinePartKeyword(run, fittingParams, cancelled);
                if (!cancelled)
                    closingSteps();
                return;
            }
            if (keyword == "beSchriften") {
                while (run.labelElement()) {
                }
                closingSteps();
                return;
            }
            if (keyword == "Löschen") {
                const int wasRound = run.isRound;
                run.pickAndRemovePart();
                run.isRound = wasRound;
                closingSteps();
                return;
            }
            if (keyword == "Flex") {
                ObjectId flex;
                run.drawFlex(flex);
            }
            closingSteps();
            return;
        }
        if (answer.status != PromptStatus::Normal) {
            closingSteps();
            return;
        }

        Point3d picked = answer.value;
        if (noStart) {
            run.Add(5009, picked);
            current = picked;
            noStart = false;
            continue;
        }
        picked.z = current.z;
        // A pick on the current point makes no leg.
        if (picked.isEqualTo(current, host::geom::Tol::global()))
            continue;
        const int n = run.GetCount();
        if (n == 1) {
            straight(current, picked);
            run.Add(5009, picked);
            current = picked;
            continue;
        }
        run.RemoveLast();
        const Point3d previous = lastListPoint(run);
        const host::geom::Vector3d a = previous - current, b = picked - current;
        if (a.isParallelTo(b, host::geom::Tol::global()) || lastStraight.isNull()) {
            // In line, or on from a bend's end: a straight, no corner.
            straight(current, picked);
            run.Add(5009, current);
            run.Add(5009, picked);
            current = picked;
            continue;
        }
        run.width2 = run.width1;
        run.height2 = run.height1;
        ObjectId bend;
        Point3d bendStart, bendEnd;
        run.drawCornerBend(bend, previous, current, picked, bendStart, bendEnd);
        if (bend.isNull()) {
            run.Add(5009, current);
            continue;
        }
        Kanal2d::eraseElement(lastStraight);
        const auto stale = std::find_if(elements.rbegin(), elements.rend(),
                                        [&](const auto& e) { return e.group == lastStraight; });
        if (stale != elements.rend())
            elements.erase(std::next(stale).base());
        straight(previous, bendStart);
        addElement(bend, false, Kanal2d::internal::planeHeading(current, picked));
        straight(bendEnd, picked);
        run.Add(5009, bendStart);
        run.Add(5009, bendEnd);
        run.Add(5009, picked);
        current = picked;
    }
}

namespace {

// The diameter of RUNDROHR and FLEXROHR; none when the user gives no value. A duct has a size:
// zero and negative ones are refused with a message and the command ends.
std::optional<double> askRoundDiameter()
{
    auto& ed = host::editor::editor();
    const auto answer = ed.getReal(pp::pipeTranslate("\nDurchmesser: "));
    if (!answer.ok())
        return std::nullopt;
    if (!(answer.value > 0.0)) {
        pp::pipeErrorBox(pp::pipeTranslate("Ungültiges Kanalmaß!"));
        return std::nullopt;
    }
    return answer.value;
}

// The run record of a single round element: the settings' snapshot with the diameter and the
// label and axis style; the axis on the picked points.
void setUpRoundRun(Kanal2d::tRun& run, double diameter)
{
    run.isRound = 1;
    run.width1 = run.height1 = diameter;
    run.labelled = ductSetting("KANAL2D_BESCHRIFTEN", run.labelled);
    run.textHeight = ductSetting("KANAL2D_TEXTHOEHE", 2.5);
    run.textColour = Kanal2d::internal::ductTextColour(run.textHeight);
    run.axisColour = ductSetting("COLOR_ACHSEN", run.axisColour);
    run.axisLinetype = ductSetting("LTYP_ACHSEN", run.axisLinetype);
    if (TARVEXVARS* store = pp::pipeSettings())
        store->set("KANAL2D_DURCHMESSER", diameter, 2);
}

void regenerateWhenFilled()
{
    if (ductSetting("KANAL2D_FUELLEN", 0) && ductSetting("KANAL2D_REGENAUTO", 0))
        TarvexPasteToCommandLine("._regen\r", 0, 1);
}

// The outline goes to the current layer: like the duct command, a round or flexible duct takes
// the active medium's drawing layer of the storey worked on, as its hatch and label already do,
// and the user's layer comes back afterwards.
void useMediumDrawingLayer(GETSETVAR& clayer)
{
    const CString mediumKey = tvxMedienManager::instance().getActDictkuerzel();
    const CString layer = FrameworkHelpers::GetLayerNameFor("", "ZEICHNEN", mediumKey, true);
    if (!layer.IsEmpty())
        clayer.set(layer);
}

} // namespace

void rundRohrCommand()
{
    if (!plantools::app::checkMediumAllowed(plantools::app::translationModule()))
        return;
    KanalResourceScope resources;
    auto& ed = host::editor::editor();
    const auto diameter = askRoundDiameter();
    if (!diameter)
        return;
    const auto from = ed.getPoint(pp::pipeTranslate("\nvon Punkt: "));
    if (!from.ok())
        return;
    const auto to = ed.getPoint(pp::pipeTranslate("\nnach Punkt: "), from.value);
    if (!to.ok())
        return;
    GETSETVAR clayer("CLAYER", host::db::RTSTR);
    useMediumDrawingLayer(clayer);
    Kanal2d::tRun run;
    setUpRoundRun(run, *diameter);
    ObjectId group;
    run.drawStraight(group, from.value, to.value, 1);
    regenerateWhenFilled();
}

void flexRohrCommand()
{
    if (!plantools::app::checkMediumAllowed(plantools::app::translationModule()))
        return;
    KanalResourceScope resources;
    const auto diameter = askRoundDiameter();
    if (!diameter)
        return;
    GETSETVAR clayer("CLAYER", host::db::RTSTR);
    useMediumDrawingLayer(clayer);
    Kanal2d::tRun run;
    setUpRoundRun(run, *diameter);
    // The corrugation spacing the user set, as the duct command takes it.
    run.flexPitch = ductSetting("KANAL2D_FLEXWELLENABSTAND", run.flexPitch);
    ObjectId group;
    run.drawFlex(group);
    regenerateWhenFilled();
}

void dimHilfeCommand()
{
    KanalResourceScope resources;
    CDlgDimHelp dialog(nullptr);
    if (dialog.DoModal() != IDOK)
        return;
    // A size the aid could not give (no material file, nothing chosen) leaves the setting as it
    // is: a duct of size 0 cannot be drawn.
    if (TARVEXVARS* store = pp::pipeSettings()) {
        if (dialog.m_resultHeight > 0.0)
            store->set("KANAL2D_HOEHE", dialog.m_resultHeight, 2);
        if (dialog.m_resultWidth > 0.0)
            store->set("KANAL2D_BREITE", dialog.m_resultWidth, 2);
        if (dialog.m_resultDiameter > 0.0)
            store->set("KANAL2D_DURCHMESSER", dialog.m_resultDiameter, 2);
    }
    DesktopUtils::UpdateData("DlgKanal", 0);
    DesktopUtils::UpdateData("DlgKanal", 1);
}

} // namespace plantools::ducts2d

namespace Kanal2d::internal {

int ductTextColour(double height)
{
    const std::pair<double, const char*> colours[] = {{1.8, "COLOR_018"},
                                                      {2.5, "COLOR_025"},
                                                      {3.5, "COLOR_035"},
                                                      {5.0, "COLOR_050"},
                                                      {7.0, "COLOR_070"}};
    for (const auto& [h, key] : colours)
        if (height == h)
            return ductSetting(key, 7);
    return ductSetting("COLOR_FREI", 7);
}

} // namespace Kanal2d::internal
