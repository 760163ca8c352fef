// The flexible connection: object to object, or object to pipe, one connection after another.
#include "plantools/connect/engine/CConnEngine.h"

#include "plantools/app/DrawingUtils.h"
#include "plantools/app/EntityOps.h"
#include "plantools/connect/engine/ConnEngineServices.h"
#include "plantools/connect/engine/ConnectedObjects.h"
#include "platform/cadkitdb/DbUtils.h"
#include "platform/frame3d/FrameworkHelpers.h"
#include "platform/frame3d/tvxLayerPartManagers.h"
#include "platform/host/db/Ads.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/Curve.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/LwPolyline.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/Polyline3d.h"
#include "platform/host/editor/AcEd.h"
#include "shared/storeys/StoreyPick.h"

#include <cstring>
#include <optional>

using namespace ConnTypes;
using host::db::ObjectId;
using host::db::ObjectPtr;
using host::geom::Point3d;

namespace {

// Media that a first object without a free point of its own cannot stand in for.
constexpr int kHeatingAndWater = 0x3001B;

// The point is kept as the selection returned it, in user coordinates. It is used only when the
// second pick is a pipe.
struct Pick {
    ObjectId id;
    Point3d point;
};

// Decides by entity type alone, by trying to open the id as each of the three; layer and medium
// play no part.
bool isPipe(ObjectId id)
{
    return ObjectPtr<host::db::Line>(id) || ObjectPtr<host::db::LwPolyline>(id) ||
           ObjectPtr<host::db::Polyline3d>(id);
}

} // namespace

// Each round picks two objects, settles the medium mask and draws one connection. A cancelled pick
// or a refused object ends the whole command, not just the round. Every way out is a break from
// the loop, so that the clean-up behind it is reached.
void CConnEngine::connectFlexible()
{
    auto translate = [this](const char* text) {
        return m_services ? m_services->translate(text) : std::string(text);
    };
    // Without services the message is dropped, and the command still ends where it would have.
    auto message = [this, &translate](const char* text) {
        if (m_services)
            m_services->showMessageBox(translate(text), 48);
    };
    // The objects the user may pick at each prompt; anything else asks again.
    auto pick = [this, &translate](const char* prompt, bool pipes) -> std::optional<Pick> {
        const std::string shown = translate(prompt);
        for (;;) {
            host::db::ads_name name = {0, 0};
            host::db::ads_point point = {0.0, 0.0, 0.0};
            // The filter accepts the same kinds as the test further down, which repeats it on the
            // id resolved from the name. Any result other than RTNORM counts as a cancel.
            if (shared::storeys::entSel(shown.c_str(), name, point,
                                        [this, pipes](const host::db::Entity& e) {
                                            const ObjectId id = e.objectId();
                                            return ObjectPtr<host::db::BlockReference>(id) ||
                                                   isConnectedObject(id) || (pipes && isPipe(id));
                                        }) != host::db::RTNORM)
                return std::nullopt;
            ObjectId id;
            if (host::db::acdbGetObjectId(id, name) != 0)
                continue;
            if (ObjectPtr<host::db::BlockReference>(id) || isConnectedObject(id) ||
                (pipes && isPipe(id)))
                return Pick{id, Point3d(point[0], point[1], point[2])};
        }
    };

    // Gathers the substitutes of all rounds. They must outlive the connections drawn from them and
    // are deleted only after the loop.
    std::vector<ObjectId> temporary;
    // Falls back to the object itself when it needs no substitute or none could be made, so
    // callers always go on with the returned id.
    auto substituteFor = [this, &temporary](ObjectId id) {
        if (!isConnectedObject(id) || !m_services)
            return id;
        const ObjectId substitute = makeConnectionSubstitute(*this, *m_services, id);
        if (substitute.isNull())
            return id;
        temporary.push_back(substitute);
        return substitute;
    };
    // The object's free points for the mask; without any, a point the user chooses among all
    // its media becomes the stored point. False when the routine is to end.
    auto prepare = [this, &message](ObjectId id, int& mask, int testMask, tAttrData& stored) {
        AttrArray free;
        // A manifold passes even without a free point.
        if (getFreeConnections(id, mask, hasOnlyGenericPoints(id), free) > 0 || isManifoldBlock(id))
            return true;
        // The object does carry the wanted medium, but every such point is taken, so no other
        // medium is offered.
        if (mask & getObjectMediumMask(id)) {
            message("Kein freier Anschluss vorhanden!");
            return false;
        }
        if (testMask & kHeatingAndWater)
            return false;
        if (!chooseFreeConnection(id, stored))
            return false;
        // The mask is the caller's own variable: a medium chosen on the first object also governs
        // the second one and the drawing call.
        mask = stored.medium;
        if (stored.medium == kWasteWater) {
            message("Kein freier Anschluss vorhanden!");
            return false;
        }
        return true;
    };

    for (;;) {
        // Read anew in every round, so a medium changed between two connections takes effect on
        // the next.
        const std::string key = tvxMedienManager::instance().getActDictkuerzel().str();
        if (key == "$OHNE$") {
            message("Wählen Sie ein passendes Medium vor dem Anbinden.");
            break;
        }
        const EPipeType medium = getMediumType(key);
        reset(1, 0);

        const std::optional<Pick> first = pick("\n1.Bauteil, Dose oder Verteiler wählen: ", false);
        if (!first)
            break;
        const ObjectId a = substituteFor(first->id);
        // Without a known medium the search runs on generic points. The medium itself is passed as
        // the test mask.
        int mask = medium != kNoMedium ? medium : kGenericPoint;
        if (!prepare(a, mask, medium, m_firstPoint))
            break;

        const std::optional<Pick> second =
            pick("\n2.Bauteil, Dose, Verteiler oder Leitung wählen: ", true);
        if (!second)
            break;
        const ObjectId layerId =
            FrameworkHelpers::GetLayerId(CString(""), CString("ZEICHNEN"), CString(key), true);
        ObjectId drawn;
        if (!isPipe(second->id)) {
            const ObjectId b = substituteFor(second->id);
            // By now the mask may hold the medium chosen at the first object, and it serves as the
            // test mask too.
            if (!prepare(b, mask, mask, m_secondPoint))
                break;
            connectObjects(drawn, a, b, mask, 0.0, layerId);
        } else {
            host::db::ads_point picked = {second->point.x, second->point.y, second->point.z};
            host::db::ads_point snapped = {picked[0], picked[1], picked[2]};
            // Moves the pick onto the nearest point of the pipe. If the snap fails, the raw pick
            // is copied back, whatever the call left in the buffer.
            if (host::editor::acedOsnap(picked, "_NEA", snapped) != host::db::RTNORM)
                std::memcpy(snapped, picked, sizeof snapped);
            // Has to follow the snap, which works in user coordinates, while the connection is
            // drawn in world coordinates.
            plantools::app::ucsToWcs(snapped);
            connectObjectToPipe(drawn, a, second->id, mask, {snapped[0], snapped[1], snapped[2]},
                                layerId);
        }
    }
    for (const ObjectId id : temporary)
        ElementLoeschen(id);
}
