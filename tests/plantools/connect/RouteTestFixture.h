// Test fixture of rigid routes: a drawing with a pipe layer, route settings and the engine.
#pragma once

#include "plantools/connect/engine/BreakPoints.h"
#include "plantools/connect/engine/CConnEngine.h"
#include "plantools/connect/engine/tConnection.h"
#include "tests/plantools/connect/ConnTestDrawing.h"

#include "platform/host/db/LayerTableRecord.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

struct RouteSegment {
    host::geom::Point3d start;
    host::geom::Point3d end;
};

inline void expectRoutePoint(const host::geom::Point3d& actual, const host::geom::Point3d& expected)
{
    EXPECT_NEAR(actual.distanceTo(expected), 0.0, 1e-9)
        << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") instead of (" << expected.x
        << ", " << expected.y << ", " << expected.z << ")";
}

// Drawing unit 1, fitting scale 20, node diameter 50 x 0.8 = 40, tolerance length 10, no back
// offset, no jump, direction mode 0, nodes set, chamfer factor 1.5; boxes from the shipped
// fittings. The pending break-point list starts and ends empty.
struct RouteTestFixture : ::testing::Test {
    RouteTestFixture() : services(drawing.database)
    {
        services.folder = std::string(TVX_SOURCE_DIR) + "/data/Data/";
        setSetting("FR3D_ZEICHNUNGSTYP", 2);
        setSetting("ZEICHNUNGSEINHEIT", 1.0);
        setSetting("FITSCALE", 20.0);
        setSetting("MASSSTAB", 50.0);
        setSetting("KNOTENDURCHMESSER", 0.8);
        setSetting("ANBINDEN_KNOTENSETZEN", 1);
        setSetting("ANBINDEN_SPRUNGSYMBOL", 0);
        setSetting("ANBINDEN_TOLERANZ", 10.0);
        setSetting("ANBINDEN_UEBERSPRUNG", 0);
        setSetting("ANBINDEN_NACHHINTEN", 0);
        setSetting("ANBINDEN_RICHTUNGSMODUS", 0);
        setSetting("VXD_FASENFAKTOR", 1.5);
        engine.setServices(&services);
        {
            host::db::ObjectPtr<host::db::SymbolTable> layers(drawing.database.layerTableId(),
                                                              host::db::OpenMode::ForWrite);
            layer = *layers->add(std::make_unique<host::db::LayerTableRecord>("H-VL"));
        }
        clearPendingBreakPoints();
    }
    ~RouteTestFixture() override { clearPendingBreakPoints(); }

    template <typename T> void setSetting(const char* name, T value)
    {
        services.store.make_set(name, value, 2);
    }

    host::db::ObjectId addPipe(const host::geom::Point3d& start, const host::geom::Point3d& end)
    {
        const host::db::ObjectId pipe = drawing.addLine(start, end);
        host::db::ObjectPtr<host::db::Line>(pipe, host::db::OpenMode::ForWrite)->setLayer(layer);
        return pipe;
    }

    // One connection point on a component of the block "WT" at the origin, rotated by angle.
    ConnTypes::tAttrData addPoint(const std::string& tag, const host::geom::Point3d& position,
                                  double angle = 0.0)
    {
        std::vector<host::db::ObjectId> attributes;
        component = drawing.addComponent("WT", {{tag, "", position}}, &attributes);
        if (angle != 0.0)
            host::db::ObjectPtr<host::db::BlockReference>(component, host::db::OpenMode::ForWrite)
                ->setRotation(angle);
        return *engine.readAttributePoint(attributes[0]);
    }

    RigidConn::tConnection targetOf(host::db::ObjectId pipe, const host::geom::Point3d& targetPoint,
                                    ConnTypes::EPipeType medium = ConnTypes::kFlow)
    {
        RigidConn::tConnection target;
        target.m_medium = medium;
        target.m_pipe = pipe;
        target.m_layer = layer;
        target.m_targetPoint = targetPoint;
        return target;
    }

    std::vector<host::db::ObjectId> created() { return engine.takeCreatedIds(false); }

    // The created entities of one kind, in the order they were created.
    template <typename T> std::vector<host::db::ObjectId> createdOf()
    {
        std::vector<host::db::ObjectId> out;
        for (host::db::ObjectId id : created())
            if (host::db::ObjectPtr<T>(id))
                out.push_back(id);
        return out;
    }

    // The created lines, in order, all on the pipe's layer.
    void expectLines(const std::vector<RouteSegment>& expected)
    {
        const std::vector<host::db::ObjectId> lines = createdOf<host::db::Line>();
        ASSERT_EQ(lines.size(), expected.size());
        for (std::size_t i = 0; i < lines.size(); ++i) {
            SCOPED_TRACE("line " + std::to_string(i));
            host::db::ObjectPtr<host::db::Line> line(lines[i]);
            expectRoutePoint(line->start(), expected[i].start);
            expectRoutePoint(line->end(), expected[i].end);
            EXPECT_EQ(line->layerId(), layer);
        }
    }

    void expectPipe(host::db::ObjectId pipe, const host::geom::Point3d& start,
                    const host::geom::Point3d& end)
    {
        host::db::ObjectPtr<host::db::Line> line(pipe);
        ASSERT_TRUE(line);
        expectRoutePoint(line->start(), start);
        expectRoutePoint(line->end(), end);
    }

    ConnTestDrawing drawing;
    FakeConnServices services;
    CConnEngine engine;
    host::db::ObjectId layer;
    host::db::ObjectId component;
};
