// CRoomCatalog: the room types (name, code, design heating temperature) and room templates (a
// room name with its type's code) that the room-data dialog offers; read from the shipped
// catalogue file and adjusted by the user's overlay file, and read again only when the overlay
// changes.
#pragma once

#include "platform/mfc/CString.h"

#include <cstdint>
#include <vector>

namespace housedesk::building {

struct tRoomTemplate {
    CString name;
    int code = 0;
};

struct tRoomType {
    CString name;
    int code = 0;
    double heatingTemp = 0.0;
};

class CRoomCatalog {
public:
    // The module's one catalogue.
    static CRoomCatalog& instance();

    // True when loaded (or still loaded for the same overlay time); false when the shipped file
    // cannot be read or lacks "RoomTemplates" or "RoomTypes" (the lists then stay as they were).
    bool Load(const CString& shippedPath);
    // Index of the first type with the code; -1 if none.
    int FindTypeIndex(int code) const;

    const std::vector<tRoomTemplate>& templates() const { return m_templates; }
    const std::vector<tRoomType>& types() const { return m_types; }

    // The user's overlay beside a shipped file: "Support" folder swapped for "User-Standards",
    // extension "inf", localised.
    static CString overlayPathFor(const CString& shippedPath);
    // How often the files were read; for the check that a second load reads nothing.
    int readCount() const { return m_readCount; }
    // Forgets what was read (module unload).
    void clear();

private:
    std::vector<tRoomTemplate> m_templates;
    std::vector<tRoomType> m_types;
    std::int64_t m_overlayTime = 0;
    int m_readCount = 0;
};

// The shipped catalogue "RoomTypes.infx" in the module's own data folder.
CString roomCatalogShippedPath();

} // namespace housedesk::building
