// The room data record on its label: the container's layouts (versions 1 to 6) and the texts of
// the label's attributes.
#include "housedesk/building/RoomData.h"

#include "housedesk/app/ModuleGlobals.h"
#include "housedesk/building/SharedOperations.h"

#include "platform/basekit/StringTools.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/ObjectPtr.h"

#include <cstdint>
#include <cstdio>

namespace housedesk::building {

using host::db::ObjectPtr;
using host::db::OpenMode;

namespace {

// The host's result type of a real, which the layouts before version 5 begin with.
constexpr int kRoomDataOldRealType = 5001;

int roomDataShort(const RESBUFCLASS& list, int fallback)
{
    return static_cast<std::int16_t>(list.GetInt(fallback));
}

} // namespace

int CRoomData::fromResbuf(RESBUFCLASS& list)
{
    const int v = m_storedVersion;
    if (v >= 5) {
        m_heatingTemp = list.GetDouble(m_heatingTemp);
        list.Next();
        m_coolingTemp = list.GetDouble(m_coolingTemp);
        list.Next();
        m_deviatingHeight = roomDataShort(list, m_deviatingHeight);
        list.Next();
        m_roomHeight = list.GetInt(m_roomHeight);
        list.Next();
        m_notInLoadCalculation = roomDataShort(list, m_notInLoadCalculation);
        list.Next();
        m_roomTypeCode = roomDataShort(list, m_roomTypeCode);
        list.Next();
        if (!list.AtEnd())
            m_flatName = CString(list.GetString(m_flatName.str()).c_str());
        if (v >= 6) {
            list.Next();
            m_heatingLoad = list.GetDouble(m_heatingLoad);
            list.Next();
            m_coolingLoad = list.GetDouble(m_coolingLoad);
        }
        return 1;
    }
    if (list.AtEnd() || list.CurrentCode() != kRoomDataOldRealType)
        return 0;
    m_heatingTemp = list.GetDouble(m_heatingTemp);
    list.Next();
    m_coolingTemp = list.GetDouble(m_coolingTemp);
    list.Next();
    if (v >= 2) {
        m_deviatingHeight = roomDataShort(list, m_deviatingHeight);
        list.Next();
        m_roomHeight = roomDataShort(list, m_roomHeight);
        list.Next();
        m_notInLoadCalculation = roomDataShort(list, m_notInLoadCalculation);
        list.Next();
    }
    if (v >= 3 && !list.AtEnd()) {
        m_roomTypeCode = roomDataShort(list, m_roomTypeCode);
        list.Next();
    }
    if (v >= 4 && !list.AtEnd())
        m_flatName = CString(list.GetString(m_flatName.str()).c_str());
    return 1;
}

int CRoomData::toResbuf(RESBUFCLASS& list)
{
    list.Add(40, m_heatingTemp);
    list.Add(40, m_coolingTemp);
    list.Add(290, m_deviatingHeight);
    list.Add(90, m_roomHeight);
    list.Add(290, m_notInLoadCalculation);
    list.Add(90, m_roomTypeCode);
    list.Add(300, m_flatName.str());
    if (m_version >= 6) {
        list.Add(40, m_heatingLoad);
        list.Add(40, m_coolingLoad);
    }
    return 1;
}

bool CRoomData::readFromLabel(host::db::ObjectId label)
{
    ObjectPtr<host::db::BlockReference> ref(label, OpenMode::ForRead);
    if (!ref)
        return false;
    // A label inserted without our stored record (another program's block, an older copy)
    // still carries the flat name and loads in its attributes: read them by the current layout,
    // or writing the data back would empty the flat name.
    const int noContainer = -1;
    m_storedVersion = noContainer;
    if (TARVEXVARS* store = app::vars())
        store->get(kRoomDataKey, *this, 4, label);
    if (m_storedVersion == noContainer)
        m_storedVersion = m_version;

    bool found = false;
    found |= readBlockAttributeText(*ref, "RNAME", m_roomName);
    found |= readBlockAttributeText(*ref, "RNR", m_roomNumber);
    found |= readBlockAttributeDouble(*ref, "TI", m_heatingTemp, false);
    if (readBlockAttributeDouble(*ref, "TIKUEHL", m_coolingTemp, false))
        found = true;
    else
        found |= readBlockAttributeDouble(*ref, "TK", m_coolingTemp, false);
    if (m_storedVersion >= 4)
        readBlockAttributeText(*ref, "APARTNAME", m_flatName);
    if (m_storedVersion >= 6 && readBlockAttributeDouble(*ref, "RHEATLOAD+", m_heatingLoad, true))
        readBlockAttributeDouble(*ref, "RCOOLLOAD+", m_coolingLoad, true);
    return found;
}

bool CRoomData::writeToLabel(host::db::ObjectId label)
{
    {
        ObjectPtr<host::db::BlockReference> ref(label, OpenMode::ForWrite);
        if (!ref)
            return false;
        setBlockAttributeText(*ref, "APARTNAME", m_flatName);
        setBlockAttributeText(*ref, "RNAME", m_roomName);
        setBlockAttributeText(*ref, "RNR", m_roomNumber);
        setBlockAttributeText(*ref, "TI", formatRoomTemperature(m_heatingTemp));
        if (!setBlockAttributeText(*ref, "TIKUEHL", formatRoomTemperature(m_coolingTemp)))
            setBlockAttributeText(*ref, "TK", formatRoomTemperature(m_coolingTemp));
        if (m_version >= 6 &&
            setBlockAttributeText(*ref, "RHEATLOAD+", formatRoomLoad(m_heatingLoad)))
            setBlockAttributeText(*ref, "RCOOLLOAD+", formatRoomLoad(m_coolingLoad));
    }
    TARVEXVARS* store = app::vars();
    return store && store->set(kRoomDataKey, *this, 4, label) != 0;
}

CString formatRoomLabelNumber(double value)
{
    return CString(basekit::trimmedNumber(value).c_str());
}

CString formatRoomTemperature(double value)
{
    if (value == 0.0)
        return {};
    CString text;
    text.Format("%s°C", formatRoomLabelNumber(value).GetString());
    return text;
}

CString formatRoomLoad(double value)
{
    if (value == 0.0)
        return {};
    // A heating load of 80 W next to a cooling load of 1500 W: each load gets its own unit, so
    // that neither is shown a thousand times too large or too small.
    const CString unit =
        value > 100.0 ? app::translate("@Watt@W") : app::translate("@Einheit Kilowatt@kW");
    CString text;
    text.Format("%s %s", formatRoomLabelNumber(value).GetString(), unit.GetString());
    return text;
}

} // namespace housedesk::building
