// Reference points of placed components, substitutes of framework connected objects and the
// tag order of connection points.
#include "plantools/connect/engine/ConnectedObjects.h"

#include "plantools/connect/engine/CConnEngine.h"
#include "plantools/connect/engine/ConnEngineServices.h"
#include "platform/cadkitdb/DbUtils.h"
#include "platform/host/db/DrawingObjects.h"

#include <cfloat>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using host::db::ObjectId;
using host::db::ObjectPtr;
using host::db::OpenMode;
using host::geom::Point3d;

// `point` is written only on success. makeConnectionSubstitute relies on this: it fills in a
// fallback position first and ignores the result.
int getConnectedObjectPosition(ObjectId id, Point3d& point, ConnEngineServices* services)
{
    {
        ObjectPtr<host::db::BlockReference> reference(id);
        if (reference) {
            point = reference->position();
            return 1;
        }
    }
    if (!services)
        return 0;
    const std::optional<Point3d> centre = services->frameworkCentre(id);
    if (!centre)
        return 0;
    point = *centre;
    return 1;
}

Point3d getConnectedObjectPoint(ObjectId id, ConnEngineServices* services)
{
    Point3d point(DBL_MAX, DBL_MAX, DBL_MAX);
    getConnectedObjectPosition(id, point, services);
    return point;
}

ObjectId makeConnectionSubstitute(const CConnEngine& engine, ConnEngineServices& services,
                                  ObjectId id)
{
    const auto connections = services.frameworkConnections(id);
    if (!connections)
        return {};
    std::vector<std::unique_ptr<host::db::Attribute>> attributes;
    int number = 0;
    for (const FrameworkConnection& connection : *connections) {
        // Unusable connections are counted too, but the number is used only for an object with a
        // single connection, so the generic tag comes out as "P1".
        ++number;
        if (!connection.usable)
            continue;
        std::string tag;
        const std::string& type = connection.calculationType;
        // The first two characters of the type are looked up as a layer's medium code. When they
        // name a medium, the whole type becomes the tag; otherwise the usage text decides between
        // flow for "Eingang" and return for "Ausgang".
        if (!type.empty() && engine.getMediumTypeOfLayer(type.substr(0, 2)) != 0)
            tag = type;
        else if (connection.usage.find("Eingang") != std::string::npos)
            tag = "VL_____K";
        else if (connection.usage.find("Ausgang") != std::string::npos)
            tag = "RL_____K";
        if (tag.empty() && type == "UDF" && connections->size() == 1) {
            char generic[16];
            std::snprintf(generic, sizeof generic, "P%d", number);
            tag = generic;
        }
        if (tag.empty())
            continue;
        auto attribute = std::make_unique<host::db::Attribute>(connection.position, "", tag, 10.0);
        attributes.push_back(std::move(attribute));
    }
    // Leaving here keeps an object without taggable connections from adding an empty block to the
    // drawing. It also guarantees that front() below has an element.
    if (attributes.empty())
        return {};

    const ObjectId block = BlockDefEinfuegen(new host::db::BlockTableRecord("*U"));
    if (block.isNull())
        return {};
    // The first connection's position stands in when the object reports no reference point of its
    // own.
    Point3d position = connections->front().position;
    getConnectedObjectPosition(id, position, &services);
    const ObjectId reference = ObjektEinfuegen(new host::db::BlockReference(position, block), 0);
    ObjectPtr<host::db::BlockReference> open(reference, OpenMode::ForWrite);
    if (!open)
        return {};
    for (auto& attribute : attributes)
        (void)open->appendAttribute(std::move(attribute));
    return reference;
}

bool compareAttributeTags(const ConnTypes::tAttrData& a, const ConnTypes::tAttrData& b)
{
    // Both attributes are opened for each comparison. Unreadable ones give an empty tag and sort
    // first; character order puts "P10" before "P2".
    return a.GetTag() < b.GetTag();
}
