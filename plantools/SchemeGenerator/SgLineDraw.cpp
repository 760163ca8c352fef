// The horizontal drawers the chain dispatch hands its chains to: the connection points of a
// chain's symbols and the distribution line through them at the storey's pipe level. Device
// chains and side strands belong to the distribution drawing proper and are only logged here.
#include "plantools/SchemeGenerator/CSgFiler.h"
#include "plantools/SchemeGenerator/SgDrawData.h"
#include "plantools/SchemeGenerator/SgDrawing.h"
#include "plantools/connect/engine/CConnEngine.h"
#include "plantools/connect/fittings/EntityOps.h"
#include "platform/basekit/CLogger.h"
#include "platform/mfc/CException.h"

#include <cfloat>
#include <cmath>

using host::db::ObjectId;
using host::geom::Point3d;

// Fills the connection lists that drawDistributionLine searches for a free connection; a symbol
// whose list stays empty gets no pipe from a riser there.
void CSgDrawing::prepareChainConnections(SG::tSymbolChain& chain, int /*loopFlag*/)
{
    for (SG::tSymbolEntity& e : chain.entities) {
        if (!e.isActive() || !e.symbol)
            continue;
        SG::tSymbol& symbol = *e.symbol;
        ObjectId entity = symbol.drawState.entityId;
        // An armature can hold a separate block per medium, and the connections then come from the
        // block of the chain's medium. If the cast or the lookup fails, the symbol's own entity
        // stays in use.
        if (symbol.hasBlockClass(SG::kClassArmature))
            if (auto* armature = dynamic_cast<SgDraw::tArmature*>(symbol.drawState.drawData.get()))
                if (auto* record = armature->findMedium(chain.medium))
                    entity = record->blockId;
        if (entity.isNull())
            continue;
        auto& list = getConnectionList(symbol, chain.medium);
        // One connection matching effectiveMedium is enough to skip the entity, so preparing the
        // same symbol again does not collect its points twice.
        bool known = false;
        for (const auto& conn : list)
            known = known || matchPipeType(conn->data.medium, effectiveMedium, false);
        if (!known)
            getConnections(entity, effectiveMedium, 0, list);
    }
}

void CSgDrawing::drawDistributionLine(SG::tSymbolChain& chain)
{
    const int first = chain.findEntity(0, 0, 0, false);
    if (first < 0)
        return;
    const int medium = chain.medium;
    // The level comes from the storey of the first entity and is kept for the whole chain.
    const double level = getPipeLevel(chain.entities[first].getPos().storey, medium);
    int previous = first;
    for (int next = first + 1; next < chain.entities.GetSize(); ++next) {
        SG::tSymbolEntity& b = chain.entities[next];
        // An inactive entity does not become previous, so its neighbours are joined across it.
        if (!b.isActive())
            continue;
        SG::tSymbolEntity& a = chain.entities[previous];
        ObjectId pipe;
        if (a.symbol && b.symbol) {
            pipe = connectChainEntities(chain, previous, next, level);
        } else if (a.symbol || b.symbol) {
            // A link to the strand: the pipe leaves the riser at the level.
            SG::tSymbolEntity& link = a.symbol ? b : a;
            // The entity without a symbol must carry a strang, which gives the riser's position;
            // the symbol comes from the other one.
            SG::tSymbol& symbol = a.symbol ? *a.symbol : *b.symbol;
            const int strand = link.strang->getPos().strand;
            const Point3d riser(getRiserX(strand, medium), level, 0);
            auto& list = getConnectionList(symbol, medium);
            SG::tAttrConn* conn = nullptr;
            // The nearest free connection of the right medium wins: with distances 400 (used), 600
            // and 900, the one at 600 is taken.
            double best = DBL_MAX;
            for (auto& c : list)
                if (!c->used && matchPipeType(c->data.medium, effectiveMedium, false) &&
                    c->data.position.distanceTo(riser) < best) {
                    best = c->data.position.distanceTo(riser);
                    conn = c.get();
                }
            if (conn) {
                std::vector<ObjectId> drawn;
                const Point3d to = conn->data.position;
                // The pipe runs level to the connection's x and then vertically: from a riser at
                // (0, 500) to a connection at (300, 800) it bends at (300, 500).
                const Point3d bend(to.x, level, to.z);
                pipe = addLineOnLayer(riser, bend, currentPipeLayer);
                const ObjectId rise = addLineOnLayer(bend, to, currentPipeLayer);
                if (pipe.isNull())
                    pipe = rise;
                // One drawn piece is enough to count as connected. If neither was drawn, the
                // connection stays free for a later pair.
                if (!pipe.isNull()) {
                    conn->used = 1;
                    CConnEngine::getInstance()->setConnectionUsed(conn->data, 1);
                    // The connection is mapped to the piece that touches it, while the lane keeps
                    // the one leaving the riser; each falls back to the other piece if only one
                    // was drawn.
                    connectionPipes[conn] = rise.isNull() ? pipe : rise;
                    const SG::tStrangSide& side = link.strang->sides[symbol.drawState.pos.side];
                    getLaneId(side, medium, chain.finished ? 1 : 0) = pipe;
                    addRiserLevel(link.strang, medium, level);
                    addCreatedId(pipe);
                }
            }
        }
        if (!pipe.isNull())
            registerStretch(chain, previous, next, pipe, nullptr);
        // Advances even when no pipe was drawn, so a failed pair, or one without any symbol,
        // leaves a gap instead of being bridged.
        previous = next;
    }
}

// Leaves the chain unchanged, so no pipes or used connections may be expected after the call.
void CSgDrawing::drawDeviceChain(SG::tSymbolChain& chain)
{
    CLogger::Write("Scheme", "device chain \"%s\" of medium %d left to the distribution drawing",
                   chain.name.GetString(), chain.medium);
}

// As with device chains, no connection is marked used and no stretch is registered.
void CSgDrawing::drawBranchStrand(SG::tSymbolChain& chain)
{
    CLogger::Write("Scheme", "side strand of medium %d left to the distribution drawing",
                   chain.medium);
}
