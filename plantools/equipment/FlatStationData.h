// The data a placed flat station carries: its underfloor-heating values for the heating
// calculation, and its station, pump and calculation values on its entity and in the settings.
#pragma once

#include "platform/host/db/ObjectId.h"
#include "platform/host/db/TypedValue.h"
#include "platform/mfc/CString.h"

#include <array>

namespace basekit {
class CNode;
}

namespace FlatStation {

// The underfloor-heating record the heating module keeps per object.
using tFloorHeatingRecord = std::array<unsigned char, 224>;
// The record of a station's "FbhEed" node; missing values read as 0.
tFloorHeatingRecord floorHeatingRecord(const basekit::CNode& values);

// The heating record (station type 0 or 1) of the "HzEed" values and the drinking-water record
// of the "TwEed" values; missing values read as 0.
host::db::ResultBuffer heatingRecord(const basekit::CNode& values, int stationType);
host::db::ResultBuffer drinkingWaterRecord(const basekit::CNode& values);

// Hands the station's underfloor-heating values to the heating module under the object's
// handle; nothing without a "FbhEed" child, without the module or when it is not ready.
void passFlatStationFbhData(const basekit::CNode& station, const host::db::ObjectId& object);

// Stores the station's data on its entity (extended data) and as the entity's settings
// ("WOST_DATEN", "PUMPENDATEN_WOST_HZ", "PUMPENDATEN_WOST_Z", "DrawStation"); a station type
// other than 0 and 1 stores nothing. The node loses the parts that are stored apart.
void storeFlatStationData(basekit::CNode& station, const host::db::ObjectId& entity);

// Writes one extended-data record (its first group names the application) onto the entity,
// replacing the application's record there; false when it cannot.
bool writeXDataRecord(const host::db::ObjectId& entity, const host::db::ResultBuffer& record);

} // namespace FlatStation
