// The corner wall: its triangle derived from the sides or from the body, the rules it must keep,
// its body in the drawing, what its sides rest against, the dialog exchange, its mounting-plan
// layout and its weight.
#include "bathsuite/walls/CEcke.h"

#include "bathsuite/app/ModuleGlobals.h"
#include "bathsuite/walls/CVorwand.h"
#include "bathsuite/walls/CVorwandDlg.h"
#include "bathsuite/walls/WallConstants.h"

#include "platform/cadkitdb/tvxLayerUtil.h"
#include "platform/frame3d/tvxLayerPartManagers.h"
#include "platform/host/db/LayerTableRecord.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/geom/Line3d.h"
#include "platform/mfc/CWnd.h"
#include "platform/win/WinUi.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace bathsuite::walls {
namespace {

using host::db::ObjectId;
using host::geom::Point3d;
using host::geom::Vector3d;

// Turns three side lengths, a corner point and a direction into a six-vertex prism, and reads the
// same values back from a stored body. New or changed dimensions pass check, then
// computeGeometry(true), then draw; load takes the opposite way through computeGeometry(false), so
// the body decides the dimensions. Vertices 1 to 3 form the base and 4 to 6 lie above them in the
// same order, a numbering that the side axes, faces and neighbour search rely on. Negative
// dimensions stand for values still open, which solveCornerSides can fill in for the sides.
constexpr double kMinSide = 500.0;
constexpr double kMaxSide = 2500.0;
// The message in check spells out 120° as text, so a new limit needs a new message as well.
constexpr double kMaxGammaDegrees = 120.0;
constexpr double kMinAngleDegrees = 30.0;
constexpr double kMinHeight = 200.0;
// The 5080 mm also stands literally in the message that check shows.
constexpr double kMaxHeight = 5080.0;

// Vertex pairs of the three base lines: side a, side b, front.
constexpr int kSideVertices[3][2] = {{1, 3}, {2, 1}, {3, 2}};

double degrees(double radians)
{
    return radians * 180.0 / kPi;
}

// The translated text serves as the format, so each translation must keep exactly one
// floating-point conversion. Text beyond 255 bytes is cut off.
std::string formattedMessage(const char* format, double value)
{
    char text[256];
    std::snprintf(text, sizeof text, app::translate(format).GetString(), value);
    return text;
}

std::string formattedMessage(const char* format, double first, double second)
{
    char text[256];
    std::snprintf(text, sizeof text, app::translate(format).GetString(), first, second);
    return text;
}

// The open dialog word (-1 "zeigen", -4 "auto") of a field shown as text.
CString autoWord()
{
    return app::translate("auto");
}

} // namespace

// The clamp keeps rounding from pushing a cosine just past 1 or -1, where acos would give NaN. The
// sides must not be zero, since they are divisors. Sides 600, 800 and 1000 give about 36.9°, 53.1°
// and 90°.
std::array<double, 3> triangleAngles(double a, double b, double c)
{
    auto clampedAcos = [](double v) { return std::acos(std::clamp(v, -1.0, 1.0)); };
    return {clampedAcos((c * c + b * b - a * a) / (2.0 * b * c)),
            clampedAcos((c * c + a * a - b * b) / (2.0 * a * c)),
            clampedAcos((b * b + a * a - c * c) / (2.0 * a * b))};
}

TriangleSolution solveCornerSides(double& a, double& b, double& c, double g, bool form5,
                                  std::string& message)
{
    constexpr double kAuto = -4.0;
    constexpr const char* kSmallAngles =
        "Bei gewähltem Eck-Winkel entstehen links und rechts zu kleine Winkel.\nÜberprüfen Sie "
        "die vorgegebenen Längen im Dialog!";
    message.clear();
    // In form 5 the angle counts as known whatever its value; otherwise it has to be positive.
    const bool angleKnown = form5 || g > 0.0;
    // The other leg from one leg l and the front by the sine rule: the angle at the far end of
    // the given leg, then the law of cosines.
    auto otherLeg = [&](double l, double& out) {
        // By the sine rule, s is the sine of the angle opposite the given leg. With g = 90°, l =
        // 600 and c = 1000, s is 0.6 and that angle 36.9°, which leaves beta = 53.1° and, by the
        // law of cosines, 800 for the other leg. The callers have already made sure that c is
        // positive, so the division holds.
        const double s = std::sin(g) * l / c;
        // A sine above 1 means the front is too short to reach the other leg's line at this angle.
        if (std::abs(s) > 1.0) {
            message = kSmallAngles;
            return TriangleSolution::Impossible;
        }
        const double beta = kPi - g - std::asin(s);
        if (std::abs(beta) <= kEps) {
            message = kSmallAngles;
            return TriangleSolution::Impossible;
        }
        out = std::sqrt(c * c + l * l - 2.0 * c * l * std::cos(beta));
        return TriangleSolution::Solved;
    };
    if (c == kAuto) {
        // An open leg holds -4 and so fails the positive test: the front can be computed only from
        // two given legs. Legs of 600 and 800 at 90° give 1000.
        if (!angleKnown || a <= 0.0 || b <= 0.0)
            return TriangleSolution::Missing;
        c = std::sqrt(a * a + b * b - 2.0 * a * b * std::cos(g));
        return TriangleSolution::Solved;
    }
    if (a == kAuto && b == kAuto) {
        if (!angleKnown || c <= 0.0)
            return TriangleSolution::Missing;
        // Legs along one line (or one on the other) make no triangle: c / sin g has no value.
        if (std::abs(std::sin(g)) <= kEps) {
            message = "Die Seiten der Ecke liegen auf einer Linie; daraus lässt sich kein "
                      "Dreieck bilden.";
            return TriangleSolution::Impossible;
        }
        // With both legs open the triangle is taken as isosceles, each base angle being (180° - g)
        // / 2. A front of 1000 at 90° gives two legs of about 707.
        a = b = c / std::sin(g) * std::sin((kPi - g) / 2.0);
        return TriangleSolution::Solved;
    }
    if (b == kAuto) {
        if (!angleKnown || a <= 0.0 || c <= 0.0)
            return TriangleSolution::Missing;
        return otherLeg(a, b);
    }
    if (a == kAuto) {
        if (!angleKnown || b <= 0.0 || c <= 0.0)
            return TriangleSolution::Missing;
        return otherLeg(b, a);
    }
    // With nothing open, form 5 fails, while the other form accepts the sides as they are.
    return form5 ? TriangleSolution::Missing : TriangleSolution::Solved;
}

CEcke::CEcke()
{
    wallKind = InstWall::ECKWAND;
    // DBL_MAX marks a wall without a place; isPlaced tests x alone, so a real corner point must
    // replace it.
    cornerPoint = Point3d(DBL_MAX, DBL_MAX, DBL_MAX);
}

CEcke::~CEcke() = default;

bool CEcke::isPlaced() const
{
    return cornerPoint.x != DBL_MAX;
}

// Distances are measured in plan to the full lines through the sides, not just to the edges. The
// front wins a tie with the nearer leg, and side a wins a tie between the legs. Distances of 10,
// 40 and 300 give side 0. Without a body the answer is 2, so callers that need the net must test
// it themselves.
int CEcke::nearestSide(const Point3d& point) const
{
    if (net.vertexCount() < 6)
        return 2;
    double d[3];
    for (int s = 0; s < 3; ++s) {
        const Point3d from = flat(net.vertex(kSideVertices[s][0]));
        const Point3d to = flat(net.vertex(kSideVertices[s][1]));
        // An edge without length defines no line; DBL_MAX takes it out of the contest.
        d[s] = from.isEqualTo(to) ? DBL_MAX : host::geom::Line3d(from, to).distanceTo(flat(point));
    }
    const double m = std::min(d[0], d[1]);
    if (m > d[2])
        return 2;
    if (std::abs(d[2] - m) > kEps)
        return d[0] <= std::min(d[1], d[2]) + kEps ? 0 : 1;
    return 2;
}

// The vertex pairs run counter-clockwise seen from above (1 to 3, 3 to 2, 2 to 1), which is why up
// x direction points inwards on each side. Reversing a pair would turn its normal outwards.
bool CEcke::getSideAxes(int side, Vector3d& direction, Vector3d& normal, Vector3d& up) const
{
    if (side < 0 || side > 2 || net.vertexCount() < 6)
        return false;
    const int from = kSideVertices[side][0];
    const int to = kSideVertices[side][1];
    direction = (net.vertex(to) - net.vertex(from)).normal();
    // Adding 3 to a base vertex number gives the vertex directly above it.
    up = (net.vertex(from + 3) - net.vertex(from)).normal();
    normal = up.crossProduct(direction);
    return true;
}

// The angle is that of the nearest side's direction in plan, in radians from the x axis, following
// the order of its vertex pair.
bool CEcke::getSideAngle(const Point3d& point, double& angle)
{
    if (net.vertexCount() < 6)
        return false;
    const int side = nearestSide(point);
    const Vector3d along = net.vertex(kSideVertices[side][1]) - net.vertex(kSideVertices[side][0]);
    angle = std::atan2(along.y, along.x);
    return true;
}

bool CEcke::getSideAxesAt(const Point3d& point, Vector3d& direction, Vector3d& normal, Vector3d& up)
{
    return getSideAxes(nearestSide(point), direction, normal, up);
}

double CEcke::getHeightAt(const Point3d& /*point*/, double /*size*/)
{
    return height;
}

void CEcke::getAngles(double angles[3]) const
{
    const std::array<double, 3> result = triangleAngles(a, b, c);
    std::copy(result.begin(), result.end(), angles);
}

bool CEcke::hasStoreyHeight() const
{
    const auto levels = tvxGeschossManager::instance().getCurGeschossHoehenMM();
    return levels && std::abs((*levels)[3] - (*levels)[0] - height) <= kEps;
}

// Building from sides needs a corner point, a nonzero dirB and positive legs; the apex angle is
// worked out from a, b and c, and the gamma field is not consulted. The second half then
// overwrites the fields from the vertices, so both paths end with values that match the net.
bool CEcke::computeGeometry(bool fromSides)
{
    if (fromSides) {
        const double g = std::acos(std::clamp((a * a + b * b - c * c) / (2.0 * a * b), -1.0, 1.0));
        dirB = dirB.normal();
        // The minus sign turns side a clockwise from side b seen from above. The inward normals
        // and the face order in draw depend on this orientation.
        dirA = dirB.rotatedBy(-g, kUp);
        net.clear();
        const Point3d p1 = cornerPoint;
        const Point3d p2 = p1 + dirB * b;
        const Point3d p3 = p1 + dirA * a;
        for (const Point3d& p : {p1, p2, p3})
            net.addVertex(p);
        // The top vertices follow in the order of the base ones, which gives them the numbers 4 to
        // 6.
        for (const Point3d& p : {p1, p2, p3})
            net.addVertex(p + kUp * height);
    }
    if (net.vertexCount() < 6)
        return false;
    auto V = [this](int n) { return net.vertex(n); };
    cornerPoint = V(1);
    dirB = (V(2) - V(1)).normal();
    dirA = (V(3) - V(1)).normal();
    dirBBack = (V(1) - V(2)).normal();
    dirC = (V(2) - V(3)).normal();
    a = V(1).distanceTo(V(3));
    b = V(1).distanceTo(V(2));
    c = V(2).distanceTo(V(3));
    height = V(1).distanceTo(V(4));
    gamma = std::acos(std::clamp((b * b + a * a - c * c) / (2.0 * a * b), -1.0, 1.0));
    atStoreyHeight = hasStoreyHeight() ? 1 : 0;
    return true;
}

bool CEcke::setHeight(double newHeight)
{
    const double old = height;
    height = newHeight;
    // The rules are tested with the new height already in the field, so a refusal has to put the
    // old one back. Net and body are not touched until the check has passed.
    if (!check()) {
        height = old;
        return false;
    }
    computeGeometry(true);
    draw();
    return true;
}

bool CEcke::createLayout(ObjectId& layout)
{
    const WallLayoutServices& layouts = wallLayoutServices();
    layout = layouts.getIwLayout ? layouts.getIwLayout(getDisplayName(), true) : ObjectId();
    if (layout.isNull())
        return false;
    Vector3d direction, normal, up;
    getSideAxes(2, direction, normal, up);
    if (layouts.setCurrentLayoutId)
        layouts.setCurrentLayoutId(layout);
    // The front's normal points into the triangle, so its negative faces out of the wall.
    if (layouts.setupWallViewports)
        layouts.setupWallViewports(layout, -normal, bodyId, wallNumber);
    return true;
}

bool CEcke::getFromDialog(CVorwandDlg* dialog)
{
    if (dialog == nullptr)
        return false;
    if (dialog->currentTab() == CVorwandDlg::kTabEcke1)
        wallType = 5;
    else if (dialog->currentTab() == CVorwandDlg::kTabEcke2)
        wallType = 6;
    height = dialog->getHeight(1);
    // The dialog works in degrees and the wall in radians. A negative code for an open angle stays
    // negative through the conversion.
    gamma = dialog->cornerAngle.GetValue() / 180.0 * kPi;
    a = dialog->cornerLengthA.GetValue();
    b = dialog->cornerLengthB.GetValue();
    c = dialog->cornerLengthC.GetValue();
    prefabricated = dialog->preAssembly;
    return true;
}

bool CEcke::setToDialog(CVorwandDlg* dialog)
{
    if (dialog == nullptr)
        return false;
    dialog->setHeight(1, height);
    dialog->cornerLengthA.setValue(a);
    dialog->cornerLengthB.setValue(b);
    dialog->currentWallId = bodyId;
    // Form 5 selects tab 1 and form 6 tab 2.
    dialog->setCurrentTab(wallType - 4);
    dialog->preAssembly = prefabricated;
    if (wallType == 5) {
        dialog->cornerLengthC.SetString(autoWord());
        // Angle and front length depend on each other once the legs are given, so just one of them
        // is shown as a number: the angle if the front rests against something, otherwise the
        // length.
        dialog->cornerAngle.SetString(autoWord());
    } else if (sideConditions[2] != 0) {
        dialog->cornerAngle.setValue(degrees(gamma));
        dialog->cornerLengthC.SetString(autoWord());
    } else {
        dialog->cornerAngle.SetString(autoWord());
        dialog->cornerLengthC.setValue(c);
    }
    return true;
}

bool CEcke::load(int withNeighbours)
{
    RESBUFCLASS xdata;
    if (!loadBase(bodyId, xdata))
        return false;
    if (wallType != 5 && wallType != 6)
        return false;
    // Sides, height and directions come from the body's vertices, so a body changed in the drawing
    // overrides earlier field values.
    if (!getPNet(bodyId, net) || !computeGeometry(false))
        return false;
    // Without neighbours the side conditions keep their present values.
    return withNeighbours == 0 || connectNeighbours();
}

std::string CEcke::checkMessage() const
{
    return m_checkMessage;
}

bool CEcke::check()
{
    m_checkMessage.clear();
    // A negative side is still open, so there is no triangle to judge yet.
    if (a < 0.0 || b < 0.0 || c < 0.0)
        return true;
    // Three zero sides are refused without a message.
    if (a == 0.0 && b == 0.0 && c == 0.0)
        return false;
    // The negated comparison also yields true for NaN, so a side that could not be computed breaks
    // the rule. Sides of 600 and 800 with a front of 1400 fail too, because the triangle would be
    // flat.
    auto notBelow = [](double value, double limit) { return !(value < limit - kEps); };
    std::string message;
    if (degrees(gamma) > kMaxGammaDegrees + kEps)
        message = app::translate("Der Winkel Gamma darf nicht größer als 120° werden!").GetString();
    if (notBelow(c, a + b))
        message =
            app::translate("Die Seiten 'a' und 'b' eines Rechtecks müssen in der Summe größer "
                           "als Seite 'c' sein.")
                .GetString();
    if (notBelow(b, a + c))
        message =
            app::translate("Die Seiten 'a' und 'c' eines Rechtecks müssen in der Summe größer "
                           "als Seite 'b' sein.")
                .GetString();
    if (notBelow(a, b + c))
        message =
            app::translate("Die Seiten 'b' und 'c' eines Rechtecks müssen in der Summe größer "
                           "als Seite 'a' sein.")
                .GetString();
    // Later tests overwrite earlier messages: sides 400, 500 and 1000 break the sum rule, but the
    // text shown is the one about the minimum length.
    if (std::min({a, b, c}) < kMinSide - kEps)
        message = formattedMessage("Keine der Seiten des Dreiecks darf kleiner als %.0f mm sein.",
                                   kMinSide);
    if (std::max({a, b, c}) > kMaxSide + kEps)
        message = formattedMessage("Keine der Seiten des Dreiecks darf größer als %.0f mm sein.",
                                   kMaxSide);
    // The angles are computed only once the lengths have passed, which rules out a division by
    // zero. Lengths within the limits can still fail here: 500, 1000 and 1000 leave about 29.0° at
    // the tip, under the minimum of 30°.
    if (message.empty()) {
        const std::array<double, 3> angles = triangleAngles(a, b, c);
        const double smallest = degrees(*std::min_element(angles.begin(), angles.end()));
        if (smallest < kMinAngleDegrees - kEps)
            message =
                formattedMessage("Aus den Seitenlängen des Dreiecks ergibt sich ein zu spitzer "
                                 "Winkel von %.1f°.\nDer minimale Winkel beträgt %.1f°.",
                                 smallest, kMinAngleDegrees);
        if (height < 0.0)
            return true;
        if (height < kMinHeight - kEps)
            message = formattedMessage("Die Höhe des Dreiecks muss mindestens %.0f mm betragen.",
                                       kMinHeight);
        if (height > kMaxHeight + kEps)
            message =
                app::translate("Die maximale Höhe des Dreiecks von 5080 mm ist überschritten.")
                    .GetString();
    }
    if (message.empty())
        return true;
    m_checkMessage = message;
    AfxMessageBox(message.c_str(), MB_ICONEXCLAMATION);
    return false;
}

bool CEcke::draw()
{
    if (net.vertexCount() < 6)
        return false;
    CString layer;
    getLayerName(layer, "A", "VWÄNDE", true);
    if (layer.IsEmpty())
        layer = "0";
    // computeGeometry(true) leaves vertices without faces, so the body is put together afresh from
    // the six vertices.
    tNetGeometry body;
    for (int v = 1; v <= 6; ++v)
        body.addVertex(net.vertex(v));
    // Faces run counter-clockwise seen from outside, in the order side a, side b, front, top. The
    // triangular top repeats vertex 4 to fill the fourth place.
    body.addFace(1, 3, 6, 4);
    body.addFace(2, 1, 4, 5);
    body.addFace(3, 2, 5, 6);
    body.addFace(4, 6, 5, 4);
    net = body;
    if (!bodyId.isNull()) {
        // The body keeps its identity: the frame and the modules are linked to it.
        if (!modifyPNet(bodyId, net))
            return false;
        tvxLayerUtil::setLayername(bodyId, layer);
    } else {
        const ObjectId made = makePNet(net, layer, 256);
        if (made.isNull())
            return false;
        bodyId = made;
    }
    // The data is stored after bodyId is settled, since a new wall has no body before makePNet.
    storeXData();
    const ObjectId layerId = tvxLayerUtil::getLayerId(layer, 7);
    host::db::ObjectPtr<host::db::LayerTableRecord> record(layerId, host::db::OpenMode::ForWrite);
    // Transparency is set on the layer record, so it affects other objects on that layer as well.
    if (record.ok())
        record->setTransparencyAlphaPercent(kBodyLayerAlphaPercent);
    return true;
}

bool CEcke::connectNeighbours()
{
    std::fill(std::begin(sideConditions), std::end(sideConditions), 0);
    if (legacyDefinition) {
        if (legacyDefinition->formCode < 4)
            return false;
        // Older definitions name one backing for both legs: kind 1 becomes condition 1, kind 2
        // becomes 3, and the front counts as free.
        auto fromBacking = [](int kind) { return kind == 1 ? 1 : kind == 2 ? 3 : 0; };
        sideConditions[0] = sideConditions[1] = fromBacking(legacyDefinition->backingKind);
        sideConditions[2] = 0;
        return true;
    }
    std::vector<ObjectId> excluded;
    // The wall's own edges would otherwise be found as its neighbours.
    if (!bodyId.isNull())
        excluded.push_back(bodyId);
    const double z = cornerPoint.z;
    std::vector<host::geom::LineSeg3d> lines;
    for (const archlink::EntityLine& l : wallLinesInPlane(1, storeyId, z, excluded))
        lines.push_back(l.line);
    // k marks where the group 1 lines end. They stay in front so that condition 1 takes precedence
    // when a side also touches a line of group 2 or 3.
    const std::size_t k = lines.size();
    for (int group : {2, 3})
        for (const archlink::EntityLine& l : wallLinesInPlane(group, storeyId, z, excluded))
            lines.push_back(l.line);

    // A side counts as backed only if a line passes through its midpoint; contact near one end is
    // not enough. With the corner at 0,0, side a = 600 along x and b = 800 along y, the points
    // tested are 300,0 and 0,400 and, for the front, 300,400.
    const Point3d midA = cornerPoint + dirA * (a / 2.0);
    const Point3d midB = cornerPoint - dirBBack * (b / 2.0);
    const Point3d midC = cornerPoint + dirA * a + dirC * (c / 2.0);
    // Every line is looked at: a search that stopped once both legs were found would never see
    // the front resting on a wall behind them. The first line found for a side decides it.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const int kind = i < k ? 1 : 3;
        if (lines[i].isOn(midA)) {
            if (sideConditions[0] == 0)
                sideConditions[0] = kind;
        } else if (lines[i].isOn(midB)) {
            if (sideConditions[1] == 0)
                sideConditions[1] = kind;
        } else if (lines[i].isOn(midC)) {
            if (sideConditions[2] == 0)
                sideConditions[2] = kind;
        }
    }
    return true;
}

void CEcke::reportWeight(int mode)
{
    if (mode != 1 && mode != 2)
        return;
    const std::optional<double> weight = buildWallFrame(bodyId);
    // The wall is read again from its body after the frame is built, leaving the side conditions
    // alone; without a weight nothing is printed.
    load(0);
    // A corner wall reports its weight only, without the pre-assembly warning.
    if (weight)
        printWallWeight(getDisplayName(), *weight, 0);
}

} // namespace bathsuite::walls
