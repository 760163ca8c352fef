/*
 * Prepares and measures a scheme drawing and builds the symbol chains along which its pipes run.
 * prepareDrawing clears the previous state and sets units, scales and folders; layoutScheme then
 * measures the indexed symbols and turns their widths into strand axes and storey levels.
 * buildSideChain and buildStrandChain turn strand sides into chains and mark on each symbol the
 * medium that has taken it. finishChain and addExtraChain cut the branches off at T-pieces and
 * file the chain. These steps share the symbol list, the drawn strands, the cache of block extents
 * and the symbols' draw state, so preparation must come first and layout before placing.
 */
#include "plantools/SchemeGenerator/drawing/SgDrawing.h"

#include "plantools/SchemeGenerator/CSgFiler.h"
#include "plantools/SchemeGenerator/drawing/SgDrawData.h"
#include "plantools/SchemeGenerator/drawing/SgRadiatorDraw.h"
#include "plantools/app/ModuleGlobals.h"
#include "plantools/connect/engine/CConnEngine.h"
#include "platform/basekit/CDllModule.h"
#include "platform/cadkitarx/BlockInsert.h"
#include "platform/cadkitdb/DbUtils.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/frame3d/FrameworkHelpers.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/mfc/CException.h"
#include "platform/win/WinModule.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

using host::db::ObjectId;
using host::geom::Extents3d;
using host::geom::Point3d;

// Finds the folder through the module that contains this very function, whose address serves as
// the key. The path is empty when that module cannot be set up.
CString schemeDataFolder(int kind)
{
    CDllModule self;
    if (self.Init(win::moduleFromAddress(reinterpret_cast<const void*>(&schemeDataFolder))))
        return self.Get(kind);
    return {};
}

// measureSymbol turns other water meters by a quarter before it measures them; the blocks named
// here are measured as they are.
bool isWaterMeterMeasuredUpright(const CString& name)
{
    return name == "S_4102" || name == "EN806_6_10_8" || name == "S_Wasserzaehler_CHE";
}

namespace {

// Widens the box symmetrically in x to at least `width`.
void widenTo(Extents3d& box, double width)
{
    // A box from 0 to 300 with width 500 grows by 100 on each side, to -100 and 400. Adding the
    // first point moves only the minimum, so the second still starts from the old maximum.
    const double have = box.maxPoint().x - box.minPoint().x;
    if (have >= width)
        return;
    const double grow = (width - have) / 2;
    box.addPoint({box.minPoint().x - grow, box.minPoint().y, box.minPoint().z});
    box.addPoint({box.maxPoint().x + grow, box.maxPoint().y, box.maxPoint().z});
}

} // namespace

// Tries the entity's own extents first and the best-fit extents second. The result is emptied at
// the start, so after a failure the caller does not keep an old box.
bool getBlockReferenceExtents(const ObjectId& reference, Extents3d& extents)
{
    extents = Extents3d();
    host::db::ObjectPtr<host::db::BlockReference> ref(reference);
    if (!ref)
        return false;
    if (auto box = ref->getGeomExtents()) {
        extents = *box;
        return true;
    }
    if (auto box = ref->geomExtentsBestFit()) {
        extents = *box;
        return true;
    }
    return false;
}

CSgDrawing::CSgDrawing(CSgFiler* document)
    : tolerance(0.1, 0.0017453292519943296), document(document)
{
    // These scales hold for a drawing unit of 1 and a label text height of 2.5; prepareDrawing
    // works them out again from the settings.
    symbolScale = {50, 50, 50};
    halfSymbolScale = {25, 25, 25};
    labelScale = {125, 125, 125};
}

CSgDrawing::~CSgDrawing() = default;

bool CSgDrawing::drawTradeConnection(SG::tSymbolChain& /*chain*/, SG::tSymbol& /*manifold*/,
                                     SG::tSymbolEntity& /*part*/, tLineSeg& /*line*/, int /*edge*/)
{
    return false;
}

// With this answer, buildSideChain is left to decide by block name, activity and its other filters
// whether a symbol takes part.
bool CSgDrawing::connectsToMedium(const SG::tSymbol& /*symbol*/, int /*medium*/)
{
    return true;
}

// The list is filled from the document when it is empty or a rebuild is asked for. Its pointers
// lead to symbols owned by the document, so it has to be rebuilt after symbols were added or
// removed there.
std::vector<SG::tSymbol*>& CSgDrawing::getSymbols(bool rebuild)
{
    if (symbols.empty() || rebuild)
        document->indexForDrawing(symbols);
    return symbols;
}

// An empty text is ignored, so a title set earlier under the key stays.
void CSgDrawing::setTitleText(const CString& key, const CString& text)
{
    if (!text.IsEmpty())
        titleTexts[key] = text;
}

CString CSgDrawing::getTitleText(const CString& key) const
{
    auto it = titleTexts.find(key);
    return it == titleTexts.end() ? CString() : it->second;
}

// Tells whether a symbol of this type can hang on a branch of the medium; findBranchEnd ends a
// branch at the first symbol that cannot. Media 1 and 2 share one list of types, and so do 8, 16
// and 32. A symbol without a block name is no consumer.
bool CSgDrawing::isConsumer(const SG::tSymbol& symbol, int medium) const
{
    if (!symbol.hasBlockName() || medium <= 0)
        return false;
    switch (medium) {
    case 1:
    case 2:
        return symbol.isOneOfTypes({31, 32, 33, 36, 21, 45, 38});
    case 8:
    case 16:
    case 32:
        return symbol.isOneOfTypes({11, 21, 45, 17, 38, 16, 20});
    case 128:
        return symbol.isOneOfTypes({27, 17, 28});
    case 8192:
        return symbol.isOneOfTypes({50, 57, 11});
    default:
        return false;
    }
}

void CSgDrawing::addCreatedId(const ObjectId& id)
{
    if (!id.isNull())
        createdIds.push_back(id);
}

// Opens a group with this entity as its first member and notes the group's index. An entity that
// already belongs to a group keeps it, so repeated calls do no harm.
void CSgDrawing::registerEntityGroup(const ObjectId& id)
{
    if (entityGroupOf.count(id))
        return;
    entityGroups.push_back({id});
    entityGroupOf[id] = static_cast<int>(entityGroups.size()) - 1;
}

int CSgDrawing::findEntityGroup(const ObjectId& id) const
{
    auto it = entityGroupOf.find(id);
    return it == entityGroupOf.end() ? -1 : it->second;
}

// Keeps a copy of the section with the pipe it was drawn as; without a pipe or without data for
// the medium nothing is recorded. With doubleBends the bend count is added to itself in the copy,
// and the caller's section stays unchanged.
void CSgDrawing::recordSection(int medium, const SG::tSection& section, const ObjectId& pipe,
                               bool doubleBends)
{
    if (pipe.isNull() || !section.hasData(medium))
        return;
    tDrawnSection& drawn = drawnSections.emplace_back();
    drawn.medium = medium;
    drawn.pipe = pipe;
    drawn.section = section;
    if (doubleBends)
        drawn.section.AddBend90Count =
            SG::tSection::addBendCounts(drawn.section.AddBend90Count, drawn.section.AddBend90Count);
}

// Records only material and dimensions, so the other values of the kept section stay at their
// defaults. The test is also a different one from recordSection: hasValue instead of hasData.
void CSgDrawing::recordSectionDims(int medium, const SG::tSection& section, const ObjectId& pipe)
{
    if (pipe.isNull() || !section.hasValue(medium))
        return;
    tDrawnSection& drawn = drawnSections.emplace_back();
    drawn.medium = medium;
    drawn.pipe = pipe;
    drawn.section.copyMaterialAndDims(section);
}

// A missing cell is ignored, but a cell whose strand is outside the document raises an exception,
// because its level would have no lane to go to.
void CSgDrawing::addRiserLevel(const SG::tStrang* strandCell, int medium, double y)
{
    if (!strandCell)
        return;
    const int strand = strandCell->getPos().strand;
    if (strand < 0 || strand >= document->getStrangCount())
        AfxThrowInvalidArgException();
    document->getStrangData(strand).getLane(medium).addPosition(y);
}

// Lists left and right side storey by storey, so storey i has entries 2i and 2i + 1; storey 3 is
// found at 6 and 7. The strand must exist in each storey, as the index is used directly.
void CSgDrawing::collectStrandSides(int strand, std::vector<SG::tStrangSide*>& list)
{
    list.clear();
    list.reserve(32);
    for (int i = 0; i < document->getStoreyCount(); ++i) {
        SG::tStrang& cell = document->getStorey(i).strands[strand];
        list.push_back(&cell.sides[0]);
        list.push_back(&cell.sides[1]);
    }
}

void CSgDrawing::addUniqueText(std::vector<CString>& list, const CString& text)
{
    if (!text.IsEmpty() && std::find(list.begin(), list.end(), text) == list.end())
        list.push_back(text);
}

// For connections and manifolds the number of connections decides; for other symbols the class of
// the block does, whatever the count.
bool CSgDrawing::isTwoPointSymbol(const SG::tSymbol& symbol, int connectionCount)
{
    if (symbol.isOneOfTypes({SG::eConnType, SG::eManifold}))
        return connectionCount == 2;
    return symbol.hasBlockClass(SG::kClassInline);
}

// Drops what a draw collects: chains, sections, groups, created ids, strand widths and layout. The
// cache of block extents and the symbol list are not touched here; prepareDrawing renews both.
void CSgDrawing::resetDrawing()
{
    document->resetDrawState();
    missingBlocks.clear();
    createdIds.clear();
    entityValue.clear();
    entityGroupOf.clear();
    entityGroups.clear();
    drawnSections.clear();
    for (tChainList& list : chainLists)
        list.clear();
    extraChains.clear();
    connectionPipes.clear();
    noFittings.clear();
    valveBlocks.clear();
    sidePipes.clear();
    pipeRunStarts.clear();
    drawnStrands.clear();
    strandWidths.clear();
    layoutExtents = Extents3d();
    sheetBlock = ObjectId();
    auxId = ObjectId();
}

// Has to succeed before layout or drawing. A document without storeys or strands is refused before
// any earlier drawing state is cleared.
bool CSgDrawing::prepareDrawing()
{
    storeyCount = document->getStoreyCount();
    if (storeyCount < 1 || document->getStrangCount() == 0)
        return false;
    reset();
    // The list is rebuilt first, because collectDrawnStrands reads the strands from it.
    getSymbols(true);
    collectDrawnStrands();

    TARVEXVARS* store = plantools::app::settingsStore();
    double drawingUnit = 1.0;
    // A missing, zero or negative unit falls back to 1, since the metre factor below divides by
    // it.
    if (store && store->get("ZEICHNUNGSEINHEIT", drawingUnit, 2) && drawingUnit > 0)
        unit = drawingUnit;
    else
        unit = 1.0;
    unitScale = {unit, unit, unit};
    symbolScale = {50 * unit, 50 * unit, 50 * unit};
    halfSymbolScale = {25 * unit, 25 * unit, 25 * unit};
    metreFactor = 0.001 / unit;
    tolerance = host::geom::Tol(0.1 * unit, 0.0017453292519943296);
    standardOffset = 100 * unit;
    // Dividing by the metre factor turns metres into drawing units: a distance of 0.3 gives 300
    // with unit 1 and 30 with unit 0.1.
    symbolDistance = document->settings.SymbolDist / metreFactor;

    const CString data = schemeDataFolder(DllModule::eStdData);
    symbolFolder = data + "Symbol Toolbars/" + getNetSymbolFolder(*document) + "/Symbols/";
    labelFolder = schemeDataFolder(DllModule::eUserData) + "Labels/";
    fittingsFolder = data + "Fittings/";
    // storeSchemeExtents writes under this key, and drawSingleSymbol takes an empty key as the
    // sign that nothing has been prepared yet.
    extentsKey = getSchemeExtentsKey(document->getTrade());

    perStoreyLayers = 0;
    const double textHeight = store ? store->getDouble("RN_LABEL_TEXTHEIGHT", 0, 2.5) : 2.5;
    labelScale = {symbolScale.sx * textHeight, symbolScale.sy * textHeight,
                  symbolScale.sz * textHeight};
    // Cached boxes were measured at the old scales, so they are dropped once the new ones are set.
    clearExtentsCache();
    if (store)
        store->make_set("MASSSTAB", 50.0, 2);
    return true;
}

// Marks the strands first and then reads the marks in order, which gives an ascending list without
// duplicates: symbols on strands 3, 1 and 3 give 1 and 3. getStrandRange relies on that order.
// Positions outside the document are passed over.
void CSgDrawing::collectDrawnStrands()
{
    std::vector<char> marked(static_cast<std::size_t>(document->getStrangCount()), 0);
    for (const SG::tSymbol* symbol : symbols) {
        const int strand = symbol->drawState.pos.strand;
        if (strand >= 0 && strand < static_cast<int>(marked.size()))
            marked[static_cast<std::size_t>(strand)] = 1;
    }
    drawnStrands.clear();
    for (std::size_t i = 0; i < marked.size(); ++i)
        if (marked[i])
            drawnStrands.push_back(static_cast<int>(i));
}

// Gives zero widths for an unknown strand and also before layoutScheme has filled the list.
std::array<double, 2> CSgDrawing::getStrandWidths(int strand) const
{
    if (strand < 0 || strand >= static_cast<int>(strandWidths.size()))
        return {0, 0};
    return strandWidths[static_cast<std::size_t>(strand)];
}

// Measures the symbols, finds the width each strand side needs, sets the axes from left to right
// and the levels from the first storey upwards. placeSymbols and the later drawing steps work from
// these results.
void CSgDrawing::layoutScheme()
{
    // A symbol that cannot be measured gets an empty box. It then adds no width here, and
    // placeSymbols passes it over.
    for (SG::tSymbol* symbol : symbols) {
        if (measureSymbol(*symbol) == 0)
            symbol->drawState.extents = Extents3d();
    }

    const int strandCount = document->getStrangCount();
    strandWidths.assign(static_cast<std::size_t>(strandCount), {0, 0});
    for (int s = 0; s < storeyCount; ++s) {
        SG::tStorey& storey = document->getStorey(s);
        for (int j = 0; j < storey.strands.GetSize() && j < strandCount; ++j) {
            for (int k = 0; k < 2; ++k) {
                SG::tStrangSide& side = storey.strands[j].sides[k];
                // Refers to the widest sum found so far for this side of the strand. Storeys share
                // one axis, so the widest storey decides the room for all of them.
                double& kept =
                    strandWidths[static_cast<std::size_t>(j)][static_cast<std::size_t>(k)];
                double sum = 0;
                for (int i = 0; i < side.symbols.GetSize(); ++i) {
                    const SG::tSymbol& symbol = side.symbols[i];
                    const Extents3d& box = symbol.drawState.extents;
                    if (box.isEmpty())
                        continue;
                    // A run end below its start continues the width the start's storey needed.
                    if (symbol.isType(SG::ePipeRunEnd) && s > 0) {
                        // The end must have a lone run start on the storey below, placed further
                        // along the side. The sum is then replaced by the width kept so far: with
                        // 900 kept, spacing 300 and a run end 100 wide, it becomes 1300. The first
                        // storey has none below it and is left out.
                        SG::tStorey& below = document->getStorey(s - 1);
                        if (j < below.strands.GetSize()) {
                            SG::tStrangSide& before = below.strands[j].sides[k];
                            for (int b = 0; b < before.symbols.GetSize(); ++b) {
                                const SG::tSymbol& start = before.symbols[b];
                                if (start.isType(SG::ePipeRunStart) &&
                                    before.countOfType(start.getType()) == 1 && b > i) {
                                    sum = kept;
                                    break;
                                }
                            }
                        }
                    }
                    // Each symbol counts with its spacing and its own width, so two symbols 200
                    // wide with spacing 300 need 1000.
                    sum += symbolDistance + (box.maxPoint().x - box.minPoint().x);
                }
                kept = std::max(kept, sum);
            }
        }
    }
    // Each drawn strand gets 500 units of air on both sides, and the outer sides of the first and
    // last strand get 300 more. A single strand is first and last at once and gets the extra on
    // both sides.
    for (std::size_t d = 0; d < drawnStrands.size(); ++d) {
        auto& width = strandWidths[static_cast<std::size_t>(drawnStrands[d])];
        width[0] += 500 * unit;
        width[1] += 500 * unit;
        if (d == 0)
            width[0] += 300 * unit;
        if (d + 1 == drawnStrands.size())
            width[1] += 300 * unit;
    }

    // Without a given corner the scheme stands at this fixed place. A given corner is already in
    // the system of the layout, because Draw converts it beforehand.
    Point3d origin(2000 * unit, 1500 * unit, 0);
    if (schemeExtents.pointFlag)
        origin = schemeExtents.point;
    const double margin = 6.25 * symbolScale.sx;
    double x = origin.x + margin;
    for (int d : drawnStrands) {
        SG::tStrangData& data = document->getStrangData(d);
        const auto& width = strandWidths[static_cast<std::size_t>(d)];
        // With x at 2000, a left width of 1300, a gap of 100 and a right width of 900, the axes
        // lie at 3300 and 3400, and the next strand starts at 4300.
        x += width[0];
        data.axisX[0] = x;
        double gap = 0;
        // The gap keeps the two axes of a strand apart to make room for its pipes. For sanitary it
        // is one distance with pipe type 16 and two with 32; for gas it grows with the storeys, so
        // four of them give 280 units. In the remaining cases both axes coincide.
        switch (document->getTrade()) {
        case CSgFiler::kSanitary:
            if (data.MaxPipeType == 16)
                gap = document->settings.sanitaryLayoutDist * unit;
            else if (data.MaxPipeType == 32)
                gap = 2.0 * document->settings.sanitaryLayoutDist * unit;
            break;
        case CSgFiler::kHeating:
            gap = document->settings.heatingLayoutDist * unit;
            break;
        case CSgFiler::kGas:
            gap = storeyCount * 70 * unit;
            break;
        default:
            break;
        }
        data.axisX[1] = x + gap;
        x += gap + width[1];
    }

    // Each storey stands on the one before. With base 1500, height 2800, Bodenaufbau 100,
    // Deckendicke 200 and unit 1, the floor level is 1600, the top level 4100 and the next base
    // 4300. A negative height counts by its absolute value, so levels do not run backwards.
    double y = origin.y;
    for (int m = 0; m < storeyCount; ++m) {
        SG::tStorey& storey = document->getStorey(m);
        storey.runtime[kBaseLevel] = y;
        storey.runtime[kFloorLevel] = y + storey.Bodenaufbau * unit;
        y += std::abs(storey.Height) * unit;
        storey.runtime[kTopLevel] = y - storey.Deckendicke * unit;
    }

    // The layout box is the frame for further steps. The stored scheme extents start out as the
    // same box, with 100 units more at the foot.
    layoutExtents = Extents3d(origin, Point3d(x + margin, y, 0));
    schemeExtents.extents = layoutExtents;
    schemeExtents.extents.addPoint(Point3d(origin.x, origin.y - 100 * unit, 0));
}

SG::tSymbolProps CSgDrawing::getSymbolProps(const SG::tSymbol& symbol) const
{
    // A symbol's own record only carries its height, which placing the symbol reads; media,
    // scale, explosion and layer always come from its block.
    return lookupSymbolProps(blockProps, symbol.BlockName);
}

// Flag 0 takes the plain unit scale, any other flag half the symbol scale. A negative x factor
// mirrors the block about its insertion point.
host::geom::Scale3d CSgDrawing::getSymbolScale(int flag, int mirror) const
{
    host::geom::Scale3d scale = flag == 0 ? unitScale : halfSymbolScale;
    if (mirror == 1)
        scale.sx = -scale.sx;
    return scale;
}

// Tries the cheap sources first: the cached box of the block, then an entity already drawn, then
// fixed sizes; only after that is something drawn for measuring and erased again. Answers 1 when
// the symbol counts as measured and 0 when it does not.
int CSgDrawing::measureSymbol(SG::tSymbol& symbol)
{
    SG::tSymbolDrawState& state = symbol.drawState;
    auto cached = blockExtents.find(symbol.BlockName);
    if (cached != blockExtents.end()) {
        state.extents = cached->second;
        return 1;
    }
    if (!state.entityId.isNull())
        return getBlockReferenceExtents(state.entityId, state.extents) ? 1 : 0;

    const int type = symbol.getType();
    if ((type >= 1 && type <= 3) || type == 24 || type == 56) {
        // A box of a single point is not empty, so these symbols still get their spacing in the
        // layout and a place on the strand, unlike symbols that could not be measured.
        state.extents = Extents3d(Point3d(), Point3d());
        return 1;
    }
    if (type == SG::eRadiator)
        return measureRadiator(symbol);
    // A measuring draw is erased again, and so is what it registered: the pipes it drew and
    // the connection records of its drawer, whose addresses the records of the real drawing
    // may take, which would then count as drawn already.
    auto measureDraw = [&] {
        const auto registered = connectionPipes;
        drawSymbol(symbol, kMeasureFlag);
        connectionPipes = registered;
    };
    if (symbol.isOneOfTypes({19, 33, 36, 37, 45, 46, 58})) {
        // Drawn for real, measured as drawn.
        measureDraw();
        // If no box can be read, the extents stay empty while the answer is still 1; the layout
        // then gives the symbol no width.
        if (!getBlockReferenceExtents(state.entityId, state.extents))
            state.extents = Extents3d();
        return eraseMeasuredEntity(symbol);
    }
    if (symbol.isOneOfTypes({10, 13, 18, 22, 30, 50, 51, 52, 53})) {
        // Their drawers set the extents themselves; what they drew goes again. A drawer that
        // drew a plain block leaves them to that block's extents.
        measureDraw();
        if (state.extents.isEmpty() && !getBlockReferenceExtents(state.entityId, state.extents))
            state.extents = Extents3d();
        // The entities must be erased before the draw data is dropped, since their ids are known
        // only there.
        if (SG::tSymbolDrawData* data = state.drawData.get())
            ElementeLoeschen(data->ids);
        state.drawData.reset();
        return eraseMeasuredEntity(symbol);
    }
    // A distribution without manifold blocks of its own is measured by its plain block.
    if (type == SG::eConnType && measureConnType(symbol) == 1)
        return 1;
    // A symbol that no special case has measured can now be sized only by its block, so without a
    // block name there is no result.
    if (!symbol.hasBlockName())
        return 0;

    const SG::tSymbolProps props = getSymbolProps(symbol);
    const ObjectId block = getSymbolBlock(symbol.BlockName, props.Explode != 0);
    if (block.isNull())
        return 0;
    const bool turned = type == SG::eWaterMeter && !isWaterMeterMeasuredUpright(symbol.BlockName);
    const ObjectId insert =
        TarvexInsert(block, Point3d(), turned ? std::numbers::pi / 2 : 0.0,
                     getSymbolScale(props.UseSymbolFactor, 0), host::geom::Vector3d::kZAxis, "0");
    if (insert.isNull())
        return 0;
    Extents3d box;
    const bool measured = getBlockReferenceExtents(insert, box);
    // Erased before the result is tested, so a failed measurement leaves no trial block in the
    // drawing.
    ElementLoeschen(insert);
    if (!measured)
        return 0;
    // A water meter gets 100 units more on each side in x, so a box 300 wide counts as 500.
    if (type == SG::eWaterMeter) {
        box.addPoint(box.minPoint() - host::geom::Vector3d(100 * unit, 0, 0));
        box.addPoint(box.maxPoint() + host::geom::Vector3d(100 * unit, 0, 0));
    }
    if (document->isTradeSymbol(symbol))
        widenTo(box, 500 * unit);
    // Stored after the widening, so a later symbol with the same block gets the finished box and
    // needs no trial insert.
    blockExtents[symbol.BlockName] = box;
    state.extents = box;
    return 1;
}

// Clears the id along with the entity; otherwise a later measurement would take the symbol for
// drawn and look for extents that are gone. The answer is always 1, which the measuring methods
// pass on as their own.
int CSgDrawing::eraseMeasuredEntity(SG::tSymbol& symbol)
{
    if (!symbol.drawState.entityId.isNull()) {
        ElementLoeschen(symbol.drawState.entityId);
        symbol.drawState.entityId = ObjectId();
    }
    return 1;
}

int CSgDrawing::measureRadiator(SG::tSymbol& symbol)
{
    // The bytes are copied into the radiator record below, so their length must match the
    // structure exactly.
    if (symbol.getDataLength() != static_cast<int>(sizeof(tRadiatorData)))
        return 0;
    SG::tSymbolDrawState& state = symbol.drawState;
    Heizkoerper::tDrawData record;
    record.view = Heizkoerper::kFrontView;
    std::memcpy(&record.data, symbol.getRadiatorData(), sizeof record.data);
    // The box is cached under the name built from the radiator's data, not under the symbol's
    // block name, so radiators with the same built name share one measurement.
    const CString name = record.getBlockName(false, false);
    if (auto cached = blockExtents.find(name); !name.IsEmpty() && cached != blockExtents.end()) {
        state.extents = cached->second;
        return 1;
    }
    host::db::Database* db = host::db::workingDatabase();
    const ObjectId layerZero = db ? db->findLayer("0") : ObjectId();
    // Draws into the symbol's own entity id, which is why the trial radiator can be erased through
    // eraseMeasuredEntity at the end.
    drawSchemeRadiator(record, state.entityId, Point3d(), 0.0, symbol.ConnSetName, layerZero, unit);
    Extents3d box;
    if (getBlockReferenceExtents(state.entityId, box)) {
        // Radiators stand at least 700u apart, whatever their size.
        widenTo(box, 700 * unit);
        blockExtents[name] = box;
        state.extents = box;
    }
    return eraseMeasuredEntity(symbol);
}

// Draws the blocks of the distribution, joins the boxes of its media and erases the blocks again.
// Answers 0 when no media were recorded, and measureSymbol then falls back to the plain block.
int CSgDrawing::measureConnType(SG::tSymbol& symbol)
{
    SG::tSymbolDrawState& state = symbol.drawState;
    drawConnTypeBlocks(symbol);
    auto* armature = dynamic_cast<SgDraw::tArmature*>(state.drawData.get());
    if (!armature || armature->media.empty())
        return 0;
    host::geom::Vector3d widen;
    if (getConnTypeIndex(symbol.BlockName) == 0) {
        // Single connections spread along the side with the number of its symbols.
        const int direction = state.pos.side == 0 ? -1 : 1;
        int count = 0;
        if (state.pos.isValid()) {
            const SG::tStorey& storey = document->getStorey(state.pos.storey);
            if (state.pos.strand < storey.strands.GetSize())
                count = storey.strands[state.pos.strand]
                            .sides[state.pos.side == 0 ? 0 : 1]
                            .symbols.GetSize();
        }
        // With five symbols on the right side and unit 1 the vector is -150, pointing back to the
        // axis; on the left it is +150. Two symbols give no widening. Without a valid position the
        // count stays 0.
        widen.x = direction * -50 * unit * (count - 2);
    }
    Extents3d result;
    for (std::size_t lane = 0; lane < armature->media.size(); ++lane) {
        SgDraw::tArmature::tMedium* record = armature->media[lane].get();
        if (!record)
            continue;
        Extents3d box;
        if (getBlockReferenceExtents(record->blockId, box)) {
            // Only the first two lanes are widened; further ones keep their measured box.
            if (lane < 2)
                box.expandBy(widen);
            result.addExt(box);
        }
        // The block goes even if its box could not be read, and its id is cleared so that the
        // record does not name an erased entity.
        ElementLoeschen(record->blockId);
        record->blockId = ObjectId();
    }
    state.extents = result;
    return eraseMeasuredEntity(symbol);
}

// Names no suppliers, so getStrandRange treats the drawn strands as one range. The list is static
// because a reference to it is returned.
const std::vector<SG::tSymbol*>& CSgDrawing::getSupplierList(int /*medium*/)
{
    static const std::vector<SG::tSymbol*> none;
    return none;
}

// Splits the drawn strands into ranges, each new one starting at a further supplier, and answers
// the range that holds the strand. With strands 0 to 4 and suppliers on 0 and 3 the bounds are 0,
// 2, 3, 4: strand 1 gets 0 to 2, strand 4 gets 3 to 4. Suppliers must come in strand order,
// because the bounds are read in pairs.
std::pair<int, int> CSgDrawing::getStrandRange(int strand, int medium)
{
    if (drawnStrands.empty())
        return {strand, strand};
    std::vector<int> bounds{drawnStrands.front()};
    const std::vector<SG::tSymbol*>& suppliers = getSupplierList(medium);
    for (std::size_t i = 1; i < suppliers.size(); ++i) {
        const int own = suppliers[i]->drawState.pos.strand;
        auto it = std::find(drawnStrands.begin(), drawnStrands.end(), own);
        // A supplier on a strand that is not drawn, or on the first drawn one, has no strand
        // before it to close a range with.
        if (it == drawnStrands.end() || it == drawnStrands.begin())
            continue;
        bounds.push_back(*(it - 1));
        bounds.push_back(own);
    }
    bounds.push_back(drawnStrands.back());
    for (std::size_t i = 0; i + 1 < bounds.size(); i += 2)
        if (bounds[i] <= strand && strand <= bounds[i + 1])
            return {bounds[i], bounds[i + 1]};
    // A strand outside all ranges gets the whole width of the drawn strands.
    return {drawnStrands.front(), drawnStrands.back()};
}

bool CSgDrawing::measureTextBlock(const CString& text, double unit, std::vector<CString>& lines,
                                  double& width, double& heightFactor)
{
    lines.clear();
    const std::string& all = text.str();
    std::size_t from = 0;
    // Splits at line ends and stops after eight lines; text beyond that is dropped. An empty text
    // gives one empty line, which ends in false below.
    while (lines.size() < 8) {
        const std::size_t end = all.find("\r\n", from);
        lines.emplace_back(all.substr(from, end == std::string::npos ? end : end - from).c_str());
        if (end == std::string::npos)
            break;
        from = end + 2;
    }
    int longest = 0;
    for (const CString& line : lines)
        longest = std::max(longest, line.GetLength());
    if (longest == 0)
        return false;
    heightFactor = 0.8;
    // The width follows the longest line: three characters with unit 1 give 83.472 * 3 + 180 =
    // 430.416.
    width = 83.472 * unit * longest + 180 * unit;
    // A block that is too wide is cut to the limit and its factor shrinks in the same ratio: at
    // one and a half times the limit it is about 0.53. From twice the limit on, the lower bound of
    // 0.4 holds.
    if (width > kMaxTextBlockWidth * unit) {
        heightFactor = 0.8 * kMaxTextBlockWidth * unit / width;
        width = kMaxTextBlockWidth * unit;
    }
    heightFactor = std::max(heightFactor, 0.4);
    return true;
}

// Moves a label into the piece of riser between two neighbouring levels and shrinks it if the
// piece is too short. The levels are expected in ascending order. With fewer than two levels, a
// width below one unit or no drawn run, point and scale stay as they are.
void CSgDrawing::fitLabelToSegment(const SG::tStrangLane& lane, Point3d& point, double width,
                                   double& scale) const
{
    const std::vector<double>& levels = lane.positions;
    if (levels.size() < 2 || width < unit || lane.run.empty())
        return;
    const Point3d a = lane.run.front().m_start;
    const Point3d b = lane.run.back().m_end;
    // Finds the point of the run at a given height on the straight line from its first start to
    // its last end. A run without height difference would divide by zero, so it keeps the x of its
    // start.
    auto atHeight = [&](double y) {
        if (std::abs(b.y - a.y) < 1e-10)
            return Point3d(a.x, y, a.z);
        const double t = (y - a.y) / (b.y - a.y);
        return Point3d(a.x + t * (b.x - a.x), y, a.z + t * (b.z - a.z));
    };
    for (int attempt = 0; attempt < 2; ++attempt) {
        for (std::size_t i = 0; i + 1 < levels.size(); ++i) {
            const double low = levels[i];
            const double high = levels[i + 1];
            if (point.y < low - unit || point.y > high + unit)
                continue;
            Point3d p0 = atHeight(low);
            Point3d p1 = atHeight(high);
            const double length = p0.distanceTo(p1);
            if (length < 60 * unit)
                return;
            const host::geom::Vector3d along = (p1 - p0) / length;
            p0 = p0 + along * (10 * unit);
            p1 = p1 - along * (10 * unit);
            // Ten units stay free at each end. A piece of 200 leaves 180; a label 240 wide is then
            // scaled by 0.75 and centred, while one 100 wide is centred only if it stands less
            // than 50 from an end.
            const double shortened = length - 20 * unit;
            const Point3d middle = p0 + along * (shortened / 2);
            if (shortened < width) {
                point = middle;
                scale *= shortened / width;
            }
            if (point.distanceTo(p0) < width / 2 || point.distanceTo(p1) < width / 2)
                point = middle;
            return;
        }
        // The label lies outside all pieces. With exactly two levels it is moved to the middle of
        // their one piece and the search runs again; with more levels it is left where it is.
        if (levels.size() != 2)
            return;
        const Point3d p0 = atHeight(levels[0]);
        const Point3d p1 = atHeight(levels[1]);
        point = p0 + (p1 - p0) / 2;
    }
}

// True if the common box is no larger than both sizes added, in x and in y. Boxes from 0 to 100
// and 100 to 150 fit, as 150 is not more than 100 + 50; if the second runs from 130 to 180, the 30
// between them makes it fail.
bool CSgDrawing::extentsFitSideBySide(const Extents3d& a, const Extents3d& b)
{
    Extents3d both = a;
    both.addExt(b);
    const auto size = [](const Extents3d& e) { return e.maxPoint() - e.minPoint(); };
    const auto all = size(both);
    const auto sa = size(a);
    const auto sb = size(b);
    return all.x <= sa.x + sb.x + 1e-10 && all.y <= sa.y + sb.y + 1e-10;
}

// Gives a null id for a medium the engine has no name for. Storey and colour flag do not affect
// the layer.
ObjectId CSgDrawing::getPipeLayer(int medium, int /*storey*/, bool /*colourFlag*/)
{
    const std::string name =
        CConnEngine::getInstance()->getMediumName(static_cast<ConnTypes::EPipeType>(medium));
    if (name.empty())
        return {};
    return FrameworkHelpers::GetLayerId(document->getTradeKey(), "ZEICHNEN", name.c_str(), true);
}

// Sets the medium of each strand's lanes and then their layers. A sanitary strand gets lanes up to
// its highest pipe type: 8 gives one lane, 16 two and 32 all three. A lane whose medium is 0 is
// unused and gets no layer.
void CSgDrawing::assignStrandMedia()
{
    for (int i = 0; i < document->getStrangCount(); ++i) {
        SG::tStrangData& data = document->getStrangData(i);
        switch (document->getTrade()) {
        case CSgFiler::kSanitary:
            if (data.MaxPipeType > 7)
                data.lanes[0].medium = 8;
            if (data.MaxPipeType > 15)
                data.lanes[1].medium = 16;
            if (data.MaxPipeType >= 32)
                data.lanes[2].medium = 32;
            break;
        case CSgFiler::kHeating:
            data.lanes[0].medium = 1;
            data.lanes[1].medium = 2;
            break;
        case CSgFiler::kGas:
            data.lanes[0].medium = 8192;
            break;
        case CSgFiler::kSewerage:
            data.lanes[0].medium = 128;
            break;
        default:
            break;
        }
        for (SG::tStrangLane& lane : data.lanes)
            if (lane.medium != 0)
                lane.layerId = getPipeLayer(lane.medium, 0, false);
    }
}

// Puts each symbol of the side into the chain, from the axis outwards or the other way round, and
// sets as active those the medium really serves. Inactive symbols stay in as place holders.
// Without allowEmpty the answer is null if none is active, and in that case no symbol has been
// marked either.
std::unique_ptr<SG::tSymbolChain>
CSgDrawing::buildSideChain(SG::tStrangSide& side, int medium, bool withStrandLink, bool fromEnd,
                           bool allowEmpty, bool riserOnly, const SG::tSymbolChain* filter,
                           std::initializer_list<int> excludedTypes)
{
    if (side.symbols.GetSize() == 0 && !allowEmpty)
        return nullptr;
    auto chain = std::make_unique<SG::tSymbolChain>(medium);
    bool anyActive = false;
    const int count = side.symbols.GetSize();
    for (int n = 0; n < count; ++n) {
        SG::tSymbol& symbol = side.symbols[fromEnd ? count - 1 - n : n];
        SG::tSymbolEntity& entity = chain->addSymbol(&symbol, true);
        const bool armature = symbol.hasBlockClass(SG::kClassArmature);
        const bool excluded = std::find(excludedTypes.begin(), excludedTypes.end(),
                                        symbol.getType()) != excludedTypes.end();
        // A hot-water symbol also takes part in the circulation beside it.
        const bool takesPart = (connectsToMedium(symbol, medium) && symbol.hasBlockName()) ||
                               (medium == 32 && !armature && connectsToMedium(symbol, 16));
        // A symbol that already carries the medium belongs to an earlier chain and is not taken a
        // second time. Medium 0 leaves the whole chain inactive.
        const bool active = medium != 0 && !symbol.drawState.hasMedium(medium) &&
                            (!riserOnly || armature || symbol.isType(SG::eManifold)) &&
                            (!filter || filter->indexOfSymbol(&symbol) >= 0) && !excluded &&
                            takesPart;
        entity.setActive(active);
        if (active) {
            // The mark is set while the chain is being built, so the order in which chains are
            // built decides which one gets a symbol.
            symbol.drawState.setMedium(medium, true);
            anyActive = true;
        }
    }
    if (!allowEmpty && !anyActive)
        return nullptr;
    if (withStrandLink)
        chain->addStrang(side.owner, fromEnd);
    chain->riser = riserOnly ? 1 : 0;
    return chain;
}

// Joins both sides of a strand on one storey into a chain that runs from left to right: the left
// side from its outer end to the axis, then the right side outwards.
std::unique_ptr<SG::tSymbolChain>
CSgDrawing::buildStrandChain(int storey, int strand, int medium, const SG::tSymbolChain* filter,
                             std::initializer_list<int> excludedTypes)
{
    SG::tStrang& cell = document->getStorey(storey).strands[strand];
    auto left =
        buildSideChain(cell.sides[0], medium, false, true, true, false, filter, excludedTypes);
    auto right =
        buildSideChain(cell.sides[1], medium, true, false, true, false, filter, excludedTypes);
    if (!right)
        return nullptr;
    // The strand's own entity stays in the chain but is made inactive. The chain thus passes the
    // strand without counting as active there, and trimChain removes the entity only when it is
    // told to remove all inactive ones.
    for (SG::tSymbolEntity& entity : right->entities) {
        if (entity.kind == SG::tSymbolEntity::kStrang && entity.isActive()) {
            entity.setActive(false);
            break;
        }
    }
    // appendChain works with plain pointers, so both chains are released first and the pointer it
    // answers is owned again.
    SG::tSymbolChain* source = right.release();
    SG::tSymbolChain* target = left.release();
    return std::unique_ptr<SG::tSymbolChain>(SG::tSymbolChain::appendChain(target, source));
}

// Takes the chain over, so the caller's pointer is empty afterwards. An empty name leaves the name
// the chain already has, and a missing chain adds nothing.
void CSgDrawing::AddChain(tChainList& list, std::unique_ptr<SG::tSymbolChain>& chain,
                          const CString& name)
{
    if (!chain)
        return;
    if (!name.IsEmpty())
        chain->setName(name);
    list.push_back(std::move(chain));
}

// Files a chain that does not go through finishChain. True means the chain now belongs to the list
// of extra chains; after false the caller's pointer holds whatever acceptChain left of it.
bool CSgDrawing::addExtraChain(std::unique_ptr<SG::tSymbolChain>& chain, const CString& name,
                               bool check)
{
    if (!chain)
        return false;
    if (check) {
        SG::tSymbolChain* raw = chain.release();
        const bool accepted = acceptChain(raw);
        // A refusing trade may have deleted the chain; what is left stays with the caller.
        chain.reset(raw);
        if (!accepted)
            return false;
    }
    // A tee on a chain that is never finished still opens its branches.
    addBranchChains(*chain);
    AddChain(extraChains, chain, name);
    return true;
}

void CSgDrawing::trimChain(SG::tSymbolChain& chain, bool all)
{
    auto& entities = chain.entities;
    auto inactiveSymbol = [&](int i) {
        return entities[i].kind == SG::tSymbolEntity::kSymbol && !entities[i].isActive();
    };
    if (all) {
        // Runs backwards so that a removal does not shift the entities still to be tested. This
        // mode also removes inactive strand entities.
        for (int i = entities.GetUpperBound(); i >= 0; --i)
            if (!entities[i].isActive())
                entities.RemoveAt(i);
        return;
    }
    // Only the ends are trimmed: an inactive symbol between two active ones stays, and a strand
    // entity stops the trimming.
    while (entities.GetSize() > 0 && inactiveSymbol(entities.GetUpperBound()))
        entities.RemoveAt(entities.GetUpperBound());
    while (entities.GetSize() > 0 && inactiveSymbol(0))
        entities.RemoveAt(0);
}

// Walks from the T-piece in the direction of `step` and answers the last entity that still belongs
// to the branch, or `i` itself when there is none. A strand, another T-piece, the mirrored
// connection mode or a symbol that is no consumer ends the branch in front of it.
int CSgDrawing::findBranchEnd(const SG::tSymbolChain& chain, int i, int step, int mode) const
{
    int end = i;
    const int mirrored = SG::mirrorConnMode(mode);
    for (int k = i + step; k >= 0 && k < chain.entities.GetSize(); k += step) {
        const SG::tSymbolEntity& entity = chain.entities[k];
        if (entity.kind == SG::tSymbolEntity::kStrang || !entity.symbol)
            break;
        const SG::tSymbol& symbol = *entity.symbol;
        if (symbol.isType(SG::eTPeace) || symbol.ConnMode == mirrored ||
            !isConsumer(symbol, chain.medium))
            break;
        end = k;
        // A symbol with the wanted connection mode closes the branch and is still part of it.
        if (symbol.ConnMode == mode)
            break;
    }
    return end;
}

namespace {

// The first active symbol entity of one of the types; -1 when none.
int firstActiveOfTypes(const SG::tSymbolChain& chain, std::initializer_list<int> types)
{
    // The kind is tested before the symbol is used, because entities of the strand kind stand in
    // the same list.
    for (int i = 0; i < chain.entities.GetSize(); ++i) {
        const SG::tSymbolEntity& e = chain.entities[i];
        if (e.kind == SG::tSymbolEntity::kSymbol && e.isActive() && e.symbol->isOneOfTypes(types))
            return i;
    }
    return -1;
}

} // namespace

// Leaves the circulation loop in one piece; finishChain calls it with the station at which the
// loop turns back.
void CSgDrawing::splitLoopAtStation(SG::tSymbolChain& /*chain*/, SG::tSymbol& /*station*/) {}

// Settles which symbols stay active and how the chain is routed, then cuts off its branches and
// files it under its medium. The chain list owns it afterwards and the caller's pointer is empty.
void CSgDrawing::finishChain(std::unique_ptr<SG::tSymbolChain>& chain, const CString& name)
{
    if (!chain)
        return;
    SG::tSymbolChain& c = *chain;
    c.finished = 1;
    if (c.medium == 32 && firstActiveOfTypes(c, {SG::eWaterHeater}) >= 0) {
        // When medium 32 reaches a water heater, only the heaters stay active in the chain.
        for (SG::tSymbolEntity& e : c.entities)
            if (e.kind == SG::tSymbolEntity::kSymbol && !e.symbol->isType(SG::eWaterHeater))
                e.setActive(false);
    } else if (c.medium == 32) {
        // A station's circulation loop turns back at the station.
        int at = firstActiveOfTypes(c, {SG::eFreshWaterStation});
        // A fresh water station goes before a flat station, even if the flat station comes earlier
        // in the chain.
        if (at < 0)
            at = firstActiveOfTypes(c, {SG::eFlatStation});
        if (at >= 0)
            splitLoopAtStation(c, *c.entities[at].symbol);
    }

    if (document->settings.ConnectToSupplyChain == 0) {
        const int at = firstActiveOfTypes(c, {11, 21, 45});
        if (at < 0) {
            c.setRouting(1);
        } else {
            const SG::tSymbol* supplied = c.entities[at].symbol;
            bool allOfType = true;
            for (const SG::tSymbolEntity& e : c.entities)
                if (e.kind == SG::tSymbolEntity::kSymbol && e.isActive() &&
                    !e.symbol->isType(supplied->getType()))
                    allOfType = false;
            if (c.medium == 16 && allOfType)
                c.setRouting(1);
            // The circulation takes over the routing of the chain with medium 16 that starts at
            // the same symbol. That chain must therefore be finished first, or there is nothing to
            // copy.
            if (c.medium == 32)
                for (const auto& warm : chainLists[1])
                    if (warm->medium == 16 && warm->origin == supplied) {
                        c.routing[0] = warm->routing[0];
                        c.routing[1] = warm->routing[1];
                        break;
                    }
        }
    }
    const int source = firstActiveOfTypes(c, {SG::eWaterHeater, SG::eHeatGenerator, 52});
    // A heater, a generator or a symbol of type 52 sets routing 1 over whatever was chosen above.
    // Type 52 is exempt when only one strand is drawn.
    if (source >= 0 && !(c.entities[source].symbol->isType(52) && drawnStrands.size() == 1))
        c.setRouting(1);

    // Must follow the routing decisions, because each branch copies the routing of its parent when
    // it is created.
    addBranchChains(c);
    AddChain(getChainList(c.medium), chain, name);
}

// Moves the entities between the T-piece and `end` into a chain of their own, while the T-piece
// itself stands in both. With A, B, T, C and `end` at A, the branch becomes T, B, A and the parent
// keeps T, C; teeIndex falls from 2 to 0, so it still points to T.
std::unique_ptr<SG::tSymbolChain> CSgDrawing::CreateBranchChain(SG::tSymbolChain& chain,
                                                                int& teeIndex, int end)
{
    if (end == teeIndex)
        return nullptr;
    auto branch = std::make_unique<SG::tSymbolChain>(chain.medium);
    branch->entities.Add(chain.entities[teeIndex]);
    branch->name = chain.name;
    branch->subChain = 1;
    branch->branchDepth = chain.branchDepth + 1;
    branch->routing[0] = chain.routing[0];
    branch->routing[1] = chain.routing[1];
    const int step = end > teeIndex ? 1 : -1;
    const int count = std::abs(end - teeIndex);
    for (int n = 0; n < count; ++n) {
        // Always the direct neighbour of the T-piece: each removal brings the next entity to that
        // place, either by shifting the list or by lowering teeIndex.
        const int k = teeIndex + step;
        SG::tSymbolEntity copy = chain.entities[k];
        // A valve on the branch is drawn with it even when the parent passed it over.
        if (!copy.isActive() && copy.symbol && copy.symbol->isType(38)) {
            copy.setActive(true);
            copy.symbol->drawState.setMedium(chain.medium, true);
        }
        branch->entities.Add(copy);
        chain.entities.RemoveAt(k);
        if (step < 0)
            --teeIndex;
    }
    // A branch needs at least one active symbol besides T-pieces. Otherwise the answer is null,
    // and the entities taken from the parent do not return to it.
    for (const SG::tSymbolEntity& e : branch->entities)
        if (e.kind == SG::tSymbolEntity::kSymbol && e.isActive() && !e.symbol->isType(SG::eTPeace))
            return branch;
    return nullptr;
}

// Gives each active T-piece of the chain its branches for the medium and stores them in the
// T-piece's draw data. A T-piece without such data or without a slot for the medium is passed
// over.
void CSgDrawing::addBranchChains(SG::tSymbolChain& chain)
{
    for (int i = 0; i < chain.entities.GetSize(); ++i) {
        SG::tSymbolEntity& entity = chain.entities[i];
        if (entity.kind != SG::tSymbolEntity::kSymbol || !entity.isActive() ||
            !entity.symbol->isType(SG::eTPeace))
            continue;
        SG::tSymbol* tee = entity.symbol;
        SgDraw::tTPeace* record = SgDraw::getDrawData<SgDraw::tTPeace>(*tee);
        SgDraw::tTPeace::tMedium* slots = record ? record->getMedium(chain.medium) : nullptr;
        if (!slots)
            continue;
        auto branch = [&](int mode) -> std::unique_ptr<SG::tSymbolChain> {
            const int run = chain.getDirection();
            if (run == 0)
                return nullptr;
            // Mode 3 walks against the sign of the run and looks for connection mode 0; the other
            // call walks with it and looks for mode 2. With run -1, mode 3 therefore goes up the
            // list and mode 5 down.
            const int walk = mode == 3 ? (run <= 0 ? 1 : -1) : (run <= 0 ? -1 : 1);
            const int end = findBranchEnd(chain, i, walk, mode == 3 ? 0 : 2);
            return CreateBranchChain(chain, i, end);
        };
        // Mode 4 has a branch on both sides. Creating the first one may shift the T-piece, but `i`
        // is adjusted with it, so the second starts at the right place. With mode 3 or 5 the
        // single branch goes into the left slot.
        if (tee->ConnMode == 4) {
            slots->left = branch(3);
            slots->right = branch(5);
        } else if (tee->ConnMode == 3 || tee->ConnMode == 5) {
            slots->left = branch(tee->ConnMode);
        }
        // A T-piece without a branch has nothing to split, so it becomes inactive and gives the
        // medium back. The entity is fetched again by index, since removals may have moved the
        // list since the reference above was taken.
        if (!slots->left && !slots->right) {
            chain.entities[i].setActive(false);
            tee->drawState.setMedium(chain.medium, false);
        }
    }
}
