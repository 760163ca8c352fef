// Consumer connections: the vertical line from a consumer to the pipe that serves it, with its
// jogs, the sewerage slant and the consumer armatures set into it; and the stub of a tee with
// the branch chains it opens.
#include "plantools/SchemeGenerator/CSgFiler.h"
#include "plantools/SchemeGenerator/drawing/SgDrawData.h"
#include "plantools/SchemeGenerator/drawing/SgDrawing.h"
#include "plantools/app/EntityOps.h"
#include "plantools/connect/engine/CConnEngine.h"
#include "platform/cadkitarx/BlockInsert.h"
#include "platform/host/db/Entity.h"
#include "platform/host/db/ObjectPtr.h"

#include <cmath>
#include <numbers>

using host::db::ObjectId;
using host::geom::Point3d;
using host::geom::Vector3d;

namespace {

// The point `distance` along the line from its start, or its middle when the line is not longer
// than twice `step` plus the 156u an armature takes.
Point3d armaturePoint(const tLineSeg& line, double step, double unit)
{
    // The two cases meet without a jump: 78u plus the step is exactly half of the limit. With unit
    // 1 and step 100 the limit is 356, so a line of 500 gets its point 178 from the start and a
    // line of 300 gets it at 150. The test for zero length keeps the division below from failing.
    const double length = line.m_start.distanceTo(line.m_end);
    if (length <= 2 * step + 156 * unit || length <= 0)
        return line.m_start + (line.m_end - line.m_start) * 0.5;
    return line.m_start + (line.m_end - line.m_start) * ((78 * unit + step) / length);
}

} // namespace

// Picks a free connector of the symbol, lays a vertical from it to the height of `point`, sets the
// armature into that line and books the connector. `x` returns where the connection meets the
// pipe, which a jog or slant moves away from the connector. False means that no usable connector
// was found or the line could not be created.
bool CSgDrawing::connectConsumer(SG::tSymbol& symbol, const Point3d& point, double& x, int noLine)
{
    SG::tSymbolDrawState& state = symbol.drawState;
    const int used = symbol.isType(SG::eFlatStation) && (currentMedium & 0x30003) != 0 ? 1 : -1;
    SG::tAttrConn* c = state.findNearestAttrConn(currentMedium, false, point, used);
    // The second search uses the effective medium and drops the flat station's special `used`
    // condition.
    if (!c)
        c = state.findNearestAttrConn(effectiveMedium, true, point, -1);
    if (!c)
        return false;
    // A point through a connector box is left from the box's free end nearest to the pipe.
    int side = -1;
    if ((currentMedium == 32 && c->data.viaBox) ||
        (currentMedium == 8 && (state.mediumMask & 0x7000) != 0))
        side = 1;
    // The connector used from here on is `k`, which need not be the `c` found above; position,
    // pipe entry and used mark all belong to `k`.
    SG::tAttrConn* k = SG::tSymbolDrawState::findNextFreeConn(*c, point, side);
    if (!k || k->data.medium == 0)
        return false;

    // A connector that already has a readable vertical pipe is reported as connected and nothing
    // is drawn twice. If its line cannot be read or is not vertical, the code goes on, and the
    // entry is replaced at the end. For medium 128 `x` stays as the caller passed it, because the
    // slant ends beside the connector.
    if (auto known = connectionPipes.find(k); known != connectionPipes.end()) {
        tLineSeg drawn;
        if (currentMedium != 128)
            x = k->data.position.x;
        if (drawn.Read(known->second) &&
            std::abs(drawn.m_start.x - drawn.m_end.x) <= tolerance.equalPoint())
            return true;
    }

    x = k->data.position.x;
    const Point3d from = k->data.position;
    // The default is a straight vertical at the connector's own x and z; of `point` only the
    // height counts here. The cases below replace this line when the symbol needs a jog or brings
    // its own line.
    tLineSeg line(from, Point3d(x, point.y, from.z));
    bool drawn = false;
    const bool pipeAbove = point.y > from.y;
    if (symbol.isType(SG::eGasHeater) && pipeAbove) {
        // A gas heater's flow leaves to the left, its return to the right.
        x += currentMedium == 1 ? -150 * unit : (currentMedium == 2 ? 150 * unit : 0.0);
        addLineOnLayer(from, Point3d(x, from.y, from.z), currentPipeLayer);
        line = tLineSeg(Point3d(x, from.y, from.z), Point3d(x, point.y, from.z));
        // The stored position follows the jog, so a later call that finds this pipe reports the x
        // of the vertical. `from` is a copy and keeps the original connector point.
        k->data.position.x = x;
    } else if (symbol.isType(SG::eFreshWaterStation) && currentMedium == 32 && pipeAbove) {
        // The pipe first dips below the connector, then runs left and rises. With unit 1 and a
        // connector at (1000, 500) it goes to (1000, 450), then (750, 450), then up to the pipe.
        x -= 250 * unit;
        const Point3d low(from.x, from.y - 50 * unit, from.z);
        addLineOnLayer(from, low, currentPipeLayer);
        addLineOnLayer(low, Point3d(x, low.y, low.z), currentPipeLayer);
        line = tLineSeg(Point3d(x, low.y, low.z), Point3d(x, point.y, low.z));
        k->data.position.x = x;
    } else if (symbol.isOneOfTypes({10, 25, 30, 50, 21}) &&
               dynamic_cast<SgDraw::tHeaterConn*>(state.drawData.get())) {
        // The consumer's own connection line reaches down or up to the pipe.
        auto* heater = static_cast<SgDraw::tHeaterConn*>(state.drawData.get());
        const int slot = getConnMediumIndex(currentMedium);
        tLineSeg own;
        // Without a slot for the medium or a readable line, the plain vertical from above remains
        // and is created further down.
        if (slot >= 0 && own.Read(heater->lines[static_cast<std::size_t>(slot)])) {
            Point3d anchor = heater->points[static_cast<std::size_t>(slot)];
            // An anchor still at the origin counts as not set; the pipe end of the default
            // vertical then decides which end of the own line is moved.
            if (anchor == Point3d())
                anchor = line.m_end;
            Point3d& end = own.m_start.distanceTo(anchor) <= own.m_end.distanceTo(anchor)
                               ? own.m_start
                               : own.m_end;
            end = line.m_end;
            own.Write();
            if (host::db::ObjectPtr<host::db::Entity> entity(own.m_id,
                                                             host::db::OpenMode::ForWrite);
                entity)
                entity->setLayer(currentPipeLayer);
            line = own;
            // Marks the line as existing, so that neither a slant nor a second line is added for
            // it.
            drawn = true;
        }
    } else if (symbol.isType(SG::eHotWaterTank)) {
        const double n = getLaneOffset(currentMedium);
        const double sign = state.insertionPoint.x > from.x ? -1.0 : 1.0;
        // The jog leads away from the tank's insertion point, and the lane offset keeps the media
        // apart. With unit 1 and an offset of 20 it is 70 wide for a pipe above and 80 for one
        // below.
        x += sign * (pipeAbove ? 50 * unit + n : 100 * unit - n);
        addLineOnLayer(from, Point3d(x, from.y, from.z), currentPipeLayer);
        line = tLineSeg(Point3d(x, from.y, from.z), Point3d(x, point.y, from.z));
        k->data.position.x = x;
    }

    if (currentMedium == 128 && !drawn) {
        const double length = line.m_start.distanceTo(line.m_end);
        // The slant takes as much height as width, so it runs at 45 degrees, and on a short line
        // it takes half the length. With an offset of 10, a vertical from (50, 100) to (50, 0)
        // stops at (50, 10), and the slant ends at (60, 0) when `point` is not to the left.
        const double d = length < 2 * standardOffset ? length / 2 : standardOffset;
        if (length > 0) {
            const Vector3d along = (line.m_end - line.m_start) / length;
            const Point3d bend = line.m_end - along * d;
            const double toward = point.x >= line.m_end.x ? 1.0 : -1.0;
            const Point3d slantEnd(line.m_end.x + toward * d, line.m_end.y, line.m_end.z);
            const ObjectId slant = addLineOnLayer(bend, slantEnd, currentPipeLayer);
            if (symbol.Section1.Length > 0 || symbol.Section0.Length > 0)
                writeTinyComponentValue(currentMedium, slant);
            line.m_end = bend;
            x = slantEnd.x;
        }
    }
    // `x` is final at this point, but the connector is neither marked used nor entered in
    // `connectionPipes`.
    if (noLine)
        return true;
    if (!drawn) {
        line.m_id = addLineOnLayer(line.m_start, line.m_end, currentPipeLayer);
        if (line.m_id.isNull())
            return false;
    }

    ObjectId armature;
    if (hasConsumerArmatures(symbol, currentMedium)) {
        if (currentMedium == 8 || currentMedium == 16) {
            armature = insertArmatureBlock(symbol, "S_VALVE", armaturePoint(line, 100 * unit, unit),
                                           std::numbers::pi / 2, 1.0, currentMedium);
        } else if (currentMedium == 1 || currentMedium == 2) {
            const bool flow = currentMedium == 1;
            const char* name = nullptr;
            double turn = std::numbers::pi / 2;
            // Any other valve type leaves the name null, and the line then stays without an
            // armature.
            switch (symbol.ValveType) {
            case 1:
                name = flow ? "H_701" : "H_STRV";
                break;
            case 2:
                name = flow ? "H_DIFFREG_A" : "H_DIFFREG_B";
                turn = flow ? 3 * std::numbers::pi / 2 : std::numbers::pi / 2;
                break;
            case 3:
                name = "H_701";
                break;
            default:
                break;
            }
            if (name) {
                const double along = symbol.isOneOfTypes({37, 33}) ? 70 * unit : 250 * unit;
                const double length = line.m_start.distanceTo(line.m_end);
                Point3d at = line.m_start;
                if (length > 0)
                    at = line.m_start + (line.m_end - line.m_start) * (along / length);
                // Holds the block on the x of the line's start even where a consumer's own line is
                // not exactly vertical.
                at.x = line.m_start.x;
                armature = insertArmatureBlock(symbol, name, at, turn, 0.4, currentMedium);
            }
        } else if (currentMedium == 8192 && document->getTrade() == CSgFiler::kGas) {
            // A gas appliance is shut off by a straight valve with thermal release.
            armature = insertGasShutoffBlock(armaturePoint(line, 50 * unit, unit),
                                             std::numbers::pi / 2, 1, 1, state.pos.side);
            // A heater connection already occupies the symbol's single draw data slot, so the
            // valve is noted only for other symbols. `getDrawData` makes the armature record if
            // the slot is empty and gives null if it holds another kind.
            if (!armature.isNull() && !dynamic_cast<SgDraw::tHeaterConn*>(state.drawData.get()))
                if (auto* own = SgDraw::getDrawData<SgDraw::tArmature>(symbol)) {
                    own->getMedium(currentMedium, true);
                    own->ids.push_back(armature);
                }
        }
    }
    if (!armature.isNull()) {
        ObjectId beyond;
        if (insertBlockIntoPipe(armature, line.m_id, beyond)) {
            // The value is written before `line` switches to the part beyond the armature, so it
            // stays on the part that kept the original id.
            if (symbol.Section1.Length > 0)
                writeTinyComponentValue(currentMedium, line.m_id);
            if (!beyond.isNull() && line.Read(beyond))
                line.m_id = beyond;
        }
    }

    k->used = 1;
    CConnEngine::getInstance()->setConnectionUsed(k->data, 1);
    // The entry holds the part beyond the armature if the pipe was split, otherwise the whole
    // line. It is what the check for a known connector finds on the next call.
    connectionPipes[k] = line.m_id;
    registerPipeSection(currentMedium, symbol.Section1, line.m_id, state.pos.storey);
    return true;
}

// Moves one end of `s` itself, the start for edge 0 and otherwise the end, so the caller's segment
// changes. A tee already entered for this medium returns at once and leaves `s` as it is.
bool CSgDrawing::drawTeeBranches(SG::tSymbol& tee, int medium, tLineSeg& s, int edge)
{
    SG::tAttrConn* conn = tee.drawState.getAttrConn(medium, true);
    if (connectionPipes.count(conn))
        return true;
    const double d = medium == 128 ? 100 * unit : 70 * unit;
    const double length = s.m_start.distanceTo(s.m_end);
    // A segment without length has no direction, so the x axis stands in and the division by zero
    // is avoided.
    const Vector3d along = length > 0 ? (s.m_end - s.m_start) / length : Vector3d(1, 0, 0);
    Point3d& at = edge == 0 ? s.m_start : s.m_end;
    // The shift follows the direction from start to end at either edge. In lane 2 with the 70u
    // step it is 140u.
    at = at + along * (d * SG::getMediumLane(medium));
    Point3d top(at.x, at.y + d, at.z);
    // On a horizontal pipe the 128 stub leans by its full height, 100u up and 100u sideways. On a
    // vertical pipe `along.x` is 0 and it stays upright.
    if (medium == 128)
        top.x += tee.ConnMode == 4 ? d * along.x
                                   : d * std::abs(along.x) * SG::getConnModeDirection(tee.ConnMode);
    const ObjectId stub = addLineOnLayer(at, top, currentPipeLayer);
    // Entered before the branches are drawn, so a nested call for the same tee and medium stops at
    // the check above.
    connectionPipes[conn] = stub;
    conn->data.position = at;
    conn->points[0] = at;
    conn->points[1] = top;
    if (SgDraw::tTPeace* record = SgDraw::getDrawData<SgDraw::tTPeace>(tee))
        if (SgDraw::tTPeace::tMedium* branches = record->getMedium(medium)) {
            if (branches->left)
                DrawSymbolChain(*branches->left);
            if (branches->right)
                DrawSymbolChain(*branches->right);
        }
    return true;
}
