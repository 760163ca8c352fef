// InsPair: two symbols placed together, joined by a route and linked to each other; and the
// service that places a block into a pipe for other modules.
#include "plantools/connect/symbols/SymbolInsert.h"

#include "plantools/app/CApp.h"
#include "plantools/app/DrawingUtils.h"
#include "plantools/app/EntityOps.h"
#include "plantools/app/ModuleGlobals.h"
#include "plantools/app/NamedServices.h"
#include "plantools/app/ScopeGuards.h"
#include "plantools/connect/engine/CConnEngine.h"
#include "plantools/connect/engine/PipeRuns.h"
#include "plantools/connect/lines/LineCommands.h"
#include "plantools/connect/symbols/SymbolBlockCommands.h"
#include "plantools/connect/symbols/SymbolEditCommands.h"
#include "plantools/connect/symbols/SymbolOps.h"
#include "plantools/connect/symbols/SymbolPartsList.h"
#include "plantools/connect/symbols/internal/SymbolSupport.h"
#include "platform/basekit/CNode.h"
#include "platform/cadkitarx/CTarvexInsert.h"
#include "platform/cadkitarx/GETSETVAR.h"
#include "platform/cadkitarx/TvxUcs.h"
#include "platform/cadkitarx/acedFindFile.h"
#include "platform/cadkitdb/DbUtils.h"
#include "platform/cadkitdb/ObjectsAtPoint.h"
#include "platform/cadkitdb/RESBUFCLASS.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/cadkitdb/tLineSeg.h"
#include "platform/frame3d/FrameworkHelpers.h"
#include "platform/frame3d/tvxFrameworkManager.h"
#include "platform/frame3d/tvxLayerPartManagers.h"
#include "platform/host/db/Attribute.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/editor/Editor.h"
#include "platform/planlib/DlgSymbols.h"
#include "platform/win/WinUi.h"

#include <cfloat>
#include <climits>
#include <memory>

using host::db::ObjectId;
using host::db::ObjectPtr;
using host::db::OpenMode;
using host::geom::Point3d;
using host::geom::Vector3d;
using plantools::app::translate;
using namespace plantools::connect::internal;

namespace {

// The position of the block's first attribute with the tag (any case).
std::optional<Point3d> attributePoint(ObjectId blockId, const std::string& tag)
{
    // A symbol without a configured attribute name has no route point, and an attribute with an
    // empty tag must not be taken for one.
    if (tag.empty())
        return std::nullopt;
    ObjectPtr<host::db::BlockReference> block(blockId);
    if (!block)
        return std::nullopt;
    const std::string wanted = upperText(tag);
    for (ObjectId id : block->attributeIds()) {
        ObjectPtr<host::db::Attribute> attribute(id);
        if (attribute && upperText(attribute->tag()) == wanted)
            return attribute->position();
    }
    return std::nullopt;
}

std::string layerFor(const char* trade, const char* component, const char* medium)
{
    LayerNameParts parts;
    // A null trade leaves that part of the name empty instead of naming one.
    if (trade)
        frame3d::partOf(parts, frame3d::LayerPart::Gewerk) = trade;
    frame3d::partOf(parts, frame3d::LayerPart::Komponente) = component;
    frame3d::partOf(parts, frame3d::LayerPart::Medium) = medium;
    auto name = tvxFrameworkManager::instance().getLayername(parts, true);
    // An empty result tells the caller that no layer name could be made; drawPairRoute then leaves
    // its lines on the layer they were drawn on.
    return name ? name->str() : std::string();
}

// A block name the service takes: a name or a path below the sanitary symbol folder. Other
// modules hand it in, so it may not climb out of that folder.
bool staysInFolder(const std::string& name)
{
    // Refuses an empty name, one that starts at a root, and one with a drive letter, since none of
    // these is a path below the folder.
    if (name.empty() || name[0] == '/' || name[0] == '\\' || (name.size() > 1 && name[1] == ':'))
        return false;
    std::string part;
    // Runs one step past the last character, so that the last part is checked like those ended by
    // a separator. "a/../b" is refused at its second part; "a..b" passes, because only a whole
    // part of two dots counts.
    for (std::size_t k = 0; k <= name.size(); ++k) {
        if (k == name.size() || name[k] == '/' || name[k] == '\\') {
            if (part == "..")
                return false;
            part.clear();
        } else {
            part += name[k];
        }
    }
    return true;
}

// The route from the first block's point to the second's, on the route layer.
void drawPairRoute(const Point3d& first, const Point3d& second, const std::string& symbolLayer)
{
    auto& ed = host::editor::editor();
    const std::string trade = tvxGewerkeManager::instance().getActDictkuerzel().str();
    TvxUcs ucs;
    // Moves the user's origin to the first point. The conversions to the user's system must come
    // after this, and those back to the world's must happen while it still holds.
    SetUCSOrigin(first);
    std::vector<Point3d> route;
    // For this trade the route is one straight line without a question; for the others the points
    // come from inputVertexPoints, and anything but RTNORM from there leaves the pair without a
    // route.
    if (trade == "S") {
        route = {ed.worldToUcs(second), ed.worldToUcs(first)};
    } else {
        RESBUFCLASS points;
        if (plantools::connect::inputVertexPoints(ed.worldToUcs(second), ed.worldToUcs(first),
                                                  points, false) != host::db::RTNORM)
            return;
        for (const auto& group : points.ToResultBuffer())
            if (group.code() == 10)
                route.push_back(group.asPoint());
    }
    // One point alone makes no line.
    if (route.size() < 2)
        return;
    std::string layer = symbolLayer;
    // The symbol's own layer serves only while the layer manager is off. Otherwise the route gets
    // a drawing layer of its own, whose medium depends on the trade.
    if (FrameworkHelpers::IsLayerMgrActive())
        layer = layerFor(nullptr, "ZEICHNEN", trade == "S" ? "TWZ" : "OB");
    GETSETVAR cecolor("CECOLOR", 5005);
    GETSETVAR celtype("CELTYPE", 5005);
    // Colour and linetype are set to come from the layer, so that the user's current settings do
    // not show in the route lines.
    cecolor.set("BYLAYER");
    celtype.set("BYLAYER");
    // Each neighbouring pair of points gives a line, so three points make two lines.
    for (std::size_t k = 0; k + 1 < route.size(); ++k) {
        const ObjectId line =
            addLineWithProperties(ed.ucsToWorld(route[k]), ed.ucsToWorld(route[k + 1]), nullptr);
        if (ObjectPtr<host::db::Entity> entity(line, OpenMode::ForWrite); entity && !layer.empty())
            (void)entity->setLayer(layer);
    }
}

} // namespace

bool writePairLink(ObjectId blockId, const CString& otherHandle)
{
    host::db::Database* db = host::db::workingDatabase();
    // The host takes extended data only under a registered application name, so this has to come
    // before setXData.
    if (!db || !db->registerApp("TARVEX"))
        return false;
    ObjectPtr<host::db::Entity> block(blockId, OpenMode::ForWrite);
    if (!block)
        return false;
    // The list opens with the application name, and its braces must balance. The other block's
    // handle goes in under 1005, the code for handles, after the closing brace.
    const host::db::ResultBuffer groups = {
        {1001, "TARVEX"},
        {1002, "{"},
        {1000, ""},
        {1000, "Standard Bauteile"},
        {1000, ""},
        {1002, "}"},
        {1005, otherHandle.Left(80).str()},
    };
    return static_cast<bool>(block->setXData(groups));
}

// Builds one frame from the block's points and one from the line, and moves the first onto the
// second. 0 comes back when the line cannot be read, a point is missing or the block cannot be
// opened.
int alignBlockToLine(ObjectId blockId, ObjectId lineId)
{
    tLineSeg line;
    if (!line.Read(lineId))
        return 0;
    CConnEngine* engine = CConnEngine::getInstance();
    ConnTypes::tAttrData p1;
    ConnTypes::tAttrData p2;
    if (!engine->findConnectionByTag(blockId, "P1", p1) ||
        !engine->findConnectionByTag(blockId, "P2", p2))
        return 0;
    ObjectPtr<host::db::BlockReference> block(blockId, OpenMode::ForWrite);
    if (!block)
        return 0;
    const Vector3d toP2 = p2.position - p1.position;
    const Vector3d along = line.GetEdgePoint(1) - line.GetEdgePoint(0);
    // A direction cannot be made from two points that coincide, neither for the block nor for the
    // line.
    if (toP2.length() < 1e-12 || along.length() < 1e-12)
        return 0;
    const Vector3d normal = block->normal();
    const Vector3d x = toP2.normal();
    const Vector3d y = Vector3d(x).rotateBy(M_PI / 2, normal);
    const Vector3d xt = along.normal();
    const Vector3d zt = xt.crossProduct(xt.perpVector()).normal();
    const Vector3d yt = Vector3d(xt).rotateBy(-M_PI / 2, zt);
    // A block already parallel to the line is left as it is and counts as aligned.
    if (x.isParallelTo(xt))
        return 1;
    // Both frames share the insertion point as origin, so it stays in place while the block turns
    // about it.
    const Point3d at = block->position();
    return block->transformBy(alignFrames(at, x, y, normal, at, xt, yt, zt)) ? 1 : 0;
}

// Places the block first, then turns it, cuts it into the pipe and takes over the pipe's layer.
basekit::CNode* insertBlockToPipeHandler(basekit::CNode* request)
{
    if (!request || !request->GetLeaf("BlockName"))
        return nullptr;
    const std::string name = request->GetStringLeafValue(nullptr, "BlockName").str();
    plantools::app::CApp* app = plantools::app::application();
    // The name comes from the request and becomes part of a file path below, so it is checked
    // before any use.
    if (!app || !staysInFolder(name))
        return nullptr;
    GETSETVAR osmode("OSMODE", 5003);
    osmode.set(512);
    // Drawing unit, plan scale and symbol factor are multiplied: 1, 50 and 1.5 insert the block at
    // 75 times its size.
    const double s = settingDouble("ZEICHNUNGSEINHEIT", 1.0) *
                     settingDouble("MASSSTAB", kPlanScale) * settingDouble("SYMBOLE_FAKTOR", 1.0);
    const CString file =
        app->getStandardDataFolder() + "Symbol Toolbars\\Sanitaer\\Symbols\\" + name.c_str();
    // A layer without a real medium to begin with. It is replaced further down when the block goes
    // into a pipe, and stays when it does not.
    const CString layer = FrameworkHelpers::GetLayerNameFor("S", "SYMBOLE", "$OHNE$", true);
    CTarvexInsert inserter;
    const ObjectId block =
        inserter.insert(file, false, layer, nullptr, nullptr, host::geom::Scale3d{s, s, s});
    if (block.isNull())
        return nullptr;
    // The pipe under the drop point is known to the inserter only after the insertion.
    const ObjectId pipe = inserter.pipeId();
    // Turned before the pipe is cut, so that the cut meets the block in its final direction. The
    // result is not looked at: a block without "P1" and "P2" goes on unturned.
    alignBlockToLine(block, pipe);
    CConnEngine* engine = CConnEngine::getInstance();
    engine->resetDefaults();
    ObjectId piece;
    if (engine->insertBlockIntoPipe(block, pipe, piece)) {
        ObjectPtr<host::db::Entity> line(pipe);
        const std::string pipeLayer = line ? line->layer() : std::string();
        // The pipe is let go before the block is changed; its layer name has been copied.
        line.close();
        if (!pipeLayer.empty())
            putOnLayer(block, withComponent(pipeLayer, "SYMBOLE"));
    }
    // Nothing here keeps the node, so it passes to whoever receives the answer. The code in it
    // stands for the placed block and does not tell whether a pipe was cut.
    auto* answer = new basekit::CNode("");
    answer->AddLeaf("BlockRefId", handleStringFromObjId(block));
    answer->AddLeaf(hostlink::kRetCodeLeaf, "eOk");
    return answer;
}

namespace plantools::connect {

// Resolves both block files first, then places pairs in a loop. Each pair runs through a fixed
// order: insert both, break the pipes, read the attribute points, draw the route, write the links,
// and explode the second block if asked.
void insPairCommand()
{
    std::unique_ptr<basekit::CNode> tree(DlgSymbols::GetSymbolProps());
    if (!tree) {
        sayNoSymbolChosen();
        return;
    }
    auto& ed = host::editor::editor();
    host::db::Database* db = host::db::workingDatabase();
    if (!db)
        return;
    const std::string dir = getSymbolPropText(tree.get(), "SymbolsDir").str();
    // Follows the way the folder is written, so that the joined path does not mix both kinds of
    // separator.
    const char sep = dir.find('/') != std::string::npos ? '/' : '\\';
    const auto join = [&](const char* leaf) {
        const std::string name = getSymbolPropText(tree.get(), leaf).str();
        return dir.empty() ? name : dir + sep + name;
    };
    std::string paths[2] = {join("BlockName"), join("SecondBlockName")};

    const SymbolOptions options = readSymbolOptions(*tree, db);
    const std::string symbolLayer = symbolLayerFor(options.component, options.useMedium);
    const double s = symbolScale(options);
    const std::string tags[2] = {getSymbolPropText(tree.get(), "AttributeName1").str(),
                                 getSymbolPropText(tree.get(), "AttributeName2").str()};

    // Both files are settled before the user is asked for a point, so a missing second file cannot
    // leave half a pair behind.
    for (std::string& path : paths) {
        const std::string name = [&] {
            const auto cut = path.find_last_of("\\/");
            std::string file = cut == std::string::npos ? path : path.substr(cut + 1);
            const auto dot = file.find_last_of('.');
            return dot == std::string::npos ? file : file.substr(0, dot);
        }();
        // A block already defined in the drawing needs no file, and its path stays as joined.
        if (!db->findBlock(name).isNull())
            continue;
        CString found;
        // A dot counts as the start of an extension only behind the last separator. In "a.b\valve"
        // the dot is at 1 and the separator at 3, so ".dwg" is added; "a\valve.dxf" stays as it
        // is.
        const CString wanted = CString((path.find_last_of('.') == std::string::npos ||
                                        path.find_last_of('.') < path.find_last_of("\\/") + 1)
                                           ? path + ".dwg"
                                           : path);
        if (acedFindFile(wanted, found) != host::db::RTNORM) {
            plantools::app::showFileNotFound(wanted.str());
            return;
        }
        path = found.str();
    }

    GETSETVAR osmode("OSMODE", 5003);
    // The outer group spans the whole command and the one in the loop a single pair. Every way out
    // from here on has to close both, or the host's undo groups no longer match.
    plantools::app::beginUndoGroup();
    for (;;) {
        plantools::app::beginUndoGroup();
        ObjectId blocks[2];
        for (int k = 0; k < 2; ++k) {
            // Set again for each block, because the snap is switched off after every insertion.
            if (options.osnap > 0)
                osmode.set(options.osnap);
            CTarvexInsert inserter;
            inserter.setAcadInsertMode(false);
            const double noRotation = 0.0;
            // A null rotation leaves the turn to be asked for, while a pointer to 0 fixes it.
            // Mirroring is done by a negative X scale.
            blocks[k] = inserter.insert(CString(paths[k].c_str()), options.noZPart,
                                        CString(symbolLayer.c_str()), nullptr,
                                        options.askRotation ? nullptr : &noRotation,
                                        host::geom::Scale3d{options.mirror ? -s : s, s, s});
            if (blocks[k].isNull()) {
                // The pair begun is taken back; finished pairs stay.
                plantools::app::endUndoGroup();
                // The pair's group is closed just before, so that this one step takes back all of
                // it, including a first block already placed and the pipes broken for it.
                ed.commandS({{"_U", {}}});
                plantools::app::endUndoGroup();
                return;
            }
            // The picking is over, and the steps that follow must not have their points drawn to
            // nearby geometry.
            osmode.set(0);
            std::string pipeLayer;
            breakPipesAtBlock(blocks[k], ObjectId(), pipeLayer);
            if (options.useMedium) {
                // No pipe was broken here, so a line found at the insertion point supplies the
                // layer instead. Without one the block stays on the layer it was inserted on.
                if (pipeLayer.empty()) {
                    Point3d at;
                    if (ObjectPtr<host::db::BlockReference> placed(blocks[k]); placed)
                        at = placed->position();
                    const ObjectId line = FindSingleObjectAtPoint(at, 1, "AcDbLine", 0.0);
                    if (ObjectPtr<host::db::Entity> entity(line); entity)
                        pipeLayer = entity->layer();
                }
                if (!pipeLayer.empty())
                    putOnLayer(blocks[k], withComponent(pipeLayer, options.component));
            }
        }
        const CString handles[2] = {handleStringFromObjId(blocks[0]),
                                    handleStringFromObjId(blocks[1])};
        // Read from the placed blocks and before any exploding, which would take the second
        // block's attributes away.
        const auto first = attributePoint(blocks[0], tags[0]);
        const auto second = attributePoint(blocks[1], tags[1]);
        // With one of the points missing the pair is still linked, only without a route.
        if (first && second)
            drawPairRoute(*first, *second, symbolLayer);
        if (!handles[0].IsEmpty() && !handles[1].IsEmpty()) {
            writePairLink(blocks[0], handles[1]);
            writePairLink(blocks[1], handles[0]);
        }
        if (options.explode) {
            std::vector<ObjectId> pieces;
            if (explodeBlockWithoutAttDefs(blocks[1], pieces)) {
                // The helper leaves the reference standing, so it is erased here, and only after
                // exploding has worked. The first block always stays a reference.
                if (ObjectPtr<host::db::Entity> gone(blocks[1], OpenMode::ForWrite); gone)
                    (void)gone->erase();
                // Loose pieces on layer "0" no longer take the layer of a reference, so they are
                // put on the symbol layer.
                if (options.adjustLayer)
                    moveEntitiesFromLayerZero(pieces, db->findLayer(symbolLayer));
            }
        }
        plantools::app::endUndoGroup();
        // Otherwise the loop goes on until the user breaks off an insertion, which leaves through
        // the return above.
        if (!options.multiple)
            break;
    }
    plantools::app::endUndoGroup();
}

void installSymbolTools()
{
    installPartsListPrinting();
    // The accessor gives out the slot itself, and modules that call the service through it reach
    // this handler only after this has run.
    plantools::app::blockToPipeHandler() = &insertBlockToPipeHandler;
}

} // namespace plantools::connect
