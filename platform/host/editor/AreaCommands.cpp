// RECTANG and BHATCH.
#include "platform/host/editor/AreaCommands.h"

#include "platform/host/db/Circle.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Hatch.h"
#include "platform/host/db/LwPolyline.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/Region.h"
#include "platform/host/editor/Editor.h"
#include "platform/host/editor/HostCommands.h"
#include "platform/host/editor/SelectionPrompt.h"

#include <memory>

namespace host::editor {
namespace {

// Both commands turn user input into outlines in the current drawing: one builds a four-vertex
// closed polyline from two picked corners, the other fills selected closed outlines with solid
// hatches. Each takes its drawing from commandDrawing first and returns without changes when there
// is none or a prompt does not succeed. closedLoops reduces the different entity kinds to
// vertices, bulges and an elevation, which is what the hatch is built from. Finished entities
// enter the drawing through addEntityAsCurrent.
void rectangCommand(Editor& ed)
{
    host::db::Database* db = commandDrawing(ed);
    if (!db)
        return;
    auto first = ed.getPoint("Specify first corner point: ");
    if (!first.ok())
        return;
    auto second = ed.getCorner("Specify other corner point: ", first.value);
    if (!second.ok())
        return;
    // The corners are the user's: the rectangle's sides run along the user's X and Y axes, in
    // the plane of the user's system at the first corner's height.
    const geom::Point3d a = first.value;
    const geom::Point3d c = second.value;
    // Compared in user coordinates, before any transform, because the sides follow those axes:
    // (0,0) and (5,0) are distinct points but enclose nothing.
    if (std::abs(a.x - c.x) < 1e-9 || std::abs(a.y - c.y) < 1e-9) {
        ed.commandLine().printLine("A rectangle needs two corners apart in X and Y.");
        return;
    }
    const geom::Vector3d normal = ucsNormal(ed);
    const geom::Matrix3d toPlane = geom::Matrix3d::worldToPlane(normal);
    auto outline = std::make_unique<host::db::LwPolyline>();
    double elevation = 0.0;
    // The second corner's Z is not used: (0,0,2) and (4,3,7) give (0,0,2), (4,0,2), (4,3,2) and
    // (0,3,2). With one shared height, the elevation kept from the last corner holds for all four.
    const geom::Point3d corners[] = {a, {c.x, a.y, a.z}, {c.x, c.y, a.z}, {a.x, c.y, a.z}};
    for (unsigned i = 0; i < 4; ++i) {
        const geom::Point3d p = ed.ucsToWorld(corners[i]).transformedBy(toPlane);
        elevation = p.z;
        outline->addVertexAt(i, {p.x, p.y});
    }
    outline->setNormal(normal);
    // The closed flag supplies the fourth side, so the first corner is not repeated as a fifth
    // vertex.
    outline->setClosed(true);
    outline->setElevation(elevation);
    (void)addEntityAsCurrent(ed, *db, std::move(outline));
}

// The outline a closed polyline, a circle or a region encloses; nothing for open objects.
std::optional<std::vector<host::db::RegionLoop>> closedLoops(const host::db::Entity& e,
                                                             double* elevation)
{
    if (const auto* p = dynamic_cast<const host::db::LwPolyline*>(&e)) {
        // Two vertices are enough, since bulged segments between them can enclose an area.
        if (!p->isClosed() || p->numVerts() < 2)
            return std::nullopt;
        host::db::RegionLoop loop;
        for (unsigned i = 0; i < p->numVerts(); ++i) {
            loop.vertices.push_back(p->getPoint2dAt(i));
            loop.bulges.push_back(p->getBulgeAt(i));
        }
        *elevation = p->elevation();
        return std::vector<host::db::RegionLoop>{loop};
    }
    if (const auto* c = dynamic_cast<const host::db::Circle*>(&e)) {
        const geom::Point3d m = c->center();
        host::db::RegionLoop loop;
        // Two half circles stand for the circle. A bulge is the tangent of a quarter of the arc's
        // angle, so 180 degrees gives tan 45 = 1. Centre (5,5) with radius 2 gives the vertices
        // (3,5) and (7,5).
        loop.vertices = {{m.x - c->radius(), m.y}, {m.x + c->radius(), m.y}};
        loop.bulges = {1.0, 1.0};
        *elevation = m.z;
        return std::vector<host::db::RegionLoop>{loop};
    }
    return host::db::regionLoops(e, elevation);
}

// Each selected closed outline (closed polyline, circle, region) gets one solid fill;
// objects that enclose nothing are named and passed over.
void bhatchCommand(Editor& ed)
{
    host::db::Database* db = commandDrawing(ed);
    if (!db)
        return;
    auto chosen = selectObjects(ed, *db);
    if (!chosen.ok())
        return;
    int made = 0;
    for (host::db::ObjectId id : chosen.value) {
        double elevation = 0.0;
        std::optional<std::vector<host::db::RegionLoop>> loops;
        {
            // The source entity is open only within this scope; the loops are copies, so the hatch
            // can be built and added after it is released.
            host::db::ObjectPtr<host::db::Entity> e(id);
            if (!e)
                continue;
            loops = closedLoops(*e, &elevation);
            if (!loops) {
                ed.commandLine().printLine(std::string("A ") + e->dxfName() + " encloses no area.");
                continue;
            }
        }
        auto hatch = std::make_unique<host::db::Hatch>();
        hatch->setPattern(host::db::Hatch::PatternType::Predefined, "SOLID");
        hatch->setElevation(elevation);
        bool ok = true;
        for (host::db::RegionLoop& loop : *loops) {
            host::db::HatchLoop h;
            h.type = host::db::kHatchLoopPolyline | host::db::kHatchLoopExternal;
            h.vertices = loop.vertices;
            h.bulges = loop.bulges;
            // After one refused loop the short circuit appends no more, and the hatch is dropped
            // whole instead of being added with part of its boundary.
            ok = ok && hatch->appendLoop(std::move(h)).ok();
        }
        if (ok && addEntityAsCurrent(ed, *db, std::move(hatch)))
            ++made;
    }
    ed.commandLine().printLine(std::to_string(made) + " hatch(es) made.");
}

} // namespace

void registerAreaCommands(Editor& editor)
{
    // The commands keep a pointer to the editor, not a copy, so it must still exist whenever one
    // of them runs.
    Editor* ed = &editor;
    editor.commandStack().addCommand(kHostCommandGroup, "RECTANG", "RECTANG", kCmdModal,
                                     [ed] { rectangCommand(*ed); });
    editor.commandStack().addCommand(kHostCommandGroup, "BHATCH", "BHATCH", kCmdModal,
                                     [ed] { bhatchCommand(*ed); });
}

} // namespace host::editor
