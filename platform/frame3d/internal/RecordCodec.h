// Records to and from xrecord contents, so that they persist in the drawing's dictionaries.
#pragma once

#include "platform/frame3d/tvxLayerPartRecords.h"
#include "platform/host/db/TypedValue.h"

namespace frame3d::internal {

host::db::ResultBuffer encode(const tvxAnlageRecord& r);
host::db::ResultBuffer encode(const tvxPlanartRecord& r);
host::db::ResultBuffer encode(const tvxGewerkRecord& r);
host::db::ResultBuffer encode(const tvxKomponenteRecord& r);
host::db::ResultBuffer encode(const tvxMediumRecord& r);
host::db::ResultBuffer encode(const tvxGeschossRecord& r);

// False when the data lack the dictionary key; fields that are missing keep their defaults.
bool decode(const host::db::ResultBuffer& data, tvxAnlageRecord& r);
bool decode(const host::db::ResultBuffer& data, tvxPlanartRecord& r);
bool decode(const host::db::ResultBuffer& data, tvxGewerkRecord& r);
bool decode(const host::db::ResultBuffer& data, tvxKomponenteRecord& r);
bool decode(const host::db::ResultBuffer& data, tvxMediumRecord& r);
bool decode(const host::db::ResultBuffer& data, tvxGeschossRecord& r);

// The common fields alone, whatever the record's kind.
bool decode(const host::db::ResultBuffer& data, tvxLayerPartsBaseRecord& r);

} // namespace frame3d::internal
