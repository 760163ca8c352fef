// The connection options of a component and their stored form.
#include "plantools/connect/engine/CConnSettings.h"

#include "platform/cadkitdb/TARVEXVARS.h"

#include <cstdint>

namespace {

// Keeps four connection options as a record of 16-bit items: toResbuf writes them, fromResbuf
// reads them back, and readDefaults fills the same fields from the settings instead. load and
// store hand the object itself to the settings under one key per component. The flag here is
// shared by every instance, so it tells only of the latest read or explicit set.
int g_connSettingsUnreadable = 0;

// The items are 16-bit integers; a value read back keeps its sign.
int signExtend16(int value)
{
    // Keeps the low 16 bits and their sign: 65535 comes back as -1.
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(value & 0xFFFF));
}

} // namespace

int connectionSettingsUnreadable()
{
    return g_connSettingsUnreadable;
}

void setConnectionSettingsUnreadable(int value)
{
    g_connSettingsUnreadable = value;
}

CConnSettings::CConnSettings()
{
    m_version = 1;
}

int CConnSettings::fromResbuf(RESBUFCLASS& list)
{
    // Raised before the checks, so either early return leaves it at 1 and the options unchanged.
    g_connSettingsUnreadable = 1;
    if (list.IsEmpty() || list.AtEnd())
        return 0;
    const int wanted = m_storedVersion > 0 ? 1070 : 5003;
    if (list.CurrentCode() != wanted)
        return 0;
    g_connSettingsUnreadable = 0;
    m_drawingType = signExtend16(list.GetInt());
    list.Next();
    m_directionMode = signExtend16(list.GetInt());
    list.Next();
    m_jump = signExtend16(list.GetInt());
    list.Next();
    m_back = signExtend16(list.GetInt());
    return 1;
}

int CConnSettings::toResbuf(RESBUFCLASS& list)
{
    // The order must match the reads in fromResbuf, which go by position, not by name.
    list.Add(1070, signExtend16(m_drawingType));
    list.Add(1070, signExtend16(m_directionMode));
    list.Add(1070, signExtend16(m_jump));
    list.Add(1070, signExtend16(m_back));
    return 1;
}

void CConnSettings::readDefaults(TARVEXVARS& settings)
{
    settings.get("FR3D_ZEICHNUNGSTYP", m_drawingType, 2);
    settings.get("ANBINDEN_RICHTUNGSMODUS", m_directionMode, 2);
    settings.get("ANBINDEN_UEBERSPRUNG", m_jump, 2);
    settings.get("ANBINDEN_NACHHINTEN", m_back, 2);
}

int CConnSettings::load(TARVEXVARS& settings, host::db::ObjectId objectId)
{
    return settings.get("ConnSettings", *this, 4, objectId);
}

int CConnSettings::store(TARVEXVARS& settings, host::db::ObjectId objectId)
{
    return settings.set("ConnSettings", *this, 4, objectId);
}
