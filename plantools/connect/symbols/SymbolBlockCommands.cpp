// CreateSymbolBlock, CreateSymbolSlide and RAP.
#include "plantools/connect/symbols/SymbolBlockCommands.h"

#include "plantools/app/ModuleGlobals.h"

#include "platform/cadkitarx/TvxKeyWordManager.h"
#include "platform/cadkitdb/DbUtils.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/host/db/Ads.h"
#include "platform/host/db/Attribute.h"
#include "platform/host/db/AttributeDefinition.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/ErrorStatus.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/SymbolTable.h"
#include "platform/host/editor/AcEd.h"
#include "platform/planlib/DlgSymbols.h"
#include "platform/win/WinPaths.h"

#include <filesystem>
#include <memory>
#include <set>
#include <vector>

namespace plantools::connect {
namespace {

using host::db::ObjectId;
using host::db::ObjectPtr;
using host::db::OpenMode;
using plantools::app::translate;
namespace fs = std::filesystem;

// A settings text kept in memory by the symbol editor; nothing when it cannot be read.
bool readPath(const char* key, CString& value)
{
    TARVEXVARS* settings = plantools::app::settingsStore();
    // Without a settings store the result is false as well, and the value stays as the caller set
    // it.
    return settings && settings->get(key, value, 3) != 0;
}

// "Yes" unless the user answered "No"; false on cancel.
bool askYesNo(const char* prompt, bool& yes)
{
    TvxKeyWordManager keywords;
    keywords.init(prompt, false, nullptr);
    // The 0 sets no input restriction, so Enter is allowed and comes back as RTNONE.
    host::editor::acedInitGet(0, keywords.getKeyWordList().GetString());
    char answer[257] = {};
    const int status =
        host::editor::acedGetKword(keywords.getPrompt().GetString(), answer, sizeof answer);
    if (status != host::db::RTNORM && status != host::db::RTNONE)
        return false;
    // After Enter the buffer is still empty, which differs from "No" and so counts as yes. On
    // cancel the caller's value is left untouched.
    yes = CString(answer).CompareNoCase("No") != 0;
    return true;
}

// Records where the definition places its attributes, in the block's own coordinates. The order
// matters, because repairReference pairs by position in this list.
std::vector<AttributeSnapshot> snapshotsOf(ObjectId definitionId)
{
    std::vector<AttributeSnapshot> snapshots;
    ObjectPtr<host::db::BlockTableRecord> definition(definitionId);
    if (!definition.status())
        return snapshots;
    for (ObjectId id : definition->entityIds()) {
        ObjectPtr<host::db::AttributeDefinition> attDef(id);
        // Constant attributes are left out because a block reference carries no attribute of its
        // own for them, and counting them would shift the pairing.
        if (!attDef.status() || attDef->isConstant())
            continue;
        snapshots.push_back({attDef->position(), attDef->alignmentPoint(), attDef->normal(),
                             attDef->rotation(), attDef->height()});
    }
    return snapshots;
}

// The direct references of the definition anywhere in the drawing.
std::vector<ObjectId> referencesOf(host::db::Database& db, ObjectId definitionId)
{
    std::vector<ObjectId> references;
    ObjectPtr<host::db::SymbolTable> blocks(db.blockTableId());
    if (!blocks.status())
        return references;
    // The records include model space, the layouts and the other block definitions, so nested
    // references are found too.
    for (ObjectId spaceId : blocks->liveRecordIds()) {
        ObjectPtr<host::db::BlockTableRecord> space(spaceId);
        if (!space.status())
            continue;
        for (ObjectId id : space->entityIds()) {
            ObjectPtr<host::db::BlockReference> reference(id);
            if (reference.status() && reference->blockTableRecord() == definitionId)
                references.push_back(id);
        }
    }
    return references;
}

// Puts each attribute back where the definition has it and then moves it with the reference's
// transform. Attributes and snapshots are matched by order, not by tag.
void repairReference(ObjectId referenceId, const std::vector<AttributeSnapshot>& snapshots,
                     bool toLayerZero)
{
    host::geom::Matrix3d transform;
    double rotation = 0.0;
    double xScale = 1.0;
    std::vector<ObjectId> attributes;
    {
        // What is needed is copied inside this scope, so the reference is closed again before its
        // attributes are opened for writing.
        ObjectPtr<host::db::BlockReference> reference(referenceId);
        if (!reference.status())
            return;
        transform = reference->blockTransform();
        rotation = reference->rotation();
        xScale = reference->scaleFactors().sx;
        attributes = reference->attributeIds();
    }
    std::size_t paired = 0;
    for (ObjectId id : attributes) {
        // Attributes beyond the definition's own have no place to go back to.
        if (paired >= snapshots.size())
            break;
        ObjectPtr<host::db::Attribute> attribute(id, OpenMode::ForWrite);
        if (!attribute.status())
            continue;
        const AttributeSnapshot& snapshot = snapshots[paired++];
        // Position and normal are noted before any change, for the comparison and the message at
        // the end.
        const host::geom::Point3d oldPosition = attribute->position();
        const host::geom::Vector3d oldNormal = attribute->normal();
        if (toLayerZero)
            (void)attribute->setLayer("0");
        // These setters restore the definition's own coordinates, and the transform below carries
        // them to the reference. An attribute at (2,0) under a reference at (100,50) with scale 2
        // and no rotation lands at (104,50), and a height of 2.5 becomes 5. Without the reset, the
        // transform would be applied on top of the old placement.
        attribute->setHeight(snapshot.height);
        attribute->setRotation(snapshot.rotation);
        attribute->setNormal(snapshot.normal);
        attribute->setPosition(snapshot.position);
        attribute->setAlignmentPoint(snapshot.alignmentPoint);
        const tvx::Status moved = attribute->transformBy(transform);
        if (!moved && moved.error().code ==
                          static_cast<int>(host::db::ErrorStatus::CannotScaleNonUniformly)) {
            // A reference scaled unevenly: the attribute follows it piece by piece.
            attribute->setNormal(host::geom::Vector3d(snapshot.normal).transformBy(transform));
            // The rotations are simply added: 30 degrees in the definition and 90 on the reference
            // give 120.
            attribute->setRotation(snapshot.rotation + rotation);
            attribute->setPosition(host::geom::Point3d(snapshot.position).transformBy(transform));
            attribute->setAlignmentPoint(
                host::geom::Point3d(snapshot.alignmentPoint).transformBy(transform));
            attribute->setHeight(snapshot.height * xScale);
        }
        // Reports only a changed position or normal; a new height, rotation or layer is set
        // without a message.
        if (!attribute->position().isEqualTo(oldPosition) ||
            !attribute->normal().isEqualTo(oldNormal))
            host::editor::acutPrintf(translate("\nAttribut von %s an %s korrigiert!").GetString(),
                                     ToString(oldPosition).GetString(),
                                     ToString(attribute->position()).GetString());
    }
}

} // namespace

// A drawing name also counts as present when a DXF file of the same name lies beside it: "V1.dwg"
// and "V1" are both satisfied by "V1.dxf". Any other extension must match as it is. Errors from
// the file system count as not found and do not throw.
bool symbolBlockFileExists(const std::string& path)
{
    const std::string native = win::toNativePath(path);
    std::error_code ec;
    if (fs::exists(native, ec))
        return true;
    const fs::path file(native);
    if (file.extension().empty() || file.extension() == ".dwg")
        return fs::exists(fs::path(file).replace_extension(".dxf"), ec);
    return false;
}

void createSymbolBlockCommand()
{
    host::db::ads_name selection = {0, 0};
    if (host::editor::acedSSGet(nullptr, nullptr, nullptr, nullptr, selection) != host::db::RTNORM)
        return;
    host::db::ads_point base = {0.0, 0.0, 0.0};
    if (host::editor::acedGetPoint(nullptr, translate("\nEinfügepunkt: ").GetString(), base) !=
        host::db::RTNORM) {
        // The selection set has to be freed on each way out once it has been made, here as well as
        // at the end.
        host::editor::acedSSFree(selection);
        return;
    }
    CString blockFile;
    if (readPath("SYMBOLS_BLOCKFILE", blockFile)) {
        using namespace host::db;
        // An existing file makes the command ask whether to replace it, so the second call has an
        // additional "_Y". The answers are taken strictly in order, and one too many or too few
        // would shift all that follow.
        if (!symbolBlockFileExists(blockFile.str()))
            host::editor::acedCommandS(RTSTR, "._WBLOCK", RTSTR, blockFile.GetString(), RTSTR, "",
                                       RT3DPOINT, base, RTPICKS, selection, RTSTR, "", RTNONE);
        else
            host::editor::acedCommandS(RTSTR, "._WBLOCK", RTSTR, blockFile.GetString(), RTSTR, "_Y",
                                       RTSTR, "", RT3DPOINT, base, RTPICKS, selection, RTSTR, "",
                                       RTNONE);
        // The written objects stay in the drawing.
        host::editor::acedCommandS(RTSTR, "._OOPS", RTNONE);
    }
    host::editor::acedSSFree(selection);
    CString slideFile;
    // Does not depend on the block having been written: a slide path in the settings is enough to
    // go on with the slide.
    if (readPath("SYMBOLS_SLIDEFILE", slideFile) && !slideFile.IsEmpty()) {
        host::editor::acutPrintf("%s", translate("\nEine Slide-Datei erstellen...\n").GetString());
        createSymbolSlideCommand();
    }
}

void createSymbolSlideCommand()
{
    host::db::ads_point lower = {0.0, 0.0, 0.0};
    host::db::ads_point upper = {0.0, 0.0, 0.0};
    // Both corners are asked for before anything is done, so cancelling either one leaves the view
    // unchanged.
    if (host::editor::acedGetPoint(nullptr, translate("\nlinke untere Bildecke: ").GetString(),
                                   lower) != host::db::RTNORM)
        return;
    if (host::editor::acedGetCorner(lower, translate("\nrechte obere Bildecke: ").GetString(),
                                    upper) != host::db::RTNORM)
        return;
    CString slideFile;
    if (readPath("SYMBOLS_SLIDEFILE", slideFile)) {
        using namespace host::db;
        // The slide command captures what the viewport shows, so the chosen window must fill it
        // first.
        host::editor::acedCommandS(RTSTR, "._ZOOM", RTSTR, "_W", RT3DPOINT, lower, RT3DPOINT, upper,
                                   RTNONE);
        host::editor::acedCommandS(RTSTR, "._MSLIDE", RTSTR, slideFile.GetString(), RTNONE);
    }
    // The chosen symbol's description is handed over to be let go. Its toolbar button would
    // be told to show the new slide; the headless toolbar draws nothing, so it needs no telling.
    std::unique_ptr<basekit::CNode> chosen(DlgSymbols::GetSymbolProps());
}

// Goes through the block definitions that have attributes and puts the attributes of their
// references back in place. Both questions come before the first change, so cancelling either
// leaves the drawing as it was.
void rapCommand()
{
    bool wholeDrawing = true;
    if (!askYesNo("\nInspect whole Database? [<Yes>/No]: |CMD|<Yes|Yes><No|No>", wholeDrawing))
        return;
    // Stays empty for the whole drawing, where the test in the last loop does not look at it.
    std::set<ObjectId> selected;
    if (!wholeDrawing) {
        host::db::ads_name selection = {0, 0};
        if (host::editor::acedSSGet(nullptr, nullptr, nullptr, nullptr, selection) !=
            host::db::RTNORM)
            return;
        int length = 0;
        host::editor::acedSSLength(selection, &length);
        for (int i = 0; i < length; ++i) {
            host::db::ads_name entity = {0, 0};
            ObjectId id;
            // Entity names are turned into object ids, which can be compared with those
            // referencesOf returns; names that cannot be resolved are left out.
            if (host::editor::acedSSName(selection, i, entity) == host::db::RTNORM &&
                host::db::acdbGetObjectId(id, entity) == 0)
                selected.insert(id);
        }
        host::editor::acedSSFree(selection);
        // An empty selection ends the command before the second question.
        if (selected.empty())
            return;
    }
    bool toLayerZero = true;
    if (!askYesNo("\nSet Attributes to Layer \"0\"? [<Yes>/No]: |CMD|<Yes|Yes><No|No>",
                  toLayerZero))
        return;
    host::db::Database* db = host::db::workingDatabase();
    if (!db)
        return;
    std::vector<ObjectId> definitions;
    {
        ObjectPtr<host::db::SymbolTable> blocks(db->blockTableId());
        if (!blocks.status())
            return;
        // The ids are copied so that the block table is closed again before the loop opens the
        // single records.
        definitions = blocks->liveRecordIds();
    }
    for (ObjectId definitionId : definitions) {
        {
            // The inner scope closes the definition before it is read again and its references are
            // changed.
            ObjectPtr<host::db::BlockTableRecord> definition(definitionId);
            if (!definition.status() || !definition->hasAttributeDefinitions())
                continue;
        }
        const std::vector<AttributeSnapshot> snapshots = snapshotsOf(definitionId);
        // The references are searched for in the whole drawing each time, and a selection only
        // filters the result. References nested inside other blocks cannot be selected on their
        // own, so they are normally reached only when the whole drawing is chosen.
        for (ObjectId referenceId : referencesOf(*db, definitionId))
            if (wholeDrawing || selected.contains(referenceId))
                repairReference(referenceId, snapshots, toLayerZero);
    }
}

} // namespace plantools::connect
