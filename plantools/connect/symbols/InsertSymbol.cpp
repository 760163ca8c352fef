// InsertSymbol: the symbol chosen on a symbol toolbar placed once or repeatedly, or along a help
// line at every crossing with chosen pipes.
#include "plantools/connect/symbols/SymbolInsert.h"

#include "plantools/app/DrawingUtils.h"
#include "plantools/app/IsoViews.h"
#include "plantools/app/ModuleGlobals.h"
#include "plantools/app/ScopeGuards.h"
#include "plantools/connect/engine/CConnEngine.h"
#include "plantools/connect/engine/PipeRuns.h"
#include "plantools/connect/symbols/SymbolOps.h"
#include "plantools/connect/symbols/internal/SymbolSupport.h"
#include "plantools/drafting/BlockHatch.h"
#include "platform/basekit/CNode.h"
#include "platform/cadkitarx/BlockInsert.h"
#include "platform/cadkitarx/CTarvexInsert.h"
#include "platform/cadkitarx/CommandLinePaste.h"
#include "platform/cadkitarx/GETSETVAR.h"
#include "platform/cadkitarx/TvxUcs.h"
#include "platform/cadkitdb/DbUtils.h"
#include "platform/cadkitdb/ObjectsAtPoint.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/cadkitdb/tLineSeg.h"
#include "platform/frame3d/FrameworkHelpers.h"
#include "platform/frame3d/tvxFrameworkManager.h"
#include "platform/frame3d/tvxLayerPartManagers.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/SymbolTable.h"
#include "platform/host/dxf/BlockFile.h"
#include "platform/host/editor/Editor.h"
#include "platform/host/editor/EntityGeometry.h"
#include "platform/host/editor/SelectionPrompt.h"
#include "platform/planlib/DlgSymbols.h"
#include "platform/win/WinUi.h"
#include "shared/storeys/StoreyPick.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>

using host::db::ObjectId;
using host::db::ObjectPtr;
using host::db::OpenMode;
using host::geom::Point3d;
using host::geom::Vector3d;
using plantools::app::translate;
using namespace plantools::connect::internal;

namespace {

bool isSeparator(char c)
{
    return c == '\\' || c == '/';
}

// A leading separator of either kind is enough, so network paths and paths from the root of a
// drive both count.
bool isAbsolutePath(const std::string& path)
{
    if (!path.empty() && isSeparator(path[0]))
        return true;
    // The character after the colon is not looked at, so "C:V1.dwg" counts as absolute too. The
    // cast is needed because std::isalpha is undefined for negative values, which umlauts give
    // where char is signed.
    return path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':';
}

// The folder part and the file name of a path written with either separator.
std::string fileNameOf(const std::string& path)
{
    const auto cut = path.find_last_of("\\/");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

// Cuts at the last dot only, so "A.B.dwg" becomes "A.B". A name whose only dot comes first is
// returned whole.
std::string withoutExtension(const std::string& name)
{
    const auto dot = name.find_last_of('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

// Looks at the file name alone, so a dot in a folder name does not count as an extension.
bool hasExtension(const std::string& path)
{
    const std::string name = fileNameOf(path);
    const auto dot = name.find_last_of('.');
    return dot != std::string::npos && dot != 0;
}

// Joins with the separator the folder is written with, and drops "." and ".." steps.
std::string joinNormalised(const std::string& folder, const std::string& rest)
{
    // One slash anywhere in the folder selects "/" for the whole result; otherwise, and for an
    // empty folder, it is the backslash.
    const char sep = folder.find('/') != std::string::npos ? '/' : '\\';
    const std::string whole = folder.empty() ? rest : folder + sep + rest;
    std::vector<std::string> parts;
    std::string part;
    const bool leading = !whole.empty() && isSeparator(whole[0]);
    // Runs one step past the end so that the last part is closed off like those before it.
    for (std::size_t k = 0; k <= whole.size(); ++k) {
        if (k == whole.size() || isSeparator(whole[k])) {
            if (part == "..") {
                // A ".." takes the part before it away: "C:\Sym\DE" with "..\Luft\V1" gives
                // "C:\Sym\Luft\V1". With nothing left to take away, or only another "..", the step
                // itself is kept, so a relative path may still lead upwards.
                if (!parts.empty() && parts.back() != "..")
                    parts.pop_back();
                else
                    parts.push_back(part);
            } else if (!part.empty() && part != ".") {
                parts.push_back(part);
            }
            part.clear();
        } else {
            part += whole[k];
        }
    }
    std::string out = leading ? std::string(1, sep) : std::string();
    for (std::size_t k = 0; k < parts.size(); ++k)
        out += (k ? std::string(1, sep) : std::string()) + parts[k];
    return out;
}

bool blockFileExists(const std::string& path)
{
    return host::dxf::findBlockFile(path, {std::filesystem::current_path()}).has_value();
}

// Whether any entity of the drawing's blocks and spaces passes the test.
bool anyEntity(host::db::Database& db, const std::function<bool(const host::db::Entity&)>& test)
{
    ObjectPtr<host::db::SymbolTable> blocks(db.blockTableId());
    // An unreadable block table counts as a hit. The callers erase definitions and layers when the
    // answer is false, so in doubt these stay.
    if (!blocks)
        return true;
    for (ObjectId recordId : blocks->recordIds()) {
        ObjectPtr<host::db::BlockTableRecord> record(recordId);
        if (!record)
            continue;
        for (ObjectId id : record->entityIds())
            if (ObjectPtr<host::db::Entity> entity(id); entity && test(*entity))
                return true;
    }
    return false;
}

// Whether any block reference of the drawing still uses the definition.
bool isDefinitionReferenced(host::db::Database& db, ObjectId definition)
{
    // The search also covers the contents of other block definitions, so a reference nested in
    // another block keeps the definition in use as well.
    return anyEntity(db, [definition](const host::db::Entity& entity) {
        const auto* reference = dynamic_cast<const host::db::BlockReference*>(&entity);
        return reference && reference->blockTableRecord() == definition;
    });
}

bool isLayerUsed(host::db::Database& db, ObjectId layer)
{
    return anyEntity(db,
                     [layer](const host::db::Entity& entity) { return entity.layerId() == layer; });
}

// Duct symbols come from the ventilation folder and get their outline filled.
bool isVentilationPath(const std::string& path)
{
    // The folder name must stand between two separators of the same kind, and upper and lower case
    // must match.
    return path.find("\\Lueftung\\") != std::string::npos ||
           path.find("/Lueftung/") != std::string::npos;
}

// True when the layer manager can split the name into its parts; with needMedium the medium part
// must not be empty either.
bool decomposes(const std::string& layer, bool needMedium)
{
    LayerNameParts parts;
    if (!tvxFrameworkManager::instance().deComposeLayername(layer.c_str(), parts))
        return false;
    return !needMedium || !frame3d::partOf(parts, frame3d::LayerPart::Medium).IsEmpty();
}

// How a placed symbol is drawn in the isometric view: due or not, the angle the block's X axis
// turns to, and the point that stays.
struct IsoForm {
    bool due = false;
    double angle = 0.0;
    Point3d at;
};

// A symbol on a line takes the line's direction in the view, turning its rotation into the
// oblique form; one on a line along the axes keeps its rotation and is drawn at 45 degrees.
IsoForm isoFormOf(ObjectId block, const std::string& blockName, bool lineFound, double lineAngle)
{
    IsoForm form;
    // Three cases leave the block as it was inserted: its name marks it as an isometric variant,
    // the drawing is not isometric, or no line lies under it in the left view.
    if (blockName.find("_ISO") != std::string::npos || !isIsometricDrawing() ||
        (!lineFound && isIsoLeftView()))
        return form;
    // Opened for writing because the rotation may be reset below.
    ObjectPtr<host::db::BlockReference> reference(block, OpenMode::ForWrite);
    if (!reference)
        return form;
    const double quarter = M_PI / 2;
    if (lineFound) {
        // The block's own rotation counts while it runs parallel to the line; otherwise the size
        // of the line's angle takes its place.
        double r = normalizeAngle(reference->rotation());
        if (!anglesParallel(r, lineAngle, 1e-10))
            r = std::fabs(lineAngle);
        // The angle in quarter turns. At 90 degrees turns is 1, so the rotation stays and the X
        // axis goes to 45 degrees. At 30 degrees it is a third, so the rotation becomes 0 and the
        // angle 30. At 210 degrees the rotation becomes 180 and the angle again 30.
        const double turns = r / quarter;
        if (std::fabs(turns - std::round(turns)) <= 1e-10) {
            form.angle = M_PI / 4;
        } else if (r < M_PI) {
            reference->setRotation(0.0);
            form.angle = r;
        } else {
            reference->setRotation(M_PI);
            form.angle = r - M_PI;
        }
        // On a line at 0 or 180 degrees the symbol already lies as it should, so the angle set
        // above is not used.
        form.due = std::fabs(r) > 1e-10 && std::fabs(r - M_PI) > 1e-10;
    } else {
        // Reached only outside the left view, since the test at the top has already returned for a
        // symbol without a line there.
        form.angle = M_PI / 4;
        form.due = true;
    }
    form.at = reference->position();
    return form;
}

} // namespace

// Builds the transform that carries one coordinate frame onto another: the inverse of the first
// frame takes a point to that frame's own coordinates, and the second frame places it from there.
// If the first frame cannot be inverted, for instance because two of its axes coincide, a default
// matrix comes back.
host::geom::Matrix3d alignFrames(const Point3d& fromOrigin, const Vector3d& fromX,
                                 const Vector3d& fromY, const Vector3d& fromZ,
                                 const Point3d& toOrigin, const Vector3d& toX, const Vector3d& toY,
                                 const Vector3d& toZ)
{
    using host::geom::Matrix3d;
    const auto back = Matrix3d::alignCoordSys(fromOrigin, fromX, fromY, fromZ).inverse();
    if (!back)
        return Matrix3d();
    return Matrix3d::alignCoordSys(toOrigin, toX, toY, toZ) * *back;
}

// A null tree and an absent leaf both give the default, so callers need not check for either.
CString getSymbolPropText(const basekit::CNode* tree, const char* leaf, const CString& defaultValue)
{
    if (!tree || !tree->GetLeaf(leaf))
        return defaultValue;
    return tree->GetStringLeafValue(nullptr, leaf, defaultValue);
}

// Works out the file to load and the name the definition has in the drawing. With the folder
// "C:\Sym", the name "Gas\V1" gives the file "C:\Sym\Gas\V1.dwg" and the block "V1".
SymbolSource resolveSymbolSource(const std::string& symbolsDir, const std::string& blockName)
{
    SymbolSource source;
    // An absolute name is taken as it stands, and the symbols folder plays no part.
    if (isAbsolutePath(blockName)) {
        source.filePath = blockName;
        source.blockName = fileNameOf(blockName);
    } else if (blockName.find_first_of("\\/") != std::string::npos) {
        source.filePath = joinNormalised(symbolsDir, blockName);
        source.blockName = fileNameOf(source.filePath);
    } else {
        source.filePath = joinNormalised(symbolsDir, blockName);
        source.blockName = blockName;
    }
    source.blockName = withoutExtension(source.blockName);
    // Only a path without any extension gets ".dwg"; one that is already there is kept.
    if (!hasExtension(source.filePath))
        source.filePath += ".dwg";
    return source;
}

// Both conditions must hold: the name starts with a capital V and contains one of the listed
// fragments. "VV_20" qualifies, "V_20" and "XVV_20" do not. insertSymbolCommand drops the
// mirroring for such names.
bool isMirrorException(const std::string& blockName)
{
    if (blockName.empty() || blockName[0] != 'V')
        return false;
    for (const char* part : {"VEV_", "VV_", "VDV_", "VDD_", "VDDH_", "VDVH_"})
        if (blockName.find(part) != std::string::npos)
            return true;
    return false;
}

void applySymbolOsnap()
{
    // An empty or non-numeric setting gives 0, and 0 leaves OSMODE alone.
    const int osnap = DlgSymbols::GetValue("Osnap").IsEmpty()
                          ? 0
                          : std::atoi(DlgSymbols::GetValue("Osnap").GetString());
    if (osnap != 0) {
        GETSETVAR osmode("OSMODE", 5003, 0, 0);
        osmode.set(osnap);
    }
}

namespace {

// A two-way block dropped on a pipe piece hardly longer than itself would leave stubs too short
// to join anything: it goes into the piece shrunk, as a block set along a help line does. True
// when it went in; `pipeLayer` is then the pipe's layer.
bool setIntoShortPipe(ObjectId block, ObjectId pipe, std::string& pipeLayer)
{
    CConnEngine* engine = CConnEngine::getInstance();
    ObjectId piece;
    // The order matters: a null pipe ends the test before the engine is asked, and the insertion,
    // the one step that changes the drawing, comes last. On false the caller breaks the pipe at
    // the block instead.
    if (pipe.isNull() || !engine->fitsShrunkIntoLine(block, pipe) ||
        !engine->insertBlockIntoPipe(block, pipe, piece))
        return false;
    if (ObjectPtr<host::db::Entity> line(pipe); line)
        pipeLayer = line->layer();
    return true;
}

// The pipe a symbol placed at its insertion point goes into. The host's search takes the first
// line through the point, maybe the main of the storey below drawn under the current storey's,
// or one on a layer switched off: the line the storey pick takes there is meant, none where it
// takes none.
ObjectId pipeUnder(ObjectId block, ObjectId found)
{
    // Where the host found no line, the storey pick is not asked either, so it can replace or
    // reject a find but not add one.
    if (found.isNull())
        return found;
    // If the block cannot be opened there is no point to pick at, and the host's find stands.
    ObjectPtr<host::db::BlockReference> placed(block);
    if (!placed)
        return found;
    return shared::storeys::pickAt(
        placed->position(), [](const host::db::Entity& e) { return e.isKindOf<host::db::Line>(); });
}

} // namespace

// Asks for sample pipes and a help line, then sets one symbol on each line found and turns it onto
// its pipe. The result is 0 when the input ends early or gives nothing to work with, before
// anything in the drawing has changed. A result of 1 does not mean that a symbol was placed,
// because single pipes may be passed over.
int insertSymbolsAlongHelpLine(const std::string& filePath, bool noZPart, double scale,
                               const std::string& layerComponent)
{
    if (layerComponent.empty())
        return 0;
    auto& ed = host::editor::editor();
    host::db::Database* db = host::db::workingDatabase();
    if (!db)
        return 0;
    std::vector<ObjectId> picked;
    std::vector<std::string> layers;
    const CString label = translate("entlang Hilfslinie");
    // The round number only serves the prompt. Cancel abandons the whole command, while any other
    // answer without a pick, such as Enter, ends the picking and goes on with what was chosen.
    for (int round = 1;; ++round) {
        char prompt[256];
        std::snprintf(prompt, sizeof prompt,
                      translate("\n(%s) Element aus %d.Leitungssystem wählen: ").GetString(),
                      label.GetString(), round);
        auto pick = shared::storeys::selectEntity(ed, *db, prompt, [](const host::db::Entity& e) {
            return e.isKindOf<host::db::Line>();
        });
        if (pick.status == host::editor::PromptStatus::Cancel)
            return 0;
        if (!pick.ok())
            break;
        picked.push_back(pick.value.id);
        ObjectPtr<host::db::Entity> line(pick.value.id);
        // Each layer is noted once, however many pipes on it are picked, because the layers serve
        // as a filter for the search below.
        if (line && std::find(layers.begin(), layers.end(), line->layer()) == layers.end())
            layers.push_back(line->layer());
    }
    if (layers.empty())
        return 0;
    auto first = ed.getPoint(translate("\nStartpunkt Hilfslinie: ").str());
    if (!first.ok())
        return 0;
    auto second = ed.getPoint(translate("\nEndpunkt Hilfslinie: ").str(), first.value);
    if (!second.ok())
        return 0;

    // The fence along the help line with the picked pipes' layers; picks it missed join it.
    const Point3d h1 = ed.ucsToWorld(first.value);
    const Point3d h2 = ed.ucsToWorld(second.value);
    std::vector<ObjectId> lines;
    {
        ObjectPtr<host::db::BlockTableRecord> space(db->modelSpaceId());
        if (!space)
            return 0;
        for (ObjectId id : space->entityIds()) {
            ObjectPtr<host::db::Line> line(id);
            if (!line || std::find(layers.begin(), layers.end(), line->layer()) == layers.end())
                continue;
            // The crossing is tested in plan, so pipes above or below the help line are found too.
            auto hit =
                host::editor::segmentIntersection2d(line->start(), line->end(), h1, h2, true);
            if (hit)
                lines.push_back(id);
        }
    }
    // Each line must stand in the list once, otherwise it would get a second symbol at the same
    // place.
    for (ObjectId id : picked)
        if (std::find(lines.begin(), lines.end(), id) == lines.end())
            lines.push_back(id);

    const bool mirror = settingInt("SYMBOLE_MIRROR", 0) != 0;
    const Vector3d help = h2 - h1;
    CConnEngine* engine = CConnEngine::getInstance();
    for (ObjectId lineId : lines) {
        tLineSeg segment;
        if (!segment.Read(lineId))
            continue;
        const Point3d s = segment.GetEdgePoint(0);
        const Point3d e = segment.GetEdgePoint(1);
        std::string layer;
        // The symbol's layer is derived from that of its own pipe, so symbols from one help line
        // may end up on different layers.
        if (ObjectPtr<host::db::Entity> line(lineId); line)
            layer = withComponent(line->layer(), layerComponent);
        // The point of the line's carrier nearest to the help line's carrier.
        const Vector3d d1 = e - s;
        const Vector3d d2 = help;
        const Vector3d r = s - h1;
        const double a = d1.dotProduct(d1), b = d1.dotProduct(d2), c = d2.dotProduct(d2);
        const double dd = d1.dotProduct(r), ee = d2.dotProduct(r);
        // Becomes zero when the pipe is parallel to the help line or one of the two has no length.
        // There is then no single nearest point, and the pipe is passed over.
        const double denom = a * c - b * b;
        if (std::fabs(denom) < 1e-12)
            continue;
        // The position along the pipe, 0 at its start and 1 at its end. For a pipe from (0,0,0) to
        // (10,0,0) and a help line from (4,-5,0) to (4,5,0), a and c are 100, b is 0, dd is -40
        // and denom is 10000. That gives t = 4000 / 10000 = 0.4 and the foot (4,0,0).
        const double t = (b * ee - c * dd) / denom;
        // Only the pipe's own ends limit the point. The help line counts as endless here, so a
        // picked pipe that it does not reach can still get a symbol.
        if (t < -1e-10 || t > 1.0 + 1e-10)
            continue;
        const Point3d foot = s + d1 * t;

        CTarvexInsert inserter;
        inserter.setAcadInsertMode(true);
        // Placed unturned in the drawing: the frame below turns it onto its pipe.
        const double rotation = worldAngleToUcs(0.0);
        ObjectId block =
            inserter.insert(CString(filePath.c_str()), noZPart, CString(layer.c_str()), &foot,
                            &rotation, host::geom::Scale3d{scale, scale, scale});
        // A failed insertion costs only this pipe its symbol; the others still get theirs.
        if (block.isNull())
            continue;
        // The block's own axis runs between its two generic connection points, or along X if it
        // does not have exactly two. Points that coincide are left out because their difference
        // has no direction to normalise.
        Vector3d dir = Vector3d::kXAxis;
        ConnTypes::AttrArray generic;
        if (engine->getConnections(block, ConnTypes::kGenericPoint, true, generic) == 2 &&
            !generic[0].position.isEqualTo(generic[1].position))
            dir = (generic[1].position - generic[0].position).normal();

        ObjectPtr<host::db::BlockReference> reference(block, OpenMode::ForWrite);
        if (!reference)
            return 1;
        Vector3d x = d1.normal();
        // The help line's end seen from the pipe: the side the symbol's Y axis points to.
        const Point3d endOnLine = s + d1 * ((h2 - s).dotProduct(d1) / a);
        Vector3d y = (h2 - endOnLine);
        // Takes out what is left along the pipe, so that y stands exactly at right angles to x. In
        // the example above y is (0,5,0) before it is normalised.
        y = y - x * y.dotProduct(x);
        // The help line ends on the pipe's own carrier, so it points to neither side, and a level
        // direction across the pipe is used.
        if (y.length() < 1e-12)
            y = Vector3d::kZAxis.crossProduct(x);
        y = y.normal();
        // Completes a right-handed frame, so the symbol is turned and not reflected. With the help
        // line ending on the other side, y is (0,-1,0) and z points down: the symbol is turned
        // over about its pipe.
        Vector3d z = x.crossProduct(y);
        // For a pipe along Y in plan, one of two fixed frames is used, chosen by the side on which
        // the help line ends. Both have Z pointing up, so the symbol is not turned over here.
        if (z.isParallelTo(Vector3d::kZAxis) && x.isParallelTo(Vector3d::kYAxis)) {
            if (y.dotProduct(Vector3d::kXAxis) > 0) {
                x = Vector3d::kYAxis;
                y = -Vector3d::kXAxis;
            } else {
                x = -Vector3d::kYAxis;
                y = Vector3d::kXAxis;
            }
            z = Vector3d::kZAxis;
        }
        // Negating both axes leaves z as it is. This is a half turn about z, not a reflection, so
        // the frame stays right-handed.
        if (mirror) {
            x = -x;
            y = -y;
        }
        const Vector3d normal = reference->normal();
        const Vector3d dy = Vector3d(dir).rotateBy(M_PI / 2, normal);
        // The same point is the origin of both frames, so the block turns on the spot.
        const Point3d at = reference->position();
        (void)reference->transformBy(alignFrames(at, dir, dy, normal, at, x, y, z));
        // Let go here, because the calls below get only the block's id and must find it already
        // turned.
        reference.close();
        // A pipe that runs upwards in the view gets the symbol in its isometric form.
        if (isIsometricDrawing() && anglesParallel(std::atan2(x.y, x.x), M_PI / 2, 1e-10))
            (void)Iso::transformBlockReference(block);
        ObjectId piece;
        // The pipe is broken at the block only if the engine did not take the block in. The layer
        // handed back is not needed, since the symbol's layer was set at insertion.
        if (!engine->insertBlockIntoPipe(block, lineId, piece)) {
            std::string pipeLayer;
            breakPipesAtBlock(block, lineId, pipeLayer);
        }
    }
    return 1;
}

namespace plantools::connect {

void insertSymbolCommand()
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

    SymbolSource source = resolveSymbolSource(getSymbolPropText(tree.get(), "SymbolsDir").str(),
                                              getSymbolPropText(tree.get(), "BlockName").str());
    // Must come before the lookup, so that both the search in the drawing and the check for the
    // file apply to the isometric variant.
    if (isIsometricDrawing())
        useIsoBlockVariant(source.blockName, source.filePath);
    ObjectId definition = db->findBlock(source.blockName);
    // The file is needed only while the drawing does not hold the definition yet.
    if (definition.isNull() && !blockFileExists(source.filePath)) {
        plantools::app::showFileNotFound(source.filePath);
        return;
    }

    const SymbolOptions options = readSymbolOptions(*tree, db);
    const bool helpLine = settingInt("SYMBOLE_USE_HELPLINE", 0) != 0;
    bool mirror = options.mirror;
    const bool explode = options.explode;
    const bool useMedium = options.useMedium;
    const std::string& component = options.component;

    GETSETVAR osmode("OSMODE", 5003);
    // A definition that placed symbols still use stays: exploding needs a fresh copy only
    // where none of the old one is left in the drawing.
    ObjectId replaced;
    if (!definition.isNull() && explode && blockFileExists(source.filePath) &&
        !isDefinitionReferenced(*db, definition)) {
        // The id is kept only after a successful erase, because it is used to bring the definition
        // back if loading fails.
        if (ObjectPtr<host::db::BlockTableRecord> old(definition, OpenMode::ForWrite); old)
            if (old->erase())
                replaced = definition;
        // The empty id sends the code below to load the definition from the file.
        definition = ObjectId();
    }
    std::vector<ObjectId> leftLayers;
    if (definition.isNull()) {
        definition = BlockDefLoad(CString(source.filePath.c_str()), CString());
        if (definition.isNull()) {
            // The old definition comes back rather than leaving the drawing without it.
            if (!replaced.isNull())
                if (ObjectPtr<host::db::BlockTableRecord> old(replaced, OpenMode::ForWrite, true);
                    old)
                    (void)old->erase(false);
            return;
        }
        // Runs for a freshly loaded definition only. Otherwise leftLayers stays empty and the
        // cleaning up at the end does not happen.
        moveBlockContentToTradeLayers(source.blockName, leftLayers);
    }
    if (isMirrorException(source.blockName))
        mirror = false;

    // Opened only after the early returns above. No path from here on leaves the function before
    // the group is closed, and a new return must not break that pairing.
    plantools::app::beginUndoGroup();
    std::string symbolLayer = symbolLayerFor(component, useMedium);
    const double s = symbolScale(options);
    // The origin of the user coordinate system is brought to the construction height, while its x
    // and y stay. A height of 2.5 with a drawing unit of 1000 gives z = 2500.
    if (settingInt("FR3D_ZEICHNUNGSTYP", 0) == 2) {
        const double h =
            settingDouble("KONSTRUKTIONSHOEHE", 0.0) * settingDouble("ZEICHNUNGSEINHEIT", 1.0);
        Point3d origin = getUCSOrigin();
        if (std::fabs(origin.z - h) > 1e-10) {
            origin.z = h;
            SetUCSOrigin(origin);
        }
    }

    if (helpLine) {
        // Only the file, the Z option, the scale and the component are passed on. Exploding,
        // repeating and the attribute dialog belong to the other branch.
        insertSymbolsAlongHelpLine(source.filePath, options.noZPart, s, component);
    } else {
        GETSETVAR mirrtext("MIRRTEXT", 5003, mirror ? 1 : 0, mirror ? 1 : 0);
        if (mirror)
            mirrtext.set(1);
        const bool layerManager = FrameworkHelpers::IsLayerMgrActive();
        bool hatched = false;
        // Ends when an insertion yields no block, or after the first symbol unless repeating is
        // chosen.
        for (;;) {
            if (options.osnap > 0)
                osmode.set(options.osnap);
            CTarvexInsert inserter;
            inserter.setAcadInsertMode(false);
            const double noRotation = 0.0;
            // The null point leaves the position to the user, and a null rotation does the same
            // for the angle when it is to be asked. Mirroring is done by a negative X scale.
            const ObjectId block = inserter.insert(
                CString(source.filePath.c_str()), options.noZPart, CString(symbolLayer.c_str()),
                nullptr, options.askRotation ? nullptr : &noRotation,
                host::geom::Scale3d{mirror ? -s : s, s, s});
            if (block.isNull())
                break;
            applyAxisStyle(source.blockName);
            double lineAngle = 0.0;
            // Read before the pipe is cut below, while the line still runs under the block.
            const bool lineFound =
                isIsometricDrawing() && getLineAngleUnderBlock(block, lineAngle) == 1;
            // Object snap is off while the pipes are changed and returns to its earlier value
            // afterwards.
            const int savedOsnap = osmode.getInt();
            osmode.set(0);
            std::string pipeLayer;
            const ObjectId pipe = pipeUnder(block, inserter.pipeId());
            if (!setIntoShortPipe(block, pipe, pipeLayer))
                breakPipesAtBlock(block, pipe, pipeLayer);
            // A layer name that the layer manager cannot split is dropped, so the search at the
            // insertion point below gets its turn.
            if (layerManager && !pipeLayer.empty() && !decomposes(pipeLayer, false))
                pipeLayer.clear();
            osmode.set(savedOsnap);
            if (useMedium && pipeLayer.empty()) {
                Point3d at;
                if (ObjectPtr<host::db::BlockReference> placed(block); placed)
                    at = placed->position();
                // The first other object that can be opened decides. If its layer does not suit,
                // the search still ends and the symbol keeps the layer it was inserted on.
                for (ObjectId id : CollectObjectsAtPoint(at, 1, 0.0)) {
                    if (id == block)
                        continue;
                    ObjectPtr<host::db::Entity> found(id);
                    if (!found)
                        continue;
                    if (!layerManager || decomposes(found->layer(), true))
                        pipeLayer = found->layer();
                    break;
                }
            }
            if (isVentilationPath(source.filePath) && hatchBlockOutline(block))
                hatched = true;
            if (mirror)
                swapColdHotConnections(block);
            if (!explode && useMedium && !pipeLayer.empty()) {
                // Kept beyond this pass: when repeating, the next symbol is inserted on this layer
                // from the start.
                symbolLayer = withComponent(pipeLayer, component);
                putOnLayer(block, symbolLayer);
            }
            // Comes before the exploding, while the reference with its attributes still exists.
            if (options.askAttributes && ed.commandStack().lookupTyped("._DDATTE"))
                ed.commandS({{"._DDATTE", {}}, {"", block}});
            // Must also precede the exploding, since it reads and may reset the rotation of the
            // reference.
            const IsoForm iso = isoFormOf(block, source.blockName, lineFound, lineAngle);
            std::vector<ObjectId> placed{block};
            if (explode) {
                std::vector<ObjectId> pieces;
                // The reference goes only once its pieces exist. If exploding fails, the symbol
                // stays as a block and is treated as one below.
                if (explodeBlockWithoutAttDefs(block, pieces)) {
                    if (ObjectPtr<host::db::Entity> gone(block, OpenMode::ForWrite); gone)
                        (void)gone->erase();
                    if (options.adjustLayer)
                        moveEntitiesFromLayerZero(pieces, db->findLayer(symbolLayer));
                    placed = pieces;
                }
            }
            if (iso.due) {
                Iso::tTransform transform;
                // Using the same point twice keeps the symbol in place. The angles then set its X
                // axis to the computed direction and its Y axis upright.
                transform.setPoints(iso.at, iso.at);
                transform.setAngles(iso.angle, M_PI / 2);
                transform.prepare();
                (void)transform.transformEntities(placed);
                ElementeLoeschen(placed);
            }
            if (!options.multiple)
                break;
        }
        if (!leftLayers.empty()) {
            // Has to come before the layers are checked, because entities inside the definition
            // count as use of a layer too.
            if (explode && !isDefinitionReferenced(*db, definition))
                if (ObjectPtr<host::db::BlockTableRecord> def(definition, OpenMode::ForWrite); def)
                    (void)def->erase();
            // Only layers that nothing stands on any more go.
            std::vector<ObjectId> unused;
            for (ObjectId layer : leftLayers)
                if (!isLayerUsed(*db, layer))
                    unused.push_back(layer);
            ElementeLoeschen(unused);
        }
        // One regeneration after the last symbol serves all the fillings made in the loop.
        if (hatched && settingInt("KANAL2D_REGENAUTO", 0) != 0)
            TarvexPasteToCommandLine("._regen\r", 0, 1);
    }
    plantools::app::endUndoGroup();
}

} // namespace plantools::connect
