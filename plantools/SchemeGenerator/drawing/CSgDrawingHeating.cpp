// The heating scheme: the checks of its heat generation, the flow and return chains, the
// risers, and the heating symbols with their extended data.
#include "plantools/SchemeGenerator/drawing/CSgDrawingHeating.h"

#include "plantools/SchemeGenerator/CSgFiler.h"
#include "plantools/SchemeGenerator/SgBlockNames.h"
#include "plantools/SchemeGenerator/SgTradeXData.h"
#include "plantools/SchemeGenerator/drawing/CSgManifoldHeating.h"
#include "plantools/SchemeGenerator/drawing/SgDrawData.h"
#include "plantools/SchemeGenerator/drawing/SgRadiatorDraw.h"
#include "plantools/app/EntityOps.h"
#include "plantools/app/ModuleGlobals.h"
#include "plantools/connect/engine/CConnEngine.h"
#include "platform/basekit/CDllModule.h"
#include "platform/basekit/CLogger.h"
#include "platform/cadkitarx/BlockInsert.h"
#include "platform/cadkitdb/DbUtils.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Entity.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/SymbolTableRecord.h"
#include "platform/namedvalues/CQxRnHeizung2.h"
#include "platform/namedvalues/NamedValueStore.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

using host::db::ObjectId;
using host::geom::Point3d;
using host::geom::Vector3d;
using plantools::app::translate;

namespace {

// The most consumers one single-connection distribution feeds.
constexpr int kMaxConsumers = 16;
// The buffer tank block is drawn at this fixed size of the drawing unit.
constexpr double kBufferTankScale = 1569.8587127158555;

// The messages of a failed check; each is shown translated.
bool fail(CString& message, const char* text)
{
    // The caller passes the untranslated text. The result is false in every case, so a check can
    // set its message and its outcome in one expression.
    message = translate(text);
    return false;
}

// The line that runs level from the point, other than the one given; null when none does.
ObjectId findLineLeaving(const Point3d& point, const ObjectId& except)
{
    // Without a working database the space id stays null, the open fails and the result is a null
    // id.
    host::db::Database* db = host::db::workingDatabase();
    host::db::ObjectPtr<host::db::BlockTableRecord> space(db ? db->modelSpaceId() : ObjectId());
    if (!space)
        return {};
    // This scans the whole model space and returns the first match, so it should not be called
    // inside a loop over many pipes.
    for (const ObjectId& id : space->entityIds()) {
        // The excluded line is typically the one that led to the point and would otherwise be a
        // candidate itself.
        if (id == except)
            continue;
        host::db::ObjectPtr<host::db::Line> line(id);
        if (!line)
            continue;
        const Point3d& a = line->start();
        const Point3d& b = line->end();
        const bool fromPoint = a.isEqualTo(point) || b.isEqualTo(point);
        // Level means that both ends have the same y to within 1e-9. For the point (500, 0), a
        // line from (0, 0) to (500, 0) matches, while one going straight up from the point does
        // not. Lines of no length are left out.
        if (fromPoint && std::abs(a.y - b.y) < 1e-9 && !a.isEqualTo(b))
            return id;
    }
    return {};
}

} // namespace

// Reads the link from the radiator's TARVEX extended data, where group code 1005 holds a handle.
// Null when the entity cannot be opened or no handle leads to another object.
ObjectId getLinkedRadiatorId(const ObjectId& radiator)
{
    host::db::ObjectPtr<host::db::Entity> entity(radiator);
    host::db::Database* db = host::db::workingDatabase();
    if (!entity || !db)
        return {};
    // A handle that resolves to nothing or to the radiator itself is passed over and the search
    // goes on with the next group.
    for (const host::db::TypedValue& group : entity->xData("TARVEX"))
        if (group.code() == 1005)
            if (const ObjectId linked = db->getObjectId(group.asHandle());
                !linked.isNull() && linked != radiator)
                return linked;
    return {};
}

CQxRnHeizung2* CSgDrawingHeating::getCalcModule()
{
    // The store keeps an untyped pointer, so whoever registers it must store it as a
    // CQxRnModuleExports pointer. Storing another base or the derived class could shift the
    // address, and the static cast would not notice. Without a registered module the result is
    // null.
    void* pointer = NamedValueStore::instance().getPointer("QXRNHEIZUNG2_PTR");
    return pointer ? dynamic_cast<CQxRnHeizung2*>(static_cast<CQxRnModuleExports*>(pointer))
                   : nullptr;
}

bool CSgDrawingHeating::prepare()
{
    return prepareDrawing();
}

// validate keeps the first hot water tank and the first buffer tank it meets and appends to both
// lists, so this must run between two checks, or symbols of the earlier one remain. The pointers
// are not owned.
void CSgDrawingHeating::reset()
{
    resetDrawing();
    heatGenerators.clear();
    heatingManifolds.clear();
    hotWaterTank = nullptr;
    bufferTank = nullptr;
}

// The medium is ignored because the same heat generators supply flow and return.
const std::vector<SG::tSymbol*>& CSgDrawingHeating::getSupplierList(int /*medium*/)
{
    return heatGenerators;
}

// Returns the first listed manifold that has a socket for the strand. Null is the normal answer in
// a scheme without a manifold, and the callers then connect the generator to the strands directly.
SG::tSymbol* CSgDrawingHeating::findMainManifold(int strand)
{
    for (SG::tSymbol* manifold : heatingManifolds) {
        auto* data = SgDraw::getDrawData<CSgManifoldHeating>(*manifold);
        if (!data)
            continue;
        // The sockets are built on demand, so this works during validate, before the manifold has
        // been drawn.
        if (!data->hasSockets())
            data->buildSockets(this, *manifold);
        if (data->hasSocketForStrand(strand))
            return manifold;
    }
    return nullptr;
}

// The manifold's draw data does the connecting. A symbol without such data yields false, the same
// as a connection that could not be made.
bool CSgDrawingHeating::drawTradeConnection(SG::tSymbolChain& chain, SG::tSymbol& manifold,
                                            SG::tSymbolEntity& part, tLineSeg& line, int edge)
{
    auto* data = SgDraw::getDrawData<CSgManifoldHeating>(manifold);
    return data && data->connectChain(chain, manifold, part, line, edge);
}

// Builds the chains that leave the manifold, once for flow and once for return: one for each
// strand socket, then one each for the hot water tank, if there is one, and the heat generator.
void CSgDrawingHeating::buildManifoldChains(SG::tSymbol& manifold, SG::tSymbol& generator)
{
    auto* data = SgDraw::getDrawData<CSgManifoldHeating>(manifold);
    if (!data)
        return;
    const SG::tSymbolPos& at = manifold.drawState.pos;
    for (int medium : {1, 2}) {
        // Medium 1 uses lane 0 of a socket and medium 2 uses lane 1, the flow and return lanes
        // that fitBufferTank reads later.
        const std::size_t lane = medium == 2 ? 1 : 0;
        for (const auto& socket : data->sockets) {
            // Sockets that carry a symbol belong to the tank or the generator and are served by
            // the second loop.
            if (socket->symbol || !socket->range.isValid())
                continue;
            auto chain = std::make_unique<SG::tSymbolChain>(medium);
            chain->setRouting(1);
            // The end height of the socket's lane pipe becomes the chain's sort key, so chains are
            // ordered by where their pipes leave the manifold.
            chain->sortLevel = socket->lanes[lane].lanePipe.m_end.y;
            for (int strand : drawnStrands) {
                if (!socket->range.contains(strand))
                    continue;
                // Puts the manifold directly before the first strand it sorts ahead of; the type
                // test stops a second insertion. With strands 1, 2, 4, 5 and a manifold sorting
                // between 2 and 4, the chain reads 1, 2, manifold, 4, 5.
                if (SG::tSymbolPos::compareOrder(at, SG::tSymbolPos(at.storey, strand, 0, -1)) <
                        0 &&
                    !chain->getSymbolOfType(SG::eMainManifold, 1))
                    chain->addSymbol(&manifold, true);
                chain->addStrang(&document->getStrang(at.storey, strand), true).setActive(false);
            }
            // A manifold that sorts behind all strands of the socket was not inserted in the loop
            // and goes at the end.
            if (!chain->getSymbolOfType(SG::eMainManifold, 1))
                chain->addSymbol(&manifold, true);
            // A socket for a single strand takes the pipe section of that strand. Each entity gets
            // its own copy, so a later change to one does not reach the others or the strand's
            // data.
            if (socket->range.min == socket->range.max) {
                const SG::tSection& own =
                    document->getStrangData(socket->range.min).ManifoldSection;
                for (SG::tSymbolEntity& entity : chain->entities)
                    entity.section = std::make_unique<SG::tSection>(own);
            }
            finishChain(chain, CString());
        }
        for (SG::tSymbol* attached : {hotWaterTank, &generator}) {
            if (!attached)
                continue;
            // The lookup goes by symbol here, with -1 in place of a strand. Without a socket the
            // chain is still built and keeps its default sort level.
            CSgManifoldSocketHeating* socket = data->findSocket(-1, attached);
            auto chain = std::make_unique<SG::tSymbolChain>(medium);
            chain->addSymbol(&manifold, true);
            chain->addSymbol(attached, true);
            chain->setRouting(1);
            if (socket)
                chain->sortLevel = socket->lanes[lane].lanePipe.m_end.y;
            attached->drawState.setMedium(medium, true);
            addExtraChain(chain, CString(), true);
        }
        // The buffer tank gets no chain. It is just marked as carrying both media, and
        // fitBufferTank sets it into the finished pipes.
        if (bufferTank)
            bufferTank->drawState.setMedium(medium, true);
        manifold.drawState.setMedium(medium, true);
    }
}

// Returns 0 when the strands can do without a manifold, 1 for a strand with SingleMixed set and 2
// for differing design temperatures. The first reason met along the strands decides which message
// validate shows.
int CSgDrawingHeating::checkStrandOptions() const
{
    const SG::tStrangData* before = nullptr;
    for (int strand : drawnStrands) {
        const SG::tStrangData& data = document->strangData(strand);
        if (!before) {
            if (data.SingleMixed)
                return 1;
        } else {
            if (before->SingleMixed || data.SingleMixed)
                return 1;
            // Comparing neighbours is enough, since equality carries along the row. Strands with
            // 70/55, 70/55 and 55/45 give 2 at the third strand.
            if (before->VLTemp != data.VLTemp || before->RLTemp != data.RLTemp)
                return 2;
        }
        before = &data;
    }
    return 0;
}

// Fills the symbol lists in one pass and then checks the rules that need the whole picture: a
// generator must exist, strand options may call for a manifold, and the buffer tank must lie in
// the right place. buildChains relies on these lists.
bool CSgDrawingHeating::validate(CString& message, SG::tSymbolPos& position)
{
    if (!checkLastOption(message, position))
        return false;
    bool boiler = false;
    bool gasHeater = false;
    for (SG::tSymbol* symbol : getSymbols(false)) {
        bool ok = true;
        switch (symbol->getType()) {
        case SG::eConnType: {
            // The limit on consumers applies to the connection type with index 0; the others pass
            // unchecked.
            if (getConnTypeIndex(symbol->BlockName) != 0)
                break;
            const SG::tStrangSide& side = document->getStrangSide(symbol->drawState.pos);
            int connections = 0;
            int consumers = 0;
            for (const SG::tSymbol& other : side.symbols) {
                if (other.isType(SG::eConnType)) {
                    if (++connections > 1)
                        consumers = 0;
                } else if (document->isTradeSymbol(other)) {
                    ++consumers;
                }
            }
            // Exactly 16 consumers are still accepted; the 17th makes the check fail.
            if (consumers > kMaxConsumers) {
                message.Format(translate("Es dürfen maximal %d Einrichtungsgegenstände an einem "
                                         "Verteiler angeschlossen werden."),
                               kMaxConsumers);
                ok = false;
            }
            break;
        }
        case SG::eMainManifold:
            ok = checkDuplicateOnStrand(heatingManifolds, *symbol, message);
            // Runs only if the duplicate check passed, so that its message is not overwritten. It
            // limits the scheme to one manifold.
            if (ok && !heatingManifolds.empty())
                ok = fail(message, "Es wird nur eine Kesselanlage unterstützt.");
            if (ok)
                heatingManifolds.push_back(symbol);
            break;
        case SG::eHeatGenerator:
            // The two flags make boiler and gas heater exclude each other whichever comes first,
            // and a second one of the same kind fails too. After a successful check heatGenerators
            // therefore has exactly one entry.
            if (boiler)
                ok = fail(message, "Es wird nur eine Kesselanlage unterstützt.");
            else if (gasHeater)
                ok = fail(message,
                          "Es wird entweder eine Kesselanlage oder eine Gastherme unterstützt.");
            else
                ok = checkDuplicateOnStrand(heatGenerators, *symbol, message);
            if (ok)
                heatGenerators.push_back(symbol);
            boiler = true;
            break;
        case SG::eHotWaterTank: {
            if (!hotWaterTank)
                hotWaterTank = symbol;
            // The search covers all symbols rather than heatingManifolds, because the manifold may
            // come later in this loop than the tank and not be listed yet.
            bool manifold = false;
            for (const SG::tSymbol* other : getSymbols(false))
                manifold = manifold || other->isType(SG::eMainManifold);
            if (!manifold)
                ok = fail(message,
                          "Warmwasserspeicher erfordert ein Symbol für die Kellerverteilung.");
            break;
        }
        case SG::eBufferTank:
            // The tank's place is judged after the loop, when the generator and the manifold are
            // known.
            if (!bufferTank)
                bufferTank = symbol;
            break;
        case SG::eGasHeater:
            if (boiler)
                ok = fail(message,
                          "Es wird entweder eine Kesselanlage oder eine Gastherme unterstützt.");
            else if (gasHeater)
                ok = fail(message, "Mehrere Gasthermen werden nicht unterstützt.");
            else
                ok = checkDuplicateOnStrand(heatGenerators, *symbol, message);
            if (ok)
                heatGenerators.push_back(symbol);
            gasHeater = true;
            break;
        default:
            break;
        }
        if (!ok) {
            position = symbol->drawState.pos;
            return false;
        }
    }
    // From here on the list has an entry, which the use of front() in the buffer tank check
    // depends on.
    if (heatGenerators.empty())
        return fail(message, "Es fehlt eine Kesselanlage oder eine Gastherme.");
    // Without a manifold the strands have no separate outlets, so options that need one are
    // refused here. With a manifold they are allowed.
    if (heatingManifolds.empty()) {
        switch (checkStrandOptions()) {
        case 1:
            message.Format(translate("Strangoption '%s' erfordert ein Symbol für die "
                                     "Kellerverteilung."),
                           translate("Separater Abgang am Hauptverteiler").GetString());
            return false;
        case 2:
            return fail(message, "Unterschiedliche Auslegungs-Temperaturen erfordern ein Symbol "
                                 "für die Kellerverteilung.");
        default:
            break;
        }
    }
    if (bufferTank) {
        const SG::tSymbolPos& tank = bufferTank->drawState.pos;
        // Besides finding the manifold, this builds its sockets if they do not exist yet.
        SG::tSymbol* manifold = findMainManifold(tank.strand);
        if (!manifold) {
            position = tank;
            return fail(message, "Pufferspeicher erfordert ein Symbol für die Kellerverteilung.");
        }
        // The tank lies between the heat generator and the manifold.
        if (SG::tSymbolPos::compareOrder(heatGenerators.front()->drawState.pos, tank) !=
            SG::tSymbolPos::compareOrder(tank, manifold->drawState.pos)) {
            // The tank lies between the two when both comparisons agree, in either direction.
            // Generator 1, tank 2, manifold 3 agrees; with the tank at 4, the generator sorts
            // ahead of it but the tank sorts behind the manifold, so the results differ.
            position = tank;
            return false;
        }
    }
    return true;
}

// Chains from the manifold come first, then those inside the strand sides, then direct chains for
// a generator without a manifold. Nearly every step runs twice, for medium 1 (flow) and medium 2
// (return), so the two pipe systems stay parallel.
void CSgDrawingHeating::buildChains()
{
    const CString noName;
    for (SG::tSymbol* generator : heatGenerators)
        if (SG::tSymbol* manifold = findMainManifold(generator->drawState.pos.strand))
            buildManifoldChains(*manifold, *generator);

    for (int strand : drawnStrands) {
        std::vector<SG::tStrangSide*> sides;
        collectStrandSides(strand, sides);
        for (SG::tStrangSide* side : sides) {
            if (side->symbols.GetSize() == 0)
                continue;
            // buildTypeChains may return nothing for a distribution, so the chain is tested before
            // its routing is set.
            if (SG::tSymbol* distribution = side->findSymbol(SG::eConnType))
                for (int medium : {1, 2}) {
                    auto chain = buildTypeChains(*side, medium, *distribution);
                    if (chain) {
                        chain->setRouting(0);
                        addExtraChain(chain, noName, true);
                    }
                }
            SG::tSymbol* station = side->findSymbol(SG::eFlatStation);
            SG::tSymbol* floorHeating = side->findSymbol(SG::eFHManifold);
            // The station must already be drawn, because its connections are read from the
            // inserted block.
            if (station && floorHeating && !station->drawState.entityId.isNull()) {
                ConnTypes::AttrArray points;
                // The floor-heating manifold is joined directly to the station just when the
                // engine reports exactly three connections for it.
                if (CConnEngine::getInstance()->getConnections(station->drawState.entityId, 1,
                                                               false, points) == 3)
                    for (int medium : {1, 2}) {
                        auto chain = std::make_unique<SG::tSymbolChain>(medium);
                        chain->addSymbol(station, true);
                        chain->addSymbol(floorHeating, true);
                        chain->branchDepth = 2;
                        floorHeating->drawState.setMedium(medium, true);
                        addExtraChain(chain, "FHManifoldAtWoSt", true);
                    }
            }
            if (SG::tSymbol* meter = side->findSymbol(SG::eHeatMeter))
                for (int medium : {1, 2}) {
                    auto chain = buildTypeChains(*side, medium, *meter);
                    addExtraChain(chain, noName, true);
                }
            // A side with an eTPeace symbol gets no riser chain from its valve.
            if (!side->hasSymbol(SG::eTPeace))
                if (SG::tSymbol* valve = side->findSymbol(SG::eValve))
                    for (int medium : {1, 2}) {
                        auto chain = buildRiserChain(*side, medium, *valve, nullptr);
                        addExtraChain(chain, noName, true);
                    }
        }
    }
    // The counterpart to the first loop: the same lookup decides, so a generator is connected
    // through the manifold or directly, but not both.
    for (SG::tSymbol* generator : heatGenerators) {
        if (findMainManifold(generator->drawState.pos.strand))
            continue;
        for (int medium : {1, 2}) {
            auto chain = buildConsumerChain(*generator, medium);
            finishChain(chain, noName);
        }
    }
    addStrandSideChains({1, 2});
    buildSideStrands();
    // Must stay last, because it reaches just the chains that are in extraChains by now.
    for (auto& chain : extraChains)
        activateStrandEntryOfChain(*chain);
}

// Chains are drawn before the risers, and the buffer tank is fitted after both, since it looks for
// pipes that already exist in the drawing. Returns 0 when beginChainDrawing refuses.
int CSgDrawingHeating::drawScheme()
{
    if (!beginChainDrawing())
        return 0;
    placeRisersOnAxes({1, 2});
    buildChains();
    drawAllChains();
    for (int strand : drawnStrands) {
        SG::tStrangData& data = document->getStrangData(strand);
        for (int medium : {1, 2})
            drawTradeRiser(data.getLane(medium));
    }
    fitBufferTank();
    drawRiserJogs();
    // Strand valves are drawn when there is more than one strand; a single strand gets none.
    if (drawnStrands.size() > 1)
        for (int medium : {1, 2})
            drawStrandValves(getChainList(medium));
    insertRiserBends();
    drawStrangLabels();
    return 1;
}

// Stretches the buffer tank between the generator's flow pipe and the return header, then cuts it
// into both pipes. If a symbol, socket or pipe it needs is missing, it returns early and the tank
// stays as drawSymbol placed it.
void CSgDrawingHeating::fitBufferTank()
{
    if (!bufferTank)
        return;
    const int strand = bufferTank->drawState.pos.strand;
    // Each lookup depends on the one before, and a null passes down to the single test below. A
    // feeding socket implies that data is set, which is why data is used without another test.
    SG::tSymbol* supplier = findSupplierOfStrand(strand, 1);
    SG::tSymbol* manifold = supplier ? findMainManifold(strand) : nullptr;
    auto* data = manifold ? SgDraw::getDrawData<CSgManifoldHeating>(*manifold) : nullptr;
    CSgManifoldSocketHeating* feeding = data ? data->findSocket(-1, supplier) : nullptr;
    CSgManifoldSocketHeating* neighbour = feeding ? data->findNeighbourSocket(*feeding) : nullptr;
    if (!neighbour)
        return;
    const tLineSeg& flowLane = feeding->lanes[0].lanePipe;
    const tLineSeg& returnLane = feeding->lanes[1].lanePipe;
    const Point3d returnPoint = neighbour->lanes[1].lanePipe.m_start;
    // The generator's flow pipe leaves the top of its flow lane; the return header between the
    // two sockets was drawn by the later of them.
    const CSgManifoldSocketHeating& later =
        feeding->index > neighbour->index ? *feeding : *neighbour;
    // Both pipes are read back from the drawing before the tank is changed, so a missing pipe
    // leaves the tank untouched. The flow pipe is found by its position, the return header by its
    // stored id.
    tLineSeg flow;
    tLineSeg back;
    if (!flow.Read(findLineLeaving(flowLane.m_end, flowLane.m_id)) ||
        !back.Read(later.lanes[1].headerPipe.m_id))
        return;
    const ObjectId tankId = bufferTank->drawState.entityId;
    {
        // The inner scope ends the write access to the tank before insertBlockIntoPipe works with
        // the same block below.
        host::db::ObjectPtr<host::db::BlockReference> tank(tankId, host::db::OpenMode::ForWrite);
        if (!tank)
            return;
        const auto box = tank->getGeomExtents();
        if (!box)
            return;
        const double height = box->maxPoint().y - box->minPoint().y;
        if (height <= 0)
            return;
        // The tank is scaled so that its height equals the distance between the flow pipe and the
        // return point. Flow at 2400, return at 900 and a tank 1000 high give a ratio of 1.5. The
        // test above keeps a flat block from dividing by zero.
        const double ratio = std::abs(flow.m_start.y - returnPoint.y) / height;
        // The tank goes midway between the generator's flow and return lanes, with its insertion
        // point at return height.
        const Point3d target((flowLane.m_start.x + returnLane.m_start.x) / 2, returnPoint.y,
                             tank->position().z);
        // Scaling about the block's own position leaves that point where it was, so the following
        // move lands exactly on the target. Scaling about another point would shift it first.
        if (!tank->transformBy(host::geom::Matrix3d::scaling(ratio, tank->position())) ||
            !tank->transformBy(host::geom::Matrix3d::translation(target - tank->position())))
            return;
        bufferTank->drawState.insertionPoint = target;
    }
    // The reversed direction is written to the drawing before the split, so that the insertion
    // works on the pipe as it is stored.
    flow.Reverse();
    flow.Write();
    // Each insertion splits one pipe in two. The new piece is registered so that later steps know
    // both halves, and a failed insertion registers nothing.
    for (const ObjectId& pipe : {flow.m_id, back.m_id})
        if (ObjectId piece; insertBlockIntoPipe(tankId, pipe, piece))
            registerPipeSplit(pipe, piece);
}

// Inserts the symbol's block at the point and on the layer held in its draw state. If the block is
// not found, it returns a null id and entityId keeps its earlier value, so callers test the result
// before writing attributes.
ObjectId CSgDrawingHeating::insertOwnBlock(SG::tSymbol& symbol, const host::geom::Scale3d& scale,
                                           double rotation, bool explodeFlag)
{
    const ObjectId block = getSymbolBlock(symbol.BlockName, explodeFlag);
    if (block.isNull())
        return {};
    const ObjectId id = TarvexInsert(block, symbol.drawState.insertionPoint, rotation, scale,
                                     Vector3d::kZAxis, layerNameOf(symbol.drawState.layerId));
    symbol.drawState.entityId = id;
    return id;
}

// Most cases return 1 even when their block was not found. The exception is a manifold that
// validate did not list, which returns 0.
int CSgDrawingHeating::drawSymbol(SG::tSymbol& symbol, int flag)
{
    const SG::tSymbolProps props = getSymbolProps(symbol);
    const int side = symbol.drawState.pos.side;
    switch (symbol.getType()) {
    case SG::eMainManifold: {
        // Only the listed manifold is drawn: its sockets and lanes make its shape.
        if (std::find(heatingManifolds.begin(), heatingManifolds.end(), &symbol) ==
            heatingManifolds.end())
            return 0;
        auto* data = SgDraw::getDrawData<CSgManifoldHeating>(symbol);
        // The layout depends on the sockets, so it runs only after they were built successfully.
        if (data && data->buildSockets(this, symbol))
            data->layout(symbol);
        return 1;
    }
    case SG::eHeatGenerator:
    case SG::eGasHeater:
        return drawHeatGenerator(symbol, flag);
    case SG::eRadiator:
        return drawRadiator(symbol);
    case SG::eH1105: {
        // The connection texts are written once the block exists: P1 becomes the return (RL) and
        // P2 the flow (VL).
        const ObjectId id = insertOwnBlock(
            symbol, getSymbolScale(props.UseSymbolFactor, side == 1 ? 1 : 0), 0.0, false);
        if (!id.isNull()) {
            setAttributeText(id, "P1", "RL");
            setAttributeText(id, "P2", "VL");
        }
        return 1;
    }
    case SG::eHWTe:
        // The sides are swapped compared with eH1105: here side 0 takes scale variant 1.
        insertOwnBlock(symbol, getSymbolScale(props.UseSymbolFactor, side == 0 ? 1 : 0), 0.0,
                       false);
        return 1;
    case SG::eFHManifold:
        return drawFloorHeatingManifold(symbol);
    case SG::eH11: {
        host::geom::Scale3d scale = getSymbolScale(props.UseSymbolFactor, 0);
        // The offset of the return lane sets the size, so the block grows with the spacing of the
        // riser lanes. An offset of 80 at unit 2 multiplies all three factors by 40.
        const double factor = getRiserLaneOffset(symbol.drawState.pos.strand, 2) / unit;
        scale = {scale.sx * factor, scale.sy * factor, scale.sz * factor};
        // A symbol without a valid position keeps routing 0 and is turned by +90 degrees; a strand
        // with any other value turns it by -90 degrees.
        int routing = 0;
        if (symbol.drawState.pos.isValid())
            routing = document->getStrang(symbol.drawState.pos.storey, symbol.drawState.pos.strand)
                          .PipesPos[0];
        insertOwnBlock(symbol, scale, routing == 0 ? std::numbers::pi / 2 : -std::numbers::pi / 2,
                       false);
        return 1;
    }
    case SG::eFlatStation:
        // Measuring draws the station whole; only the drawing explodes it.
        drawFlatStationBlock(symbol, flag);
        return 1;
    case SG::eBufferTank: {
        // One factor serves all axes, and the symbol factor from the properties is not applied.
        // The size is provisional, because fitBufferTank rescales the tank once the pipes exist.
        const double s = unitScale.sx * kBufferTankScale;
        const ObjectId id = insertOwnBlock(symbol, {s, s, s}, 0.0, false);
        // Four connections need texts: P1 and P2 lie on the flow, P3 and P4 on the return.
        if (!id.isNull()) {
            setAttributeText(id, "P1", "VL");
            setAttributeText(id, "P2", "VL");
            setAttributeText(id, "P3", "RL");
            setAttributeText(id, "P4", "RL");
        }
        return 1;
    }
    default:
        return drawPlainSymbol(symbol, flag);
    }
}

// Shrinks an exploded boiler to the height available under the ceiling, inserts the block,
// measures it, and explodes it into the connection data when the properties ask for that. Gas
// heaters take the same path without the shrinking.
int CSgDrawingHeating::drawHeatGenerator(SG::tSymbol& symbol, int flag)
{
    const SG::tSymbolProps props = getSymbolProps(symbol);
    const bool explode = props.Explode != 0;
    SG::tSymbolDrawState& state = symbol.drawState;
    host::geom::Scale3d scale = getSymbolScale(props.UseSymbolFactor, 0);
    if (explode && symbol.isType(SG::eHeatGenerator)) {
        host::geom::Extents3d nested;
        // The size is read from the block definition, as the scale must be known before anything
        // is inserted. Without readable extents nothing is drawn.
        if (!getNestedBlockExtents(symbol.BlockName, nested))
            return 1;
        state.extents = nested;
        if (state.pos.isValid()) {
            const SG::tStorey& storey = document->getStorey(state.pos.storey);
            // The limit lies 300 units below the storey's top level, or 350 when Abhangdecke is
            // 300. With a top level of 2800 and unit 1 that gives 2500 or 2450.
            const double limit =
                storey.runtime[kTopLevel] - (storey.Abhangdecke == 300 ? 350 : 300) * unit;
            const SG::tStrangData& data = document->strangData(state.pos.strand);
            // The distance between the first two axes is kept free above the boiler, along with a
            // margin of 50 units. With limit 2500, axes 100 apart and insertion at 0, 2400 is
            // free; a block top at 2950 needs 3000, so the scale is multiplied by 0.8.
            const double free = limit - (data.axisX[1] - data.axisX[0]) - state.insertionPoint.y;
            const double needed = nested.maxPoint().y * scale.sy + 50 * unit;
            // The boiler is shrunk but not enlarged. With no free height at all the factor would
            // be zero or negative, so the scale is then left alone.
            if (free > 0 && free < needed) {
                const double f = free / needed;
                scale = {scale.sx * f, scale.sy * f, scale.sz * f};
            }
        }
    }
    const ObjectId reference = insertOwnBlock(symbol, scale, 0.0, explode);
    if (reference.isNull())
        return 1;
    host::geom::Extents3d box;
    // The measured box of the inserted reference, taken relative to the insertion point, replaces
    // the unscaled extents from the definition. It has to be read before the reference is
    // exploded.
    if (getBlockReferenceExtents(reference, box)) {
        translateExtents(box, Point3d() - state.insertionPoint);
        state.extents = box;
    }
    if (!explode)
        return 1;
    bool exploded = false;
    SgDraw::tHeaterConn* connection = explodeIntoConnection(symbol, reference, &exploded);
    // The pump goes when a manifold serves the strand and there is no buffer tank. The exploded
    // flag is tested first because the parts in connection->ids are needed.
    if (exploded && !bufferTank && findMainManifold(state.pos.strand))
        removePumpBlock(connection->ids);
    // A measuring pass skips this, so that lines of a trial drawing are not recorded as the
    // symbol's own.
    if (flag != kMeasureFlag && symbol.isType(SG::eHeatGenerator)) {
        recordSymbolLines(symbol);
        markSymbolLines(symbol, connection);
    }
    return 1;
}

// Draws a new radiator when the symbol has no 2D object yet; otherwise it moves the existing one,
// together with its linked block, to the place in the scheme.
int CSgDrawingHeating::drawRadiator(SG::tSymbol& symbol)
{
    // The stored bytes are copied straight into the structure below, so their length must match it
    // exactly. A record of another size draws nothing.
    if (symbol.getDataLength() != static_cast<int>(sizeof(tRadiatorData)))
        return 1;
    Heizkoerper::tDrawData record;
    record.view = Heizkoerper::kFrontView;
    std::memcpy(&record.data, symbol.getRadiatorData(), sizeof record.data);
    SG::tSymbolDrawState& state = symbol.drawState;
    // 100 applies both when there is no settings store and when the store has no such entry.
    double floorDistance = 100.0;
    if (TARVEXVARS* store = plantools::app::settingsStore())
        floorDistance = store->getDouble("HK_BODENABSTAND", 0, 100.0);
    // This adds to the current insertion point, so the point must be set anew before the symbol is
    // drawn again; otherwise the radiator climbs by the floor distance with each call.
    state.insertionPoint.y += floorDistance * unit;
    // An empty handle and the text "0" both mean that there is no 2D object to reuse.
    if (symbol.Hdl2d.IsEmpty() || symbol.Hdl2d == "0") {
        const CString layer = getSymbolLayer(0, false, state.pos.storey, "HEIZKP");
        host::db::Database* db = host::db::workingDatabase();
        state.layerId = db ? db->findLayer(layer.str()) : ObjectId();
        drawSchemeRadiator(record, state.entityId, state.insertionPoint, 0.0, symbol.ConnSetName,
                           state.layerId, unit);
        // The pin is stored on newly drawn radiators; an existing one is moved without touching
        // its data.
        if (symbol.Pin > 0 && !state.entityId.isNull())
            if (TARVEXVARS* store = plantools::app::settingsStore())
                store->make("VIZOR_EH2D_PIN", static_cast<int>(symbol.Pin), 4, state.entityId);
        return 1;
    }
    host::db::Database* db = host::db::workingDatabase();
    const auto handle = host::db::Handle::fromString(symbol.Hdl2d.str());
    // An unreadable handle or a missing database gives a null id. The open below then fails and
    // the symbol is left without an entity.
    const ObjectId existing = db && handle ? db->getObjectId(*handle) : ObjectId();
    host::db::ObjectPtr<host::db::BlockReference> ref(existing, host::db::OpenMode::ForWrite);
    if (!ref)
        return 1;
    // The displacement is taken before the radiator moves; afterwards it would be zero and the
    // linked block would stay behind.
    const Vector3d by = state.insertionPoint - ref->position();
    (void)ref->setPosition(state.insertionPoint);
    state.entityId = existing;
    // What hangs on the radiator (its valve set, its label) moves with it.
    if (host::db::ObjectPtr<host::db::BlockReference> linked(getLinkedRadiatorId(existing),
                                                             host::db::OpenMode::ForWrite);
        linked)
        (void)linked->setPosition(linked->position() + by);
    return 1;
}

int CSgDrawingHeating::drawFloorHeatingManifold(SG::tSymbol& symbol)
{
    // As with the radiator, a record whose length does not match the structure is not read.
    if (symbol.getDataLength() != static_cast<int>(sizeof(tFbhVerteilerData)))
        return 1;
    const tFbhVerteilerData data = *symbol.getFHManifoldData();
    // The block name follows from the number of connections, and the drawing file loaded from the
    // PTManifolds folder carries the same name.
    const CString name = floorHeatingManifoldBlockName(data.connections);
    const ObjectId block =
        BlockDefLoad(schemeDataFolder(DllModule::eStdData) + "PTManifolds/" + name + ".dwg", name);
    // The log entry is the sole sign of a missing block, since the result is 1 either way.
    if (block.isNull()) {
        CLogger::Write("Scheme", "no floor-heating manifold block %s", name.GetString());
        return 1;
    }
    const SG::tSymbolProps props = getSymbolProps(symbol);
    SG::tSymbolDrawState& state = symbol.drawState;
    state.entityId =
        TarvexInsert(block, state.insertionPoint, 0.0,
                     getSymbolScale(props.UseSymbolFactor, state.pos.side == 1 ? 1 : 0),
                     Vector3d::kZAxis, layerNameOf(symbol.drawState.layerId));
    if (state.entityId.isNull())
        return 1;
    // The structure's raw bytes go into the drawing, so its memory layout is part of the stored
    // format. A changed field order or size would no longer match manifolds saved earlier.
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&data);
    // Extended data must begin with the application name under 1001, and the braces under 1002
    // must balance. Entries have to keep this order because they are told apart by code and
    // position.
    SgXData::writeRecord(state.entityId,
                         {{1001, "TARVEX"},
                          {1002, "{"},
                          {1000, ""},
                          {1000, "Standard Bauteile"},
                          {1000, "LSE"},
                          {1002, "}"},
                          host::db::TypedValue(1005, host::db::Handle()),
                          {1070, 0},
                          {1004, host::db::BinaryChunk(bytes, bytes + sizeof data)}});
    return 1;
}

// Takes the pump out of an exploded boiler and closes the gap by stretching one of its two
// vertical pipes over the length of both. Unless exactly two such pipes are found, nothing is
// changed.
void CSgDrawingHeating::removePumpBlock(std::vector<ObjectId>& ids)
{
    const ObjectId pump = findBlockRefByNames(ids, "H_PUMP2", "H_1320", "H_PUMPE");
    if (pump.isNull())
        return;
    ConnTypes::AttrArray points;
    CConnEngine::getInstance()->getConnections(pump, 0x400, true, points);
    std::vector<ObjectId> lines;
    tLineSeg joined;
    for (const ConnTypes::tAttrData& point : points) {
        for (const ObjectId& id : ids) {
            // A line belongs to the connection when its nearer end lies on it within the point
            // tolerance. Lines that cannot be read, being other kinds of entity, are passed over.
            tLineSeg line;
            if (!line.Read(id) ||
                line.GetEdgePoint(line.GetNearestEdge(point.position)).distanceTo(point.position) >
                    tolerance.equalPoint())
                continue;
            // Only vertical pipes count, so a horizontal line that touches the same point is not
            // taken for the pump's pipe.
            if (std::abs(line.m_start.x - line.m_end.x) > 0.0001)
                continue;
            const int near = line.GetNearestEdge(point.position);
            // The end away from the pump is kept, the first pipe giving edge 0 and the second edge
            // 1. Pipes from 0 to 500 and from 600 to 1000 around a pump join to one from 0 to
            // 1000.
            joined.SetEdgePoint(lines.empty() ? 0 : 1, line.GetEdgePoint(1 - near));
            lines.push_back(id);
            break;
        }
    }
    if (lines.size() != 2)
        return;
    tLineSeg first;
    if (!first.Read(lines[0]))
        return;
    // The first pipe keeps its entity and properties and just gets new ends.
    first.m_start = joined.m_start;
    first.m_end = joined.m_end;
    first.Write();
    for (const ObjectId& gone : {lines[1], pump}) {
        ElementLoeschen(gone);
        // The deleted entities also leave the caller's list, which would otherwise hold ids of
        // erased objects.
        ids.erase(std::remove(ids.begin(), ids.end(), gone), ids.end());
    }
}

// Deletes a block definition together with its references. True means that everything went; false
// also covers a block that does not exist.
bool CSgDrawingHeating::purgeBlock(const CString& name)
{
    host::db::Database* db = host::db::workingDatabase();
    const ObjectId block = db ? db->findBlock(name.str()) : ObjectId();
    if (block.isNull())
        return false;
    // References are collected first and deleted afterwards, so the database is not changed while
    // its objects are being walked. They go before the definition they depend on.
    std::vector<ObjectId> references;
    for (const ObjectId& id : db->objectIds())
        if (host::db::ObjectPtr<host::db::BlockReference> ref(id);
            ref && ref->blockTableRecord() == block)
            references.push_back(id);
    bool all = true;
    // The deletion stands before the && so that it runs for each reference even after an earlier
    // one failed. ElementLoeschen reports success as 0.
    for (const ObjectId& id : references)
        all = ElementLoeschen(id) == 0 && all;
    return ElementLoeschen(block) == 0 && all;
}

// A chain has to pass the common test and then the tests for valves and heat meters. The pointer
// comes by reference because a rejected chain is deleted here, so it must not be used after a
// false.
bool CSgDrawingHeating::acceptChain(SG::tSymbolChain*& chain)
{
    if (!acceptChainCommon(chain))
        return false;
    for (int type : {SG::eValve, SG::eHeatMeter})
        if (!checkChainType(*chain, type)) {
            deleteChain(chain);
            return false;
        }
    return true;
}

// A pipe of zero or negative length gets no record, and the result is false.
bool CSgDrawingHeating::writeComponentValue(int /*medium*/, double length, const ObjectId& pipe)
{
    return length > 0 && SgXData::writeRecord(pipe, SgXData::heatingComponent(length));
}

void CSgDrawingHeating::writeSectionXData(int medium, const SG::tSection& section)
{
    SgXData::writeSectionRecords(SgXData::sectionRecords(CSgFiler::kHeating, medium, section),
                                 section);
}

// The link is made by the calculation module, which takes both objects as handle texts, not by
// writing extended data here. Without a loaded module, or with a null id, nothing is linked and
// the result is false.
bool CSgDrawingHeating::linkComponent(const ObjectId& entity, const ObjectId& target)
{
    CQxRnHeizung2* module = getCalcModule();
    if (!module || entity.isNull() || target.isNull())
        return false;
    return module->linkObjects(entity.handle().toString().c_str(),
                               target.handle().toString().c_str());
}
