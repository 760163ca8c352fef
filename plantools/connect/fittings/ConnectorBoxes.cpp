// The component record of connector boxes and the manifold variants.
#include "plantools/connect/fittings/ConnectorBoxes.h"

#include "plantools/app/EntityOps.h"
#include "plantools/app/TextCase.h"
#include "plantools/connect/engine/ConnEngineServices.h"
#include "plantools/connect/engine/ConnTypes.h"
#include "platform/cadkitarx/BlockInsert.h"
#include "platform/cadkitarx/TvxUcs.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/host/db/DrawingObjects.h"
#include "platform/host/db/TypedValue.h"
#include "platform/host/editor/PlanIndex.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

// Places, finds, labels and swaps the blocks of connector boxes and manifolds in the working
// drawing. New blocks take their definition from the "Fittings" folder under the services' data
// folder and go into model space on a layer given by name. The box search reads its window size
// from the settings unless the caller hands one in. A manifold grows by exchange: the variant's
// file name is worked out from the old block's name, the new block is inserted, and the old one is
// erased after that has succeeded.
int writeComponentType(host::db::ObjectId blockReferenceId, const std::string& type)
{
    // The attribute goes first: a block that does not take "TYP" gets no component record either.
    if (!setAttributeText(blockReferenceId, "TYP", type))
        return 0;
    host::db::ObjectPtr<host::db::BlockReference> reference(blockReferenceId,
                                                            host::db::OpenMode::ForWrite);
    if (!reference)
        return 0;
    // Display name empty, source "Tarvex" for what the system itself places, no linked object.
    const host::db::ResultBuffer record = {
        {1001, "TARVEX"},           {1002, "{"},  {1000, ""},
        {1000, "Tarvex"},           {1000, type}, {1002, "}"},
        {1005, host::db::Handle()}, {1070, 0},
    };
    return reference->setXData(record).ok() ? 1 : 0;
}

// The outlet count is read from the digits after the prefix and written back with at least two
// digits. A name without digits counts as 0, so "VV_A" plus 2 gives "VV_A02.dwg", and "VV_A09"
// plus 1 gives "VV_A10.dwg".
std::optional<std::string> manifoldVariantFileName(const std::string& blockName, int added)
{
    const std::size_t underscore = blockName.find('_');
    if (added < 1 || underscore == std::string::npos)
        return std::nullopt;
    // A name may end right at its "_": for "VV_" the underscore is at 2 and the prefix would be 4
    // long, so the minimum cuts it to 3. This keeps the pointer passed to atoi within the string.
    const std::size_t prefixLength = std::min(blockName.size(), underscore + 2);
    const std::string prefix = blockName.substr(0, prefixLength);
    const int count = std::atoi(blockName.c_str() + prefixLength);
    char name[256];
    std::snprintf(name, sizeof name, "%s%02d.dwg", prefix.c_str(), count + added);
    return std::string(name);
}

namespace {

// Gives an empty name when the layer record cannot be opened.
std::string layerName(host::db::ObjectId layerId)
{
    host::db::ObjectPtr<host::db::SymbolTableRecord> layer(layerId);
    return layer ? layer->name() : std::string();
}

std::string fittingsFile(ConnEngineServices& services, const std::string& file)
{
    std::string folder = services.dataFolder();
    // Either kind of slash counts as a closing separator. An empty folder gets none, so the result
    // then is a relative path starting with "Fittings".
    if (!folder.empty() && folder.back() != '\\' && folder.back() != '/')
        folder += '\\';
    return folder + "Fittings\\" + file;
}

// The drawn size of the box in its block file.
constexpr double kConnectorBoxSize = 26.25;

} // namespace

host::db::ObjectId insertConnectorBoxBlock(ConnEngineServices& services,
                                           const host::geom::Point3d& point, double rotation,
                                           double size, host::db::ObjectId layerId)
{
    // The same factor serves all three axes: a size of 52.5 gives 2.0, twice the drawn box.
    const double s = size / kConnectorBoxSize;
    host::db::Database* db = host::db::workingDatabase();
    if (!db)
        return {};
    // The drawing's definition of the box; the file is looked for only while the drawing has
    // none, not again for each of the many boxes a run places.
    host::db::ObjectId definition = db->findBlock("Dose");
    if (definition.isNull())
        definition = BlockDefLoad(CString(fittingsFile(services, "Dose").c_str()));
    // Placed square to the user's system first, so that its texts read along the user's X axis
    // however the box is turned towards its pipe afterwards.
    const double upright = ucsAngleToWorld(0.0);
    const host::db::ObjectId box = TarvexInsert(
        definition, point, upright, host::geom::Scale3d{s, s, s}, host::geom::Vector3d::kZAxis,
        CString(layerName(layerId).c_str()), "*Model_Space");
    // The turn is made about the insertion point, so the box stays where it was placed. It is
    // skipped when the wanted rotation already equals the upright one.
    if (!box.isNull() && rotation != upright) {
        double difference = 0.0;
        rotateBlockReference(box, rotation, point, difference);
    }
    return box;
}

// Without settings the window keeps the defaults of its type. A caller that searches many points
// can read this once and pass it to findConnectorBoxAt, which otherwise reads the settings on
// every call.
ConnEngineServices::BoxWindow readConnectorBoxWindow(ConnEngineServices& services)
{
    ConnEngineServices::BoxWindow window;
    if (TARVEXVARS* settings = services.settings()) {
        settings->get("ZEICHNUNGSEINHEIT", window.unit, 2);
        settings->get("FITSCALE", window.fitScale, 2);
    }
    return window;
}

host::db::ObjectId findConnectorBoxAt(ConnEngineServices& services,
                                      const host::geom::Point3d& point,
                                      const ConnEngineServices::BoxLookup* lookup,
                                      const ConnEngineServices::BoxWindow* scale)
{
    const ConnEngineServices::BoxWindow read = scale ? *scale : readConnectorBoxWindow(services);
    const double unit = read.unit;
    // Half the side of the square search window: a fitting scale of 10 and a unit of 2 reach 20 to
    // each side of the point in X and Y. The final position check uses the unit alone, here 2.
    const double s = read.fitScale * unit;
    const host::geom::Extents3d window(point - host::geom::Vector3d(s, s, 0),
                                       point + host::geom::Vector3d(s, s, 0));
    host::db::Database* db = host::db::workingDatabase();
    host::db::ObjectPtr<host::db::BlockTableRecord> model(db ? db->modelSpaceId()
                                                             : host::db::ObjectId());
    // Model space is opened just to see that it is there. With no working database the id is null,
    // and this return comes before the database pointer is dereferenced for the plan index.
    if (!model)
        return {};
    model.close();
    // Without the run's look-up the host's plan index gives the entities near the window, in
    // model-space order, instead of a walk over the whole drawing for every point.
    const std::vector<host::db::ObjectId> candidates =
        lookup ? (*lookup)(window)
               : host::editor::modelSpaceEntitiesMeeting(*db, window.minPoint(), window.maxPoint());
    // A crossing window: the first box whose extents reach into the window, in drawing order.
    for (host::db::ObjectId id : candidates) {
        host::db::ObjectPtr<host::db::BlockReference> reference(id);
        if (!reference || !equalNoCase(reference->blockName(), "DOSE"))
            continue;
        auto box = reference->getGeomExtents();
        const host::geom::Point3d& at = reference->position();
        // Touching edges count as crossing. A block whose extents cannot be had is judged by its
        // insertion point instead.
        const bool crosses = box.ok() ? box->minPoint().x <= window.maxPoint().x &&
                                            box->maxPoint().x >= window.minPoint().x &&
                                            box->minPoint().y <= window.maxPoint().y &&
                                            box->maxPoint().y >= window.minPoint().y
                                      : window.contains(at);
        if (!crosses)
            continue;
        host::geom::Tol tol = host::geom::Tol::global();
        tol.setEqualPoint(unit);
        // The first crossing box decides the answer, even when it stands too far from the point: a
        // second box exactly at the point is then not looked at. The order of the candidates
        // therefore matters, and a look-up should name them in drawing order to give the same
        // result as the plan index.
        return at.isEqualTo(point, tol) ? id : host::db::ObjectId();
    }
    return {};
}

bool extendManifoldOutlets(ConnEngineServices& services, host::db::ObjectId& blockReferenceId,
                           int added, bool quiet)
{
    host::db::ObjectPtr<host::db::BlockReference> old(blockReferenceId,
                                                      host::db::OpenMode::ForWrite);
    if (!old)
        return false;
    const std::optional<std::string> file = manifoldVariantFileName(old->blockName(), added);
    if (!file)
        return false;
    host::db::ObjectId created;
    const host::db::ObjectId definition =
        BlockDefLoad(CString(fittingsFile(services, *file).c_str()));
    if (!definition.isNull()) {
        // Position, rotation, scale, normal and layer come from the old block, which must still be
        // open here. Attributes and the component record are not copied.
        created =
            TarvexInsert(definition, old->position(), old->rotation(), old->scaleFactors(),
                         old->normal(), CString(layerName(old->layerId()).c_str()), "*Model_Space");
    }
    // Reached both when the variant's file gave no definition and when the insertion failed. The
    // old block and the caller's id are untouched up to this point.
    if (created.isNull()) {
        if (!quiet)
            services.showMessageBox(
                services.translate("An diesem Verteiler sind keine weiteren Anschlüsse möglich!"),
                48);
        return false;
    }
    (void)old->erase();
    // The old id now names an erased block, so the caller has to go on with the new one.
    blockReferenceId = created;
    return true;
}
