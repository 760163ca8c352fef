// The drag jigs with which products and the modules of a module variant are placed: a product's
// block snaps by its mounting slots, keeps its mounting height and aligns to a reference
// component or wall face; modules follow their variant's references and offsets and, where the
// variant leaves the position along the wall open, slide along it.
#pragma once

#include "bathsuite/walls/CInstWandModulVariante.h"

#include "platform/cadkitdb/RESBUFCLASS.h"
#include "platform/host/db/ObjectId.h"
#include "platform/host/editor/Jig.h"
#include "platform/host/geom/Matrix3d.h"
#include "platform/host/geom/Plane.h"
#include "platform/host/geom/Point3d.h"
#include "platform/host/geom/Vector3d.h"
#include "platform/mfc/CString.h"

#include <memory>
#include <optional>
#include <vector>

namespace host::db {
class BlockReference;
}

namespace bathsuite::walls {

class CIWProduct;

// A point by which a block can be attached: an attribute definition "SWP<n>" of its block.
struct MountingSlot {
    host::geom::Point3d position;
    host::geom::Vector3d direction;
    host::geom::Vector3d side;
    int number = 0;
};

// The slots of a block definition: non-constant "SWP" attribute definitions, later ones at the
// position of an earlier one dropped, sorted by number; one slot at the origin facing X when the
// block has none.
std::vector<MountingSlot> collectMountingSlots(host::db::ObjectId blockDef);

// Hides the attribute definitions of a block definition for its lifetime, so that a dragged
// reference shows none; they come back when the guard ends, whichever way the drag ended.
class HiddenAttributeDefinitions {
public:
    explicit HiddenAttributeDefinitions(host::db::ObjectId blockDef);
    ~HiddenAttributeDefinitions();
    HiddenAttributeDefinitions(const HiddenAttributeDefinitions&) = delete;
    HiddenAttributeDefinitions& operator=(const HiddenAttributeDefinitions&) = delete;
    // Brings them back now (the end of the guard then does nothing more).
    void restore();

private:
    std::vector<host::db::ObjectId> m_hidden;
};

// A plane with its axes: the place of a component and the frame its modules are placed in.
struct PlacementPlane {
    host::geom::Point3d origin;
    host::geom::Vector3d xAxis = host::geom::Vector3d::kXAxis;
    host::geom::Vector3d yAxis = host::geom::Vector3d::kYAxis;
    host::geom::Vector3d normal() const { return xAxis.crossProduct(yAxis).normal(); }
};

// The face of an installation wall at a point: its plane (a point on it, the normal pointing
// out of the wall), its axes (x along the wall so that x, up and the normal are right-handed),
// and the wall's body.
struct WallFace {
    host::geom::Point3d point;
    host::geom::Vector3d normal;
    host::geom::Vector3d xAxis;
    host::geom::Vector3d yAxis = host::geom::Vector3d::kZAxis;
    host::db::ObjectId wall;
};
// The face of the pre-wall `object` belongs to nearest to the point; when `object` is null, of
// any pre-wall of the storey (the current one when empty) crossing a small square around the
// point: the storeys' walls above and below stand in the same plan. False when there is none.
bool findWallFace(host::db::ObjectId object, const host::geom::Point3d& point, WallFace& face,
                  const CString& storey = CString());

// The state the block jig keeps between runs; component insertion reads the reference object
// (the wall whose face was found) right after a run.
struct BlockJigState {
    int stage = 0;
    CString keywords;
    host::geom::Point3d lastPoint{1e300, 1e300, 1e300};
    host::geom::Point3d previousPoint{1e300, 1e300, 1e300};
    double previousAngle = 1e300;
    double fixedElevation = 0.0;
    bool fixedElevationOn = false;
    int slotIndex = 0;
    int slotCount = 0;
    host::db::ObjectId referenceObject;
};
BlockJigState& blockJigState();

// Places the product's block with the block jig: out id of the appended reference, null when
// nothing was inserted. Without layer the current one, scale 1, no link data; the prompts
// default to the position prompt with its keywords and the angle prompt.
host::db::ObjectId insertProductWithJig(const CIWProduct* product, const CString& layer = CString(),
                                        double scale = 1.0, const RESBUFCLASS* linkData = nullptr,
                                        const CString& positionPrompt = CString(),
                                        const CString& anglePrompt = CString());

// The block file of a product: its catalogue's folder, "3D" unless the catalogue was scanned,
// and its drawing's base name (the block name for a product without a drawing of its own).
CString productBlockFile(const CIWProduct& product);

class TvxBlockRefInsert : public host::editor::Jig {
public:
    TvxBlockRefInsert(std::unique_ptr<host::db::BlockReference> reference, int productFlags);
    ~TvxBlockRefInsert() override;

    // The drag of both stages; the appended reference, null when nothing was inserted.
    host::db::ObjectId run(const CIWProduct& product, host::db::ObjectId blockDef,
                           const CString& positionPrompt, const CString& anglePrompt);

protected:
    DragStatus sampler() override;
    bool update() override;
    host::db::Entity* entity() const override;

private:
    // The current slot's position and direction in world coordinates.
    void base(host::geom::Point3d& point, host::geom::Vector3d& direction) const;
    // The reference pick: 1 drag on, 0 the insertion ends without result.
    int pickReference(const CIWProduct& product, host::db::ObjectId blockDef);
    void resetToDefinition();

    std::unique_ptr<host::db::BlockReference> m_entity;
    std::vector<MountingSlot> m_slots;
    PlacementPlane m_placementPlane;
    bool m_forceUpdate = false;
    bool m_changed = true;
    double m_angleOffset = 0.0;
    host::geom::Matrix3d m_dragMatrix;
    int m_productFlags = 0;
    host::geom::Point3d m_referencePoint{1e300, 1e300, 1e300};
    bool m_faceFound = false;
    // The user's system on the plan when the jig was made: what is typed or picked into the drag
    // is in it, whatever system the jig sets for its face.
    host::geom::Matrix3d m_user;
};

class TvxModulInsert : public host::editor::Jig {
public:
    TvxModulInsert();
    ~TvxModulInsert() override;

    // Inserts every module of the variant with the plane's origin as parent point; true when
    // at least one was inserted.
    static bool insertVariant(std::vector<host::db::ObjectId>& ids,
                              const CInstWandModulVariante& variant, const CString& articleKey,
                              const PlacementPlane& plane, const host::geom::Point3d& slotPoint,
                              const CString& layer, const RESBUFCLASS* linkData);
    bool insertModule(std::vector<host::db::ObjectId>& ids, CInstWandModul& module,
                      const CString& articleKey, const PlacementPlane& plane,
                      const host::geom::Point3d& slotPoint, const host::geom::Point3d& parentPoint,
                      const CString& layer, const RESBUFCLASS* linkData);

protected:
    DragStatus sampler() override;
    bool update() override;
    host::db::Entity* entity() const override;

private:
    std::unique_ptr<host::db::BlockReference> m_entity;
    bool m_forceUpdate = false;
    bool m_changed = true;
    int m_mode = 0;
    host::geom::Matrix3d m_placementMatrix;
    host::geom::Matrix3d m_dragMatrix;
    host::geom::Vector3d m_slideDirection = host::geom::Vector3d::kXAxis;
    CString m_storey;
    host::geom::Point3d m_lastPoint{1e300, 1e300, 1e300};
    // The user's system on the plan when the module was begun: what is typed into the slide is
    // in it, not in the module's plane the drag shows.
    host::geom::Matrix3d m_user;
};

} // namespace bathsuite::walls
