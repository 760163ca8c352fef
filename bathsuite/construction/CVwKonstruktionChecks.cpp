// The module checks of a pre-wall construction: the modules placed in the wall must keep clear of
// the end verticals, of each other, of the floor and roof rails, face each other exactly on a
// partition wall and fit the wall's depth; every conflict is explained to the user, who moves the
// module or leaves it out of this construction.
#include "bathsuite/construction/CVwKonstruktion.h"

#include "bathsuite/app/ModuleGlobals.h"
#include "bathsuite/construction/internal/FrameGeometry.h"
#include "bathsuite/walls/CIWProduct.h"
#include "bathsuite/walls/CInstWandModulVariante.h"
#include "bathsuite/walls/CVorwand.h"
#include "bathsuite/walls/WallUtilities.h"

#include "platform/basekit/AdvMessageBox.h"
#include "platform/host/editor/AcEd.h"
#include "platform/mfc/CWnd.h"
#include "platform/win/WinUi.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace bathsuite::construction {
namespace {

using namespace frame;
using host::geom::Vector3d;

constexpr const char* kTitle = "Stavik-Konstruktion";

// A message text through the translation module, then formatted.
template <typename... Args> CString message(const char* text, Args... args)
{
    // Without arguments the translated text is returned as it stands, so a percent sign in it
    // stays plain text. With arguments it becomes the format string, so a translation has to keep
    // the placeholders in the number, kind and order of the German text.
    if constexpr (sizeof...(Args) == 0) {
        return app::translate(text);
    } else {
        CString result;
        result.Format(app::translate(text).GetString(), args...);
        return result;
    }
}

// The answer counts from 0: button "1" gives 0, button "2" gives 1. The callers name only the
// answers that move a module; any value past those ends in leaving the module out.
int choice(const CString& text, const char* buttons)
{
    return advMessageBox(text.GetString(), buttons, 0x20, kTitle, nullptr, nullptr);
}

bool askYesNo(const CString& text, UINT icon)
{
    return AfxMessageBox(text.GetString(), MB_YESNO | icon) == IDYES;
}

void notice(const CString& text)
{
    AfxMessageBox(text.GetString(), MB_ICONEXCLAMATION);
}

// The end-vertical texts by side and edge: front left, front right, back left, back right.
constexpr const char* kOutsideTexts[4] = {
    "Das Modul vorne links liegt %.0f mm außerhalb der Installationswand.\nSoll die Lage des "
    "Moduls automatisch korrigiert werden?",
    "Das Modul vorne rechts liegt %.0f mm außerhalb der Installationswand.\nSoll die Lage des "
    "Moduls automatisch korrigiert werden?",
    "Das Modul hinten links liegt %.0f mm außerhalb der Installationswand.\nSoll die Lage des "
    "Moduls automatisch korrigiert werden?",
    "Das Modul hinten rechts liegt %.0f mm außerhalb der Installationswand.\nSoll die Lage des "
    "Moduls automatisch korrigiert werden?",
};
// Shown when montaroMode is set, with the yes/no question appended. The index is 2 * side + edge,
// as for the texts above, so the order of the entries must stay the same in all three tables.
constexpr const char* kTooCloseTexts[4] = {
    "Das Modul vorne links liegt zu nah im Bereich des linken Eckprofils.",
    "Das Modul vorne rechts liegt zu nah im Bereich des rechten Eckprofils.",
    "Das Modul hinten links liegt zu nah im Bereich des linken Eckprofils.",
    "Das Modul hinten rechts liegt zu nah im Bereich des rechten Eckprofils.",
};
// The numbering inside these texts is tied to the answers handled in step 1: 0 moves the module
// onto the end vertical, 1 moves it clear of it, 2 drops it. Reordering the choices means changing
// those branches too.
constexpr const char* kTooCloseChoices[4] = {
    "Das Modul vorne links liegt zu nah im Bereich des linken Eckprofils.\n\nSoll das Modul... "
    "\n1) ...so verschoben werden, dass es das Eckprofil mitnutzt?\n2) ...weit genug vom "
    "Eckprofil weggeschoben werden?\n3) ...nicht berücksichtigt werden?",
    "Das Modul vorne rechts liegt zu nah im Bereich des rechten Eckprofils.\n\nSoll das "
    "Modul... \n1) ...so verschoben werden, dass es das Eckprofil mitnutzt?\n2) ...weit genug "
    "vom Eckprofil weggeschoben werden?\n3) ...nicht berücksichtigt werden?",
    "Das Modul hinten links liegt zu nah im Bereich des linken Eckprofils.\n\nSoll das "
    "Modul... \n1) ...so verschoben werden, dass es das Eckprofil mitnutzt?\n2) ...weit genug "
    "vom Eckprofil weggeschoben werden?\n3) ...nicht berücksichtigt werden?",
    "Das Modul hinten rechts liegt zu nah im Bereich des rechten Eckprofils.\n\nSoll das "
    "Modul... \n1) ...so verschoben werden, dass es das Eckprofil mitnutzt?\n2) ...weit genug "
    "vom Eckprofil weggeschoben werden?\n3) ...nicht berücksichtigt werden?",
};

bool isFrameElement(const CIwBlocker& r)
{
    return r.m_holdingRail;
}

// Index 0 is the left holding profile and 1 the right one, the same numbering as the edges in step
// 1.
bool bothHoldingProfiles(const CIwBlocker& r)
{
    return r.hasHoldingProfile(0) && r.hasHoldingProfile(1);
}

} // namespace

// The marker sits on the front plane (y = 0) or at the full wall depth, so of two modules facing
// each other the one meant is marked. The centre is in wall coordinates until m_toWorld is
// applied.
void CVwKonstruktion::markModule(const CIwBlocker& record, int side) const
{
    const double y = side == 0 ? 0.0 : m_vorwand->depth;
    walls::flashPointMarker(record.getCenter(y).transformedBy(m_toWorld), 1, 2, 5);
}

// A positive distance moves towards the right end of the wall. The module moves in the drawing
// while the record keeps its old edges, so a caller must either return at once or correct the
// record itself.
void CVwKonstruktion::moveAlongWall(const CIwBlocker& record, double distance) const
{
    moveModule(record.m_moduleId, Vector3d(distance, 0, 0).transformedBy(m_toWorld), true);
}

// Unlike the move along the wall, the vector is not turned by m_toWorld: up is the z axis of the
// drawing. A negative distance lowers the module. Without the group the module moves alone, which
// is the "ohne Keramik" choice.
void CVwKonstruktion::moveUp(const CIwBlocker& record, double distance, bool withGroup) const
{
    moveModule(record.m_moduleId, Vector3d(0, 0, distance), withGroup);
}

// The steps build on each other: each works on the lists as the earlier ones left them. Nearly
// every move ends the run with false, because the records no longer match the drawing and the
// remaining checks would use old positions. Leaving a module out only erases its record here, so
// the run goes on with the next one. Without a wall there is nothing to check and the result is
// true.
bool CVwKonstruktion::checkModules()
{
    if (!m_vorwand)
        return true;
    const walls::CVorwand& wall = *m_vorwand;
    const bool montaro = app::montaroMode() != 0;
    const bool partition = wall.wallKind == walls::InstWall::TRENNWAND;
    const CString question =
        CString("\n") + app::translate("Soll die Lage des Moduls automatisch korrigiert werden?");
    // Taken before any module is left out, so that step 6.4 can tell whether its list is still
    // complete.
    const std::size_t startCount[2] = {m_elements[0].size(), m_elements[1].size()};
    host::editor::acedRedraw(nullptr, 0);

    // 1. Clear of the end verticals.
    for (int side = 0; side < 2; ++side) {
        auto& list = m_elements[side];
        // L and R are where the frame of this side starts and ends along the wall: the bottom
        // corners drawn in by the end offsets. Mode -1 asks for the offset without the special
        // cases of the front rails.
        const double L = m_bottom[2 * side].x + floorEndOffset(side, 0, -1);
        const double R = m_bottom[2 * side + 1].x - floorEndOffset(side, 1, -1);
        for (int edge = 0; edge < 2; ++edge) {
            const int key = 2 * side + edge;
            // Runs backwards so that erasing an entry does not shift those still to be visited.
            for (std::size_t i = list.size(); i-- > 0;) {
                const CIwBlocker& r = list[i];
                // The clearance a module needs from the end vertical when it does not share it.
                // With montaroMode it depends on the holding rail, otherwise on a holding profile
                // at this edge; without one t is 0 and no position inside the wall is too close.
                const double t = montaro ? (r.m_holdingRail ? 175.0 : 105.0)
                                         : (r.hasHoldingProfile(edge) ? 105.0 : 0.0);
                // The distance the module may move inwards: g inside at the left edge, -d at the
                // right edge; `share` moves it onto the end vertical, `clear` t away from it.
                double share = 0.0;
                double clear = 0.0;
                bool outside = false;
                bool tooClose = false;
                double by = 0.0;
                if (edge == 0) {
                    const double g = (r.m_left - kRail) - L;
                    outside = g < -1.0;
                    // A module within 1 mm of the end vertical shares it, and one at t or beyond
                    // is clear of it; only the stretch between is refused. With t = 105 and g =
                    // 40, share is -40 (back onto the vertical) and clear is 65, which brings g to
                    // 105.
                    tooClose = g > 1.0 && g < t && std::fabs(g - t) > 1.0;
                    by = std::fabs(g);
                    share = -g;
                    clear = t - g;
                } else {
                    const double d = (r.m_right + kRail) - R;
                    outside = d > 1.0;
                    // The mirror image of the left edge, with d negative inside the wall. With t =
                    // 105 and d = -40, share is 40 (right, onto the vertical) and clear is -65,
                    // which brings d to -105.
                    tooClose =
                        !outside && !(std::fabs(d) <= kEps || d <= -t || std::fabs(d + t) <= 1.0);
                    by = d;
                    share = -d;
                    clear = -(d + t);
                }
                if (!outside && !tooClose)
                    continue;
                markModule(r, side);
                if (outside) {
                    const CString text = message(kOutsideTexts[key], by);
                    // The right end asks through the plain Windows box, and moves only onto the
                    // limit: no clearance is added on that side.
                    const bool yes =
                        edge == 0 ? askYesNo(text, MB_ICONEXCLAMATION)
                                  : MessageBoxW(nullptr, text.GetString(), kTitle, 0x34) == IDYES;
                    if (yes) {
                        moveAlongWall(r, edge == 0 ? clear : share);
                        return false;
                    }
                } else {
                    // The yes/no box offers no sharing of the end vertical, so its answers are
                    // mapped onto the numbers of the three-way choice: yes becomes 1 (move clear),
                    // no becomes 2 (leave out).
                    const int answer =
                        montaro
                            ? (askYesNo(message(kTooCloseTexts[key]) + question, MB_ICONQUESTION)
                                   ? 1
                                   : 2)
                            : choice(message(kTooCloseChoices[key]), "1;2;3");
                    if (answer == 0 || answer == 1) {
                        moveAlongWall(r, answer == 0 ? share : clear);
                        return false;
                    }
                }
                // Reached when the user declined the move; the right edge is then checked on the
                // shortened list.
                list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
            }
        }
    }

    // 2. Overlaps of neighbours within a list.
    for (int side = 0; side < 2; ++side) {
        auto& list = m_elements[side];
        // Only entries next to each other in the list are compared, so the check relies on the
        // list following the wall from left to right.
        for (std::size_t i = 0; i + 1 < list.size();) {
            const CIwBlocker& a = list[i];
            const CIwBlocker& b = list[i + 1];
            // Stacked means that one module lies wholly above the other, touching included. Such
            // modules may share a stretch of the wall, so an overlap along it is not yet a
            // conflict.
            const bool stacked = b.m_top < a.m_bottom || std::fabs(b.m_top - a.m_bottom) <= kEps ||
                                 b.m_bottom > a.m_top || std::fabs(b.m_bottom - a.m_top) <= kEps;
            const double gap = b.getLeft() - a.getRight();
            bool conflict = false;
            if (stacked) {
                // Stacked modules conflict where the holding profile of one would run through the
                // width of the other. With a from 0 to 500 and b from 100 to 600, b starts further
                // in, so a left holding profile of b, near 100, would cross a. The right edges are
                // compared only when the left ones agree; if both agree, the modules share their
                // verticals and there is no conflict.
                if (std::fabs(a.m_left - b.m_left) > kEps) {
                    const CIwBlocker& further = a.m_left > b.m_left ? a : b;
                    conflict = further.hasHoldingProfile(0);
                } else if (std::fabs(a.m_right - b.m_right) > kEps) {
                    const CIwBlocker& nearer = a.m_right < b.m_right ? a : b;
                    conflict = nearer.hasHoldingProfile(1);
                }
                conflict = conflict && gap < -1.0;
            } else {
                conflict = gap < -1.0;
            }
            if (!conflict) {
                ++i;
                continue;
            }
            markModule(a, side);
            const int n1 = static_cast<int>(i) + 1;
            const int n2 = n1 + 1;
            int answer = 0;
            if (stacked)
                answer = choice(
                    side == 0
                        ? message(
                              "Das markierte %i. Modul vorne überschneidet sich mit dem %i. "
                              "Modul.\nWählen Sie die Vorgehensweise zur Korrektur:\n\n1) Die "
                              "Module übereinander ausrichten.\n2) Das %i. Modul versetzen.\n3) "
                              "Das %i. Modul versetzen.\n4) Die Module nicht berücksichtigen.",
                              n1, n2, n1, n2)
                        : message(
                              "Das %i. Modul hinten überschneidet sich mit dem %i. "
                              "Modul.\n\nWählen Sie die Vorgehensweise zur Korrektur:\n\n1) Die "
                              "Module übereinander ausrichten.\n2) Das %i. Modul versetzen.\n3) "
                              "Das %i. Modul versetzen.\n4) Die Module nicht berücksichtigen.",
                              n1, n2, n1, n2),
                    "1;2;3;4");
            else
                answer = choice(side == 0
                                    ? message("Das markierte %i. Modul vorne überschneidet sich "
                                              "mit dem %i. Modul.\nWählen Sie die Vorgehensweise "
                                              "zur Korrektur:\n\n1) Das %i. Modul versetzen.\n2) "
                                              "Das %i. Modul versetzen.\n3) Die Module nicht "
                                              "berücksichtigen.",
                                              n1, n2, n1, n2)
                                    : message("Das %i. Modul hinten überschneidet sich mit dem %i. "
                                              "Modul.\nWählen Sie die Vorgehensweise zur "
                                              "Korrektur:\n\n1) Das %i. Modul versetzen.\n2) Das "
                                              "%i. Modul versetzen.\n3) Die Module nicht "
                                              "berücksichtigen.",
                                              n1, n2, n1, n2),
                                "1;2;3") +
                         1;
            // Aligning is offered for stacked modules only. The dialog for modules side by side
            // lacks that choice, so its answer was raised by one to use the same branches from
            // here on.
            if (answer == 0) {
                // Only b moves. The left edges are brought together when both modules have a left
                // holding profile, otherwise the right edges, so that the two can use one
                // vertical.
                const bool leftAligned = a.hasHoldingProfile(0) && b.hasHoldingProfile(0);
                moveAlongWall(b, leftAligned ? a.m_left - b.m_left : a.m_right - b.m_right);
                return false;
            }
            if (answer == 1) {
                // The gap is negative for an overlap, so its size is the distance needed. With a
                // gap of -30, a moves 30 to the left, or b 30 to the right in the next branch, and
                // the edges then touch.
                moveAlongWall(a, -std::fabs(gap));
                return false;
            }
            if (answer == 2) {
                moveAlongWall(b, std::fabs(gap));
                return false;
            }
            // Both modules of the pair go. The index stays, because the following pair has moved
            // up to it.
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i),
                       list.begin() + static_cast<std::ptrdiff_t>(i) + 2);
        }
    }

    // 3. Room between the floor rail and the roof rail.
    for (int side = 0; side < 2; ++side) {
        auto& list = m_elements[side];
        for (std::size_t i = 0; i < list.size();) {
            const CIwBlocker& r = list[i];
            const bool element = isFrameElement(r);
            // Elements with a holding rail are measured here only if they have both holding
            // profiles.
            if (element && !bothHoldingProfiles(r)) {
                ++i;
                continue;
            }
            // The height up to which a module may reach at one of its edges. Under a level rail an
            // element may use all of it, while other modules stay 65 mm below.
            auto usable = [&](double x, bool leftEdge) {
                double h = 0.0;
                double a = 0.0;
                roofRailHeightAt(x, side, h, a);
                if (std::fabs(a) <= kEps)
                    return element ? h : h - 65.0;
                // On a slope the edge on the module's higher side needs room for the sloped
                // connector: the left edge under a falling top, the right edge under a rising one.
                // At 30 degrees the half angle is 30 degrees, 61 / tan 30° is about 106, and with
                // the 44 the limit lies about 150 mm below the rail. The other edge may reach the
                // rail itself.
                if ((leftEdge && a < 0) || (!leftEdge && a > 0))
                    return h - 61.0 / std::tan((std::numbers::pi / 2 - std::fabs(a)) / 2) - 44.0;
                return h;
            };
            // A holding profile above or below the module takes another 105 mm on that side.
            const double topExtra = (r.m_holdingProfiles & kProfileAbove) ? 105.0 : 0.0;
            const double bottomExtra = (r.m_holdingProfiles & kProfileBelow) ? 105.0 : 0.0;
            // The free height above the module, negative when it stands too high. Both edges are
            // measured because a slope gives them different limits; the tighter one counts.
            const double over =
                std::min(usable(r.m_left, true), usable(r.m_right, false)) - r.m_top - topExtra;
            bool leaveOut = false;
            if (over >= -1.0) {
                // The height above the lowest allowed position. Without a holding profile below,
                // the bottom must lie at 105, with montaroMode at 40, and 10 higher for an
                // element. A Montaro element at 20 gives 20 - 105 + 65 - 10 = -30, so it has to
                // rise by 30.
                double below = r.m_bottom - 105.0 - bottomExtra;
                if (montaro)
                    below += 65.0;
                if (element)
                    below -= 10.0;
                if (below < 0 && std::fabs(below) > kEps) {
                    markModule(r, side);
                    // Raising the module uses up the room above it. If it has to rise by 30 and
                    // only 10 are free, the sum is -20 and no height fits, so no move is offered
                    // and the module is left out.
                    if (below + over < -1.0) {
                        MessageBoxW(nullptr,
                                    message("Das Modul sitzt %.0f mm zu niedrig in der "
                                            "Installationswand.\nEs lässt sich auch nicht hoch "
                                            "genug versetzen.\n\nBitte korrigieren Sie die "
                                            "Vorwandgeometrie.",
                                            std::fabs(below))
                                        .GetString(),
                                    kTitle, 0x30);
                        leaveOut = true;
                    } else {
                        const int answer = choice(
                            message(
                                "Das Modul sitzt %.0f mm zu niedrig in der "
                                "Installationswand.\nWählen Sie die Vorgehensweise zur "
                                "Korrektur:\n\nDas Modul ...\n1) ... inkl. Keramik passend nach "
                                "oben versetzen.\n2) ... ohne Keramik passend nach oben "
                                "versetzen.\n3) ... nicht berücksichtigen.",
                                std::fabs(below)),
                            "1;2;3");
                        if (answer == 0 || answer == 1) {
                            moveUp(r, std::fabs(below), answer == 0);
                            return false;
                        }
                        leaveOut = true;
                    }
                }
            } else {
                markModule(r, side);
                // The height of the module's bottom after lowering it by the excess, less the
                // profile below. With over = -40 and the bottom at 160 it is 120, enough for the
                // 105 asked for, so the move is offered.
                const double room = over + r.m_bottom - bottomExtra;
                if (room >= 105.0 || std::fabs(room - 105.0) <= kEps) {
                    const int answer = choice(
                        message("Die Vorwandhöhe ist für dieses Modul %.0f mm zu niedrig.\nWählen "
                                "Sie die Vorgehensweise zur Korrektur:\n\nDas Modul ...\n1) ... "
                                "inkl. Keramik passend nach unten versetzen.\n2) ... ohne Keramik "
                                "passend nach unten versetzen.\n3) ... nicht berücksichtigen.",
                                std::fabs(over)),
                        "1;2;3");
                    if (answer == 0 || answer == 1) {
                        moveUp(r, -std::fabs(over), answer == 0);
                        return false;
                    }
                } else {
                    MessageBoxW(nullptr,
                                message("Die Vorwandhöhe ist für dieses Modul %.0f mm zu "
                                        "niedrig.\nDas Modul lässt sich auch nicht tief genug "
                                        "versetzen.\n\nBitte korrigieren Sie die "
                                        "Vorwandgeometrie.",
                                        std::fabs(over))
                                    .GetString(),
                                kTitle, 0x30);
                }
                leaveOut = true;
            }
            if (leaveOut)
                list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
            else
                ++i;
        }
    }

    // 4. Modules facing each other on a partition wall.
    std::vector<std::pair<CIwBlocker, CIwBlocker>> pairs;
    if (partition) {
        auto& front = m_elements[0];
        auto& back = m_elements[1];
        for (std::size_t i = 0; i < front.size();) {
            bool removedFront = false;
            for (std::size_t j = 0; j < back.size(); ++j) {
                const CIwBlocker& a = front[i];
                const CIwBlocker& b = back[j];
                // An edge within 1 mm of an edge of the front module counts as aligned and is not
                // a crossing.
                auto strictlyInside = [&](double x) {
                    return x > a.m_left + 1.0 && x < a.m_right - 1.0;
                };
                double dd = 0.0;
                if (strictlyInside(b.m_left))
                    dd = b.m_left - a.m_left;
                // If both edges of the back module lie inside the front one, the right edge
                // decides. For a front module from 0 to 500 and a back one from 100 to 600 only
                // the left edge lies inside: dd is 100, and either the front module moves by 100
                // or the back one by -100.
                if (strictlyInside(b.m_right))
                    dd = b.m_right - a.m_right;
                if (std::fabs(dd) > kEps) {
                    markModule(a, 0);
                    const int answer = choice(
                        message("Zwei Module liegen %.0f mm versetzt zueinander gegenüber.\nDie "
                                "Konstruktion kann nur korrekt ausgeführt werden, wenn die "
                                "Module\nexakt gegenüber liegen, oder weit genug voneinander "
                                "entfernt sind.\nWählen Sie die Vorgehensweise zur "
                                "Korrektur:\n\n1) Das markierte Modul versetzen.\n2) Das "
                                "gegenüberliegende Modul versetzen.\n3) Die Module nicht "
                                "berücksichtigen.",
                                std::fabs(dd)),
                        "1;2;3");
                    if (answer == 0) {
                        moveAlongWall(a, dd);
                        return false;
                    }
                    if (answer == 1) {
                        moveAlongWall(b, -dd);
                        return false;
                    }
                    // Both references end with these erases, hence the break. The front index is
                    // not advanced, because the next front module has moved up to it.
                    back.erase(back.begin() + static_cast<std::ptrdiff_t>(j));
                    front.erase(front.begin() + static_cast<std::ptrdiff_t>(i));
                    removedFront = true;
                    break;
                }
                if (std::fabs(a.m_left - b.m_left) <= 1.0 &&
                    std::fabs(a.m_right - b.m_right) <= 1.0) {
                    // The pair holds copies of the records, so later erases from the two lists
                    // leave it intact for the depth check in step 5.
                    pairs.emplace_back(a, b);
                    // Entered in both directions, so the partner can be looked up from either
                    // module.
                    m_idMap[a.m_moduleId] = b.m_moduleId;
                    m_idMap[b.m_moduleId] = a.m_moduleId;
                }
            }
            if (!removedFront)
                ++i;
        }
    }

    // 5. The depth the modules need.
    {
        double req = montaro ? 100.0 : 80.0;
        // The requirement only grows through this, so the order of the modules does not matter.
        auto raise = [&req](double v) {
            if (v - req > kEps)
                req = v;
        };
        for (const auto& list : m_elements)
            for (const CIwBlocker& r : list) {
                if (!r.m_module)
                    continue;
                const auto& g = r.m_module->geometry;
                // The clear depth is taken from the geometry of each module. A pre-wall needs the
                // larger of entry 5 and entry 6 plus 40; the second counts only when entry 6 is
                // above 0.
                if (wall.wallKind == walls::InstWall::VORWAND) {
                    raise(g[5]);
                    if (g[6] > 0)
                        raise(40.0 + g[6]);
                } else if (partition) {
                    // On a partition wall entry 7 takes precedence. When it is zero, entry 5 and
                    // entry 6 plus 80 are used instead.
                    if (std::fabs(g[7]) <= kEps) {
                        raise(g[5]);
                        if (g[6] > 0)
                            raise(80.0 + g[6]);
                    } else {
                        double v = g[7];
                        // With the first top flag set, the ends decide: entry 8 if the two end
                        // flags differ, entry 9 if both are set. With neither set the value is 0,
                        // which leaves the requirement as it was.
                        if (wall.topBounded[0] != 0)
                            v = wall.endAdjoined[0] != wall.endAdjoined[1]             ? g[8]
                                : wall.endAdjoined[0] != 0 && wall.endAdjoined[1] != 0 ? g[9]
                                                                                       : 0.0;
                        raise(v);
                    }
                }
            }
        if (partition)
            for (const auto& [a, b] : pairs) {
                if (!a.m_module || !b.m_module)
                    continue;
                // Two modules back to back need the sum of their depths: 90 and 90 raise the
                // requirement to 180. With montaroMode the depth is looked up for the two article
                // numbers instead, and a failed lookup leaves it unchanged.
                if (!montaro) {
                    raise(a.m_module->geometry[5] + b.m_module->geometry[5]);
                } else {
                    double value = req;
                    if (walls::getModulEinbaumass(wall.topBounded[0] != 0 ? "T3" : "T2",
                                                  walls::getTextBeforeBar(a.m_module->getArtNr()),
                                                  walls::getTextBeforeBar(b.m_module->getArtNr()),
                                                  value))
                        req = value;
                }
            }
        // This is a notice only: no module is left out and the result stays true, since only the
        // depth of the wall can cure it.
        if (req > m_innerDepth) {
            // The requirement is counted without cladding, while the user enters the full wall
            // depth, so the message adds the cladding: once for a pre-wall, twice for a partition
            // wall. A requirement of 200 with 25 mm cladding on a partition wall is shown as 250.
            const int k = partition ? 2 : 1;
            notice(message("Die Installationswand erreicht nicht die erforderliche\nTiefe von %.0f "
                           "mm (inkl. Beplankung).\nBitte korrigieren Sie die Tiefe der "
                           "Installationswand.",
                           req + k * wall.claddingThickness));
        }
    }

    // 6. The frame elements of the Montaro system.
    if (montaro)
        for (int side = 0; side < 2; ++side)
            if (!checkMontaroElements(side, startCount[side]))
                return false;

    host::editor::acedRedraw(nullptr, 0);
    return true;
}

// Called for one side at a time, after the general checks; startCount is the length of the list
// before any of them ran. The order inside matters: tops are matched first, then heights and
// spacing are checked on the corrected records. Like checkModules it returns false after a move
// that needs a new initialisation, and true when modules were only left out.
bool CVwKonstruktion::checkMontaroElements(int side, std::size_t startCount)
{
    const walls::CVorwand& wall = *m_vorwand;
    auto& list = m_elements[side];

    // 6.1 Neighbouring elements of different holding kinds share the higher top.
    for (std::size_t i = 0; i + 1 < list.size(); ++i) {
        CIwBlocker& a = list[i];
        CIwBlocker& b = list[i + 1];
        if (!isFrameElement(a) || !isFrameElement(b) || a.m_holdingProfiles == b.m_holdingProfiles)
            continue;
        // "Lower" refers to the value of the holding flags, not to the height in the wall. This
        // element takes over the top of its neighbour, so diff may be negative and the element
        // then moves down.
        CIwBlocker& lower = a.m_holdingProfiles < b.m_holdingProfiles ? a : b;
        const CIwBlocker& other = &lower == &a ? b : a;
        const double diff = other.m_top - lower.m_top;
        if (std::fabs(diff) > 1.0) {
            // The record is shifted together with the module in the drawing. That keeps the two in
            // step, so this is a move after which the check can go on without a new
            // initialisation.
            lower.m_top += diff;
            lower.m_bottom += diff;
            moveUp(lower, diff, false);
        }
    }

    // 6.2 Element heights under the middle rail and under the roof rail.
    for (std::size_t i = list.size(); i-- > 0;) {
        const CIwBlocker& r = list[i];
        if (!isFrameElement(r) || !bothHoldingProfiles(r))
            continue;
        // The highest allowed top depends on the height of the holding rail. For a rail height of
        // 1120 the limit is 1300, so a top at 1340 gives d = -40 and the element has to come down
        // by 40.
        const double limit = r.getHoldingRailHeight() >= 1300 ? 1500.0 : 1300.0;
        const double d = limit - r.m_top;
        if (d < -1.0) {
            markModule(r, side);
            const int answer = choice(
                message("Das Modul sitzt %.0f mm zu hoch. Der maximale Abstand zwischen der "
                        "Bodenschiene\nund der mittleren Horizontalschiene ist überschritten (max. "
                        "%.0f mm).\nWählen Sie die Vorgehensweise zur Korrektur:\n\nDas Modul "
                        "...\n1) ... inkl. Keramik passend nach unten versetzen.\n2) ... ohne "
                        "Keramik passend nach unten versetzen.\n3) ... nicht berücksichtigen.",
                        std::fabs(d), 650.0),
                "1;2;3");
            if (answer == 0 || answer == 1) {
                moveUp(r, -std::fabs(d), answer == 0);
                return false;
            }
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        if (wall.topBounded[0] != 0)
            continue;
        double h = 0.0;
        double a = 0.0;
        roofRailHeightAt((r.m_left + r.m_right) / 2, side, h, a);
        // The space between the element and the roof rail at its centre, which must be at least
        // 105. A gap of 65 gives a shortfall of -40. If roofRailHeightAt leaves the height at 0,
        // the gap is not positive and nothing is reported.
        const double gap = h - r.m_top;
        const double shortfall = gap - 105.0;
        const double room = r.m_bottom - 50.0;
        if (gap > 0 && shortfall < -1.0) {
            markModule(r, side);
            // Lowering must leave the bottom above 50. With a shortfall of -40, a bottom at 80 has
            // only 30 to give, so the element is left out after a notice; a bottom at 120 has 70,
            // and the move is offered. Room that matches the need within 1 mm does not count as
            // enough.
            if (room <= -shortfall || std::fabs(room + shortfall) <= 1.0) {
                notice(message("Die Vorwandhöhe passt konstruktiv nicht zum Modul.\nDer Abstand "
                               "%.0f mm zwischen der obersten Modulschiene\nund der obersten "
                               "horizontalen Schiene ist kleiner\nals ein Minimalmaß von %.0f "
                               "mm.\n\nBitte korrigieren Sie die Höhe der Installationswand.",
                               gap, 105.0));
                list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
            } else if (askYesNo(message("Die Vorwandhöhe passt konstruktiv nicht zum Modul.\nDer "
                                        "Abstand %.0f mm zwischen der obersten Modulschiene\nund "
                                        "der obersten horizontalen Schiene ist kleiner\nals ein "
                                        "Minimalmaß von %.0f mm.\n\nSoll das Modul um %.0f mm nach "
                                        "unten verschoben werden?",
                                        gap, 105.0, -shortfall),
                                MB_ICONEXCLAMATION)) {
                // The shortfall is negative here, so this lowers the element.
                moveUp(r, shortfall, true);
                return false;
            } else {
                list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
            }
        }
    }

    // 6.3 Spacing of neighbours.
    for (std::size_t i = 0; i + 1 < list.size();) {
        const CIwBlocker& a = list[i];
        const CIwBlocker& b = list[i + 1];
        const bool ea = isFrameElement(a);
        const bool eb = isFrameElement(b);
        // Pairs that need no spacing: two of the same sort with different holding flags, which
        // stand together on purpose as in step 6.4, and modules lying wholly above one another.
        if ((ea == eb && a.m_holdingProfiles != b.m_holdingProfiles) || a.m_bottom > b.m_top ||
            b.m_bottom > a.m_top) {
            ++i;
            continue;
        }
        // The clear distance after taking 20 mm off beside each module. With a ending at 1000 and
        // b starting at 1160 it is 120: enough for a required 105, but 55 short of the 175 asked
        // for between two elements.
        const double base = (b.m_left - 20.0) - (a.m_right + 20.0);
        double t = ea && eb ? 175.0 : 105.0;
        if (ea != eb) {
            const bool frameArticle =
                (a.m_module && isFrameModuleArticle(a.m_module->getArtNr(), -1)) ||
                (b.m_module && isFrameModuleArticle(b.m_module->getArtNr(), -1));
            if (!frameArticle) {
                double h = 0.0;
                double angle = 0.0;
                roofRailHeightAt(b.m_left - 20.0, side, h, angle);
                // For an element beside another module, neither of them a frame article, the
                // smaller distance is enough only if both tops end more than 1 mm below the roof
                // rail. Otherwise the pair is spaced like two elements.
                t = h - a.m_top > 1.0 && h - b.m_top > 1.0 ? 105.0 : 175.0;
            }
        }
        const double gap = base - t;
        if (gap >= -1.0) {
            ++i;
            continue;
        }
        markModule(b, side);
        const int answer = choice(
            message("Zwei Module liegen %.0f mm zu nah zueinander.\nWählen Sie die Vorgehensweise "
                    "zur Korrektur:\n\n1) Das markierte Modul nach rechts versetzen.\n2) Das "
                    "Nachbarmodul nach links versetzen.\n3) Die Module nicht berücksichtigen.",
                    std::fabs(gap)),
            "1;2;3");
        if (answer == 0) {
            moveAlongWall(b, std::fabs(gap));
            return false;
        }
        if (answer == 1) {
            moveAlongWall(a, -std::fabs(gap));
            return false;
        }
        // Only b leaves the list. The index stays, so a is compared with the module that follows.
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(i) + 1);
    }

    // 6.4 Support-grip fixings beside 1120 elements.
    if (list.size() == startCount) {
        // Runs only if no module of this side was left out, since a missing neighbour would make a
        // correct sequence look wrong.
        for (std::size_t i = 0; i < list.size(); ++i) {
            const CIwBlocker& r = list[i];
            if (!isFrameElement(r) || (r.m_holdingProfiles != 4 && r.m_holdingProfiles != 2))
                continue;
            const CIwBlocker* neighbour = nullptr;
            // The flag value 4 calls for a partner on the left, 2 for one on the right. At the end
            // of the list the neighbour stays null, which is reported as a wrong order.
            if (r.m_holdingProfiles == 4 && i > 0)
                neighbour = &list[i - 1];
            if (r.m_holdingProfiles == 2 && i + 1 < list.size())
                neighbour = &list[i + 1];
            const char* text = nullptr;
            if (!neighbour || !bothHoldingProfiles(*neighbour))
                text =
                    "Ein Befestigungs-Element für Stützgriffe wird in einer falschen Reihenfolge "
                    "verwendet.";
            else if (neighbour->getHoldingRailHeight() != 1120)
                text = "Ein Befestigungs-Element für Stützgriffe kann nur in Kombination mit "
                       "Elementen mit einer Höhe von 1120 mm verwendet werden.";
            if (!text)
                continue;
            markModule(r, side);
            notice(message(text));
            // Ends the loop after the first find, because the shortened list no longer shows the
            // original neighbours.
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
    }

    // 6.5 Elements of one wall share their height.
    for (std::size_t i = 0; i + 1 < list.size(); ++i) {
        const CIwBlocker& a = list[i];
        const CIwBlocker& b = list[i + 1];
        // Compares tops, not heights: elements next to each other whose tops lie more than 1 mm
        // apart are refused. The right one is left out and the loop ends, so at most one element
        // per side goes here.
        if (isFrameElement(a) && isFrameElement(b) && std::fabs(a.m_top - b.m_top) > 1.0) {
            markModule(b, side);
            notice(message("Elemente mit unterschiedlichen Bauhöhen können nicht in einer "
                           "Installationswand kombiniert werden."));
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i) + 1);
            break;
        }
    }
    return true;
}

} // namespace bathsuite::construction
