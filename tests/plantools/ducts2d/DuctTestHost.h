// A private host for the duct tools: the pipe tools' environment with the duct settings, an
// active trade and medium, and readers of what the element routines drew.
#pragma once

#include "plantools/ducts2d/Kanal2dRun.h"
#include "platform/frame3d/tvxLayerPartManagers.h"
#include "platform/host/db/Arc.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Group.h"
#include "platform/host/db/Hatch.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/Text.h"
#include "tests/plantools/pipes2d/PipeTestHost.h"

#include <string>
#include <vector>

// One end line of a duct element with its record.
struct DuctEndLine {
    host::geom::Point3d start, end;
    std::vector<int> codes; // the group codes in order
    int element = 0;
    double height = -1, width = -1, diameter = -1;
};

struct DuctDrawn {
    std::vector<DuctEndLine> endLines;
    std::vector<std::pair<host::geom::Point3d, host::geom::Point3d>> lines; // without a record
    std::vector<std::pair<host::geom::Point3d, double>> arcs;               // centre, radius
    std::vector<const host::db::Text*> texts;
    std::vector<std::string> textStrings;
    std::vector<host::geom::Point3d> textPositions;
    std::vector<double> textAngles;
    int hatches = 0;
    std::vector<int> lineColours; // of the lines with a record
};

class DuctTestHost : public PipeTestHost {
protected:
    explicit DuctTestHost(const std::string& prefix) : PipeTestHost(prefix) {}

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(PipeTestHost::SetUp());
        define("KANAL2D_TYP", 0, 0);
        define("KANAL2D_WINKEL", 0, 0);
        define("KANAL2D_FUELLEN", 0, 0);
        define("KANAL2D_BREITE", 500.0, 0);
        define("KANAL2D_HOEHE", 300.0, 0);
        define("KANAL2D_DURCHMESSER", 250.0, 0);
        define("KANAL2D_SCHUSSLAENGE", 2000.0, 0);
        define("KANAL2D_FLANSCHBREITE", 0.0, 0);
        if (m_defineAllSettings)
            define("KANAL2D_VERSATZ", 0.0, 0);
        define("KANAL2D_INNENRADIUS", 100.0, 1);
        define("KANAL2D_BOGENRADIUS", 1.0, 1);
        define("KANAL2D_ANLAENGUNG", 50.0, 1);
        if (m_defineAllSettings)
            define("KANAL2D_UEBERGANGSLAENGE", 500.0, 1);
        define("KANAL2D_BESCHRIFTEN", 0, 1);
        define("KANAL2D_TEXTHOEHE", 2.5, 1);
        define("KANAL2D_REGENAUTO", 0, 1);
        define("MASSSTAB", 1.0, 0);
        define("LAYERVERWALTUNG", 1, 0);
        ASSERT_TRUE(tvxMedienManager::instance().setActSelection("VL").ok());
    }

    // Off: the offset and transition length stay undefined, as in a drawing from elsewhere.
    bool m_defineAllSettings = true;

    static DuctDrawn drawnInModelSpace()
    {
        using namespace host::db;
        DuctDrawn d;
        Database* db = workingDatabase();
        ObjectPtr<BlockTableRecord> model(db->modelSpaceId());
        for (ObjectId id : model->entityIds()) {
            if (ObjectPtr<Line> line(id); line && !line->isErased()) {
                const ResultBuffer xd = line->xData("TARVEX");
                if (xd.empty()) {
                    d.lines.emplace_back(line->start(), line->end());
                    continue;
                }
                DuctEndLine e{line->start(), line->end(), {}, 0};
                for (const TypedValue& tv : xd) {
                    e.codes.push_back(tv.code());
                    if (tv.code() == 1070)
                        e.element = static_cast<int>(tv.asInt());
                    else if (tv.code() == 1040)
                        e.height = tv.asDouble();
                    else if (tv.code() == 1041)
                        e.width = tv.asDouble();
                    else if (tv.code() == 1042)
                        e.diameter = tv.asDouble();
                }
                d.endLines.push_back(e);
                d.lineColours.push_back(line->colorIndex());
            } else if (ObjectPtr<Arc> arc(id); arc && !arc->isErased()) {
                d.arcs.emplace_back(arc->center(), arc->radius());
            } else if (ObjectPtr<Text> text(id); text && !text->isErased()) {
                d.textStrings.push_back(text->textString());
                d.textPositions.push_back(text->alignmentPoint());
                d.textAngles.push_back(text->rotation());
            } else if (ObjectPtr<Hatch> hatch(id); hatch && !hatch->isErased()) {
                ++d.hatches;
            }
        }
        return d;
    }

    static int countEndLines(const DuctDrawn& d, int code)
    {
        int n = 0;
        for (const DuctEndLine& e : d.endLines)
            n += e.element == code ? 1 : 0;
        return n;
    }

    // A straight duct from a to b drawn by the run; one of its end lines, for a pick.
    static host::db::ObjectId straightDuct(Kanal2d::tRun& run, const host::geom::Point3d& a,
                                           const host::geom::Point3d& b)
    {
        host::db::ObjectId group;
        run.drawStraight(group, a, b, 0);
        host::db::ObjectPtr<host::db::Group> g(group);
        for (host::db::ObjectId id : g->allEntityIds())
            if (host::db::ObjectPtr<host::db::Line> line(id); line && !line->xData().empty())
                return id;
        return {};
    }

    // The end line whose middle is the point; null when none.
    static const DuctEndLine* endLineAt(const DuctDrawn& d, const host::geom::Point3d& middle)
    {
        for (const DuctEndLine& e : d.endLines) {
            const host::geom::Point3d m((e.start.x + e.end.x) / 2, (e.start.y + e.end.y) / 2,
                                        (e.start.z + e.end.z) / 2);
            if (m.distanceTo(middle) < 1e-6)
                return &e;
        }
        return nullptr;
    }
    // The answer points into `d`: a drawing read into a temporary would leave it dangling.
    static const DuctEndLine* endLineAt(DuctDrawn&&, const host::geom::Point3d&) = delete;

    static bool hasArc(const DuctDrawn& d, const host::geom::Point3d& centre, double radius)
    {
        for (const auto& [c, r] : d.arcs)
            if (c.distanceTo(centre) < 1e-6 && std::fabs(r - radius) < 1e-6)
                return true;
        return false;
    }
};
