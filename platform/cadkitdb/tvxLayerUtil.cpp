// tvxLayerUtil and tvxLineTypeUtil: layers and linetypes found or made by name.
#include "platform/cadkitdb/tvxLayerUtil.h"

#include "platform/cadkitdb/internal/WorkingDatabase.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Entity.h"
#include "platform/host/db/LayerTableRecord.h"
#include "platform/host/db/LinFile.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/SymbolTable.h"

#include <memory>

using host::db::Database;
using host::db::ObjectId;
using host::db::ObjectPtr;
using host::db::OpenMode;

// Finds layers and linetypes by name in a database, and makes what is missing where the call
// allows it. The calls that take a name get their database through databaseOrWorking and answer
// with a null id or false when there is none or the name is empty. Layer records are made only in
// addLayer, which setLayername reaches through getLayerId. An existing layer is handed back as it
// is; only modifyLayer changes one.
ObjectId tvxLayerUtil::getLayerId(const CString& name, int colour, Database* database)
{
    Database* db = cadkitdb::databaseOrWorking(database);
    if (!db || name.IsEmpty())
        return {};
    ObjectId found = db->findLayer(name.str());
    // A colour outside 1 to 255 makes this a pure lookup: with 0, a missing layer gives the null
    // id, while with 7 it is made in that colour.
    if (!found.isNull() || colour < 1 || colour > 255)
        return found;
    return addLayer(name, CString(), -3, colour, 0, 0, db);
}

// An entity answers with the layer it lies on, a layer record with its own name, and any other
// object with an empty string.
CString tvxLayerUtil::getLayername(ObjectId id)
{
    if (ObjectPtr<host::db::Entity> entity(id); entity)
        return entity->layer();
    if (ObjectPtr<host::db::LayerTableRecord> layer(id); layer)
        return layer->name();
    return {};
}

bool tvxLayerUtil::setLayername(ObjectId entity, const CString& name)
{
    ObjectPtr<host::db::Entity> target(entity, OpenMode::ForWrite);
    if (!target)
        return false;
    // The layer is looked up in the entity's own database, because an id from another one would
    // not fit. The entity is opened first, so a bad id does not leave a new layer behind.
    ObjectId layer = getLayerId(name, 7, entity.database());
    if (layer.isNull())
        return false;
    target->setLayer(layer);
    return true;
}

// Some values mean "leave as it is": -3 for lineWeight, anything outside 1 to 255 for colour and
// -1 for off. A newName that differs from name only in case is accepted but changes nothing.
bool tvxLayerUtil::modifyLayer(const CString& name, const CString& newName, int lineWeight,
                               int colour, int off, Database* database)
{
    Database* db = cadkitdb::databaseOrWorking(database);
    if (!db || name.IsEmpty())
        return false;
    const ObjectId id = db->findLayer(name.str());
    ObjectPtr<host::db::LayerTableRecord> layer(id, OpenMode::ForWrite);
    if (!layer)
        return false;
    // Renaming is no caller's need yet: a symbol table keys its records by name.
    if (!newName.IsEmpty() && newName.CompareNoCase(name) != 0)
        return false;
    if (lineWeight != -3 && !layer->setLineWeight(lineWeight))
        return false;
    if (colour >= 1 && colour <= 255 && !layer->setColorIndex(colour))
        return false;
    if (off != -1)
        layer->setIsOff(off != 0);
    return true;
}

ObjectId tvxLayerUtil::addLayer(const CString& name, const CString& linetype, int lineWeight,
                                int colour, int off, int frozen, Database* database)
{
    Database* db = cadkitdb::databaseOrWorking(database);
    if (!db || name.IsEmpty())
        return {};
    // For a name already present, the other arguments have no effect.
    if (ObjectId found = db->findLayer(name.str()); !found.isNull())
        return found;

    auto layer = std::make_unique<host::db::LayerTableRecord>();
    if (!layer->setName(name.str()))
        return {};
    if (colour >= 1 && colour <= 255)
        (void)layer->setColorIndex(colour);
    ObjectId ltype = linetype.IsEmpty() ? ObjectId() : db->findLinetype(linetype.str());
    // An empty or unknown linetype name falls back to the continuous one, so a misspelt name does
    // not stop the layer from being made.
    layer->setLinetypeId(ltype.isNull() ? db->continuousLinetypeId() : ltype);
    // A refused weight is replaced by -3 instead of failing the call.
    if (!layer->setLineWeight(lineWeight))
        (void)layer->setLineWeight(-3);
    // Any value but 0 switches the layer off here, -1 included, unlike in modifyLayer.
    layer->setIsOff(off != 0);
    layer->setIsFrozen(frozen != 0);

    ObjectPtr<host::db::SymbolTable> table(db->layerTableId(), OpenMode::ForWrite);
    if (!table)
        return {};
    auto added = table->add(std::move(layer));
    return added ? *added : ObjectId();
}

ObjectId tvxLineTypeUtil::getTypeId(const CString& name, Database* database)
{
    Database* db = cadkitdb::databaseOrWorking(database);
    if (!db || name.IsEmpty())
        return {};
    return db->findLinetype(name.str());
}

ObjectId tvxLineTypeUtil::loadLinetype(const CString& name, const CString& file, Database* database)
{
    Database* db = cadkitdb::databaseOrWorking(database);
    if (!db || name.IsEmpty())
        return {};
    // The file is read only when the name is missing. Loading reports just success, so the id
    // comes from a second lookup.
    if (ObjectId found = db->findLinetype(name.str()); !found.isNull())
        return found;
    if (!host::db::loadLinetypeFile(*db, name.str(), file.str()))
        return {};
    return db->findLinetype(name.str());
}
