// FMATT2BLOCKATT: objects with FM data become block references, whose data is then written as
// invisible block attributes for programs that know nothing else.
#include "plantools/facility/FmBlockAttributes.h"

#include "plantools/app/DrawingUtils.h"
#include "plantools/app/ModuleGlobals.h"
#include "plantools/facility/FmDbUtils.h"

#include "platform/basekit/CNode.h"
#include "platform/basekit/FormatText.h"
#include "platform/cadkitdb/DbUtils.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/frame3d/tvxDbObjects.h"
#include "platform/frame3dui/ProxyFreeExport.h"
#include "platform/host/db/Attribute.h"
#include "platform/host/db/AttributeDefinition.h"
#include "platform/host/db/BlockExpansion.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/editor/AcEd.h"
#include "platform/mfc/CWnd.h"
#include "platform/win/WinUi.h"

#include <memory>
#include <set>

namespace plantools::facility {
namespace {

using host::db::ObjectId;
using host::db::ObjectPtr;
using host::db::OpenMode;

// Stored data counts as FM data only with this root name and with the leaf below as its first;
// otherwise no attribute is written.
constexpr const char* kFmRootName = "Tarvex Desktop FM-Attribute";
constexpr const char* kFmGroupLeaf = "TemplateName";

struct FmData {
    CFMAttributList list;
    CString scheme;
};

// The object's FM data; none when it carries none.
std::unique_ptr<FmData> readFmData(ObjectId id)
{
    // The result is null both when the object cannot be opened and when it has no FM data, so
    // callers skip the two cases alike.
    auto data = std::make_unique<FmData>();
    {
        ObjectPtr<host::db::DbObject> object(id);
        if (!object.ok() ||
            !CFmDbUtils::readFmAttribDataFromEntity(object.get(), data->list, data->scheme, 1))
            return nullptr;
    }
    // Asked for by id after the scope above has released the object; this answer is the scheme
    // that counts, whatever the read left there.
    data->scheme = CFmDbUtils::readFmSchemaFromEntity(id);
    return data;
}

// A framework 3D object: replaced by its exploded entities, each with the object's data. False
// when it could not be exploded (it then stays as it was).
bool explodeFrameworkObject(ObjectId& slot, const FmData& data)
{
    std::vector<ObjectId> made;
    {
        ObjectPtr<host::db::Entity> object(slot, OpenMode::ForWrite);
        if (!object.ok())
            return false;
        // The steps that can fail come before the erase: exploding and opening model space both
        // return early while the object is still whole.
        tvx::Result<host::db::EntityList> parts = object->explode();
        if (!parts || parts->empty())
            return false;
        ObjectPtr<host::db::BlockTableRecord> space(object->database()->modelSpaceId(),
                                                    OpenMode::ForWrite);
        if (!space.ok())
            return false;
        for (auto& part : *parts)
            if (tvx::Result<ObjectId> id = space->appendEntity(std::move(part)))
                made.push_back(*id);
        (void)object->erase();
    }
    // The pieces are assigned their data only after the scope above has closed them and model
    // space, because the assignment works by id.
    for (ObjectId id : made) {
        slot = id;
        CFmDbUtils::assignAttributesToEnt(data.list, id, data.scheme);
    }
    return true;
}

// Any other object: moved into a new anonymous block, referenced where it stood. False when the
// drawing's block table could not be had (the command then ends).
bool wrapInAnonymousBlock(ObjectId& slot, const FmData& data)
{
    // Stays null until the reference is in the drawing, so the slot changes only on full success.
    // The other early exits return true: the object is passed over and the command goes on.
    ObjectId referenceId;
    {
        ObjectPtr<host::db::Entity> object(slot, OpenMode::ForWrite);
        if (!object.ok())
            return true;
        // "*U" asks the host for an anonymous block, which it names and numbers itself. The
        // definition is made before the object is touched, so a failure here leaves the object as
        // it was.
        const ObjectId blockId =
            BlockDefEinfuegen(new host::db::BlockTableRecord("*U"), object->database());
        if (blockId.isNull())
            return false;
        // An entity already in the drawing cannot simply change its owner, so a copy goes into the
        // block and the original is erased. The cast is tested before that erase.
        std::unique_ptr<host::db::DbObject> copy = object->clone();
        auto* entity = dynamic_cast<host::db::Entity*>(copy.get());
        if (!entity)
            return true;
        // Ownership passes from the general pointer to the entity pointer; the cast just tested
        // guarantees the type.
        std::unique_ptr<host::db::Entity> clone(static_cast<host::db::Entity*>(copy.release()));
        (void)object->erase();
        // The framework's geometry context places the copy in world coordinates.
        (void)clone->transformBy(tvxAcGiGeometry().getModelToWorldTransform());
        // Block and reference both use the origin, so the copy keeps its coordinates: with an
        // identity transform, a circle centred at (5,3,0) is stored there in the block and also
        // appears there.
        auto reference =
            std::make_unique<host::db::BlockReference>(host::geom::Point3d::kOrigin, blockId);
        // Layer, colour and the like come from the copy, which must happen before the copy is
        // moved into the block below and its pointer becomes null.
        reference->setPropertiesFrom(*clone);
        {
            ObjectPtr<host::db::BlockTableRecord> block(blockId, OpenMode::ForWrite);
            if (!block.ok())
                return true;
            (void)block->appendEntity(std::move(clone));
        }
        referenceId = ObjektEinfuegen(reference.release(), 0);
    }
    // Without a reference there is nothing to carry the data; the slot keeps its former id.
    if (referenceId.isNull())
        return true;
    slot = referenceId;
    CFmDbUtils::assignAttributesToEnt(data.list, referenceId, data.scheme);
    return true;
}

// The block gets an invisible definition of the tag, when it has none, so that every program
// finds the attribute's tag defined by its block.
void defineTagInBlock(ObjectId blockId, const std::string& tag)
{
    ObjectPtr<host::db::BlockTableRecord> block(blockId, OpenMode::ForWrite);
    // Looked over for each tag of each reference: from the command's share of the bound.
    if (!block.ok() || !host::db::takeBlockLook(blockId))
        return;
    // One definition with exactly this tag is enough, whatever its flags. The comparison is
    // case-sensitive, and entities of other kinds fail to open as a definition and are passed
    // over.
    for (ObjectId id : block->entityIds()) {
        ObjectPtr<host::db::AttributeDefinition> definition(id);
        if (definition.ok() && definition->tag() == tag)
            return;
    }
    auto definition = std::make_unique<host::db::AttributeDefinition>(host::geom::Point3d::kOrigin,
                                                                      std::string(), tag, tag);
    // Preset keeps a later insertion of the block from asking for a value.
    definition->setFlags(host::db::kAttributeInvisible | host::db::kAttributePreset);
    (void)block->appendEntity(std::move(definition));
}

} // namespace

int writeFmDataAsAttributes(ObjectId referenceId)
{
    TARVEXVARS* store = plantools::app::settingsStore();
    if (!store)
        return 0;
    // Slots that are no block reference drop out here with 0, so the caller can pass its whole
    // list without sorting it first.
    ObjectPtr<host::db::BlockReference> reference(referenceId, OpenMode::ForWrite);
    if (!reference.ok())
        return 0;
    CString text;
    if (!store->get("FmAttribs", text, reference.get()) || text.IsEmpty())
        return 0;
    std::unique_ptr<basekit::CNode> tree(basekit::CNode::ReadFromString(text));
    // The order of the tests matters: leaf 0 is looked at only after the tree is known to have
    // one.
    if (!tree || tree->GetName() != kFmRootName || tree->GetLeafCount() == 0 ||
        tree->GetLeaf(0)->GetName() != kFmGroupLeaf)
        return 0;
    int written = 0;
    // Starts at 1 because leaf 0 is the group leaf tested above. With three more leaves, one
    // matching an existing attribute and two new, the result is 3 if both can be appended.
    for (int i = 1; i < tree->GetLeafCount(); ++i) {
        const basekit::CLeaf* leaf = tree->GetLeaf(i);
        const std::string tag = leaf->GetField(1).str();
        const std::string value = leaf->GetField(2).str();
        bool found = false;
        for (ObjectId id : reference->attributeIds()) {
            ObjectPtr<host::db::Attribute> attribute(id, OpenMode::ForWrite);
            // Erased attributes do not count as found, so their tag gets a new attribute. The
            // search ends at the first match; further attributes with the same tag keep their
            // text.
            if (attribute.ok() && !attribute->isErased() && attribute->tag() == tag) {
                attribute->setTextString(value);
                found = true;
                break;
            }
        }
        if (!found) {
            auto attribute =
                std::make_unique<host::db::Attribute>(reference->position(), value, tag);
            attribute->setInvisible(true);
            attribute->setPropertiesFrom(*reference);
            // The new attribute lies in the block's plane and reads along it.
            attribute->setNormal(reference->normal());
            attribute->setRotation(reference->rotation());
            // A leaf whose attribute cannot be appended is not counted, and its tag is not defined
            // in the block either.
            if (!reference->appendAttribute(std::move(attribute)))
                continue;
            defineTagInBlock(reference->blockTableRecord(), tag);
        }
        ++written;
    }
    return written;
}

// Works in two passes: the first converts the objects and puts the new ids into the slots, the
// second writes attributes from the data stored on whatever the slots then name. An attribute pass
// before the conversion would miss objects that are not references yet.
FmBlockAttributesResult convertFmDataToBlockAttributes(const std::vector<ObjectId>& objects,
                                                       const FmAskExport& askExport)
{
    FmBlockAttributesResult result;
    // A copy changed in place, so slot i belongs to object i throughout, including objects that
    // were skipped.
    result.slots = objects;
    for (ObjectId& slot : result.slots) {
        bool frameworkObject = false;
        bool blockReference = false;
        {
            // Only the kind is noted here. The scope closes the object again, since the helpers
            // below open it for writing themselves.
            ObjectPtr<host::db::Entity> object(slot);
            if (!object.ok() || object->isErased())
                continue;
            frameworkObject = frame3d::isTvxDbBaseObject(*object);
            blockReference = dynamic_cast<const host::db::BlockReference*>(object.get());
        }
        const std::unique_ptr<FmData> data = readFmData(slot);
        if (!data)
            continue;
        // Asked before the reference test, so a framework object is exploded and never wrapped in
        // a block.
        if (frameworkObject) {
            if (!explodeFrameworkObject(slot, *data)) {
                ++result.notExploded;
                continue;
            }
            if (!blockReference) {
                ++result.treated;
                ++result.frameworkObjects;
            }
        } else if (!blockReference) {
            if (!wrapInAnonymousBlock(slot, *data)) {
                // Returns at once: objects converted so far stay converted, but no attributes are
                // written and the export question is not asked.
                result.aborted = true;
                return result;
            }
            ++result.treated;
        } else {
            // Already a reference, so it needs no new block; its data is assigned afresh and the
            // slot stays.
            CFmDbUtils::assignAttributesToEnt(data->list, slot, data->scheme);
            ++result.treated;
        }
    }
    // An empty function is never called, which leaves the export unwanted. The question comes
    // before the attribute pass, but the answer does not affect that pass.
    if (result.frameworkObjects > 0 && askExport)
        result.exportWanted = askExport(result.treated, result.frameworkObjects);
    // Goes over all slots, not just the treated ones; those without stored data return 0 and stay
    // unchanged.
    if (result.treated > 0)
        for (ObjectId slot : result.slots)
            writeFmDataAsAttributes(slot);
    return result;
}

void fmAtt2BlockAttCommand()
{
    // "_X" takes the whole drawing, including objects on frozen or switched-off layers.
    const std::vector<ObjectId> objects = plantools::app::selectObjectIds("_X", nullptr);
    if (objects.empty()) {
        host::editor::acutPrintf("\n%s\n",
                                 plantools::app::translate("Die Zeichnung hat keine Objekte: keine "
                                                           "FM-Attribute umzuwandeln.")
                                     .GetString());
        return;
    }
    // The function is called from inside the conversion, so the message box stands open while the
    // objects are converted but their attributes are not yet written.
    const FmBlockAttributesResult result =
        convertFmDataToBlockAttributes(objects, [](int treated, int frameworkObjects) {
            const CString question = basekit::FormatText(
                plantools::app::translate(
                    "Die aktive Zeichnung enthält 1!%i Blockreferenzen und 2!%i Tarvex3D-Objekte. "
                    "Um die FM-Attribute der Tarvex3D-Objekte in Blockattribute konvertieren zu "
                    "können, müssen zunächst diese Objekte selbst in Blöcke konvertiert werden. "
                    "\nWollen Sie den proxyfreien Export der aktiven Zeichnung durchführen?"),
                {static_cast<long long>(treated), static_cast<long long>(frameworkObjects)});
            return AfxMessageBox(question, MB_YESNO | MB_ICONQUESTION) == IDYES;
        });
    if (result.notExploded > 0) {
        CString message;
        message.Format(
            plantools::app::translate("\n%d Tarvex3D-Objekte konnten nicht zerlegt werden.")
                .GetString(),
            result.notExploded);
        host::editor::acutPrintf("%s", message.GetString());
    }
    // Runs last, when the attributes are already on the references. After an aborted conversion it
    // is skipped, as the question was never asked.
    if (result.exportWanted)
        convObjToPureAutoCADActiveDrawing();
}

} // namespace plantools::facility
