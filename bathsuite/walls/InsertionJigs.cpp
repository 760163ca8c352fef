// The drag jigs of products and modules.
#include "bathsuite/walls/InsertionJigs.h"

#include "bathsuite/app/ModuleGlobals.h"
#include "bathsuite/app/SettingsDefinitions.h"
#include "bathsuite/walls/CIWProduct.h"
#include "bathsuite/walls/CInstwand.h"
#include "bathsuite/walls/CVorwand.h"
#include "bathsuite/walls/WallConstants.h"
#include "bathsuite/walls/WallUtilities.h"

#include "platform/basekit/CNumString.h"
#include "platform/basekit/FilePaths.h"
#include "platform/cadkitarx/BlockInsert.h"
#include "platform/cadkitarx/GETSETVAR.h"
#include "platform/cadkitarx/TvxKeyWordManager.h"
#include "platform/cadkitarx/TvxUcs.h"
#include "platform/cadkitdb/DbUtils.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/cadkitdb/XData.h"
#include "platform/cadkitdb/tNetGeometry.h"
#include "platform/cadkitdb/tvxLayerUtil.h"
#include "platform/catalogkit/tvxCatalogManager.h"
#include "platform/frame3d/FrameworkHelpers.h"
#include "platform/frame3d/tvxLayerPartManagers.h"
#include "platform/host/db/Ads.h"
#include "platform/host/db/AttributeDefinition.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/editor/AcEd.h"
#include "platform/host/editor/Editor.h"
#include "platform/host/geom/Line3d.h"
#include "platform/mfc/CWnd.h"
#include "platform/win/WinUi.h"
#include "shared/storeys/StoreyPick.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace bathsuite::walls {

using host::db::ObjectId;
using host::geom::Matrix3d;
using host::geom::Point3d;
using host::geom::Vector3d;

namespace {

// Inserts catalogue products and modules as block references that the user drags into place. For a
// product, insertProductWithJig prepares the user system, layer and elevation, then
// TvxBlockRefInsert::run drags the position, then the angle, and appends the block. Its sampler
// turns cursor input into a matrix that update applies, and both stages share the state behind
// blockJigState, which is started afresh for each product. Modules are placed by rule from a
// plane, a slot or the nearest wall face, slide along one axis at most, and then insert their
// sub-modules. Both kinds take wall orientation from findWallFace.
constexpr double kAngleTolerance = 1e-10;
// Serves as the mark for "no value yet": an unset reference point, the starting best distance in
// findWallFace, and a previous angle that no real angle equals.
constexpr double kUnset = 1e300;

bool isSet(const Point3d& p)
{
    // Only x is tested, so a point counts as unset as soon as its x is 1e300 or more.
    return p.x < kUnset;
}

// A world point in the user's system given by its matrix (user to world).
Point3d inSystem(const Matrix3d& user, const Point3d& world)
{
    // A matrix without an inverse cannot be undone; the world point is then passed on unchanged.
    const std::optional<Matrix3d> inverse = user.inverse();
    return inverse ? world.transformedBy(*inverse) : world;
}

// The transform that carries one plane onto another: origin onto origin, normal onto normal,
// each plane's in-plane axes by the arbitrary-axis rule.
Matrix3d planeToPlane(const Point3d& fromOrigin, const Vector3d& fromNormal,
                      const Point3d& toOrigin, const Vector3d& toNormal)
{
    // Only the axes are taken from the two matrices; the origin read into o is overwritten and
    // unused, as the planes' own origins go into the alignment. With equal normals the axes agree
    // and the result is a plain shift.
    const Matrix3d from = Matrix3d::planeToWorld(fromNormal);
    const Matrix3d to = Matrix3d::planeToWorld(toNormal);
    Point3d o;
    Vector3d fx, fy, fz, tx, ty, tz;
    from.getCoordSystem(o, fx, fy, fz);
    to.getCoordSystem(o, tx, ty, tz);
    Matrix3d m;
    m.setToAlignCoordSys(fromOrigin, fx, fy, fz, toOrigin, tx, ty, tz);
    return m;
}

// The angle of a direction in a plane with the given X axis and normal.
double angleInPlane(const Vector3d& direction, const Vector3d& xAxis, const Vector3d& normal)
{
    // The Y axis is built from normal and X, so the angle counts counter-clockwise seen against
    // the normal: a direction along Y gives pi/2. The length of the direction does not matter, so
    // a scaled vector may be passed in.
    const Vector3d yAxis = normal.crossProduct(xAxis);
    return std::atan2(direction.dotProduct(yAxis), direction.dotProduct(xAxis));
}

CString currentStorey()
{
    return frame3d::tvxGeschossManager::instance().getActDictkuerzel();
}

// The number a module's offset text stands for (a number or a macro such as the cladding).
double offsetValue(const CString& text)
{
    if (text.IsEmpty())
        return 0.0;
    // Text that cannot be evaluated counts as 0, the same as empty text, so the module is still
    // placed, without that offset.
    CNumString number;
    number.SetString(text);
    double value = 0.0;
    return number.Evaluate(value) ? value : 0.0;
}

RESBUFCLASS productLink(const CString& catalogue, const CString& article)
{
    RESBUFCLASS link;
    // The application name under 1001 has to come first, as it opens the group of extended data
    // that the following values belong to.
    link.Add(1001, app::kAppProduct);
    link.Add(1071, 1);
    link.Add(1000, catalogue.GetString());
    link.Add(1000, article.GetString());
    return link;
}

// Hands the dragged reference to model space; the drawing owns it from then on, also when the
// append fails and the drawing discards it.
ObjectId appendToDrawing(std::unique_ptr<host::db::BlockReference>& reference)
{
    host::db::Database* db = host::db::workingDatabase();
    // Without a drawing the reference is deleted here, so the caller is not left holding an entity
    // that was never added.
    if (db == nullptr || !reference) {
        reference.reset();
        return ObjectId();
    }
    auto added = db->appendToModelSpace(std::move(reference));
    return added ? *added : ObjectId();
}

ObjectId layerIdOf(const CString& layer)
{
    // An empty name gives a null id, which the callers take as "no layer asked for".
    return layer.IsEmpty() ? ObjectId() : tvxLayerUtil::getLayerId(layer, 7);
}

} // namespace

// ---- slots and attribute definitions --------------------------------------------------------

std::vector<MountingSlot> collectMountingSlots(ObjectId blockDef)
{
    std::vector<MountingSlot> slots;
    // The ids are copied out in a scope of their own, so the block record is released before its
    // entities are opened one by one.
    std::vector<ObjectId> ids;
    {
        host::db::ObjectPtr<host::db::BlockTableRecord> block(blockDef);
        if (block)
            ids = block->entityIds();
    }
    for (ObjectId id : ids) {
        host::db::ObjectPtr<host::db::AttributeDefinition> definition(id);
        // Entities that are no attribute definitions give an empty pointer and drop out here, as
        // do constant definitions and tags that do not begin with SWP.
        if (!definition || definition->isConstant() || definition->tag().compare(0, 3, "SWP") != 0)
            continue;
        MountingSlot slot;
        slot.position = definition->position();
        slot.direction = definition->normal();
        // Z cross direction is the horizontal axis beside the slot: direction X gives side Y, the
        // same pair as in the default slot below.
        slot.side = Vector3d::kZAxis.crossProduct(slot.direction);
        // The number is what follows the three letters: SWP12 gives 12, and a tag without digits
        // gives 0.
        slot.number = std::atoi(definition->tag().c_str() + 3);
        slots.push_back(slot);
    }
    // Two slots at one place are one slot.
    std::vector<MountingSlot> distinct;
    // The first slot found at a place wins, so a later one at the same place loses its number and
    // direction as well.
    for (const MountingSlot& slot : slots)
        if (std::none_of(distinct.begin(), distinct.end(), [&](const MountingSlot& kept) {
                return kept.position.isEqualTo(slot.position);
            }))
            distinct.push_back(slot);
    // The sort is stable, so slots with equal numbers keep the order they have in the block.
    std::stable_sort(
        distinct.begin(), distinct.end(),
        [](const MountingSlot& a, const MountingSlot& b) { return a.number < b.number; });
    // The list is never returned empty: a block without slots gets one at its origin, facing along
    // X. The product jig relies on this when it reads the slot at index 0.
    if (distinct.empty())
        distinct.push_back({Point3d::kOrigin, Vector3d::kXAxis, Vector3d::kYAxis, 0});
    return distinct;
}

// Erases the block's attribute definitions for the length of the drag. Only those erased here are
// noted, so restore does not bring back one that was already erased before.
HiddenAttributeDefinitions::HiddenAttributeDefinitions(ObjectId blockDef)
{
    std::vector<ObjectId> ids;
    {
        host::db::ObjectPtr<host::db::BlockTableRecord> block(blockDef);
        if (block)
            ids = block->entityIds();
    }
    for (ObjectId id : ids) {
        host::db::ObjectPtr<host::db::AttributeDefinition> definition(id,
                                                                      host::db::OpenMode::ForWrite);
        if (definition && !definition->isErased() && definition->erase(true).ok())
            m_hidden.push_back(id);
    }
}

HiddenAttributeDefinitions::~HiddenAttributeDefinitions()
{
    restore();
}

void HiddenAttributeDefinitions::restore()
{
    // The last argument of the open call admits erased objects; without it the definitions could
    // not be reached to be brought back. Clearing the list makes a second call harmless, which
    // matters because the destructor calls this again after an explicit restore.
    for (ObjectId id : m_hidden) {
        host::db::ObjectPtr<host::db::AttributeDefinition> definition(
            id, host::db::OpenMode::ForWrite, true);
        if (definition)
            (void)definition->erase(false);
    }
    m_hidden.clear();
}

// ---- wall faces -----------------------------------------------------------------------------

bool findWallFace(ObjectId object, const Point3d& point, WallFace& face, const CString& storey)
{
    // With an object given, its own body is the sole candidate and the storey is not used. Without
    // one, the candidates are the polylines on the storey's wall layers that cross a box of 2 by 2
    // units around the point.
    std::vector<ObjectId> bodies;
    if (!object.isNull()) {
        const ObjectId body = getWallBodyId(object);
        if (!body.isNull())
            bodies.push_back(body);
    } else {
        const CString mask = storeyLayerMask(storey, "A", "VWÄNDE");
        host::db::resbuf* filter =
            host::db::acutBuildList(host::db::RTDXF0, "POLYLINE", 8, mask.GetString(), 0);
        for (ObjectId id : selectCrossing(filter, Point3d(point.x - 1, point.y - 1, point.z),
                                          Point3d(point.x + 1, point.y + 1, point.z))) {
            const ObjectId body = getWallBodyId(id);
            // Several picked polylines can lead to the same body, so each body is listed once.
            if (!body.isNull() && std::find(bodies.begin(), bodies.end(), body) == bodies.end())
                bodies.push_back(body);
        }
        host::db::acutRelRb(filter);
    }
    // One running minimum spans the edges of all candidate bodies. On a tie the earlier edge
    // stays, and face is written only when an edge wins, so it is untouched when the result is
    // false.
    double best = kUnset;
    for (ObjectId body : bodies) {
        // Only pre-walls have the plain floor outline the faces are taken from.
        const int type = readWallType(body, true);
        if (type < 0 || type > 4)
            continue;
        tNetGeometry net;
        // The net's vertices count from 1, and the first four are used as the outline; a net with
        // fewer than eight is passed over.
        if (!getPNet(body, net) || net.vertexCount() < 8)
            continue;
        // The mean of the four outline corners lies inside the wall and later tells which side of
        // an edge is outward.
        Point3d centre;
        for (int n = 1; n <= 4; ++n)
            centre += net.vertex(n).asVector() / 4.0;
        // The corners run in two rows, 1-2 and 3-4, so the sides are 1-2, 3-4, 1-3 and 2-4, while
        // 1-4 and 2-3 are diagonals and must not be listed.
        const int edges[4][2] = {{2, 4}, {1, 3}, {1, 2}, {3, 4}};
        for (const auto& edge : edges) {
            Point3d a = net.vertex(edge[0]);
            Point3d b = net.vertex(edge[1]);
            // Both ends are lifted to the point's height, so the distance is measured in plan.
            // Ends that coincide are skipped, as they give no direction.
            a.z = b.z = point.z;
            if (a.isEqualTo(b))
                continue;
            const host::geom::Line3d line(a, b);
            const double distance = line.distanceTo(point);
            if (distance >= best)
                continue;
            const Point3d onFace = line.closestPointTo(point);
            // The normal must point out of the wall. For an edge along +X at y = 0 it is (0, -1,
            // 0); with the centre at y = 5 the dot product is -5 and it stays. Drawn the other way
            // round, the edge gives (0, 1, 0) and +5, and the normal is turned.
            Vector3d normal = (b - a).crossProduct(Vector3d::kZAxis).normal();
            Point3d middle = centre;
            middle.z = point.z;
            if ((middle - onFace).dotProduct(normal) > 0)
                normal = -normal;
            best = distance;
            face.point = onFace;
            face.normal = normal;
            face.yAxis = Vector3d::kZAxis;
            // X runs along the wall and Y upwards, so X cross Y is the outward normal: for (0, -1,
            // 0) X becomes (1, 0, 0). insertModule relies on this when it builds its Z axis.
            face.xAxis = Vector3d::kZAxis.crossProduct(normal);
            face.wall = body;
        }
    }
    return best < kUnset;
}

// ---- block jig ------------------------------------------------------------------------------

BlockJigState& blockJigState()
{
    // There is one state for all product jigs, so two product drags cannot be nested.
    static BlockJigState state;
    return state;
}

CString productBlockFile(const CIWProduct& product)
{
    // Without a root item the folder starts empty and the 3D subfolder is still added; only a
    // scanned catalogue has its drawings directly in its folder.
    const tvxCatalogItem* root = product.getRootItem();
    CString folder = CDirPath(root ? root->getFolder() : CString()).Get();
    if (!root || !root->isScanned())
        folder += "3D/";
    CString base = product.drawingFile;
    // A drawing name from the product is cut down to its bare name: "sub/WC10.dwg" becomes "WC10",
    // and folder and extension are added again below. Both kinds of slash are accepted, and a dot
    // in first place is not taken for an extension.
    if (base.IsEmpty()) {
        base = product.getBlockName();
    } else {
        const int slash = std::max(base.ReverseFind('/'), base.ReverseFind('\\'));
        if (slash >= 0)
            base = base.Mid(slash + 1);
        const int dot = base.ReverseFind('.');
        if (dot > 0)
            base = base.Left(dot);
    }
    return folder + base + ".dwg";
}

// The user system is read once, here, and later turns dragged points into world points. The caller
// therefore has to set the plan system before it creates the jig.
TvxBlockRefInsert::TvxBlockRefInsert(std::unique_ptr<host::db::BlockReference> reference,
                                     int productFlags)
    : m_entity(std::move(reference)), m_productFlags(productFlags),
      m_user(host::editor::editor().ucs())
{
}

TvxBlockRefInsert::~TvxBlockRefInsert() = default;

host::db::Entity* TvxBlockRefInsert::entity() const
{
    return m_entity.get();
}

// Gives the point and direction the drag works with, as they stand in the world now: the active
// slot taken through the block's present transform, or the insertion point and X axis when the
// index names no slot. The direction keeps the block's scale, which is no matter for measuring
// angles.
void TvxBlockRefInsert::base(Point3d& point, Vector3d& direction) const
{
    const Matrix3d transform = m_entity->blockTransform();
    const BlockJigState& state = blockJigState();
    if (state.slotIndex >= 0 && state.slotIndex < static_cast<int>(m_slots.size())) {
        point = m_slots[state.slotIndex].position.transformedBy(transform);
        direction = m_slots[state.slotIndex].direction.transformedBy(transform);
    } else {
        point = m_entity->position();
        direction = Vector3d::kXAxis.transformedBy(transform);
    }
}

void TvxBlockRefInsert::resetToDefinition()
{
    // Undoes the whole block transform, so that the next matrix can be given in the coordinates of
    // the block definition. A transform without an inverse leaves the block where it is.
    if (auto inverse = m_entity->blockTransform().inverse())
        (void)m_entity->transformBy(*inverse);
}

// Stage 1 reads a point and prepares a shift, any other stage reads an angle and prepares a turn.
// Both matrices are relative to where the block stands at this moment, and update then applies
// them to the moved block.
host::editor::Jig::DragStatus TvxBlockRefInsert::sampler()
{
    BlockJigState& state = blockJigState();
    setKeywordList(state.keywords.str());
    Point3d basePoint;
    Vector3d baseDirection;
    base(basePoint, baseDirection);
    if (state.stage == 1) {
        Point3d point;
        const DragStatus status = isSet(m_referencePoint)
                                      ? acquirePoint(point, inSystem(m_user, m_referencePoint))
                                      : acquirePoint(point);
        if (status != kNormal)
            return status;
        point = point.transformedBy(m_user);
        // A fixed elevation overrides the cursor's height before the comparison, so a movement in
        // height alone does not count as a change.
        if (state.fixedElevationOn)
            point.z = state.fixedElevation;
        // m_forceUpdate lets a resting cursor count as moved. After a slot change the point is the
        // same, but the block has to jump until the new slot lies under it.
        if (point.isEqualTo(state.lastPoint) && !m_forceUpdate) {
            m_changed = false;
            return kNoChange;
        }
        state.previousPoint = state.lastPoint;
        state.lastPoint = point;
        m_forceUpdate = false;
        m_changed = true;
        // The shift starts at the present base point: from x = 1 to a cursor at x = 5 it is 4, and
        // the next sample at x = 6 adds just 1.
        m_dragMatrix = Matrix3d::translation(point - basePoint);
        return kNormal;
    }
    double angle = 0.0;
    const DragStatus status = acquireAngle(angle, inSystem(m_user, basePoint));
    if (status == kNull)
        return status;
    // run sets the previous angle to kUnset, so the first sample of the angle stage passes this
    // test.
    if (std::fabs(angle - state.previousAngle) < kAngleTolerance && !m_forceUpdate)
        return kNoChange;
    state.previousAngle = angle;
    if (status == kNormal) {
        const Vector3d normal = m_placementPlane.normal();
        // The block turns by what is still missing: at a present 30 degrees and a wanted 90 it
        // turns by 60, and with an offset of 90 degrees by 150. Turning about the base point keeps
        // the slot in place.
        const double current = angleInPlane(baseDirection, m_placementPlane.xAxis, normal);
        m_dragMatrix = Matrix3d::rotation(angle - current + m_angleOffset, normal, basePoint);
        m_changed = true;
        m_forceUpdate = false;
    }
    return status;
}

bool TvxBlockRefInsert::update()
{
    // The matrix is an increment on the block's present position, so it must not be applied for a
    // sample that changed nothing. Such a call just sets the flag for the next one.
    if (m_changed)
        (void)m_entity->transformBy(m_dragMatrix);
    else
        m_changed = true;
    return true;
}

namespace {

// The blocks a frame is built of: profiles, connectors, brackets and angles (with the prefix of
// the simplified drawings or without). They are the frame, not a component to measure from: a
// connector of a shallow pre-wall reaches to its front face, where a pick on the face line lands.
bool isFrameElementBlock(const std::string& blockName)
{
    // One leading underscore is removed before the comparison, so "_Winkel2" counts like
    // "Winkel2". "Profil" may stand anywhere in the name, while the short names have to match
    // completely.
    const std::string name = blockName.rfind('_', 0) == 0 ? blockName.substr(1) : blockName;
    const auto starts = [&name](const char* prefix) { return name.rfind(prefix, 0) == 0; };
    return name.find("Profil") != std::string::npos || starts("Verbinder") ||
           starts("Stavverbinder_") || starts("Parallelverbinder") || name == "Doppelverbinder" ||
           name == "Klammer" || name == "Winkel" || name == "Winkel2";
}

// What a reference pick wants: a component, or a wall body or part that is no frame element.
// Where the storeys' walls lie one above the other in the plan, the pick takes the one of the
// storey worked on.
bool isReferenceObject(const host::db::Entity& entity)
{
    // A block reference is decided by its name alone and does not reach the wall test; any other
    // entity has to lead to a wall body.
    if (const auto* reference = dynamic_cast<const host::db::BlockReference*>(&entity))
        return !isFrameElementBlock(reference->blockName());
    return !getWallBodyId(entity.objectId()).isNull();
}

} // namespace

// Asks for a component or wall and lines the block up with its face. Returns 0 when the insertion
// is to be given up and 1 when the drag goes on, with or without a reference.
int TvxBlockRefInsert::pickReference(const CIWProduct& product, ObjectId blockDef)
{
    (void)blockDef;
    BlockJigState& state = blockJigState();
    for (;;) {
        host::db::ads_name name{};
        host::db::ads_point picked{};
        const int result =
            shared::storeys::entSel(app::translate("\nBezugsbauteil oder Wand wählen:").GetString(),
                                    name, picked, isReferenceObject);
        // An ended pick gives the insertion up for mounting position 2; for the other positions
        // the free drag continues.
        if (result != host::db::RTNORM)
            return product.mountingPosition == 2 ? 0 : 1;
        ObjectId id;
        host::db::acdbGetObjectId(id, name);
        // The pick comes back in user coordinates, while the face search works in world
        // coordinates.
        Point3d point = KoordtransUCS_WCS(Point3d(picked[0], picked[1], picked[2]));
        // From here on the drag runs square to the reference without snapping; the run puts
        // the earlier values back when it ends.
        for (const auto& [variable, value] :
             {std::pair{"ORTHOMODE", 1}, std::pair{"OSMODE", 0}, std::pair{"3DOSMODE", 0}})
            GETSETVAR(variable, 5003, 0, 0).set(value);

        bool component = false;
        WallFace face;
        bool found = false;
        {
            host::db::ObjectPtr<host::db::BlockReference> reference(id);
            if (reference && isFrameElementBlock(reference->blockName()))
                continue;
            component = reference.ok();
        }
        if (component) {
            Point3d slot;
            // A component with a recorded slot is measured from that slot instead of the picked
            // point. Otherwise the pick is used for the face search and the reference point stays
            // as it was.
            if (getUsedSlotPosition(id, slot)) {
                m_referencePoint = slot;
                point = Point3d(slot.x, slot.y, 0.0);
            }
            // The component's own storey: the storeys' walls stand one above the other in the
            // plan.
            found = findWallFace(ObjectId(), point, face, shared::storeys::storeyOf(id));
        } else {
            found = findWallFace(id, point, face);
        }
        if (found) {
            // This later lets run skip the angle stage, as the face already gives the orientation.
            m_faceFound = true;
            state.referenceObject = face.wall;
        }
        // A component is enough even when no wall face is near. The transform then stays the
        // identity, and the next sample moves the block from its definition place to the cursor.
        if (component || found) {
            Matrix3d transform;
            if (found && face.normal.length() > 0) {
                const CString layer = tvxLayerUtil::getLayername(face.wall);
                const CString storey = FrameworkHelpers::DecomposeLayerPart(
                    layer, static_cast<int>(frame3d::LayerPart::Geschoss));
                double rawFloor = 0.0;
                double finishedFloor = 0.0;
                getStoreyElevations(storey.IsEmpty() ? currentStorey() : storey, rawFloor,
                                    finishedFloor);
                // The elevation now follows the storey of the wall found, which may differ from
                // the one worked on. With a raw floor at 0, a finished floor at 100 and BP_MHEIGHT
                // at 850 it is 850 or 950.
                state.fixedElevation =
                    (product.fromFinishedFloor ? finishedFloor : rawFloor) +
                    app::vars()->getDouble("BP_MHEIGHT", app::kSaveAnyLevel, 0.0);
                const MountingSlot& slot = m_slots[state.slotIndex];
                Point3d slotPoint = slot.position;
                slotPoint.z = state.fixedElevation;
                // The slot lands on the face with its direction along the outward normal. Its
                // final height comes from the next sample, which puts the fixed elevation in place
                // of z.
                transform = planeToPlane(slotPoint, slot.direction, face.point, face.normal);
                if (!component)
                    m_referencePoint = face.point;
            }
            setUCS(Point3d::kOrigin.transformedBy(transform),
                   Vector3d::kXAxis.transformedBy(transform),
                   Vector3d::kYAxis.transformedBy(transform));
            state.fixedElevationOn = true;
            resetToDefinition();
            (void)m_entity->transformBy(transform);
            if (isSet(m_referencePoint))
                SetUCSOrigin(m_referencePoint);
            setDispPrompt(app::translate("Abstand: ").str());
            // The block was just placed anew, so the next sample has to count even if the cursor
            // rests.
            m_forceUpdate = true;
            return 1;
        }
        const int answer =
            AfxMessageBox(app::translate("Kein Bezugsobjekt oder Wand gewählt.").GetString(),
                          MB_ABORTRETRYIGNORE | MB_DEFBUTTON2 | MB_ICONEXCLAMATION);
        // Abort ends the insertion, Ignore returns to the drag without a reference, and Retry
        // falls through to another pick.
        if (answer == IDABORT)
            return 0;
        if (answer == IDIGNORE)
            return 1;
    }
}

ObjectId TvxBlockRefInsert::run(const CIWProduct& product, ObjectId blockDef,
                                const CString& positionPrompt, const CString& anglePrompt)
{
    BlockJigState& state = blockJigState();
    // The slots have to be read first: they are stored in attribute definitions, which the next
    // object erases.
    m_slots = collectMountingSlots(blockDef);
    state.slotCount = static_cast<int>(m_slots.size());
    state.slotIndex = 0;
    // The attribute definitions come back however the drag ends, an exception included.
    HiddenAttributeDefinitions hidden(blockDef);

    TvxKeyWordManager keywords;
    keywords.init(positionPrompt);
    // The list goes into the shared state because the sampler sets the keywords again on each
    // sample.
    state.keywords = keywords.getKeyWordList();
    setDispPrompt(keywords.getPrompt().str());
    state.stage = 1;
    for (;;) {
        const DragStatus status = drag();
        if (status == kNormal)
            break;
        if (status == kCancel)
            return ObjectId();
        if (status == kNull) {
            // An empty answer moves on to the next slot: with three slots the index runs 0, 1, 2,
            // 0. The lower bound of 1 keeps the remainder from dividing by zero.
            state.slotIndex = (state.slotIndex + 1) % std::max(1, state.slotCount);
            m_forceUpdate = true;
            continue;
        }
        // Keyword statuses count from 1, the keyword list from 0.
        const CString keyword = keywords.getInternalKeyWordAt(static_cast<int>(status) - 1);
        if (keyword == "bezugsObjekt") {
            if (pickReference(product, blockDef) == 0)
                return ObjectId();
        } else if (keyword == "Bezugspunkt") {
            host::db::ads_point from{m_referencePoint.x, m_referencePoint.y, m_referencePoint.z};
            host::db::ads_point picked{};
            if (host::editor::acedGetPoint(isSet(m_referencePoint) ? from : nullptr,
                                           app::translate("\nBezugspunkt wählen: ").GetString(),
                                           picked) == host::db::RTNORM) {
                m_referencePoint = KoordtransUCS_WCS(Point3d(picked[0], picked[1], picked[2]));
                SetUCSOrigin(m_referencePoint);
            }
            // Brings back the position prompt, which a reference pick may have replaced by the
            // distance prompt.
            setDispPrompt(keywords.getPrompt().str());
        }
    }

    state.stage = 2;
    if (m_slots.size() > 1)
        host::editor::acutPrintf(
            "%s", app::translate("\nHinweis: rechte Maustaste für Ausrichtungswechsel benutzen.")
                      .GetString());
    // The angle is asked for when no face set the orientation, or when the product's flags demand
    // it in any case.
    if (!m_faceFound || (m_productFlags & kProductAngUser) != 0) {
        setDispPrompt(anglePrompt.str());
        setKeywordList(std::string());
        // The shared list must be emptied too, or the sampler would offer the position keywords
        // again at its first sample.
        state.keywords.Empty();
        const Matrix3d ucs = TvxUcs().saved();
        m_placementPlane.origin = Point3d::kOrigin.transformedBy(ucs);
        m_placementPlane.xAxis = Vector3d::kXAxis.transformedBy(ucs);
        m_placementPlane.yAxis = Vector3d::kYAxis.transformedBy(ucs);
        state.previousAngle = kUnset;
        for (;;) {
            const DragStatus status = drag();
            if (status == kNormal)
                break;
            if (status == kCancel)
                return ObjectId();
            if (status == kNull) {
                // An empty answer turns the block a further quarter; the offset is added to the
                // dragged angle, so four of them lead back to the start.
                m_angleOffset += kPi / 2.0;
                m_forceUpdate = true;
            }
        }
    }

    // The definitions are restored before the block is appended and AttributeEinfuegen runs, since
    // an ordinary open does not reach them while they are erased.
    hidden.restore();
    state.stage = 0;
    const ObjectId id = appendToDrawing(m_entity);
    if (id.isNull())
        return id;
    AttributeEinfuegen(id);
    // The slot is recorded counting from 1, index 0 as 1, and only for a block that offered a
    // choice.
    if (m_slots.size() > 1)
        markUsedSlot(id, state.slotIndex + 1);
    return id;
}

ObjectId insertProductWithJig(const CIWProduct* product, const CString& layer, double scale,
                              const RESBUFCLASS* linkData, const CString& positionPrompt,
                              const CString& anglePrompt)
{
    if (product == nullptr)
        return ObjectId();
    TvxUcs savedUcs;
    BlockJigState& state = blockJigState();
    // A cancelled run leaves its stage, slot and reference behind, so the shared state is started
    // afresh.
    state = BlockJigState();
    // The drag's plane is the world plan; what the user types or picks keeps meaning in plan
    // what it means in the user's system, and rotation 0 lines the block up with its X axis.
    host::editor::editor().setUcs(ucsOnPlaneAt(savedUcs.saved(), 0.0));

    // These are created before the drag because pickReference changes the same three variables.
    GETSETVAR ortho("ORTHOMODE", 5003);
    GETSETVAR osnap("OSMODE", 5003);
    GETSETVAR osnap3d("3DOSMODE", 5003);

    const ObjectId blockDef = BlockDefLoad(productBlockFile(*product), product->getBlockName());
    if (blockDef.isNull())
        return ObjectId();
    auto reference = std::make_unique<host::db::BlockReference>(Point3d::kOrigin, blockDef);
    const ObjectId layerId = layerIdOf(layer);
    // Without a usable layer the block goes onto the drawing's current layer.
    if (!layerId.isNull())
        reference->setLayer(layerId);
    else if (host::db::Database* db = host::db::workingDatabase())
        reference->setLayer(db->clayer());
    (void)reference->setScaleFactors(host::geom::Scale3d{scale, scale, scale});

    const CString storey = currentStorey();
    double rawFloor = 0.0;
    double finishedFloor = 0.0;
    getStoreyElevations(storey, rawFloor, finishedFloor);
    // This is the elevation for a free drag; pickReference replaces it when a wall face is found.
    state.fixedElevation = (product->fromFinishedFloor ? finishedFloor : rawFloor) +
                           app::vars()->getDouble("BP_MHEIGHT", app::kSaveAnyLevel, 0.0);
    state.fixedElevationOn = true;

    // The keywords are part of the prompt text, so a caller's own prompt replaces them too. run
    // acts on just the two internal names bezugsObjekt and Bezugspunkt.
    const CString position =
        positionPrompt.IsEmpty()
            ? app::translate("\nbezugsObjekt/Bezugspunkt/<Block-Einfügepunkt>: "
                             "|CMD|<bezugsObjekt|bezugsObjekt><Bezugspunkt|Bezugspunkt>")
            : positionPrompt;
    const CString angle = anglePrompt.IsEmpty() ? app::translate("\nBlock-Drehung: ") : anglePrompt;
    ObjectId id;
    {
        TvxBlockRefInsert jig(std::move(reference), product->flags);
        id = jig.run(*product, blockDef, position, angle);
    }
    // The link needs an entity in the drawing, so it is written after the jig has appended the
    // block.
    if (!id.isNull() && linkData != nullptr)
        XData::SetXData(id, *linkData);
    runQuedel();
    return id;
}

// ---- module jig -----------------------------------------------------------------------------

TvxModulInsert::TvxModulInsert() : m_storey(currentStorey()) {}

TvxModulInsert::~TvxModulInsert() = default;

host::db::Entity* TvxModulInsert::entity() const
{
    return m_entity.get();
}

host::editor::Jig::DragStatus TvxModulInsert::sampler()
{
    // Mode 1 accepts the place as it is, and mode 0 drags; any other mode cancels.
    if (m_mode == 1)
        return kNormal;
    if (m_mode != 0)
        return kCancel;
    setKeywordList(app::translate("Bezugspunkt").str());
    const Point3d base = Point3d::kOrigin.transformedBy(m_placementMatrix);
    Point3d point;
    const DragStatus status = acquirePoint(point, inSystem(m_user, base));
    if (status != kNormal)
        return status;
    point = point.transformedBy(m_user);
    // The cursor is dropped onto the slide line through the placement point: with the base at
    // 0,0,0 and a slide along X, 120,40,0 becomes 120,0,0. As the base does not move with the
    // block, the shift is counted from the placement each time.
    const host::geom::Line3d line(base, m_slideDirection);
    point = line.closestPointTo(point);
    if (point.isEqualTo(m_lastPoint) && !m_forceUpdate) {
        m_changed = false;
        return kNoChange;
    }
    m_lastPoint = point;
    m_changed = true;
    m_forceUpdate = false;
    m_dragMatrix = Matrix3d::translation(point - base);
    return kNormal;
}

bool TvxModulInsert::update()
{
    if (!m_changed)
        return true;
    // The block is taken back to its definition and placed anew on each change, so successive
    // shifts do not add up as they would on the moved block.
    if (auto inverse = m_entity->blockTransform().inverse())
        (void)m_entity->transformBy(*inverse);
    (void)m_entity->transformBy(m_placementMatrix);
    (void)m_entity->transformBy(m_dragMatrix);
    m_changed = false;
    return true;
}

bool TvxModulInsert::insertVariant(std::vector<ObjectId>& ids,
                                   const CInstWandModulVariante& variant, const CString& articleKey,
                                   const PlacementPlane& plane, const Point3d& slotPoint,
                                   const CString& layer, const RESBUFCLASS* linkData)
{
    // Each module gets a jig of its own, so no mode or last point carries over. One that is
    // skipped or cancelled does not stop the rest, and the result also counts ids that were in the
    // list before.
    for (const auto& module : variant.modules) {
        TvxModulInsert jig;
        (void)jig.insertModule(ids, *module, articleKey, plane, slotPoint, plane.origin, layer,
                               linkData);
    }
    return !ids.empty();
}

bool TvxModulInsert::insertModule(std::vector<ObjectId>& ids, CInstWandModul& module,
                                  const CString& articleKey, const PlacementPlane& plane,
                                  const Point3d& slotPoint, const Point3d& parentPoint,
                                  const CString& layer, const RESBUFCLASS* linkData)
{
    m_placementMatrix = Matrix3d();
    m_dragMatrix = Matrix3d();
    // Cleared at the start and set after the append, so a module that was not inserted keeps a
    // null id.
    module.insertedId = ObjectId();
    // An empty filter admits any article; otherwise one entry has to match, ignoring case. A
    // module turned away here takes its sub-modules with it.
    if (!module.articleFilter.empty() &&
        std::none_of(module.articleFilter.begin(), module.articleFilter.end(),
                     [&](const CString& entry) { return entry.CompareNoCase(articleKey) == 0; }))
        return false;
    // The module's slide shows its own plane; what the user types is in the system current when
    // the module was begun, laid onto the plan, and the parent's plane is gone before the
    // sub-modules begin.
    TvxUcs keepUcs;
    m_user = ucsOnPlaneAt(keepUcs.saved(), 0.0);
    host::editor::editor().setUcs(m_user);
    runQuedel();

    // The module's own product comes before the catalogue search. An item of another type fails
    // the cast and ends the insertion like a missing one.
    const auto* product = dynamic_cast<const CIWProduct*>(
        module.product
            ? module.product
            : tvxCatalogManager::instance().findProduct(module.catalogue, module.article));
    if (product == nullptr)
        return false;
    const ObjectId blockDef = BlockDefLoad(productBlockFile(*product), product->getBlockName());
    if (blockDef.isNull())
        return false;
    m_entity = std::make_unique<host::db::BlockReference>(Point3d::kOrigin, blockDef);
    CString moduleLayer = layer;
    std::optional<RESBUFCLASS> wallLink;
    if (linkData != nullptr)
        wallLink = *linkData;

    Vector3d xAxis = plane.xAxis;
    Vector3d yAxis = plane.yAxis;
    // For this reference the axes come from the wall face nearest the slot; when none is found,
    // those of the given plane stay.
    if (module.positionReference == 2) {
        WallFace face;
        bool found = findWallFace(ObjectId(), slotPoint, face, m_storey);
        if (found) {
            bool ambiguous = false;
            // Near a corner two faces compete. The search is repeated 5 units away in four
            // directions, and another wall or another normal makes the face ambiguous; a probe
            // that finds nothing does not count.
            for (const Vector3d& step :
                 {Vector3d(5, 0, 0), Vector3d(-5, 0, 0), Vector3d(0, 5, 0), Vector3d(0, -5, 0)}) {
                WallFace other;
                if (findWallFace(ObjectId(), slotPoint + step, other, m_storey) &&
                    (other.wall != face.wall || !other.normal.isEqualTo(face.normal)))
                    ambiguous = true;
            }
            if (ambiguous) {
                const Point3d fromUser = inSystem(m_user, slotPoint);
                host::db::ads_point from{fromUser.x, fromUser.y, fromUser.z};
                host::db::ads_point picked{};
                if (host::editor::acedGetPoint(
                        from, app::translate("Welches ist die Einbau-Wandfläche?: ").GetString(),
                        picked) != host::db::RTNORM) {
                    m_entity.reset();
                    return false;
                }
                found = findWallFace(ObjectId(),
                                     KoordtransUCS_WCS(Point3d(picked[0], picked[1], picked[2])),
                                     face, m_storey);
            }
        }
        if (found) {
            xAxis = face.xAxis;
            yAxis = face.yAxis;
            // The module belongs to the wall whose face it sits on.
            RESBUFCLASS link;
            // The link to the wall replaces the link data handed in by the caller.
            link.Add(1001, app::kAppIwEinricht);
            link.Add(1005, handleStringFromObjId(face.wall).GetString());
            wallLink = link;
            if (getWallNumber(face.wall) > 0)
                if (std::unique_ptr<CInstwand> wall = getInstwandFromEntity(face.wall, true, 0)) {
                    CString composed;
                    wall->getLayerName(composed, "S", "BEFEST", true);
                    if (!composed.IsEmpty())
                        moduleLayer = composed;
                }
        }
    }
    const ObjectId layerId = layerIdOf(moduleLayer);
    if (!layerId.isNull())
        m_entity->setLayer(layerId);
    const Vector3d zAxis = xAxis.crossProduct(yAxis);

    // Sources 0 and 1 take the plane's origin or the slot; any other value starts at the world
    // origin. The height reference then replaces z alone, and an unlisted value keeps it.
    Point3d basePoint = Point3d::kOrigin;
    if (module.heightSource == 0)
        basePoint = plane.origin;
    else if (module.heightSource == 1)
        basePoint = slotPoint;
    double rawFloor = 0.0;
    double finishedFloor = 0.0;
    getStoreyElevations(m_storey, rawFloor, finishedFloor);
    if (module.heightReference == 1)
        basePoint.z = parentPoint.z;
    else if (module.heightReference == 2)
        basePoint.z = rawFloor;
    else if (module.heightReference == 3)
        basePoint.z = finishedFloor;
    // The offsets follow last, along the module's own axes. On a wall face Y points up, so with a
    // raw floor at 0 as height reference a second offset of 850 gives z = 850.
    basePoint += xAxis * offsetValue(module.offset1) + yAxis * offsetValue(module.offset2) +
                 zAxis * offsetValue(module.offset3);

    m_placementMatrix = Matrix3d::alignCoordSys(basePoint, xAxis, yAxis, zAxis);
    // update does nothing while the flag is false, so it is set by hand to place the block even
    // when no drag follows.
    m_changed = true;
    update();

    // Only a module whose first offset is not fixed is slid by the user, along its X axis;
    // cancelling drops it together with its sub-modules.
    if (module.fixed1 == 0) {
        m_slideDirection = xAxis;
        m_mode = 0;
        setDispPrompt(app::translate("\nLage wählen: ").str());
        setUCS(basePoint, xAxis, yAxis);
        for (;;) {
            const DragStatus status = drag();
            if (status == kNormal)
                break;
            if (status == kCancel) {
                m_entity.reset();
                return false;
            }
        }
    }

    // The user system goes back before the sub-modules begin, as each of them reads the current
    // one for itself.
    keepUcs.restore();
    const ObjectId id = appendToDrawing(m_entity);
    if (id.isNull())
        return false;
    module.insertedId = id;
    XData::SetXData(id, productLink(product->getKey(), product->getArtNr()));
    if (wallLink)
        XData::SetXData(id, *wallLink);
    ids.push_back(id);
    // Sub-modules get the same plane and slot, but this module's layer and its base point before
    // the slide, of which they use just the height. One that fails does not undo this module.
    for (const auto& sub : module.subModules) {
        TvxModulInsert jig;
        (void)jig.insertModule(ids, *sub, articleKey, plane, slotPoint, basePoint, moduleLayer,
                               linkData);
    }
    return true;
}

} // namespace bathsuite::walls
