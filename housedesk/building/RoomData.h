// CRoomData: the data of one room, kept on its room label twice: whole as the container
// "RoomData" of the settings store, and partly as the texts of the label's attributes.
#pragma once

#include <cmath>

#include "platform/cadkitdb/TarvexVarsContainer.h"
#include "platform/host/db/ObjectId.h"
#include "platform/mfc/CString.h"

namespace housedesk::building {

// The container key on the label.
inline constexpr const char* kRoomDataKey = "RoomData";

class CRoomData : public TarvexVarsContainer {
public:
    CRoomData() { m_version = 6; }

    // The stored list from its first value: by the version the store set before.
    int fromResbuf(RESBUFCLASS& list) override;
    int toResbuf(RESBUFCLASS& list) override;

    // Container first, then the attributes, which win; true when any of "RNAME", "RNR", "TI"
    // and "TIKUEHL"/"TK" was found.
    bool readFromLabel(host::db::ObjectId label);
    // Attributes, then the container; false when the label cannot be opened for write.
    bool writeToLabel(host::db::ObjectId label);

    // Heating and cooling temperatures each within 1e-10 of the other room's.
    bool hasSameTemperatures(const CRoomData& other) const
    {
        return std::abs(m_heatingTemp - other.m_heatingTemp) <= 1e-10 &&
               std::abs(m_coolingTemp - other.m_coolingTemp) <= 1e-10;
    }

    CString m_roomName;
    CString m_roomNumber;
    CString m_flatName;
    double m_heatingTemp = 20.0;
    double m_coolingTemp = 25.0;
    int m_deviatingHeight = 0;
    int m_notInLoadCalculation = 0;
    int m_roomHeight = 0; // mm
    int m_roomTypeCode = 36;
    double m_heatingLoad = 0.0;
    double m_coolingLoad = 0.0;
};

// A number as the label shows it: six decimals, trailing zeros and point dropped ("20", "20.5").
CString formatRoomLabelNumber(double value);
// "20°C"; empty for 0.
CString formatRoomTemperature(double value);
// "2.5 kW" up to 100, else "1500 W"; empty for 0. Each load takes the unit that fits it.
CString formatRoomLoad(double value);

} // namespace housedesk::building
