// Underfloor-heating manifolds in the drawing: manifold blocks of the shipped library placed with
// the manifold data block as their data, and labels (a block with attributes) linked to their
// manifold, placed, refreshed in place and filled from the manifold's data.
#include "plantools/app/BinaryChunks.h"
#include "plantools/app/CApp.h"
#include "plantools/app/DrawingUtils.h"
#include "plantools/app/IsoViews.h"
#include "plantools/app/ModuleGlobals.h"
#include "plantools/app/ScopeGuards.h"
#include "plantools/connect/symbols/SymbolInsert.h"
#include "plantools/equipment/CFbhVerteiler.h"
#include "plantools/equipment/HeatingProject.h"
#include "plantools/equipment/PlacementJig.h"
#include "plantools/equipment/RadiatorDrawData.h"
#include "plantools/equipment/RadiatorLabels.h"
#include "platform/basekit/CLocalizer.h"
#include "platform/basekit/CTranslationManager.h"
#include "platform/cadkitarx/BlockInsert.h"
#include "platform/cadkitarx/GETSETVAR.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/frame3d/FrameworkHelpers.h"
#include "platform/frame3d/tvxFrameworkManager.h"
#include "platform/frame3d/tvxLayerPartManagers.h"
#include "platform/host/db/Ads.h"
#include "platform/host/db/Attribute.h"
#include "platform/host/db/AttributeDefinition.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/editor/AcEd.h"
#include "platform/host/editor/Editor.h"
#include "platform/namedvalues/CQxRnHeizung2.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>

using host::db::ObjectId;
using host::db::ObjectPtr;
using host::db::OpenMode;
using host::geom::Point3d;
using plantools::app::translate;

namespace {

// Text form of an object id for boundManifold and boundLabel; a null id gives an empty text, which
// those fields use for "no object".
CString manifoldDrawHandle(ObjectId id)
{
    return id.isNull() ? CString() : CString(id.handle().toString());
}

// The entity a handle text names; null when it names none or an erased one.
ObjectId manifoldDrawObjectOf(const CString& text)
{
    // With no working database or a text that is not a handle the id stays null. The entity is
    // opened only to prove that it exists and is not erased, so callers need no more than an
    // isNull test before they use the result.
    host::db::Database* db = host::db::workingDatabase();
    const auto handle = host::db::Handle::fromString(text.str());
    const ObjectId id = db && handle ? db->getObjectId(*handle) : ObjectId();
    ObjectPtr<host::db::Entity> entity(id);
    return entity && !entity->isErased() ? id : ObjectId();
}

double manifoldSetting(const char* key, int saveType, double fallback)
{
    TARVEXVARS* store = plantools::app::settingsStore();
    return store ? store->getDouble(key, saveType, fallback) : fallback;
}

// The unit is a divisor in manifoldStoreyLayer and a scale factor for the blocks, so a setting of
// zero or below is replaced by 1.0 here and callers need not test it.
double manifoldDrawingUnit()
{
    const double unit = manifoldSetting("ZEICHNUNGSEINHEIT", 2, 1.0);
    return unit > 0 ? unit : 1.0;
}

// The name serves both as the file stem in the library and as the name of the block definition.
// View variant 1 with 7 circuits gives FBHVDL07, another variant with 12 circuits FBHVVL12.
CString manifoldBlockName(const CFbhVerteiler& dialog)
{
    CString name;
    name.Format(dialog.viewVariant == 1 ? "FBHVDL%02d" : "FBHVVL%02d",
                static_cast<int>(dialog.data.circuits));
    return name;
}

// Without an application object the folder stays empty and the path becomes a relative one.
CString manifoldLibraryFile(const CString& blockName)
{
    CString folder;
    if (plantools::app::CApp* app = plantools::app::application())
        folder = app->getStandardDataFolder();
    return folder + "PTManifolds/" + blockName + ".dwg";
}

// The symbol layer of the storey at the insertion height, in a 3D drawing.
CString manifoldStoreyLayer(const Point3d& point, double unit)
{
    frame3d::LayerNameParts parts;
    partOf(parts, frame3d::LayerPart::Gewerk) = "H";
    partOf(parts, frame3d::LayerPart::Komponente) = "SYMBOLE";
    partOf(parts, frame3d::LayerPart::Medium) = "$OHNE$";
    const auto& storeys = frame3d::tvxGeschossManager::instance();
    // Storey heights are looked up with the drawing unit divided out: z = 3 in a drawing with unit
    // 0.001 is looked up as 3000. When no storey holds that height, the storey part stays unset
    // and the layer name is built without it.
    if (const auto storey = storeys.getGeschossDatenFromAbsolut(point.z / unit))
        partOf(parts, frame3d::LayerPart::Geschoss) = storey->dictKey;
    // A layer name that cannot be made comes back empty, which drawManifoldBlock takes as "keep
    // the dialog's layer".
    auto layer = frame3d::tvxFrameworkManager::instance().getLayername(parts, true);
    return layer.ok() ? *layer : CString();
}

// A .dxf of the same stem counts as well as the named file. The error code overloads keep an
// unreadable path from throwing; it counts as a missing file.
bool manifoldFileExists(const CString& path)
{
    std::error_code ec;
    const std::filesystem::path file(path.str());
    return std::filesystem::exists(file, ec) ||
           std::filesystem::exists(std::filesystem::path(file).replace_extension(".dxf"), ec);
}

// The height of the label drawing's first field; 0 when it has none.
double manifoldLabelTextHeight(ObjectId definition)
{
    // A null or unreadable definition gives 0 as well, so labelManifolds can pass a preview that
    // was not loaded.
    ObjectPtr<host::db::BlockTableRecord> block(definition);
    if (!block)
        return 0;
    for (ObjectId id : block->entityIds())
        if (ObjectPtr<host::db::AttributeDefinition> field(id); field)
            return field->height();
    return 0;
}

CString manifoldFormat(const char* format, auto... values)
{
    CString text;
    text.Format(format, values...);
    return text;
}

} // namespace

namespace Fbh {

// Pairs of attribute tag and text. A tag ending in "+" has the same value as the tag without it,
// followed by the translated unit, so a label drawing chooses the form by the tags it contains.
std::vector<std::pair<std::string, CString>> manifoldLabelTexts(const tFbhVerteilerData& d)
{
    // Rounds to one decimal with halves going up: 12.25 becomes 122.5, then 123, then 12.3. The
    // format alone would leave the treatment of halves to the runtime library.
    const double massFlow = std::floor(d.massFlow * 10.0 + 0.5) / 10.0;
    // The loss comes from the project file as written: one that is no number is none (clamping
    // leaves a NaN as it is).
    const double loss = std::isnan(d.pressureLoss) ? 0.0 : d.pressureLoss;
    // The limit is a hundred times 2.0e9, so that after the division by 100 the value still fits
    // an int; converting a larger double to int is undefined.
    const double clampedLoss = std::clamp(loss, -2.0e11, 2.0e11);
    // Cut off towards zero, not rounded: 1290 Pa gives 12 mbar and -1290 Pa gives -12.
    const int mbar = static_cast<int>(std::trunc(clampedLoss / 100.0));
    const int pascal = static_cast<int>(std::clamp(std::trunc(loss), -2.0e9, 2.0e9));
    return {
        {"VE_NR", fixedFieldText(d.number, sizeof d.number)},
        {"VE_NAME", d.GetName()},
        {"QNORM", manifoldFormat("%.1f", d.heatOutput)},
        {"QNORM+", manifoldFormat("%.1f %s", d.heatOutput, translate("@Watt@W").GetString())},
        {"MS", manifoldFormat("%.1f", massFlow)},
        {"MS+", manifoldFormat("%.1f %s", massFlow, translate("kg/h").GetString())},
        {"DP_MBAR", manifoldFormat("%d", mbar)},
        {"DP_MBAR+", manifoldFormat("%d %s", mbar, translate("mbar").GetString())},
        {"DP", manifoldFormat("%d", pascal)},
        {"DP+", manifoldFormat("%d %s", pascal, translate("@Pascal@Pa").GetString())},
        {"N", manifoldFormat("%d", static_cast<int>(d.connections))},
        {"TVX_HT_MANIFOLD_CIRCUITS", manifoldFormat("%d", static_cast<int>(d.circuits))},
        {"WI", manifoldFormat("%.1f", d.waterVolume)},
        {"WI+", manifoldFormat("%.1f %s", d.waterVolume, translate("@Liter@l").GetString())},
    };
}

// Writes the texts into the label's attributes of those tags; tags the label lacks are skipped.
static void fillManifoldLabel(ObjectId label, const tFbhVerteilerData& data)
{
    // Collects the attribute ids first and writes afterwards, once the reference and the fields
    // opened for reading are out of scope. When a tag occurs twice, emplace keeps the first
    // attribute and the second is left as it is.
    std::map<std::string, ObjectId> byTag;
    if (ObjectPtr<host::db::BlockReference> reference(label); reference)
        for (ObjectId id : reference->attributeIds())
            if (ObjectPtr<host::db::Attribute> field(id); field && !field->isErased())
                byTag.emplace(field->tag(), id);
    for (const auto& [tag, text] : manifoldLabelTexts(data))
        if (const auto found = byTag.find(tag); found != byTag.end())
            Heizkoerper::setAttributeText(found->second, text);
}

// Refreshes an existing label from the data stored with its manifold. False means that these data
// could not be read and the label was not touched; true does not say that the label had a matching
// attribute.
bool getFbhVerteilerLabelText(ObjectId manifold, ObjectId label)
{
    tFbhVerteilerData data{};
    data.valid = 1;
    if (!readManifoldData(manifold, data))
        return false;
    fillManifoldLabel(label, data);
    return true;
}

// Stores the data block, and the label link if there is one, as extended data of the manifold. The
// record is built whole on each call, so a caller that only changes the link must pass the stored
// data again, and an empty labelHandle writes a record without a link.
bool writeManifoldRecord(ObjectId manifold, const tFbhVerteilerData& data,
                         const CString& labelHandle)
{
    host::db::Database* db = manifold.isNull() ? nullptr : manifold.database();
    // Extended data can only be attached under a registered application name, so the registration
    // has to come before setXData.
    if (!db || !db->registerApp("TARVEX"))
        return false;
    host::db::ResultBuffer groups = {{1001, "TARVEX"}, {1002, "{"},
                                     {1000, ""},       {1000, "Standard Bauteile"},
                                     {1000, "LSE"},    {1002, "}"}};
    // Only a label that exists is named: a handle of nothing is a reference other readers refuse.
    if (const ObjectId label = manifoldDrawObjectOf(labelHandle); !label.isNull())
        groups.emplace_back(1005, label.handle());
    // The order of the groups is part of the stored format: the header in braces, the optional
    // label handle, this integer, then the binary chunks.
    groups.emplace_back(1070, 0);
    constexpr auto chunk = static_cast<std::size_t>(plantools::app::kBinaryChunkBytes);
    // The struct is stored as its raw bytes. Its size and member layout are therefore the format
    // found in saved drawings, and moving or resizing a member changes how those bytes are read.
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&data);
    // Cuts the bytes into pieces of at most one chunk, the last one shorter: with a chunk of 100,
    // a block of 250 bytes would give 100, 100 and 50.
    for (std::size_t from = 0; from < sizeof data; from += chunk)
        groups.emplace_back(
            1004, host::db::BinaryChunk(bytes + from, bytes + std::min(sizeof data, from + chunk)));
    ObjectPtr<host::db::DbObject> object(manifold, OpenMode::ForWrite);
    return object && object->setXData(groups).ok();
}

// The handle of the label named in the manifold's record; empty when the manifold cannot be opened
// or its record has no link.
CString linkedLabelOfRecord(ObjectId manifold)
{
    ObjectPtr<host::db::DbObject> object(manifold);
    if (!object)
        return {};
    // The first handle group decides. It is resolved to an object and turned back into text, so
    // the handle of a label erased since then comes back empty.
    for (const host::db::TypedValue& group : object->xData("TARVEX"))
        if (group.code() == 1005)
            return manifoldDrawHandle(manifoldDrawObjectOf(CString(group.asHandle().toString())));
    return {};
}

} // namespace Fbh

// Places one manifold at the point and stores the dialog's data with it. The result is RTNORM in
// every case; whether it worked shows in dialog.boundManifold, which holds the new handle or is
// empty.
int drawManifoldBlock(CFbhVerteiler& dialog, const Point3d& point, double angle)
{
    GETSETVAR cmdEcho("CMDECHO", host::db::RTSHORT);
    (void)cmdEcho.set(0);
    const double unit = manifoldDrawingUnit();
    const CString name = manifoldBlockName(dialog);
    TARVEXVARS* store = plantools::app::settingsStore();
    // Only drawing type 2 takes its layer from the storey at the insertion height. The layer is
    // written into the dialog and so stays set for later insertions until it is replaced.
    if (store && store->getInt("FR3D_ZEICHNUNGSTYP", 2, 0) == 2)
        if (const CString layer = manifoldStoreyLayer(point, unit); !layer.IsEmpty())
            dialog.symbolLayer = layer;
    const bool mirror = store && store->getInt("SYMBOLE_MIRROR", 1, 0) != 0;
    // Emptied before anything can fail, so that a failed insertion does not leave the handle of an
    // earlier manifold behind; drawManifolds relies on this.
    dialog.boundManifold.Empty();
    const ObjectId definition = BlockDefLoad(manifoldLibraryFile(name), name);
    ObjectId made;
    // A definition that did not load leaves made null, and then neither branch below has anything
    // to write or erase.
    if (!definition.isNull())
        made = TarvexInsert(definition, point, angle, {mirror ? -unit : unit, unit, unit},
                            host::geom::Vector3d::kZAxis, dialog.symbolLayer);
    // The label handle is empty because a new manifold has no label yet; placeManifoldLabel adds
    // the link.
    if (!made.isNull() && Fbh::writeManifoldRecord(made, dialog.data, CString())) {
        if (isIsometricDrawing() && !isIsoLeftView())
            (void)Iso::transformBlockReference(made);
        dialog.boundManifold = manifoldDrawHandle(made);
    } else if (ObjectPtr<host::db::Entity> half(made, OpenMode::ForWrite); half) {
        // A block without its data is no manifold the tools can read: it does not stay.
        (void)half->erase();
    }
    (void)host::editor::acedRedraw(nullptr, 1);
    return host::db::RTNORM;
}

// Asks for positions and places manifolds with the data read from the dialog, then marks the
// selected project manifold as drawn if at least one was placed.
void drawManifolds(CFbhVerteiler& dialog)
{
    GETSETVAR currentLayer("CLAYER", host::db::RTSTR);
    if (const CString layer = FrameworkHelpers::GetLayerNameFor("H", "SYMBOLE", "$OHNE$", true);
        !layer.IsEmpty())
        (void)currentLayer.set(layer);
    if (!dialog.readDialog())
        return;
    // The number of circuits is part of the block name, so without it there is no library drawing
    // to look for.
    if (dialog.data.circuits <= 0) {
        AfxMessageBox(translate("Die Anzahl der Heizkreise fehlt!").GetString(), MB_ICONWARNING);
        return;
    }
    plantools::app::SwitchToAcadGuard focus(&dialog);
    const double unit = manifoldDrawingUnit();
    GETSETVAR osmode("OSMODE", host::db::RTSHORT);
    applySymbolOsnap();
    // Read after applySymbolOsnap, so this is the snap mode for placing symbols. Each pass sets
    // the snap to 0 for the insertion and returns to this value for the next pick.
    const int snap = osmode.getInt();
    TARVEXVARS* store = plantools::app::settingsStore();
    const int multiple = store ? store->getInt("SYMBOLE_MULTIPLE", 2, 0) : 0;
    const bool mirror = store && store->getInt("SYMBOLE_MIRROR", 1, 0) != 0;
    const CString name = manifoldBlockName(dialog);
    // The jig shows the definition that drawManifoldBlock looks up again under the same name, so
    // the preview and the placed block agree.
    const ObjectId preview = BlockDefLoad(manifoldLibraryFile(name), name);
    const bool topView = dialog.viewVariant == 1;
    bool placed = false;
    for (;;) {
        EquipmentPlacementJig jig(preview, {mirror ? -unit : unit, unit, unit});
        Point3d point;
        double angle = 0;
        // Cancelling the point or the angle ends the loop; manifolds placed in earlier passes
        // stay. Only the top view asks for an angle.
        if (!jig.askPoint(point) || (topView && !jig.askAngle(angle)))
            break;
        (void)osmode.set(0);
        // A front view stands along the user's X axis.
        (void)drawManifoldBlock(dialog, point,
                                topView ? angle : host::editor::editor().ucsAngleInPlane(0.0));
        (void)osmode.set(snap);
        // Once true it stays true: boundManifold tells only about the latest pass, and a later
        // failure must not undo an earlier success.
        placed = placed || !dialog.boundManifold.IsEmpty();
        // Repeats only when SYMBOLE_MULTIPLE is set and the project has no manifolds of its own;
        // with project manifolds one placement ends the command.
        if (!projectManifolds().empty() || multiple == 0)
            break;
    }
    // Only a manifold that was placed counts as drawn.
    std::vector<CFBHVerteiler>& manifolds = projectManifolds();
    const int row = selectedProjectManifold();
    // The range test covers both no selection and a row beyond the end of the list, either of
    // which would index outside the vector.
    if (placed && currentManifoldPage() == 1 && row >= 0 &&
        row < static_cast<int>(manifolds.size())) {
        manifolds[static_cast<std::size_t>(row)].drawn = 1;
        if (dialog.listPage())
            dialog.listPage()->redrawRow(row);
    }
}

int placeManifoldLabel(CFbhVerteiler& dialog, const Point3d* point, double angle, double scale)
{
    // With ATTREQ at 0 an insertion does not prompt for attribute values; fillManifoldLabel writes
    // them at the end.
    GETSETVAR attReq("ATTREQ", host::db::RTSHORT);
    (void)attReq.set(0);
    // Resolved now because boundLabel is overwritten with the new label further down.
    const ObjectId old = manifoldDrawObjectOf(dialog.boundLabel);
    ObjectId made;
    if (point) {
        if (!manifoldFileExists(dialog.labelDrawing)) {
            AfxMessageBox(translate("Ungültiger Blockname für Beschriftung!").GetString(),
                          MB_ICONWARNING);
            return host::db::RTERROR;
        }
        const CString stem(std::filesystem::path(dialog.labelDrawing.str()).stem().string());
        const ObjectId definition = BlockDefLoad(dialog.labelDrawing, stem);
        if (!definition.isNull())
            made = TarvexInsert(definition, *point, angle, {scale, scale, scale},
                                host::geom::Vector3d::kZAxis, dialog.textLayer);
    } else {
        // Block, position, rotation, scale, normal and layer are taken from the old label, so the
        // new one stands exactly where it was. Without an old label there is nothing to copy and
        // the call fails.
        ObjectPtr<host::db::BlockReference> existing(old);
        if (!existing)
            return host::db::RTERROR;
        made =
            TarvexInsert(existing->blockTableRecord(), existing->position(), existing->rotation(),
                         existing->scaleFactors(), existing->normal(), CString(existing->layer()));
    }
    if (made.isNull())
        return host::db::RTERROR;
    // The old label goes only once the new one stands.
    if (ObjectPtr<host::db::Entity> gone(old, OpenMode::ForWrite); gone)
        (void)gone->erase();
    dialog.boundLabel = manifoldDrawHandle(made);
    const ObjectId manifold = manifoldDrawObjectOf(dialog.boundManifold);
    // The link is kept in one place only: by the heating module if there is one, else in the
    // manifold's own record.
    if (CQxRnHeizung2* heating = Heizkoerper::heatingModule())
        (void)heating->linkObjects(dialog.boundManifold, dialog.boundLabel);
    else if (!manifold.isNull()) {
        // Without the heating calculation the manifold's record keeps the link, so that assigned
        // data refresh this label.
        tFbhVerteilerData kept{};
        // Reads back the stored data and writes those, not dialog.data, so that setting the link
        // does not also change the manifold's values.
        if (Fbh::readManifoldData(manifold, kept))
            (void)Fbh::writeManifoldRecord(manifold, kept, dialog.boundLabel);
    }
    // The texts come from dialog.data, so the caller must have filled it for this manifold
    // beforehand.
    Fbh::fillManifoldLabel(made, dialog.data);
    (void)host::editor::acedRedraw(nullptr, 1);
    return host::db::RTNORM;
}

// Lets the user pick manifolds one after another and places a label for each, with the texts in
// the print language.
void labelManifolds(CFbhVerteiler& dialog)
{
    CTranslationManager& language = CTranslationManager::GetInstance();
    language.SetLanguage(language.GetActualPrintLanguage());
    // The loop below leaves by return, so a destructor resets the language on each way out.
    struct ResetLanguageAtEnd {
        CTranslationManager& manager;
        ~ResetLanguageAtEnd() { manager.ResetLanguage(); }
    } resetLanguage{language};
    CString folder;
    if (plantools::app::CApp* app = plantools::app::application())
        folder = app->getDataFolder();
    dialog.labelDrawing = CLocalizer::GetLocalizedFile(folder + "Labels/Heizung_FBH-Verteiler.dwg");
    GETSETVAR currentLayer("CLAYER", host::db::RTSTR);
    if (const CString layer = FrameworkHelpers::GetLayerNameFor("", "TEXTE", "$OHNE$", true);
        !layer.IsEmpty())
        (void)currentLayer.set(layer);
    const CString prompt = translate("\nFBH-Verteiler wählen:");
    const CString stem(std::filesystem::path(dialog.labelDrawing.str()).stem().string());
    for (;;) {
        host::db::ads_name name = {0, 0};
        host::db::ads_point picked = {0, 0, 0};
        // A pick that selects nothing or is cancelled ends the command, as does an object without
        // manifold data below.
        if (host::editor::acedEntSel(prompt.GetString(), name, picked) != host::db::RTNORM)
            return;
        const ObjectId manifold = plantools::app::getObjectIdFromName(name);
        if (!Fbh::readManifoldData(manifold, dialog.data))
            return;
        dialog.boundManifold = manifoldDrawHandle(manifold);
        // Cleared first so that the label of the manifold picked before is not taken for this
        // one's. A linked label found by the heating module is erased by placeManifoldLabel once
        // the new one stands.
        dialog.boundLabel.Empty();
        if (CQxRnHeizung2* heating = Heizkoerper::heatingModule())
            heating->getLinkedObject(dialog.boundManifold, dialog.boundLabel);
        const ObjectId preview = manifoldFileExists(dialog.labelDrawing)
                                     ? BlockDefLoad(dialog.labelDrawing, stem)
                                     : ObjectId();
        // Unit 1, scale 50 and text height 2.5 give 125, the wanted height in the drawing. For
        // fields drawn 2.5 high the block is scaled by 125 / 2.5 = 50. A height of 1 or less,
        // including the 0 for "no field", is not divided by.
        double scale = manifoldDrawingUnit() * manifoldSetting("MASSSTAB", 2, 50.0) *
                       manifoldSetting("RN_LABEL_TEXTHEIGHT", 0, 2.5);
        // The label drawing's fields are drawn at their own height: the label text height is
        // reached over it, as with the radiator labels.
        if (const double drawn = manifoldLabelTextHeight(preview); drawn > 1)
            scale /= drawn;
        EquipmentPlacementJig jig(preview, {scale, scale, scale});
        Point3d point;
        double angle = 0;
        // Cancelling the point or the angle drops only this label; the loop goes on with the next
        // manifold.
        if (jig.askPoint(point) && jig.askAngle(angle))
            (void)placeManifoldLabel(dialog, &point, angle, scale);
    }
}
