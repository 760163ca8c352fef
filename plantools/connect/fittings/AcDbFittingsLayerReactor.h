// AcDbFittingsLayerReactor: keeps the fitting markers in step with the layers that hold fittings.
#pragma once

#include "platform/host/db/DbObject.h"

namespace host::db {
class Database;
}

// Watches the layers of fitting blocks: when one of them changes (frozen, thawed, switched off
// or on) all markers are drawn anew, so that only fittings on visible layers carry one. Quiet
// while the host saves, audits, switches layouts or closes, and for the old marker layer
// "FITTINGS" itself.
class AcDbFittingsLayerReactor : public host::db::ObjectReactor {
public:
    void modified(const host::db::DbObject& object) override;
};

// Gives the module's reactor (made on first need) to every layer that holds a fitting block in
// the working drawing, when that drawing has a layer "FITTINGS".
void installFittingsLayerReactor();
void installFittingsLayerReactor(host::db::Database* database);
// Takes the reactor off every layer of the drawing, when the drawing has a layer "FITTINGS".
void removeFittingsLayerReactor(host::db::Database* database);
// Takes the reactor off every layer of every open drawing and deletes it; the module's end.
void deleteFittingsLayerReactor();
// The module's reactor; null before the first installation and after deletion.
AcDbFittingsLayerReactor* fittingsLayerReactor();
