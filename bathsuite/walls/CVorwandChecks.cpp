// The pre-wall's rules of the rail system: kinks, length, height, depth, pre-assembly and
// openings, each with its message.
#include "bathsuite/walls/CVorwand.h"

#include "bathsuite/app/ModuleGlobals.h"
#include "bathsuite/app/SettingsDefinitions.h"
#include "bathsuite/walls/WallConstants.h"

#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/frame3d/tvxLayerPartManagers.h"
#include "platform/frame3dui/OptionalMessages.h"
#include "platform/mfc/CWnd.h"
#include "platform/win/WinUi.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <numbers>
#include <optional>

namespace bathsuite::walls {
namespace {

// Kinks keep this distance from the ends and from each other.
constexpr double kMinKinkDistance = 150.0;
// An opening under a sloping top keeps this distance from it.
constexpr double kSlopeClearance = 200.0;
// Applies to width and height alike, and is tested after the height has been clipped to the top
// limit, so clipping can make an opening too small.
constexpr double kMinOpeningSize = 200.0;

// Together with above and equal this makes the limits tolerant: a value within kEps of a limit
// counts as keeping it. A measure that lies exactly on its minimum or maximum therefore passes.
bool below(double value, double limit)
{
    return value < limit - kEps;
}

bool above(double value, double limit)
{
    return value > limit + kEps;
}

// Also decides whether a run of the top counts as level, which in turn decides whether an opening
// in it may be open at the top.
bool equal(double a, double b)
{
    return std::abs(a - b) <= kEps;
}

void warn(const CString& text)
{
    AfxMessageBox(text.GetString(), MB_ICONEXCLAMATION);
}

// The German text is both the key for the translation and the format string. A translated text has
// to keep the same single floating-point placeholder, because the value is passed to Format
// unchecked.
CString formatted(const char* text, double value)
{
    CString out;
    out.Format(app::translate(text).GetString(), value);
    return out;
}

// As above, but the translation needs two floating-point placeholders in the order of a and b.
CString formatted(const char* text, double a, double b)
{
    CString out;
    out.Format(app::translate(text).GetString(), a, b);
    return out;
}

// The finished floor's height over the raw floor of the current storey.
double floorBuildUp()
{
    // Without level data the build-up counts as 0, and the height messages then show the raw-floor
    // limits unchanged.
    const auto levels = tvxGeschossManager::instance().getCurGeschossHoehenMM();
    return levels ? (*levels)[1] - (*levels)[0] : 0.0;
}

} // namespace

// Stops at the first rule that fails, so later rules give no message. The order matters:
// checkDepth may rewrite topRise, which checkHeight has read before and checkPrefabrication reads
// afterwards. The openings are not part of this check; checkOpenings handles them.
bool CVorwand::check()
{
    return checkKinks() && checkLength() && checkHeight() && checkDepth() && checkPrefabrication();
}

// Only types 1 and 2 have kinks. In type 1 the top runs from height1 at the start over height3 at
// the kink to height2 at the end; in type 2 it runs height1, height3, height4, height2. Positions
// are measured from the start against fullLength.
bool CVorwand::checkKinks()
{
    if (wallType != 1 && wallType != 2)
        return true;
    const double L = fullLength;
    const double k1 = kink1Position;
    const double k2 = kink2Position;
    const double h1 = height1, h2 = height2, h3 = height3, h4 = height4;
    const char* firstTooClose =
        "Der Abstand zum ersten Firstpunkt muss mindestens %.0f mm betragen!";
    if (wallType == 1) {
        if (below(k1, kMinKinkDistance)) {
            warn(formatted(firstTooClose, kMinKinkDistance));
            return false;
        }
        // A kink exactly at the end means a wall that merely slopes from one end to the other, so
        // that case gets a longer message pointing to the plain form.
        if (below(L - k1, kMinKinkDistance)) {
            if (equal(L - k1, 0.0))
                warn(formatted("Der Abstand vom ersten Firstpunkt zum Ende der Vorwand muss "
                               "mindestens %.0f mm betragen!\n\nVorwände mit links und rechts "
                               "unterschiedlichen Höhen erstellen Sie mit 'Vorwand', nicht mit "
                               "'Dachform1'.",
                               kMinKinkDistance));
            else
                warn(formatted("Der Abstand vom ersten Firstpunkt zum Ende der Vorwand muss "
                               "mindestens %.0f mm betragen!",
                               kMinKinkDistance));
            return false;
        }
        if (above(h1, h3) || above(h2, h3)) {
            warn(
                app::translate("Der Firstpunkt muss mindestens die Höhe des Anfangs bzw. des Endes "
                               "der Vorwand haben."));
            return false;
        }
        // With all three heights equal there is no kink at all. One level side is allowed as long
        // as the other side falls.
        if (equal(h3, h1) && equal(h3, h2)) {
            warn(
                app::translate("Der Firstpunkt muss mindestens auf einer Seite höher als die Enden "
                               "der Vorwand sein."));
            return false;
        }
    } else {
        if (below(k1, kMinKinkDistance)) {
            warn(formatted(firstTooClose, kMinKinkDistance));
            return false;
        }
        if (below(k2 - k1, kMinKinkDistance)) {
            warn(formatted("Der Abstand vom ersten zum zweiten Firstpunkt muss mindestens "
                           "%.0fmm betragen!",
                           kMinKinkDistance));
            return false;
        }
        if (below(L - k2, kMinKinkDistance)) {
            warn(formatted("Der Abstand vom zweiten Firstpunkt zum Ende der Vorwand muss "
                           "mindestens %.0fmm betragen!",
                           kMinKinkDistance));
            return false;
        }
        if (above(h1, h3) || above(h2, h4)) {
            warn(app::translate("Firstpunkte müssen mindestens die Höhe des Anfangs bzw. des Endes "
                                "der Vorwand haben."));
            return false;
        }
        // Refused when both outer runs are level, whatever the middle run does: heights 2000,
        // 2000, 2500, 2500 from start to end fail here.
        if (equal(h3, h1) && equal(h4, h2)) {
            warn(
                app::translate("Der Firstpunkt muss mindestens auf einer Seite höher als die Enden "
                               "der Vorwand sein."));
            return false;
        }
        // The rules above keep k2 and L - k1 at 300 mm at least.
        const double lineAtK1 = (h4 - h1) / k2 * k1 + h1;
        // lineAtK1 is the height at the first kink of a straight line from the start to the second
        // kink; a lower kink would make a hollow in the top. With height1 1000, height4 2000, k1
        // 500 and k2 1000 the line is at 1500, so a height3 of 1400 is refused. The 1 mm added in
        // the message keeps the rounded figure from falling below the line.
        if (above(lineAtK1, h3)) {
            warn(formatted("Der erste Firstpunkt muss mindestens %.0fmm hoch sein.", lineAtK1 + 1));
            return false;
        }
        // The mirrored rule, along the line from the wall's end to the first kink. With L 4000, k1
        // 1000, k2 3000, height3 2500 and height2 1000 it gives 1500 / 3000 * 1000 + 1000 = 1500
        // as the least height4. openingTopLimit relies on both rules when it looks only at an
        // opening's two edges.
        const double lineAtK2 = (h3 - h2) / (L - k1) * (L - k2) + h2;
        if (above(lineAtK2, h4)) {
            warn(
                formatted("Der zweite Firstpunkt muss mindestens %.0fmm hoch sein.", lineAtK2 + 1));
            return false;
        }
    }
    // A notice only: slanted ends on a kinked wall make the parts list approximate, but the kinks
    // still pass.
    if (std::abs(startExtension) > 0.1 || std::abs(endExtension) > 0.1)
        warn(app::translate(
            "Aufgrund der Komplexität dieser Dachkonstruktion mit schrägem "
            "Wandanschluss\nist die Komplettierung und der Massenauszug dieser Wand "
            "nur als Anhaltswert\nzu verstehen. Ebenso verliert die Positionsliste der "
            "Stabkonstruktion ihre Gültigkeit!"));
    return true;
}

// The wall counts as room-high only when every run of its top is bounded. The wall form decides
// which elements of topBounded are in use.
bool CVorwand::isRoomHigh() const
{
    switch (wallType) {
    case 0:
    case 4:
        return topBounded[0] != 0;
    case 1:
        return topBounded[0] != 0 && topBounded[1] != 0;
    case 2:
        return topBounded[0] != 0 && topBounded[1] != 0 && topBounded[2] != 0;
    // This form keeps its flag in the second element, and checkHeight reads it from there too.
    case 3:
        return topBounded[1] != 0;
    default:
        return false;
    }
}

// An end whose condition is 0 is free. Each free end costs one cladding thickness, which
// checkLength adds to its limits and checkPrefabrication takes off the frame length.
int CVorwand::freeEndCount() const
{
    return (startCondition == 0 ? 1 : 0) + (endCondition == 0 ? 1 : 0);
}

// The base limits are 210 and 5000 mm plus the cladding of the free ends. With 25 mm cladding and
// two free ends a wall may measure 260 to 5050 mm.
bool CVorwand::checkLength()
{
    const double c = claddingThickness;
    const int freeEnds = freeEndCount();
    double maximum = 5000.0 + c * freeEnds;
    const double minimum = 210.0 + c * freeEnds;
    // For a partition with intermediate stiffening these figures replace the maximum, cladding
    // included. With an unbounded top and at least one end that is not free, the general maximum
    // stays.
    if (wallKind == InstWall::TRENNWAND && intermediateStiffening != 0) {
        if (topBounded[0] == 0) {
            if (freeEnds == 2)
                maximum = 1000.0;
        } else {
            maximum = 4000.0;
        }
    }
    // An end extension can lengthen or shorten the wall along a slanted end. Positive ones go into
    // the longest measure and negative ones into the shortest: length 3000 with extensions 200 and
    // -100 gives 3200 and 2900. The minimum is held against the shortest, the maximum against the
    // longest.
    double longest = length;
    double shortest = length;
    for (const double extension : {startExtension, endExtension}) {
        if (extension > kEps)
            longest += extension;
        else
            shortest += extension;
    }
    const bool roomHigh = isRoomHigh();
    CString header;
    if (wallKind == InstWall::VORWAND)
        header = app::translate(roomHigh ? "Prüfung Konstruktionslänge raumhohe Vorwand:\n\n"
                                         : "Prüfung Konstruktionslänge teilhohe Vorwand:\n\n");
    else
        header =
            app::translate(roomHigh ? "Prüfung Konstruktionslänge raumhohe freistehende Wand:\n\n"
                                    : "Prüfung Konstruktionslänge teilhohe freistehende Wand:\n\n");
    if (below(shortest, minimum)) {
        warn(header + formatted("Die minimale Wandlänge (inkl. Schrägen) von %.0f mm ist "
                                "unterschritten!\n",
                                minimum));
        return false;
    }
    if (above(longest, maximum)) {
        warn(header + formatted("Die maximale Wandlänge (inkl. Schrägen) von %.0f mm ist "
                                "überschritten!\n",
                                maximum));
        return false;
    }
    return true;
}

// Collects the characteristic heights of the wall form, each with the flag saying whether the top
// is bounded there, and tests them in turn. A breach of the minimum or maximum ends the loop and
// fails the check; the other messages leave the result true.
bool CVorwand::checkHeight()
{
    // One height of the top with the topBounded element that applies to it; a flag of 0 means the
    // top is free there.
    struct HeightPoint {
        double height;
        int flag;
    };
    std::vector<HeightPoint> points;
    switch (wallType) {
    case 0:
    case 4:
        // With equal end heights one point is enough, and the rise across the depth is added to
        // get the highest edge. With different end heights both ends are tested without the rise.
        if (equal(height1, height2))
            points = {{height1 + topRise, topBounded[0]}};
        else
            points = {{height1, topBounded[0]}, {height2, topBounded[0]}};
        break;
    case 1:
        points = {{height1, topBounded[0]}, {height2, topBounded[1]}, {height3, topBounded[1]}};
        break;
    case 2:
        points = {{height1, topBounded[0]},
                  {height2, topBounded[1]},
                  {height3, topBounded[1]},
                  {height4, topBounded[2]}};
        break;
    case 3:
        points = {{height1 + topRise, topBounded[1]}};
        break;
    default:
        // A form without height points has nothing to test and passes.
        return true;
    }
    const double c = claddingThickness;
    // Heights are compared from the raw floor, while the messages speak of the finished floor, so
    // limits are shown less F. With 25 mm cladding and F 100 the minimum is 235 and the message
    // says 135.
    const double F = floorBuildUp();
    const bool preWall = wallKind == InstWall::VORWAND;
    const bool montaro = app::montaroMode() != 0;
    const double minimum = c + 210.0;
    // Set by the first unbounded point of a partition and kept for the points after it, so it must
    // live outside the loop.
    bool recommendedFromHere = false;
    bool error = false;
    CString message;
    for (const HeightPoint& point : points) {
        CString header;
        if (preWall)
            header =
                app::translate(point.flag != 0 ? "Prüfung Konstruktionshöhe raumhohe Vorwand:\n\n"
                                               : "Prüfung Konstruktionshöhe teilhohe Vorwand:\n\n");
        else
            header = app::translate(
                point.flag != 0 ? "Prüfung Konstruktionshöhe raumhohe freistehende Wand:\n\n"
                                : "Prüfung Konstruktionshöhe teilhohe freistehende Wand:\n\n");
        double maximum = 0.0;
        std::optional<double> recommended;
        // A pre-wall's maximum depends on the wall as a whole, through the inner depth and the
        // first top flag, and not on the flag of the single point. The partition branches below
        // use the point's own flag.
        if (preWall && !montaro)
            maximum = getInnerDepth() > 145.0 + kEps || topBounded[0] != 0 ? 5080.0 : c + 1500.0;
        else if (preWall)
            maximum = topBounded[0] != 0 ? 4000.0 : c + 4000.0;
        else if (!montaro) {
            maximum = 4000.0;
            // From this point on the recommended height applies, also to later points whose top is
            // bounded. It adds the floor build-up, so the message shows 1500 mm plus cladding over
            // the finished floor.
            if (point.flag == 0)
                recommendedFromHere = true;
            if (recommendedFromHere)
                recommended = F + 1500.0 + c;
        } else {
            maximum = point.flag != 0 ? 4000.0 : (freeEndCount() == 2 ? c + 1500.0 : c + 2000.0);
        }

        // Without a storey the room height is unknown, and no wall is higher than it.
        if (roomHeight > 0.0 && above(point.height, roomHeight)) {
            // The error flag stays false, so exceeding the room height is reported but does not
            // fail the check. The loop ends here, and the limits are not applied to this or any
            // later point.
            message =
                header + formatted("Vorwand ist höher als die Raumhöhe (%.0f mm)!", roomHeight);
            break;
        }
        // Shown at once and separately from the message collected for the end; it has no influence
        // on the result.
        if (montaro && !preWall && point.flag == 0 && above(point.height, c + 1500.0))
            OptionalMessages::ShowMessage(
                MB_ICONINFORMATION, "OSB-Platte",
                header + app::translate("Ab einer Trennwandhöhe von 1500 mm ist zusätzlich eine "
                                        "OSB-Platte (15 mm) als Beplankung erforderlich."));
        // The message holds the finding of one point at a time, so at most one collected box
        // appears after the loop.
        message.Empty();
        if (below(point.height, minimum)) {
            message = header + formatted("Die minimale Wandhöhe (inkl. Beplankung von OKFFB) von "
                                         "%.0f mm ist unterschritten!\n",
                                         minimum - F);
            error = true;
            break;
        }
        if (above(point.height, maximum)) {
            message = header + formatted("Die maximale Wandhöhe (inkl. Beplankung von OKFFB) von "
                                         "%.0f mm ist überschritten!\n",
                                         maximum - F);
            error = true;
            break;
        }
        // A recommendation, not a limit: error stays false and the loop goes on to the next point.
        if (recommended && above(point.height, *recommended))
            message =
                header +
                formatted("Die empfohlene maximale Wandhöhe (inkl. Beplankung von OKFFB) "
                          "von %.0f mm ist überschritten!\n",
                          *recommended - F) +
                app::translate("Bitte setzen sie sich mit Talvo in Verbindung, um eine Lösung "
                               "auszuarbeiten.");
    }
    if (!message.IsEmpty())
        warn(message);
    return !error;
}

// Tests the depth including cladding and, for a cross slope above 45 degrees, also settles topRise
// and flatTopDepth. It therefore changes the wall, and those two members can be changed even when
// it returns false.
bool CVorwand::checkDepth()
{
    const double c = claddingThickness;
    const double D = depth;
    const bool partition = wallKind == InstWall::TRENNWAND;
    const bool montaro = app::montaroMode() != 0;
    // A partition counts the cladding twice, a pre-wall once. With 25 mm cladding the maximum is
    // 550 mm for a partition and 525 mm for a pre-wall, or 100 mm more in each case when
    // montaroMode is set.
    const double c2 = partition ? 2.0 * c : c;
    const double maximum = c2 + (montaro ? 600.0 : 500.0);
    if (above(D, maximum)) {
        warn(formatted("Konstruktionsfehler:\n\nDie maximale Wandtiefe (inkl. Beplankung) von "
                       "%.0f mm ist überschritten!",
                       maximum));
        return false;
    }
    // Pre-assembly needs 145 mm besides the cladding. This is tested before the general minimum of
    // 80 mm so that the user reads the stricter figure.
    if (prefabricated != 0) {
        if (partition && below(D, 2.0 * c + 145.0)) {
            warn(formatted("Konstruktionsfehler:\n\nDie minimale Wandtiefe für Trennwände mit "
                           "Vormontage (inkl. Beplankung) von %.0f mm ist unterschritten!",
                           2.0 * c + 145.0));
            return false;
        }
        if (!partition && below(D, c + 145.0)) {
            warn(formatted("Konstruktionsfehler:\n\nDie minimale Wandtiefe für Vorwände mit "
                           "Vormontage (inkl. Beplankung) von %.0f mm ist unterschritten!",
                           c + 145.0));
            return false;
        }
    }
    // Here the first top flag alone decides that the partition counts as half-high. The 220 mm
    // figure applies only when montaroMode and pre-assembly come together.
    if (partition && topBounded[0] == 0) {
        const double minimum = montaro && prefabricated != 0 ? 2.0 * c + 220.0 : 2.0 * c + 80.0;
        if (below(D, minimum)) {
            warn(formatted("Konstruktionsfehler:\n\nDie minimale Wandtiefe für halbhohe "
                           "Raumtrenner (inkl. Beplankung) von %.0f mm ist unterschritten!",
                           minimum));
            return false;
        }
    } else if (partition) {
        if (below(D, 2.0 * c + 80.0)) {
            warn(formatted("Konstruktionsfehler:\n\nDie minimale Wandtiefe für Trennwände "
                           "(inkl. Beplankung) von %.0f mm ist unterschritten!",
                           2.0 * c + 80.0));
            return false;
        }
    } else if (below(D, c + 80.0)) {
        warn(formatted("Konstruktionsfehler:\n\nDie minimale Wandtiefe für Installationswände "
                       "(inkl. Beplankung) von %.0f mm ist unterschritten!\n",
                       c + 80.0) +
             app::translate("Bitte setzen sie sich mit Talvo in Verbindung, um eine Lösung "
                            "auszuarbeiten."));
        return false;
    }
    // A top this steep does not run over the whole depth: it climbs by topRise and leaves
    // flatTopDepth level. Both are linked through the slope, level part = depth - rise / tan, and
    // the level part must keep at least 130 mm.
    if (above(crossSlope, std::numbers::pi / 4.0)) {
        if (topRise < 100.0)
            topRise = 100.0;
        const double t = std::tan(crossSlope);
        // Adding 0.5 before floor rounds to the nearest whole millimetre. At 60 degrees, depth 200
        // and rise 150 this gives 200 - 86.6 = 113, which is under 130.
        flatTopDepth = std::floor(D - topRise / t + 0.5);
        // Tries again with the smallest rise of 100 mm, which leaves the widest level part. In the
        // same example 200 - 57.7 gives 142, which is enough.
        if (flatTopDepth < 130.0)
            flatTopDepth = std::floor(D - 100.0 / t + 0.5);
        if (flatTopDepth < 130.0) {
            // The level part grows one to one with the depth, so the missing millimetres are
            // simply added to the depth. At 60 degrees and depth 180 the level part is 122, and
            // the message asks for 130 - 122 + 180 = 188.
            warn(formatted("Konstruktionsfehler:\n\nDie Wandtiefe muss bei %.0f° Neigung "
                           "mindestens %.0f mm betragen.",
                           crossSlope * 180.0 / std::numbers::pi, 130.0 - flatTopDepth + D));
            return false;
        }
        // The rise is computed again from the rounded level part so that both fit the slope
        // exactly: 58 * tan 60 gives about 100.5 mm instead of 100.
        topRise = (D - flatTopDepth) * t;
    }
    return true;
}

// Refuses forms and shapes that cannot be pre-assembled, then compares the bare frame with the
// size limits from the settings. Walls without pre-assembly pass at once.
bool CVorwand::checkPrefabrication()
{
    if (prefabricated == 0)
        return true;
    if (wallType != 0) {
        // Pre-assembly frames are built for the plain form only; say so rather than refuse
        // without a word.
        warn(app::translate("Vormontage ist nur bei der Wandform 'Vorwand' möglich."));
        return false;
    }
    // The reasons are collected first, so the user learns of every obstacle in one box.
    CString reasons;
    if (std::abs(height1 - height2) > kEps)
        reasons += app::translate("Vormontage ist nicht bei unterschiedlichen Höhen möglich.");
    if (std::abs(startExtension) > 1.0 || std::abs(endExtension) > 1.0)
        reasons += app::translate("Vormontage ist bei schrägem Wandanschluss nicht möglich.");
    if (std::abs(topRise) > 1.0)
        reasons += app::translate("Vormontage ist bei Dachschrägen nicht möglich.");
    if (!reasons.IsEmpty()) {
        warn(reasons);
        return false;
    }
    const double c = claddingThickness;
    // The limits concern the frame without cladding: one thickness comes off per free end and one
    // off an unbounded top. With 25 mm cladding, a wall 3000 long and 1500 high with two free ends
    // and an unbounded top has a frame of 2950 by 1475.
    const double frameLength = length - c * freeEndCount();
    const double frameHeight = height1 - (topBounded[0] == 0 ? c : 0.0);
    const double maxLength =
        app::vars()->getDouble("IW_MAX_WANDLAENGE", app::kSaveAnyLevel, DBL_MAX);
    const double maxWidth =
        app::vars()->getDouble("IW_MAX_WANDBREITE", app::kSaveAnyLevel, DBL_MAX);
    // Larger side is compared with larger limit and smaller with smaller, so the frame may be
    // turned. With limits of 3000 and 2000 a frame 1800 long and 2900 high still fits.
    const double largerLimit = std::max(maxLength, maxWidth);
    const double smallerLimit = std::min(maxLength, maxWidth);
    if (above(std::max(frameLength, frameHeight), largerLimit) ||
        above(std::min(frameLength, frameHeight), smallerLimit)) {
        CString question;
        question.Format(app::translate("Sie haben die eingestellte maximale Wandgröße für "
                                       "Vormontage\n(%.0fx%.0f mm) überschritten:  %.0fx%.0f mm.\n"
                                       "Wollen Sie trotzdem fortfahren?")
                            .GetString(),
                        maxLength, maxWidth, frameLength, frameHeight);
        // The size limit can be overridden: the check waits for the user's answer, and Yes makes
        // it pass.
        return AfxMessageBox(question.GetString(), MB_YESNO | MB_ICONQUESTION) == IDYES;
    }
    return true;
}

// Returns the highest z the opening's upper edge may reach, measured at the lowest point of the
// top above it. A result of 0 means that the form or the opening's position is not supported, and
// checkOpenings then drops the opening.
double CVorwand::openingTopLimit(const tOpening& o, bool& openTopAllowed) const
{
    const double L = fullLength;
    const double k1 = kink1Position;
    const double k2 = kink2Position;
    const double h1 = height1, h2 = height2, h3 = height3, h4 = height4;
    const double x = o.x;
    const double right = o.x + o.width;
    // Each case below is reached only where its run is positive; the guard keeps a broken wall
    // (kinks not checked) from dividing by zero.
    auto share = [](double part, double whole) {
        return std::abs(whole) > kEps ? part / whole : 0;
    };
    openTopAllowed = false;
    if (wallType == 0) {
        if (equal(h1, h2)) {
            openTopAllowed = true;
            return h1;
        }
        // On a sloping top the edge nearer the lower end decides. Rising from 2000 to 3000 over
        // 4000 mm, an opening starting at x 1000 gets 2250 less the 200 mm clearance, so 2050.
        if (h2 > h1)
            return (h2 - h1) * share(x, L) + h1 - kSlopeClearance;
        return (h1 - h2) * share(L - right, L) + h2 - kSlopeClearance;
    }
    if (wallType == 1) {
        // Limit under the run before the kink. A level run gives its full height, a sloping one
        // the height at that position less the clearance.
        auto leftValue = [&](double at) {
            return equal(h1, h3) ? h1 : (h3 - h1) * share(at, k1) + h1 - kSlopeClearance;
        };
        auto rightValue = [&](double at) {
            return equal(h3, h2) ? h3 : share(L - at, L - k1) * (h3 - h2) + h2 - kSlopeClearance;
        };
        if (x < k1 && right < k1) {
            openTopAllowed = equal(h1, h3);
            return leftValue(x);
        }
        if (k1 <= x && right < L) {
            openTopAllowed = equal(h3, h2);
            return rightValue(right);
        }
        // The opening spans the kink. The top falls or stays level to both sides of it, so the
        // lower of the two edge values is the limit; an open top stays forbidden.
        if (x < k1 && right < L)
            return std::min(leftValue(x), rightValue(right));
        // Reached by an opening whose right edge touches or passes the wall's end.
        return 0.0;
    }
    if (wallType == 2) {
        const double first = (h3 - h1) * share(x, k1) + h1 - kSlopeClearance;
        const double last = (h4 - h2) * share(L - right, L - k2) + h2 - kSlopeClearance;
        // Used for openings that reach over a kink, as is lastAt below. No branch of this form
        // sets openTopAllowed, so an opening in a wall of type 2 cannot be open at the top.
        auto firstAt = [&](double at) {
            return equal(h1, h3) ? h1 : (h3 - h1) * share(at, k1) + h1 - kSlopeClearance;
        };
        auto lastAt = [&](double at) {
            return equal(h4, h2) ? h2 : (h4 - h2) * share(L - at, L - k2) + h2 - kSlopeClearance;
        };
        const bool middleLevel = equal(h3, h4);
        if (x < k1 && right < k1)
            return first;
        if (k1 <= x && right < k2)
            return std::min(h3, h4) - kSlopeClearance;
        if (k2 <= x && right < L)
            return last;
        // Since checkKinks allows no hollow in the top, its lowest point above an opening lies
        // over the left or the right edge. Each edge is measured in its own run and the smaller
        // value wins; the kinks in between need no test.
        if (x < k1 && right < k2) {
            const double middle =
                middleLevel ? h3 : share(k2 - right, k2 - k1) * (h3 - h4) + h4 - kSlopeClearance;
            return std::min(firstAt(x), middle);
        }
        if (k1 <= x && x < k2 && k2 <= right && right < L) {
            const double middle =
                middleLevel ? h3 : (h4 - h3) * share(x - k1, k2 - k1) + h3 - kSlopeClearance;
            return std::min(middle, lastAt(right));
        }
        if (x < k1 && k2 <= right && right < L)
            return std::min(firstAt(x), lastAt(right));
        return 0.0;
    }
    return 0.0;
}

// Runs in rounds: every opening is tested alone, then the openings against each other. A removal
// starts a new round, because the indices have shifted. Only a round without removal sorts the
// list and returns.
bool CVorwand::checkOpenings()
{
    bool removed = false;
    // The distance kept from the wall's edges and between openings; with 25 mm cladding it is 230
    // mm.
    const double d = 2.0 * claddingThickness + 180.0;
    for (;;) {
        // This form takes no openings. They are cleared without a message, and the result is true
        // even if there were some.
        if (wallType == 4) {
            openings.clear();
            return true;
        }
        if (openings.empty())
            return !removed;
        // A negative extension cuts into the wall, so the margin grows by that amount: with d 230
        // and an extension of -50 it becomes 280. A positive extension leaves it at d.
        const double leftMargin = std::max(d, d - startExtension);
        const double rightMargin = std::max(d, d - endExtension);
        std::optional<std::size_t> drop;
        for (std::size_t i = 0; i < openings.size() && !drop; ++i) {
            tOpening& o = openings[i];
            // A wall of type 3 loses its openings one per round and without a message, but unlike
            // type 4 the result is then false.
            if (wallType == 3) {
                drop = i;
                break;
            }
            bool openTop = false;
            const double T = openingTopLimit(o, openTop);
            CString text;
            // The opening starts at or above its limit, which includes the limit 0 for unsupported
            // positions. It is dropped without a message.
            if (!above(T, o.z)) {
                drop = i;
                break;
            }
            if (below(o.x, leftMargin)) {
                text = app::translate("Öffnung liegt zu nah am linken Rand und wird ignoriert") +
                       app::translate(".");
            } else if (below(length - (o.x + o.width), rightMargin)) {
                text = app::translate("Öffnung liegt zu nah am rechten Rand und wird ignoriert") +
                       app::translate(".");
            } else {
                // The flags are built afresh in every round, so a bit from an earlier height or
                // wall form cannot survive. Only the bottom and top bits are set in this method.
                o.openEdges = 0;
                // The lower edge must either stand on the floor, which opens the bottom, or keep
                // the full distance d; anything between is refused.
                if (std::abs(o.z) > kEps && below(o.z, d))
                    text = formatted("Öffnung liegt zu nah am unteren Rand (mindestens %.0f mm "
                                     "Abstand) und wird ignoriert",
                                     d) +
                           app::translate(".");
                else if (std::abs(o.z) <= kEps)
                    o.openEdges |= 4;
            }
            if (text.IsEmpty()) {
                // Cuts the opening at the limit: with T 2500 and z 1000 a height of 2000 becomes
                // 1500. It then counts as reaching the top below, so where an open top is not
                // allowed, an opening that is too high is removed and not just shortened.
                if (above(o.z + o.height, T))
                    o.height = T - o.z;
                if (equal(o.z + o.height, T)) {
                    // Open at the bottom and the top, the opening would split the wall into two
                    // separate bodies.
                    if ((o.openEdges & 4) != 0)
                        text =
                            app::translate("Öffnung unterbricht die Vorwand vollständig und wird "
                                           "ignoriert!\n\nErstellen Sie zwei Vorwände. Jeweils "
                                           "eine links und rechts der Öffnung.");
                    else if (openTop)
                        o.openEdges |= 8;
                    else
                        text = app::translate(
                            "Öffnungen können bei dieser Wandform nicht oben offen sein.");
                } else if (below(T - (o.z + o.height), d)) {
                    text = formatted("Öffnung liegt zu nah am oberen Rand (mindestens %.0f mm "
                                     "Abstand) und wird ignoriert",
                                     d) +
                           app::translate(".");
                }
            }
            if (text.IsEmpty() &&
                (below(o.width, kMinOpeningSize) || below(o.height, kMinOpeningSize)))
                text = formatted("Öffnung ist zu klein (min B/H = %.0f/%.0f) und wird ignoriert",
                                 kMinOpeningSize, kMinOpeningSize) +
                       app::translate(".");
            if (!text.IsEmpty()) {
                warn(text);
                drop = i;
            }
        }
        if (!drop) {
            // Pairs are compared only once every opening has passed alone, so an invalid one
            // cannot push out a valid neighbour.
            for (std::size_t i = 0; i < openings.size() && !drop; ++i) {
                // A corner of b may not lie inside a enlarged by d on all sides; a gap of exactly
                // d passes. The later opening of the pair is dropped, so list order is priority,
                // and the building's own openings, which are put in front, win.
                const tOpening& a = openings[i];
                for (std::size_t j = i + 1; j < openings.size() && !drop; ++j) {
                    const tOpening& b = openings[j];
                    auto inside = [&](double px, double pz) {
                        return px > a.x - d && px < a.x + a.width + d && pz > a.z - d &&
                               pz < a.z + a.height + d;
                    };
                    if (inside(b.x, b.z) || inside(b.x, b.z + b.height) ||
                        inside(b.x + b.width, b.z + b.height) || inside(b.x + b.width, b.z))
                        drop = j;
                }
            }
        }
        if (drop) {
            openings.erase(openings.begin() + static_cast<std::ptrdiff_t>(*drop));
            removed = true;
            continue;
        }
        // Orders the openings from left to right by their left edge. This comes last because the
        // order before it decides which of two conflicting openings stays.
        for (std::size_t i = 0; i < openings.size(); ++i)
            for (std::size_t j = i + 1; j < openings.size(); ++j)
                if (openings[j].x < openings[i].x)
                    std::swap(openings[i], openings[j]);
        return !removed;
    }
}

} // namespace bathsuite::walls
