// The gas meter row: shut-off, regulator, meter body and outlet shut-off, each moved so that
// its inlet sits on the outlet of the block before it.
#include "plantools/SchemeGenerator/drawing/CSgGasMeter.h"

#include "plantools/SchemeGenerator/CSgFiler.h"
#include "plantools/SchemeGenerator/drawing/SgDrawing.h"
#include "platform/cadkitarx/BlockInsert.h"
#include "platform/host/db/Attribute.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/ObjectPtr.h"

#include <cstdlib>
#include <numbers>

using host::db::ObjectId;
using host::geom::Point3d;
using host::geom::Vector3d;

namespace {

using ConnList = std::vector<std::unique_ptr<SG::tAttrConn>>;

SG::tAttrConn* byTag(ConnList& list, const char* tag)
{
    for (const auto& conn : list)
        if (conn->data.GetTag() == tag)
            return conn.get();
    return nullptr;
}

SG::tAttrConn* nearest(ConnList& list, const Point3d& point)
{
    SG::tAttrConn* best = nullptr;
    for (const auto& conn : list)
        if (!best || conn->data.position.distanceTo(point) < best->data.position.distanceTo(point))
            best = conn.get();
    return best;
}

// A copy of the connection moved by the vector, for the gas lane's record.
std::unique_ptr<SG::tAttrConn> movedCopy(const SG::tAttrConn& conn, const Vector3d& by)
{
    auto copy = std::make_unique<SG::tAttrConn>();
    copy->data = conn.data;
    copy->data.position = conn.data.position + by;
    copy->points[0] = copy->points[1] = copy->data.position;
    return copy;
}

// A storey's third name read as a whole number below zero marks a storey below ground.
bool isNegativeNumber(const CString& text)
{
    const std::string& s = text.str();
    if (s.empty())
        return false;
    char* end = nullptr;
    const long value = std::strtol(s.c_str(), &end, 10);
    return end && *end == '\0' && value < 0;
}

} // namespace

bool translateBlockRef(const ObjectId& reference, const Vector3d& by)
{
    host::db::ObjectPtr<host::db::BlockReference> block(reference, host::db::OpenMode::ForWrite);
    if (!block)
        return false;
    block->setPosition(block->position() + by);
    // Its attributes, which carry the connection points, go with it.
    const host::geom::Matrix3d move = host::geom::Matrix3d::translation(by);
    for (const ObjectId& id : block->attributeIds())
        if (host::db::ObjectPtr<host::db::Attribute> attribute(id, host::db::OpenMode::ForWrite);
            attribute && !attribute->transformBy(move))
            return false;
    return true;
}

int CSgGasMeter::setDrawing(CSgDrawing* owner, SG::tSymbol& /*symbol*/)
{
    drawing = owner;
    return 1;
}

ObjectId CSgGasMeter::insertRowBlock(SG::tSymbol& meter, const CString& name, const Point3d& at,
                                     double rotation, bool mirror)
{
    const ObjectId block = drawing->getSymbolBlock(name, false);
    if (block.isNull())
        return {};
    // The row's blocks come from the same library as the meter symbol and share its scale.
    const ObjectId id = TarvexInsert(
        block, at, rotation, drawing->getSymbolScale(0, mirror ? 1 : 0), Vector3d::kZAxis,
        drawing->getSymbolLayer(medium, true, meter.drawState.pos.storey));
    if (!id.isNull())
        ids.push_back(id);
    return id;
}

ConnList CSgGasMeter::gasConnections(const ObjectId& block)
{
    ConnList list;
    if (!block.isNull())
        drawing->getConnections(block, medium, 1, list);
    return list;
}

void CSgGasMeter::addExtents(SG::tSymbol& meter, const ObjectId& block)
{
    host::geom::Extents3d box;
    if (!getBlockReferenceExtents(block, box))
        return;
    meter.drawState.extents.addPoint(box.minPoint());
    meter.drawState.extents.addPoint(box.maxPoint());
}

bool CSgGasMeter::draw(SG::tSymbol& meter, const SG::tSymbol* reference)
{
    SG::tSymbolDrawState& state = meter.drawState;
    state.extents = host::geom::Extents3d();
    if (!drawing)
        return false;
    // Whatever is drawn for the meter, by the row or by the chains it stands in, goes on the
    // gas symbol layer of its storey, where the next draw finds and replaces it.
    const CString layer = drawing->getSymbolLayer(medium, true, state.pos.storey);
    if (host::db::Database* db = host::db::workingDatabase())
        state.layerId = db->findLayer(layer.str());
    if (meter.getDataLength() != static_cast<int>(sizeof(SG::tGasMeterData)))
        return false;
    const bool complete = drawRow(meter, reference);
    // The layout measures symbols about their insertion point, wherever the row was drawn.
    translateExtents(state.extents, Point3d() - state.insertionPoint);
    return complete;
}

bool CSgGasMeter::drawRow(SG::tSymbol& meter, const SG::tSymbol* reference)
{
    SG::tSymbolDrawState& state = meter.drawState;
    const SG::tGasMeterData data = *meter.getGasMeterData();
    const double u = drawing->unit;
    const SG::tSymbolPos& pos = state.pos;

    // The row turns away from a supplier that stands on the meter's own side.
    int side = pos.side;
    if (const SG::tSymbol* supplier = drawing->findSupplierOfStrand(pos.strand, medium);
        supplier && supplier->drawState.pos.sameSide(pos))
        side = side == 0 ? 1 : 0;
    if (reference && reference->drawState.pos.sameSide(pos)) {
        const SG::tStorey& storey = drawing->getDocument()->storey(pos.storey);
        state.insertionPoint.y = storey.Height < 0 || isNegativeNumber(storey.extraText)
                                     ? storey.runtime[kTopLevel] + 1200 * u
                                     : storey.runtime[kBaseLevel] + 1000 * u;
    }
    const Point3d origin = state.insertionPoint;
    const Point3d below = origin - Vector3d(0, 500 * u, 0);
    auto shutOffName = [&](int option) {
        CString name = data.form == 0 ? "G_AEH" : "G_AH";
        if (option == 1)
            name += "_TAE";
        else if (option == 2)
            name += "_GS";
        return name;
    };
    const double turned = data.form == 1 ? -std::numbers::pi / 2 : 0.0;
    SgDraw::tArmature::tMedium& record = *getMedium(medium, true);
    record.connections.clear();

    // The shut-off at the meter's point; its outlet is the connection towards the floor.
    const ObjectId shutOff = insertRowBlock(meter, shutOffName(data.shutOff), origin, turned,
                                            data.form == 0 && side == 0);
    ConnList points = gasConnections(shutOff);
    SG::tAttrConn* outlet = nearest(points, below);
    if (!outlet)
        return false;
    if (SG::tAttrConn* inlet = byTag(points, "P1"))
        record.connections.push_back(movedCopy(*inlet, Vector3d()));
    addExtents(meter, shutOff);
    Point3d p = outlet->data.position;

    if (data.regulator != 0) {
        const ObjectId regulator = insertRowBlock(
            meter, data.regulatorGs != 0 ? "G_DRG_GS" : "G_DRG", p, -std::numbers::pi / 2, false);
        ConnList own = gasConnections(regulator);
        SG::tAttrConn* in = byTag(own, "P1");
        SG::tAttrConn* out = byTag(own, "P2");
        if (!in || !out)
            return false;
        const Vector3d by = p - in->data.position;
        if (!translateBlockRef(regulator, by))
            return false;
        addExtents(meter, regulator);
        p = out->data.position + by;
    }

    const CString bodyName = data.meterKind == 0 ? "G_GZE" : (data.meterKind == 1 ? "G_GZZ" : "");
    const ObjectId body = insertRowBlock(meter, bodyName, p, 0.0, false);
    ConnList own = gasConnections(body);
    SG::tAttrConn* in = byTag(own, side == 1 ? "P1" : "P2");
    SG::tAttrConn* out = byTag(own, side == 1 ? "P2" : "P1");
    if (!in || !out)
        return false;
    const Vector3d by = p - in->data.position;
    if (!translateBlockRef(body, by))
        return false;
    record.connections.push_back(movedCopy(*out, by));
    record.blockId = body;
    state.entityId = body;
    addExtents(meter, body);
    p = out->data.position + by;

    if (data.outletValve == 0)
        return true;
    const int otherSide = side == 0 ? 1 : 0;
    const ObjectId second =
        insertRowBlock(meter, shutOffName(0), p, turned, data.form == 0 && otherSide == 0);
    ConnList last = gasConnections(second);
    SG::tAttrConn* join = nearest(last, below);
    if (!join)
        return false;
    const Vector3d shift = p - join->data.position;
    if (!translateBlockRef(second, shift))
        return false;
    if (record.connections.size() == 2)
        if (SG::tAttrConn* first = byTag(last, "P1"))
            record.connections[1]->data.position = record.connections[1]->points[0] =
                record.connections[1]->points[1] = first->data.position + shift;
    addExtents(meter, second);
    return true;
}
