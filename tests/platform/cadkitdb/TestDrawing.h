// Test helpers: a drawing made the working one for a test's life, and point comparison.
#pragma once

#include "platform/host/db/Database.h"
#include "platform/host/editor/Editor.h"
#include "platform/host/geom/Matrix3d.h"
#include "platform/host/geom/Point3d.h"

#include <gtest/gtest.h>

// The world is the UCS while the drawing is the working one.
struct TestDrawing {
    host::db::Database database;
    TestDrawing()
    {
        host::db::setWorkingDatabase(&database);
        host::editor::editor().setUcs(host::geom::Matrix3d::kIdentity);
    }
    ~TestDrawing()
    {
        host::editor::editor().setUcs(host::geom::Matrix3d::kIdentity);
        host::db::setWorkingDatabase(nullptr);
    }
    TestDrawing(const TestDrawing&) = delete;
    TestDrawing& operator=(const TestDrawing&) = delete;
};

inline void expectNearPoint(const host::geom::Point3d& a, const host::geom::Point3d& b,
                            double tol = 1e-9)
{
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}
