// The IFC import's working context: the entity table of the file, its reader and the units the
// project declares. The stages that convert elements build on it.
#pragma once

#include "housedesk/ifc/IfcStepReader.h"

#include <map>
#include <string>
#include <string_view>

namespace housedesk::ifc {

class CIfcImporter {
public:
    CIfcImporter();
    CIfcImporter(const CIfcImporter&) = delete;
    CIfcImporter& operator=(const CIfcImporter&) = delete;

    // Reads a file's text into the entity table and binds the reader; false with a message when
    // the file ends inside an entity.
    bool loadText(std::string_view fileText, std::string& message);
    // The same for a file on disk; "IFC File not readable" when it cannot be read.
    bool loadFile(const std::string& path, std::string& message);

    const IfcEntityList& entities() const { return m_entities; }
    const IfcStepReader& reader() const { return m_reader; }
    // The table entry of a reference; empty when the file has no such entity.
    std::string getEntityText(std::string_view ref) const;

    // Reads the units of an IFCUNITASSIGNMENT; false when the reference is empty or its list of
    // units cannot be read.
    bool readUnitAssignment(std::string_view unitsRef);
    // The unit name of a unit type (".LENGTHUNIT." gives ".MILLI..METRE."); empty when unknown.
    std::string unitOf(std::string_view unitType) const;
    // Sets the length scale from the length unit. Returns a message when the file's length unit
    // is not known (lengths are then read as millimetres), empty otherwise.
    std::string setLengthScale();
    // File length units per drawing millimetre: a length L of the file is L / lengthScale().
    double lengthScale() const { return m_lengthScale; }

private:
    IfcEntityList m_entities;
    IfcEntityIndex m_index;
    IfcStepReader m_reader;
    std::map<std::string, std::string, std::less<>> m_unitTable;
    // Millimetres per file unit, by unit type, for the units whose size could be read.
    std::map<std::string, double, std::less<>> m_unitMillimetres;
    double m_lengthScale = 1.0;
};

} // namespace housedesk::ifc
