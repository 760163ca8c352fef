// Labels of radiators and floor-heating manifolds as the equipment tools fill them: the radiator
// label block the user chose last, its scale, and the texts of both labels from the data the
// equipment carries on its entity.
#pragma once

#include "plantools/SchemeGenerator/SgDataBlocks.h"
#include "platform/host/db/ObjectId.h"

#include <cstddef>

// The block definition of the radiator label named by HK_LAST_USED_LABEL, loaded from the user's
// labels folder, else from the program's; null when it cannot be loaded.
host::db::ObjectId loadRadiatorLabelBlock();
// ZEICHNUNGSEINHEIT x MASSSTAB x RN_LABEL_TEXTHEIGHT, divided by the text height of the radiator
// label drawing when that is above 1.
double getLabelBlockScale();
// 1 when the label's attributes were filled from the radiator's data; 0 without a label or data.
int updateRadiatorLabel(const host::db::ObjectId& radiator, const host::db::ObjectId& label);
// Non-zero when the manifold's data was read and the label's texts were written.
int getFbhVerteilerLabelText(const host::db::ObjectId& manifold, const host::db::ObjectId& label);

// The data block an equipment entity carries as the binary groups of its "TARVEX" record; false
// when it carries none of that size.
bool readEquipmentData(const host::db::ObjectId& entity, void* data, std::size_t size);
// Stores the block as the binary groups (127 bytes at most each) of the entity's "TARVEX" record.
bool writeEquipmentData(const host::db::ObjectId& entity, const void* data, std::size_t size);
