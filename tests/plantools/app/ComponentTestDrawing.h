// Test helper: a working drawing with lines, polylines and block references carrying attributes.
#pragma once

#include "platform/host/db/Attribute.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/LwPolyline.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/SymbolTable.h"

#include <memory>
#include <string>
#include <vector>

// The drawing is the working one for the helper's life.
struct ComponentTestDrawing {
    host::db::Database database;

    // The address of the member is what gets registered, so the code under test, which often takes
    // no database argument, finds this drawing by itself.
    ComponentTestDrawing() { host::db::setWorkingDatabase(&database); }
    // Sets no working drawing at all instead of bringing back an earlier one, so after a nested
    // helper ends, the outer one is no longer the working drawing.
    ~ComponentTestDrawing() { host::db::setWorkingDatabase(nullptr); }
    // A copy's destructor would clear the working drawing while the original is still in use.
    ComponentTestDrawing(const ComponentTestDrawing&) = delete;
    ComponentTestDrawing& operator=(const ComponentTestDrawing&) = delete;

    host::db::ObjectId addLine(const host::geom::Point3d& a, const host::geom::Point3d& b)
    {
        return *database.appendToModelSpace(std::make_unique<host::db::Line>(a, b));
    }

    host::db::ObjectId addPolyline(const std::vector<host::geom::Point2d>& points)
    {
        auto polyline = std::make_unique<host::db::LwPolyline>();
        // The index serves as both source and insert position, so the vertices keep the order of
        // the vector.
        for (unsigned i = 0; i < points.size(); ++i)
            polyline->addVertexAt(i, points[i]);
        return *database.appendToModelSpace(std::move(polyline));
    }

    struct Point {
        std::string tag;
        std::string text;
        host::geom::Point3d position;
    };

    // A block reference of the named (empty) block with one attribute per point.
    host::db::ObjectId addComponent(const std::string& blockName, const std::vector<Point>& points,
                                    std::vector<host::db::ObjectId>* attributeIds = nullptr)
    {
        // A block is created only on first use of its name; later components with that name refer
        // to the same definition.
        host::db::ObjectId block = database.findBlock(blockName);
        if (block.isNull()) {
            // The block table is open for writing only inside this scope and is released before
            // the reference is appended.
            host::db::ObjectPtr<host::db::SymbolTable> blocks(database.blockTableId(),
                                                              host::db::OpenMode::ForWrite);
            block = *blocks->add(std::make_unique<host::db::BlockTableRecord>(blockName));
        }
        // The reference sits at the default point, and attribute positions are handed over as
        // given, without any offset.
        host::db::ObjectId id = *database.appendToModelSpace(
            std::make_unique<host::db::BlockReference>(host::geom::Point3d(), block));
        host::db::ObjectPtr<host::db::BlockReference> reference(id, host::db::OpenMode::ForWrite);
        for (const Point& point : points) {
            host::db::ObjectId attribute = *reference->appendAttribute(
                std::make_unique<host::db::Attribute>(point.position, point.text, point.tag));
            // Ids are added behind what the vector already holds, so entry i belongs to point i
            // only if it came in empty.
            if (attributeIds)
                attributeIds->push_back(attribute);
        }
        return id;
    }
};
