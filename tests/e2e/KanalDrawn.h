// What the duct tools drew into a drawing, read back for checking by hand-computed points: every
// line with its element record, arcs, circles, texts, block references and filled triangles.
#pragma once

#include "tests/e2e/CadhostRun.h"

#include "platform/host/db/Arc.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Circle.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Hatch.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/Solid.h"
#include "platform/host/db/Text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <numbers>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace e2e {

struct DuctLineDrawn {
    host::geom::Point3d a, b;
    int code = 0;         // the element code of an end line, 0 for any other line
    double height = -1;   // 1040
    double width = -1;    // 1041
    double diameter = -1; // 1042
    std::string linetype;
    int colour = 256;
};

struct DuctArcDrawn {
    host::geom::Point3d centre;
    double radius = 0;
};

struct DuctTextDrawn {
    host::geom::Point3d at;
    std::string text;
    double height = 0;
    double rotation = 0;
};

struct DuctBlockDrawn {
    std::string name;
    host::geom::Point3d at;
    double xScale = 1, yScale = 1, rotation = 0;
};

// A point in the plane, for the checks: x and y.
inline host::geom::Point3d xy(double x, double y)
{
    return {x, y, 0};
}

// A point moved by the distance in the direction given in degrees.
inline host::geom::Point3d towards(const host::geom::Point3d& p, double degrees, double distance)
{
    const double a = degrees * std::numbers::pi / 180;
    return {p.x + distance * std::cos(a), p.y + distance * std::sin(a), p.z};
}

inline std::string pointText(const host::geom::Point3d& p)
{
    std::ostringstream out;
    out << "(" << p.x << ", " << p.y << ")";
    return out.str();
}

struct DuctDrawn {
    std::vector<DuctLineDrawn> lines;
    std::vector<DuctArcDrawn> arcs;
    std::vector<DuctArcDrawn> circles;
    std::vector<DuctTextDrawn> texts;
    std::vector<DuctBlockDrawn> blocks;
    std::vector<std::vector<host::geom::Point3d>> solids;
    int hatches = 0;

    static bool same(const host::geom::Point3d& p, const host::geom::Point3d& q, double tol)
    {
        return std::fabs(p.x - q.x) <= tol && std::fabs(p.y - q.y) <= tol;
    }
    // The lines from a to b, drawn either way.
    int countLines(const host::geom::Point3d& a, const host::geom::Point3d& b,
                   double tol = 1e-6) const
    {
        int n = 0;
        for (const DuctLineDrawn& l : lines)
            n +=
                (same(l.a, a, tol) && same(l.b, b, tol)) || (same(l.a, b, tol) && same(l.b, a, tol))
                    ? 1
                    : 0;
        return n;
    }
    bool hasLine(const host::geom::Point3d& a, const host::geom::Point3d& b,
                 double tol = 1e-6) const
    {
        return countLines(a, b, tol) > 0;
    }
    // The end line of the code from a to b (either way); null when there is none.
    const DuctLineDrawn* endLine(const host::geom::Point3d& a, const host::geom::Point3d& b,
                                 int code, double tol = 1e-6) const
    {
        for (const DuctLineDrawn& l : lines)
            if (l.code == code && ((same(l.a, a, tol) && same(l.b, b, tol)) ||
                                   (same(l.a, b, tol) && same(l.b, a, tol))))
                return &l;
        return nullptr;
    }
    // The end lines of the code whose middle is the point.
    int countEndLines(const host::geom::Point3d& middle, int code, double tol = 1e-6) const
    {
        int n = 0;
        for (const DuctLineDrawn& l : lines)
            n += l.code == code && same(xy((l.a.x + l.b.x) / 2, (l.a.y + l.b.y) / 2), middle, tol)
                     ? 1
                     : 0;
        return n;
    }
    bool hasArc(const host::geom::Point3d& centre, double radius, double tol = 1e-6) const
    {
        for (const DuctArcDrawn& a : arcs)
            if (same(a.centre, centre, tol) && std::fabs(a.radius - radius) <= tol)
                return true;
        return false;
    }
    bool hasCircle(const host::geom::Point3d& centre, double radius, double tol = 1e-6) const
    {
        for (const DuctArcDrawn& a : circles)
            if (same(a.centre, centre, tol) && std::fabs(a.radius - radius) <= tol)
                return true;
        return false;
    }
    // The text of that string at the point; null when there is none.
    const DuctTextDrawn* text(const std::string& s, const host::geom::Point3d& p,
                              double tol = 1e-6) const
    {
        for (const DuctTextDrawn& t : texts)
            if (t.text == s && same(t.at, p, tol))
                return &t;
        return nullptr;
    }
    const DuctBlockDrawn* block(const std::string& name, const host::geom::Point3d& p,
                                double tol = 1e-6) const
    {
        for (const DuctBlockDrawn& b : blocks)
            if (b.name == name && same(b.at, p, tol))
                return &b;
        return nullptr;
    }
    // Lines drawn with any end in the box of the two corners.
    int countLinesTouching(const host::geom::Point3d& low, const host::geom::Point3d& high) const
    {
        int n = 0;
        auto inside = [&](const host::geom::Point3d& p) {
            return p.x >= low.x && p.x <= high.x && p.y >= low.y && p.y <= high.y;
        };
        for (const DuctLineDrawn& l : lines)
            n += inside(l.a) || inside(l.b) ? 1 : 0;
        return n;
    }
};

inline DuctDrawn readDuctDrawn(const std::filesystem::path& path)
{
    using namespace host::db;
    DuctDrawn d;
    auto db = readDrawing(path);
    if (!db)
        return d;
    ObjectPtr<BlockTableRecord> model(db->modelSpaceId());
    for (ObjectId id : model->entityIds()) {
        if (ObjectPtr<Line> line(id); line) {
            DuctLineDrawn l;
            l.a = line->start();
            l.b = line->end();
            for (const TypedValue& tv : line->xData("TARVEX")) {
                if (tv.code() == 1070)
                    l.code = static_cast<int>(tv.asInt());
                else if (tv.code() == 1040)
                    l.height = tv.asDouble();
                else if (tv.code() == 1041)
                    l.width = tv.asDouble();
                else if (tv.code() == 1042)
                    l.diameter = tv.asDouble();
            }
            l.linetype = line->linetype();
            l.colour = line->colorIndex();
            d.lines.push_back(l);
        } else if (ObjectPtr<Arc> arc(id); arc) {
            d.arcs.push_back({arc->center(), arc->radius()});
        } else if (ObjectPtr<Circle> circle(id); circle) {
            d.circles.push_back({circle->center(), circle->radius()});
        } else if (ObjectPtr<Text> text(id); text) {
            d.texts.push_back(
                {text->alignmentPoint(), text->textString(), text->height(), text->rotation()});
        } else if (ObjectPtr<BlockReference> ref(id); ref) {
            d.blocks.push_back({ref->blockName(), ref->position(), ref->scaleFactors().sx,
                                ref->scaleFactors().sy, ref->rotation()});
        } else if (ObjectPtr<Solid> solid(id); solid) {
            d.solids.push_back({solid->pointAt(0), solid->pointAt(1), solid->pointAt(2)});
        } else if (ObjectPtr<Hatch> hatch(id); hatch) {
            ++d.hatches;
        }
    }
    return d;
}

// A duct script run through cadhost from a fresh user folder, and what it drew; the drawing
// passes the independent checker, which draws it as `name`.png.
struct DuctRun {
    CadhostResult result;
    DuctDrawn drawn;
};

inline DuctRun runDuctScript(const std::string& script, const std::string& name)
{
    TempFolder folder;
    TempFolder home;
    const auto out = folder / (name + ".dxf");
    DuctRun run;
    run.result =
        runCadhostFresh(folder, home.path(), readText(scriptPath(script)), {"-o", out.string()});
    EXPECT_EQ(run.result.status, 0) << run.result.transcript << run.result.errors;
    EXPECT_FALSE(run.result.hasLine("nicht verfügbar")) << run.result.transcript;
    run.drawn = readDuctDrawn(out);
    checkDrawingAndPicture(out, name + ".png");
    return run;
}

// The silencer of 1000 with reduced ends of 200 and a housing of 400 in a duct of 250 from x0
// on the line y, every corner by hand: the housing steps out by (400 - 250) / 2 = 75 at 200
// from either end.
inline void expectRoundSilencer(const DuctDrawn& d, double x0, double y)
{
    using host::geom::Point3d;
    SCOPED_TRACE("silencer at " + pointText(xy(x0, y)));
    const double r = 125, c = 75;
    const Point3d il = xy(x0, y + r), p1 = xy(x0 + 200, y + r), p1out = xy(x0 + 200, y + r + c);
    const Point3d p2out = xy(x0 + 800, y + r + c), p2 = xy(x0 + 800, y + r),
                  ol = xy(x0 + 1000, y + r);
    const Point3d orr = xy(x0 + 1000, y - r), p3 = xy(x0 + 800, y - r),
                  p3out = xy(x0 + 800, y - r - c);
    const Point3d p4out = xy(x0 + 200, y - r - c), p4 = xy(x0 + 200, y - r), ir = xy(x0, y - r);
    // The outline, closed: reduced end, step, housing, step, reduced end on either side.
    for (const auto& [a, b] : std::vector<std::pair<Point3d, Point3d>>{{il, p1},
                                                                       {p1, p1out},
                                                                       {p1out, p2out},
                                                                       {p2out, p2},
                                                                       {p2, ol},
                                                                       {orr, p3},
                                                                       {p3, p3out},
                                                                       {p3out, p4out},
                                                                       {p4out, p4},
                                                                       {p4, ir}})
        EXPECT_TRUE(d.hasLine(a, b)) << pointText(a) << " - " << pointText(b);
    const DuctLineDrawn* start = d.endLine(ir, il, 299);
    const DuctLineDrawn* end = d.endLine(ol, orr, 299);
    ASSERT_NE(start, nullptr);
    ASSERT_NE(end, nullptr);
    EXPECT_DOUBLE_EQ(start->diameter, 250);
    EXPECT_DOUBLE_EQ(end->diameter, 250);
    // Across the duct where the housing begins and ends; the duct's edges through the housing
    // (hidden, drawn twice over the step lines' ends: once across, once along).
    EXPECT_EQ(d.countLines(p1, p4), 1);
    EXPECT_EQ(d.countLines(p2, p3), 1);
    EXPECT_EQ(d.countLines(p1, p2), 1);
    EXPECT_EQ(d.countLines(p3, p4), 1);
    EXPECT_EQ(d.countLines(xy(x0, y), xy(x0 + 1000, y)), 1) << "the centre line";
    // Nothing of the part beyond its length.
    EXPECT_EQ(d.countLinesTouching(xy(x0 + 1000.5, y + r + c), xy(x0 + 1000.5, y + r + c)), 0);
}

} // namespace e2e
