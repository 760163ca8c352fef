// Entity properties for a component of an object's layer.
#include "platform/frame3d/tvxEntityPropsFor.h"

#include "platform/frame3d/tvxFrameworkManager.h"
#include "platform/frame3d/tvxLayerPartManagers.h"
#include "platform/host/db/Entity.h"
#include "platform/host/db/ObjectPtr.h"

namespace frame3d {

// Resets the props, reads the object's layer name, splits it into dictionary keys, swaps in the
// Komponente key and composes the name again, creating that layer if needed. Once the object has
// opened the result is true, even where props.layer stays empty.
bool getEntityPropsFor(tvxEntityProps& props, host::db::ObjectId object,
                       const CString& componentKey)
{
    props = tvxEntityProps();
    std::string layer;
    host::db::Database* db = nullptr;
    {
        // The block ends the entity's opening before layers are looked up or made; only the name
        // and the database pointer leave it.
        host::db::ObjectPtr<host::db::Entity> entity(object);
        if (!entity.ok())
            return false;
        layer = entity->layer();
        db = entity->database();
    }
    const tvxFrameworkManager& manager = tvxFrameworkManager::instance();
    LayerNameParts parts;
    if (!manager.deComposeLayername(CString(layer), parts, db))
        return true;
    const CString dictKey = tvxKomponentenManager::instance().dictKeyFromLayerKey(componentKey, db);
    if (dictKey.IsEmpty())
        return true;
    partOf(parts, LayerPart::Komponente) = dictKey;
    // A name that cannot be composed or created leaves the layer empty.
    if (const tvx::Result<CString> name = manager.getLayername(parts, true, db))
        props.layer = *name;
    return true;
}

} // namespace frame3d
