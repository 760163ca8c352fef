// The module checks of a corner-wall construction: width of the side, clearance at both edges,
// height in the wall and the Montaro limits, each told to the user with the offer to move the
// module or to leave it out. Heights are judged from the storey's floor.
#include "bathsuite/construction/CEwKonstruktion.h"
#include "bathsuite/construction/internal/FrameGeometry.h"

#include "bathsuite/app/ModuleGlobals.h"
#include "bathsuite/walls/CEcke.h"
#include "bathsuite/walls/WallUtilities.h"

#include "platform/basekit/AdvMessageBox.h"
#include "platform/host/editor/AcEd.h"
#include "platform/mfc/CWnd.h"
#include "platform/win/WinUi.h"

#include <cmath>
#include <cstdio>

namespace bathsuite::construction {
namespace {

using host::geom::Point3d;
using host::geom::Vector3d;

// Compares each module's edges, bottom and top with the bounds that the end offsets, clad() and
// the top of the wall leave it. checkModules works out those bounds side by side, and
// checkSideModules runs its passes over one side's entry in m_modules. A breach ends in one of
// three ways: the module is moved and the run stops at once with false, the module is erased from
// m_modules and the run goes on, or the user just gets a notice. True therefore means that no
// module was moved, not that nothing was found.
constexpr const char* kCornerTitle = "Stavik-Konstruktion";
using frame::kEps;
constexpr double kMm = 1.0;
// Serves across and upwards: beside a profile at the side's edge, above the floor and below the
// top of the wall.
constexpr double kCornerClearance = 105.0;
// Replaces kCornerClearance for a module with a holding rail; the two are not added up.
constexpr double kRailClearance = 175.0;
// The numbers 1 to 3 in the text match the answers 0 to 2 of cornerChoice, so the order here and
// the tests on the answer must change together.
constexpr const char* kTooCloseChoice =
    "\n\nSoll das Modul... \n1) ...so verschoben werden, dass es das Eckprofil mitnutzt? *)\n2) "
    "...weit genug vom Eckprofil weggeschoben werden?\n3) ...nicht berücksichtigt werden?\n\n \n "
    "*) Hinweis: bei mehrseitiger Belegung einer Eckkonstruktion kann ein Eckprofil\nnur von "
    "einer Seite als Modulhalterung verwendet werden!";

// The format is translated before it is filled in, so a translation must keep the same conversions
// in the same order. Arguments without a conversion are ignored, which lets texts with one, two or
// three numbers share this function. A text longer than the buffer is cut at 1023 characters.
CString formatted(const char* format, double first, double second = 0.0, double third = 0.0)
{
    char text[1024];
    std::snprintf(text, sizeof text, app::translate(format).GetString(), first, second, third);
    return CString(text);
}

CString withQuestion(const CString& text)
{
    return text + "\n" + app::translate("Soll die Lage des Moduls automatisch korrigiert werden?");
}

void noticeCorner(const CString& text)
{
    AfxMessageBox(text.GetString(), MB_ICONEXCLAMATION);
}

bool askYes(const CString& text)
{
    return AfxMessageBox(text.GetString(), MB_YESNO | MB_ICONEXCLAMATION) == IDYES;
}

// The result counts from 0: the callers read 0 and 1 as the two ways to move the module, and any
// other value as leaving it out.
int cornerChoice(const CString& text, const char* title)
{
    return advMessageBox(text.GetString(), "1;2;3", 0x20, title, nullptr, nullptr);
}

void mark(const Point3d& point)
{
    walls::flashPointMarker(point, 1, 2, 5);
}

} // namespace

// Checks the sides in the order 2, 1, 0 and passes on the first false. After a move the remaining
// sides are not looked at, so the caller has to run the check again with up-to-date modules. An
// empty side is skipped before its offsets are asked for.
bool CEwKonstruktion::checkModules()
{
    host::editor::acedRedraw(nullptr, 0);
    const double topZ = m_topPt[2].z;
    const double maxTop = topZ - kCornerClearance - (storeyHigh() ? 0.0 : clad());
    for (int side : {2, 1, 0}) {
        if (m_modules[static_cast<std::size_t>(side)].empty())
            continue;
        if (!checkSideModules(sideStart(side), m_sideDir[side], getEndOffset(side, 0),
                              sideLength(side) - getEndOffset(side, 1), maxTop, side))
            return false;
    }
    double top0 = 0.0;
    double top1 = 0.0;
    // Just sides 0 and 1 are compared, and just when both yield a top. A difference of more than 1
    // mm gives a notice but still returns true, so the construction goes ahead.
    if (app::montaroMode() != 0 && getBlockerTop(0, top0, nullptr) &&
        getBlockerTop(1, top1, nullptr) && std::abs(top0 - top1) > kMm) {
        noticeCorner(
            app::translate("Module haben unterschiedliche Höhen. Die Wandabstützung für die "
                           "obersten Modulschienen kann nicht korrekt konstruiert werden."));
        return true;
    }
    host::editor::acedRedraw(nullptr, 0);
    return true;
}

// from and to are distances along direction, counted from origin, while maxTop is an absolute z
// like m_top and m_bottom. The passes build on each other: a module erased in one is not seen by
// the next. Every moveModule is followed directly by return false, so no pass goes on with bounds
// taken before the move.
bool CEwKonstruktion::checkSideModules(const Point3d& origin, const Vector3d& direction,
                                       double from, double to, double maxTop, int side)
{
    std::vector<CIwBlocker>& modules = m_modules[static_cast<std::size_t>(side)];
    if (modules.empty())
        return true;
    const bool montaro = app::montaroMode() != 0;
    const bool type6 = m_ecke && m_ecke->wallType == 6;
    const double c = clad();
    const double elevation = m_storeyElevation;
    // Outside Montaro, a wall up to 1200 mm above the storey's floor (1 mm slack) lets a module
    // share the profile at the side's edge. The clearance there then becomes a choice for the user
    // instead of a demand.
    const bool cornerProfileUsable = !montaro && m_topPt[2].z <= elevation + 1200.0 + kMm;
    const Vector3d up(0.0, 0.0, 1.0);
    auto centreMark = [&](const CIwBlocker& m) {
        return origin + direction * std::trunc((m.m_left + m.m_right) / 2.0);
    };
    // Erases from m_modules itself, so the frame steps do not see the module either. The passes
    // run from the back so that the indices still to come stay valid. The reference m no longer
    // means the same module afterwards; texts and marks are made before the call.
    auto remove = [&](int i) { modules.erase(modules.begin() + i); };
    const int count = static_cast<int>(modules.size());

    // Pass 1: a module with a holding rail needs a side of 850 mm at least.
    if (montaro)
        for (int i = count - 1; i >= 0; --i) {
            const CIwBlocker& m = modules[static_cast<std::size_t>(i)];
            if (!m.m_holdingRail)
                continue;
            // On side 1 of a type 6 wall 40 mm are credited to the width: 815 mm between the
            // offsets count as 855 and pass, while on another side they fall short of 850.
            const bool ownEnd = side == 1 && type6;
            const double width = to - from + (ownEnd ? 40.0 : 0.0);
            if (width >= 850.0 - kMm)
                continue;
            // The user is told the width of the whole side, so the offsets that from and to leave
            // out are added again.
            const double required =
                getEndOffset(side, 0) + 850.0 + (ownEnd ? c : getEndOffset(side, 1));
            mark(centreMark(m));
            noticeCorner(
                formatted("Die markierte Seite muss mindestens %.0f mm breit sein.\n\nBitte "
                          "korrigieren Sie die Vorwandgeometrie.",
                          required));
            remove(i);
        }

    // Pass 2: the left edge keeps clear of the corner profile or the wall's end.
    for (int i = static_cast<int>(modules.size()) - 1; i >= 0; --i) {
        const CIwBlocker& m = modules[static_cast<std::size_t>(i)];
        const bool left = (m.m_holdingProfiles & kHoldingLeft) != 0;
        // The gap is what remains after the demanded clearance; a negative one is the distance to
        // move. With from at 20 and a holding rail module at 200, 200 - 40 - 20 - 175 gives -35:
        // the message says 35 mm and the module moves 35 mm along the side, which brings the gap
        // to 0.
        double gap = m.m_left - 40.0 - from;
        if (m.m_holdingRail)
            gap -= kRailClearance;
        else if (!cornerProfileUsable && left)
            gap -= kCornerClearance;
        if (gap < -kMm) {
            const char* text = m.m_holdingRail
                                   ? "Das Modul liegt %.0f mm links zu nah im Bereich des "
                                     "Eckprofils."
                                   : "Das Modul liegt %.0f mm links außerhalb der "
                                     "Installationswand.";
            mark(origin);
            if (askYes(withQuestion(formatted(text, -gap)))) {
                moveModule(m.m_moduleId, direction * -gap, true);
                return false;
            }
            remove(i);
        } else if (cornerProfileUsable && left && gap > kMm && gap < kCornerClearance - kMm) {
            mark(origin);
            const int answer =
                cornerChoice(app::translate(CString("Das Modul liegt links zu nah im Bereich des "
                                                    "Eckprofils.") +
                                            kTooCloseChoice),
                             kCornerTitle);
            // With a gap of 60, answer 0 moves the module 60 mm back to the edge, where the
            // profile is shared, and answer 1 moves it 45 mm away, to the full 105. Both results
            // lie outside the range tested above, so the question does not come up again.
            if (answer == 0 || answer == 1) {
                moveModule(m.m_moduleId, direction * (answer == 0 ? -gap : kCornerClearance - gap),
                           true);
                return false;
            }
            remove(i);
        }
    }

    // Pass 3: the right edge likewise.
    const double toMarked = std::trunc(to);
    for (int i = static_cast<int>(modules.size()) - 1; i >= 0; --i) {
        const CIwBlocker& m = modules[static_cast<std::size_t>(i)];
        const bool right = (m.m_holdingProfiles & kHoldingRight) != 0;
        // Measured against the direction of the side, so the signs turn round: a negative gap
        // moves the module back, and sharing the profile (answer 0) moves it forward by the gap.
        double gap = to - (m.m_right + 40.0);
        if (m.m_holdingRail)
            gap -= kRailClearance;
        else if (!cornerProfileUsable && right)
            gap -= kCornerClearance;
        if (m.m_holdingRail && type6 && std::abs(from - c) > kEps)
            gap += 40.0;
        if (gap < -kMm) {
            const char* text = m.m_holdingRail
                                   ? "Das Modul liegt %.0f mm rechts zu nah im Bereich des "
                                     "Eckprofils."
                                   : "Das Modul liegt %.0f mm rechts außerhalb der "
                                     "Installationswand.";
            mark(origin + direction * toMarked);
            if (askYes(withQuestion(formatted(text, -gap)))) {
                moveModule(m.m_moduleId, direction * gap, true);
                return false;
            }
            remove(i);
        } else if (cornerProfileUsable && right && gap > kMm && gap < kCornerClearance - kMm) {
            mark(origin + direction * toMarked);
            const int answer =
                cornerChoice(app::translate(CString("Das Modul liegt rechts zu nah im Bereich des "
                                                    "Eckprofils.") +
                                            kTooCloseChoice),
                             kCornerTitle);
            if (answer == 0 || answer == 1) {
                moveModule(m.m_moduleId,
                           answer == 0 ? direction * gap : direction * -(kCornerClearance - gap),
                           true);
                return false;
            }
            remove(i);
        }
    }

    // Pass 4: the module sits neither too low nor too high in the wall.
    for (int i = static_cast<int>(modules.size()) - 1; i >= 0; --i) {
        const CIwBlocker& m = modules[static_cast<std::size_t>(i)];
        const double bottom = m.m_bottom - elevation;
        // Headroom below maxTop, negative when the module is too high. A holding rail module gets
        // 65 mm more, which takes it up to 40 mm below the top, less clad() unless the wall is
        // storey-high.
        double d = maxTop - m.m_top;
        if (m.m_holdingRail)
            d += 65.0;
        if (d >= -kMm) {
            // Negative by the amount the module sits too low. The bottom limit is 105 mm, 40 mm in
            // Montaro mode, and 10 mm more with a holding rail.
            double low = bottom - kCornerClearance;
            if (montaro)
                low += 65.0;
            if (m.m_holdingRail)
                low -= 10.0;
            if (low >= -kEps)
                continue;
            mark(centreMark(m));
            // Raising uses up headroom. A module 25 mm too low with 10 mm of headroom cannot be
            // raised; with 30 mm it can, and the choice is offered.
            if (d + low < -kMm) {
                noticeCorner(formatted("Das Modul sitzt %.0f mm zu niedrig in der "
                                       "Installationswand.\nEs lässt sich auch nicht hoch genug "
                                       "versetzen.\n\nBitte korrigieren Sie die Vorwandgeometrie.",
                                       std::abs(low)));
                remove(i);
                continue;
            }
            const int answer = cornerChoice(
                formatted("Das Modul sitzt %.0f mm zu niedrig in der "
                          "Installationswand.\nWählen Sie die Vorgehensweise zur "
                          "Korrektur:\n\nDas Modul ...\n1) ... inkl. Keramik passend nach "
                          "oben versetzen.\n2) ... ohne Keramik passend nach oben "
                          "versetzen.\n3) ... nicht berücksichtigen.",
                          std::abs(low)),
                kCornerTitle);
            if (answer == 0 || answer == 1) {
                // The last argument is true for the choice that takes the ceramics along.
                moveModule(m.m_moduleId, up * std::abs(low), answer == 0);
                return false;
            }
            remove(i);
            continue;
        }
        mark(centreMark(m));
        // Lowering by d must leave the bottom at 105 mm or more: 30 mm too high with the bottom at
        // 150 ends at 120 and is offered, from 120 it would end at 90 and is refused.
        if (bottom + d >= kCornerClearance - kEps) {
            const int answer = cornerChoice(
                formatted("Die Vorwandhöhe ist für dieses Modul %.0f mm zu "
                          "niedrig.\nWählen Sie die Vorgehensweise zur Korrektur:\n\nDas "
                          "Modul ...\n1) ... inkl. Keramik passend nach unten "
                          "versetzen.\n2) ... ohne Keramik passend nach unten "
                          "versetzen.\n3) ... nicht berücksichtigen.",
                          std::abs(d)),
                "");
            if (answer == 0 || answer == 1) {
                moveModule(m.m_moduleId, up * -std::abs(d), answer == 0);
                return false;
            }
            remove(i);
            continue;
        }
        noticeCorner(
            formatted("Die Vorwandhöhe ist für dieses Modul %.0f mm zu niedrig.\nDas Modul "
                      "lässt sich auch nicht tief genug versetzen.\n\nBitte korrigieren Sie "
                      "die Vorwandgeometrie.",
                      std::abs(d)));
        remove(i);
    }

    // Pass 5: the Montaro limits of a module with a holding rail.
    if (!montaro)
        return true;
    for (int i = static_cast<int>(modules.size()) - 1; i >= 0; --i) {
        const CIwBlocker& m = modules[static_cast<std::size_t>(i)];
        if (!m.m_holdingRail)
            continue;
        const double top = m.m_top - elevation;
        // A top of 1299 mm or more is measured against 1500, so the notice comes just above 1501
        // mm; 1520 is reported as 20 mm too high. The module is kept and the next check still runs
        // on it.
        const double limit = top >= 1300.0 - kMm ? 1500.0 : 1300.0;
        if (limit - top < -kMm) {
            mark(m.getCenter(0.0).transformedBy(m_toWorld));
            noticeCorner(
                formatted("Das Modul sitzt %.0f mm zu hoch.\nDer maximale Abstand zwischen der "
                          "Bodenschiene und\nder mittleren Horizontalschiene ist überschritten "
                          "(max. %.0f mm).",
                          top - limit, 650.0));
        }
        if (storeyHigh())
            continue;
        // The same headroom that pass 4 let through down to 0. Here a gap that is open but
        // narrower than 105 mm is refused: d = 80 gives e = -25, and 25 mm down restores 105.
        const double d = (m_topPt[2].z - c - 40.0) - m.m_top;
        const double e = d - kCornerClearance;
        if (d <= 0.0 || e >= -kMm)
            continue;
        const double bottom = m.m_bottom - elevation;
        // Lowering by -e has to leave the bottom about 50 mm above the storey's floor. For 25 mm a
        // bottom of 76 or less is too low, and the module is left out without a question.
        if (bottom - 50.0 <= -e + kMm) {
            noticeCorner(
                formatted("Die Vorwandhöhe passt konstruktiv nicht zum Modul.\nDer Abstand "
                          "%.0f mm zwischen der obersten Modulschiene\nund der obersten "
                          "horizontalen Schiene ist kleiner\nals ein Minimalmaß von %.0f "
                          "mm.\n\nBitte korrigieren Sie die Höhe der Installationswand.",
                          d, kCornerClearance));
            remove(i);
            continue;
        }
        mark(centreMark(m));
        if (askYes(formatted("Die Vorwandhöhe passt konstruktiv nicht zum Modul.\nDer Abstand "
                             "%.0f mm zwischen der obersten Modulschiene\nund der obersten "
                             "horizontalen Schiene ist kleiner\nals ein Minimalmaß von %.0f "
                             "mm.\n\nSoll das Modul um %.0f mm nach unten verschoben werden?",
                             d, kCornerClearance, -e))) {
            moveModule(m.m_moduleId, up * e, true);
            return false;
        }
        remove(i);
    }
    return true;
}

} // namespace bathsuite::construction
