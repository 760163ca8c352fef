// The shared part of the duct element routines, and the arrow at the end of a duct run.
#include "plantools/ducts2d/internal/ElementDrawing.h"

#include "plantools/app/Conversions.h"
#include "plantools/app/PipeEnvironment.h"
#include "platform/cadkitarx/ADS_BASECLASS.h"
#include "platform/cadkitarx/GETSETVAR.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/frame3d/tvxLayerPartManagers.h"
#include "platform/host/db/Solid.h"
#include "platform/host/editor/AcEd.h"
#include "platform/host/editor/Editor.h"

#include <array>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>

using host::db::ObjectId;
using host::geom::Point3d;

namespace Kanal2d::internal {

namespace {
constexpr double kPi = std::numbers::pi;
}

double planeHeading(const Point3d& a, const Point3d& b)
{
    return std::atan2(b.y - a.y, b.x - a.x);
}

Point3d polarPoint(const Point3d& p, double angle, double distance)
{
    return {p.x + distance * std::cos(angle), p.y + distance * std::sin(angle), p.z};
}

namespace {

double normalisedDuctAngle(double angle)
{
    angle = std::fmod(angle, 2 * kPi);
    if (angle < 0)
        angle += 2 * kPi;
    return angle >= 2 * kPi ? 0.0 : angle;
}

} // namespace

bool isTurnedLabel(double lineAngle)
{
    // Exactly 90 degrees stays, exactly 270 degrees turns; a hair's breadth of rounding in
    // the heading must not flip a label that stands upright.
    constexpr double kTol = 1e-9;
    const double angle = normalisedDuctAngle(lineAngle);
    return angle > kPi / 2 + kTol && angle <= 1.5 * kPi + kTol;
}

double labelAngle(double lineAngle)
{
    const double angle = normalisedDuctAngle(lineAngle);
    return isTurnedLabel(angle) ? normalisedDuctAngle(angle - kPi) : angle;
}

bool idArrayToSelectionSet(const std::vector<ObjectId>& ids, host::db::ads_name selection)
{
    if (ids.empty())
        return false;
    bool made = false;
    for (ObjectId id : ids) {
        host::db::ads_name entity{};
        if (host::db::acdbGetAdsName(entity, id) != 0)
            continue;
        if (!made) {
            if (host::editor::acedSSAdd(entity, nullptr, selection) != host::db::RTNORM)
                return false;
            made = true;
        } else {
            host::editor::acedSSAdd(entity, selection, selection);
        }
    }
    return made;
}

ElementDrawing::ElementDrawing(tRun& run, const Point3d& first, const Point3d& second) : m_run(run)
{
    if (run.layerManagement == 0) {
        m_dc.SelectColor(run.currentColour);
        m_dc.SelectLinetype(run.currentLinetype, nullptr);
        m_dc.SelectWeight(run.currentLineweight);
    }
    m_dc.SelectAngle(planeHeading(first, second));
    if (run.fill) {
        // The outline takes the layer's colour so that it shows against the medium's fill.
        m_dc.SelectColor(256);
        m_dc.SetFillPattern(run.hatchPattern, run.hatchScale, run.hatchAngle);
        if (auto medium = tvxMedienManager::instance().getActSelection())
            m_dc.SelectFillProperties(run.hatchLayer, medium->colour);
    }
}

ObjectId ElementDrawing::outline(ObjectId id)
{
    if (!id.isNull())
        m_dc.AddHatchElementId(id);
    return id;
}

void ElementDrawing::addRecord(int code, bool round, double height, double width)
{
    m_dc.Empty();
    m_dc.Add(1001, "TARVEX");
    m_dc.Add(1070, code);
    if (round) {
        m_dc.Add(1042, width);
    } else {
        m_dc.Add(1040, height);
        m_dc.Add(1041, width);
    }
}

void ElementDrawing::hatch()
{
    if (m_run.fill) {
        ObjectId id;
        if (m_dc.FillRegion(id, 1, 1, 0))
            m_dc.AddElementId(id);
    }
    m_dc.RemoveHatchIds();
}

void ElementDrawing::flange(const Point3d& centre, double heading, double width)
{
    if (m_run.isRound || m_run.flangeWidth <= 0.0)
        return;
    const double half = (width / 2 + m_run.flangeWidth) * unit();
    const double left = heading + kPi / 2;
    m_dc.Line(polarPoint(centre, left, half), polarPoint(centre, left, -half));
}

ObjectId ElementDrawing::recordLine(int code, bool round, double height, double width,
                                    const Point3d& a, const Point3d& b)
{
    addRecord(code, round, height, width);
    const ObjectId id = m_dc.Line(a, b);
    m_dc.Empty();
    return outline(id);
}

void ElementDrawing::flangeAcross(const Point3d& centre, double heading, double width)
{
    if (m_run.flangeWidth <= 0.0)
        return;
    const double half = (width / 2 + m_run.flangeWidth) * unit();
    const double left = heading + kPi / 2;
    m_dc.Line(polarPoint(centre, left, half), polarPoint(centre, left, -half));
}

namespace {

// A filled triangle in user coordinates, as the drawing context's entities are.
class KanalSolidEntity : public ADS_BASECLASS {
public:
    KanalSolidEntity(const Point3d& a, const Point3d& b, const Point3d& c) : m_corners{a, b, c} {}

protected:
    std::unique_ptr<host::db::Entity> build() const override
    {
        auto& ed = host::editor::editor();
        const Point3d a = ed.ucsToWorld(m_corners[0]);
        const Point3d b = ed.ucsToWorld(m_corners[1]);
        const Point3d c = ed.ucsToWorld(m_corners[2]);
        auto solid = std::make_unique<host::db::Solid>(a, b, c, c);
        Point3d o;
        host::geom::Vector3d x, y, z;
        ed.ucs().getCoordSystem(o, x, y, z);
        solid->setNormal(z);
        return solid;
    }

private:
    std::array<Point3d, 3> m_corners;
};

} // namespace

ObjectId ElementDrawing::solid(const Point3d& a, const Point3d& b, const Point3d& c)
{
    KanalSolidEntity entity(a, b, c);
    entity.m_color = m_run.layerManagement == 0 ? m_run.currentColour : 256;
    const ObjectId id = entity.Make();
    if (!id.isNull())
        m_dc.AddElementId(id);
    return id;
}

ObjectId ElementDrawing::insertBlock(const char* path, const Point3d& at, double rotation,
                                     double xScale, double yScale)
{
    const std::string file = plantools::pipes2d::pipeStandardDataFolder() + path;
    std::string name = path;
    if (const auto cut = name.find_last_of("\\/"); cut != std::string::npos)
        name = name.substr(cut + 1);
    ADS_INSERTCLASS block(file.c_str(), name.c_str(), CString(), at, xScale, yScale, 1.0, rotation);
    const ObjectId id = block.Make();
    if (!id.isNull())
        m_dc.AddElementId(id);
    return id;
}

double ElementDrawing::labelSize() const
{
    return m_run.textHeight * m_run.scale * m_run.unitFactor;
}

void ElementDrawing::label(const Point3d& at, double angle, const CString& text)
{
    const Point3d keep = m_dc.m_point;
    const double keepAngle = m_dc.m_angle;
    m_dc.SelectFontLayer(m_run.textLayer, nullptr, "0.25", 7, 0);
    // A text height from the settings beyond any line weight gives none.
    m_dc.SelectFont(nullptr, labelSize(), plantools::app::truncatedInt(m_run.textHeight * 10), 1,
                    0);
    m_dc.SelectFontAngle(angle);
    m_dc.SelectFontColor(m_run.textColour);
    m_dc.m_point = at;
    (void)m_dc.TextOutW(text);
    m_dc.m_point = keep;
    m_dc.m_angle = keepAngle;
}

void ElementDrawing::labelOpening(const Point3d& centre, double lineAngle, double width,
                                  double height)
{
    if (!m_run.labelled)
        return;
    const double angle = labelAngle(lineAngle);
    const double up = angle + kPi / 2;
    const double s = labelSize();
    CString text;
    text.Format("%.0f", width);
    label(polarPoint(centre, up, 0.25 * s), angle, text);
    text.Format("%.0f", height);
    label(polarPoint(centre, up, -1.25 * s), angle, text);
}

ObjectId ElementDrawing::group(ObjectId& id)
{
    id = ObjectId();
    if (!m_dc.m_ids.empty())
        m_dc.MakeGroup(id, nullptr);
    return id;
}

} // namespace Kanal2d::internal

namespace Kanal2d {

void tDrawing::showDirection()
{
    using internal::polarPoint;
    if (active)
        host::editor::acedRedraw(nullptr, 0);
    active = 0;
    // A run without an end has nowhere to point; its marker corners stay as they were.
    if (!isSetPoint(lastPoint))
        return;
    GETSETVAR viewSize("VIEWSIZE", host::db::RTREAL, 0, 0);
    const double u = viewSize.getDouble() * (1.0 / 512.0);
    double offset = 0.0;
    if (TARVEXVARS* store = plantools::pipes2d::pipeSettings())
        offset = store->getDouble("KANAL2D_VERSATZ", 2, 0.0);
    if (!std::isfinite(offset) || std::fabs(offset) >= 1e300)
        offset = 0.0; // an unreadable offset must not throw the arrow out of the drawing
    constexpr double kQuarter = std::numbers::pi / 2;
    const Point3d base = polarPoint(lastPoint, heading - kQuarter, offset);
    const Point3d ahead = polarPoint(base, heading, 15 * u);
    marker[0] = ahead;
    marker[1] = polarPoint(base, heading, 45 * u);
    marker[2] = polarPoint(ahead, heading + kQuarter, 15 * u);
    marker[3] = polarPoint(ahead, heading - kQuarter, 15 * u);
    auto vector = [](const Point3d& a, const Point3d& b) {
        const host::db::ads_point from = {a.x, a.y, a.z};
        const host::db::ads_point to = {b.x, b.y, b.z};
        host::editor::acedGrDraw(from, to, -1, 0);
    };
    vector(marker[0], marker[1]);
    vector(marker[1], marker[2]);
    vector(marker[2], marker[3]);
    vector(marker[3], marker[1]);
    active = 1;
}

} // namespace Kanal2d
