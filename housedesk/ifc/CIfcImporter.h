// The IFC import's working context: the entity table of the file, its reader and the units the
// project declares. The stages that convert elements build on it.
#pragma once

#include "housedesk/ifc/IfcStepReader.h"

#include <limits>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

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

    // One pass over the entities: the project, its one site and building, the storeys, what each
    // spatial element contains, property sets, types and parts, then the units. False when the
    // structure is not usable; the reason is in messages() or in the report.
    bool scanStructure();

    // Report entries of the run: kinds 0 error, 1 warning, 2 information; a message without a
    // position carries the largest double in all three coordinates.
    struct ReportEntry {
        std::string category;
        std::string text;
        int kind = 0;
        double x = 0.0;
        double y = 0.0;
        double z = 0.0;
    };
    static constexpr double kNoPosition = std::numeric_limits<double>::max();
    void addReport(const std::string& text, int kind, double x = kNoPosition,
                   double y = kNoPosition, double z = kNoPosition);
    const std::vector<ReportEntry>& report() const { return m_report; }
    int infoCount() const { return m_infoCount; }
    int warningCount() const { return m_warningCount; }
    int errorCount() const { return m_errorCount; }
    // Message boxes the scan asks for, in order; the run shows them.
    const std::vector<std::string>& messages() const { return m_messages; }
    // Log lines as "SECTION: text".
    const std::vector<std::string>& logLines() const { return m_logLines; }

    // One information entry for a kind of element left out, counting each element once.
    void reportNotImported(const std::vector<std::string>& ids, const std::string& label);

    using IdLists = std::unordered_map<std::string, std::vector<std::string>>;
    const std::string& projectId() const { return m_projectId; }
    const std::vector<std::string>& spatialIds() const { return m_spatialIds; }
    const IdLists& siteParts() const { return m_siteParts; }
    const IdLists& buildingParts() const { return m_buildingParts; }
    const IdLists& storeyParts() const { return m_storeyParts; }
    const IdLists& containedElements() const { return m_containedElements; }
    const IdLists& propertyDefinitions() const { return m_propertyDefinitions; }
    const IdLists& elementParts() const { return m_elementParts; }
    const std::unordered_map<std::string, std::string>& elementTypes() const
    {
        return m_elementTypes;
    }
    const std::unordered_map<std::string, int>& materialRelations() const
    {
        return m_materialRelations;
    }

private:
    struct StructureRelations;
    bool checkProject(const StructureRelations& relations);
    bool registerSite(const StructureRelations& relations, const std::string& siteId);
    void collectBuildings(const StructureRelations& relations, const std::string& projectBuilding);
    void collectStoreyParts(const StructureRelations& relations);
    void collectContainment(const StructureRelations& relations);
    void collectPropertyDefinitions(const StructureRelations& relations);
    void collectElementTypes(const StructureRelations& relations);
    void collectElementParts(const StructureRelations& relations);
    void resetStructure();

    IfcEntityList m_entities;
    IfcEntityIndex m_index;
    IfcStepReader m_reader;
    std::map<std::string, std::string, std::less<>> m_unitTable;
    // Millimetres per file unit, by unit type, for the units whose size could be read.
    std::map<std::string, double, std::less<>> m_unitMillimetres;
    double m_lengthScale = 1.0;

    std::string m_projectId;
    std::string m_unitsRef;
    std::vector<std::string> m_spatialIds;
    IdLists m_siteParts;
    IdLists m_buildingParts;
    IdLists m_storeyParts;
    IdLists m_containedElements;
    IdLists m_propertyDefinitions;
    IdLists m_elementParts;
    std::unordered_map<std::string, std::string> m_elementTypes;
    std::unordered_map<std::string, int> m_materialRelations;

    std::vector<ReportEntry> m_report;
    int m_infoCount = 0;
    int m_warningCount = 0;
    int m_errorCount = 0;
    std::vector<std::string> m_messages;
    std::vector<std::string> m_logLines;
};

} // namespace housedesk::ifc
