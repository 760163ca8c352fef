// The structure scan of the IFC import: project, site, building, storeys and the relations that
// later stages look elements up in; and the report entries of the run.
#include "housedesk/app/ModuleGlobals.h"
#include "housedesk/ifc/CIfcImporter.h"

#include <cmath>
#include <cstdio>
#include <string_view>
#include <unordered_set>

namespace housedesk::ifc {

// The relation entities of the file, grouped by the object they relate to, in file order.
struct CIfcImporter::StructureRelations {
    // RelatingObject of each IFCRELAGGREGATES to the RelatedObjects of each of its relations.
    std::unordered_map<std::string, std::vector<std::vector<std::string>>> aggregates;
    // RelatingStructure of each IFCRELCONTAINEDINSPATIALSTRUCTURE to its RelatedElements.
    std::unordered_map<std::string, std::vector<std::vector<std::string>>> containment;
    // Related object to the first type object that names it.
    std::unordered_map<std::string, std::string> firstType;
    // The IFCRELDEFINESBYPROPERTIES entities, by their number in the table.
    std::vector<std::size_t> propertyRelations;
    std::vector<std::string> aggregateOrder;
    // RelatingBuildingElement of each IFCRELVOIDSELEMENT to its openings, in file order.
    std::unordered_map<std::string, std::vector<std::string>> voids;
    // RelatingOpeningElement of the first IFCRELFILLSELEMENT that names it to that relation.
    std::unordered_map<std::string, std::string> firstFillsOfOpening;
    // The RelatedBuildingElement of every IFCRELFILLSELEMENT.
    std::unordered_set<std::string> fillingElements;
    std::size_t fillsRelations = 0;
};

namespace {

const char* const kIfcMoreThanOneBuilding =
    "IFC-Datei enthält mehr als eine ifcBuilding Instanz. Dies wird vom Gebäudemanager nicht "
    "unterstützt.";

// The ids listed for one spatial element, each once: an element named by two relations of the
// same spatial element is still listed once. An id that names an entity is told by its number
// (an entity has one reference text), any other by its text, which the lists it views outlive.
class IfcIdsListedOnce {
public:
    IfcIdsListedOnce(const IfcEntityIndex& index, std::vector<char>& marks)
        : m_index(index), m_marks(marks)
    {
    }
    IfcIdsListedOnce(const IfcIdsListedOnce&) = delete;
    IfcIdsListedOnce& operator=(const IfcIdsListedOnce&) = delete;
    // The marks are shared between the spatial elements; each list clears its own.
    ~IfcIdsListedOnce()
    {
        for (const std::size_t entity : m_marked)
            m_marks[entity] = 0;
    }

    void append(std::vector<std::string>& to, const std::vector<std::string>& from)
    {
        for (const auto& id : from) {
            const std::size_t entity = m_index.entityOf(id);
            if (entity < m_marks.size()) {
                if (m_marks[entity])
                    continue;
                m_marks[entity] = 1;
                m_marked.push_back(entity);
            } else if (!m_other.insert(id).second) {
                continue;
            }
            to.push_back(id);
        }
    }

private:
    const IfcEntityIndex& m_index;
    std::vector<char>& m_marks;
    std::vector<std::size_t> m_marked;
    std::unordered_set<std::string_view> m_other;
};

} // namespace

void CIfcImporter::resetStructure()
{
    m_projectId.clear();
    m_unitsRef.clear();
    m_spatialIds.clear();
    m_siteParts.clear();
    m_buildingParts.clear();
    m_storeyParts.clear();
    m_containedElements.clear();
    m_propertyDefinitions.clear();
    m_propertyRelations.clear();
    m_elementParts.clear();
    m_elementTypes.clear();
    m_materialRelations.clear();
    m_elementOpenings.clear();
    m_fillingOpening.clear();
    m_standaloneFillings.clear();
    m_standaloneFillingSet.clear();
}

bool CIfcImporter::scanStructure()
{
    resetStructure();
    StructureRelations relations;
    std::vector<std::string> related;
    std::string relating;
    for (std::size_t i = 0; i < m_entities.size(); ++i) {
        const auto& text = m_entities[i];
        auto id = getRefOfText(text);
        if (id.empty())
            continue;
        // Classified by the entity's own type name, so that a name or description that happens
        // to hold a type name does not make an entity a relation.
        const auto type = getTypeOfText(text);
        if (type == "IFCPROJECT") {
            if (m_projectId.empty()) {
                m_projectId = id;
                getTextArgument(m_unitsRef, text, 9);
            }
        } else if (type == "IFCRELAGGREGATES") {
            getTextArgument(relating, text, 5);
            getTextArgumentList(related, text, 6);
            relations.aggregates[relating].push_back(std::move(related));
        } else if (type == "IFCRELCONTAINEDINSPATIALSTRUCTURE") {
            getTextArgument(relating, text, 6);
            getTextArgumentList(related, text, 5);
            relations.containment[relating].push_back(std::move(related));
        } else if (type == "IFCRELVOIDSELEMENT") {
            getTextArgument(relating, text, 5);
            std::string opening;
            getTextArgument(opening, text, 6);
            relations.voids[relating].push_back(std::move(opening));
        } else if (type == "IFCRELFILLSELEMENT") {
            ++relations.fillsRelations;
            getTextArgument(relating, text, 5);
            relations.firstFillsOfOpening.emplace(relating, id);
            std::string filling;
            getTextArgument(filling, text, 6);
            relations.fillingElements.insert(std::move(filling));
        } else if (type == "IFCRELASSOCIATESMATERIAL") {
            m_materialRelations[id] = static_cast<int>(i);
        } else if (type == "IFCRELDEFINESBYTYPE") {
            getTextArgument(relating, text, 6);
            getTextArgumentList(related, text, 5);
            for (const auto& object : related)
                relations.firstType.emplace(object, relating);
        } else if (type == "IFCRELDEFINESBYPROPERTIES") {
            relations.propertyRelations.push_back(i);
        }
    }
    if (m_projectId.empty() || !checkProject(relations))
        return false;
    collectContainment(relations);
    collectElementTypes(relations);
    m_propertyRelations = std::move(relations.propertyRelations);
    collectElementParts(relations);
    collectOpenings(relations);
    placeDrawingZero();
    if (m_unitsRef.empty() || m_unitsRef == "$" || !readUnitAssignment(m_unitsRef)) {
        log("FEHLER", "Keine Einheitendefinitionen gefunden.");
        addReport("Keine Einheitendefinitionen gefunden.", 0);
        return false;
    }
    return true;
}

void CIfcImporter::placeDrawingZero()
{
    // One frame for the storeys and everything they hold: the drawing's zero is the building's
    // floor level, the height its placement stands at through the whole chain (the site's
    // placement included). A storey's Elevation is given from that level, so the storeys'
    // heights, the walls, rooms and openings on them and the storey table agree; a site or
    // building placed at its height above sea level (35 m) or on a terrain (500) does not lift
    // the house off the drawing's zero. Only the height is taken off: plan positions stay where
    // the file places them. A file of several buildings is taken in the first one's frame.
    m_reader.setZeroHeight(0.0);
    std::string placement;
    for (const auto& id : m_spatialIds) {
        const std::string text = getEntityText(id);
        if (getTypeOfText(text) != "IFCBUILDING")
            continue;
        host::geom::Matrix3d world;
        if (getTextArgument(placement, text, 6) && placement != "$" &&
            readLocalPlacementChain(placement, world) && std::isfinite(world.translationPart().z))
            m_reader.setZeroHeight(world.translationPart().z);
        return;
    }
}

bool CIfcImporter::checkProject(const StructureRelations& relations)
{
    std::string projectBuilding;
    const auto found = relations.aggregates.find(m_projectId);
    if (found != relations.aggregates.end()) {
        bool siteSeen = false;
        // Only the first relation that aggregates the project counts.
        for (const auto& object : found->second.front()) {
            const auto type = std::string(getTypeOfText(getEntityText(object)));
            if (type == "IFCSITE") {
                if (siteSeen) {
                    m_messages.emplace_back("IFC-Datei enthält mehr als eine ifcSite Instanz.");
                    return false;
                }
                siteSeen = true;
                if (!registerSite(relations, object))
                    return false;
            } else if (type == "IFCBUILDING") {
                if (!projectBuilding.empty()) {
                    m_messages.emplace_back(kIfcMoreThanOneBuilding);
                    return false;
                }
                projectBuilding = object;
                m_spatialIds.push_back(object);
            } else {
                return false;
            }
        }
    }
    collectBuildings(relations, projectBuilding);
    collectStoreyParts(relations);
    return true;
}

bool CIfcImporter::registerSite(const StructureRelations& relations, const std::string& siteId)
{
    m_spatialIds.push_back(siteId);
    const auto found = relations.aggregates.find(siteId);
    if (found == relations.aggregates.end())
        return true;
    for (const auto& objects : found->second) {
        if (objects.size() != 1) {
            m_messages.emplace_back(kIfcMoreThanOneBuilding);
            return false;
        }
        m_siteParts[siteId].push_back(objects.front());
        // Each site part enters the spatial list once, however many relations name the site.
        m_spatialIds.push_back(objects.front());
    }
    return true;
}

void CIfcImporter::collectBuildings(const StructureRelations& relations,
                                    const std::string& projectBuilding)
{
    std::vector<std::string> buildings;
    if (!projectBuilding.empty()) {
        buildings.push_back(projectBuilding);
    } else {
        // Only one site is accepted, so the first site's list is the site's.
        for (const auto& id : m_spatialIds) {
            const auto site = m_siteParts.find(id);
            if (site != m_siteParts.end()) {
                buildings = site->second;
                break;
            }
        }
    }
    std::string buildingIds;
    std::string composition;
    for (const auto& building : buildings) {
        if (!buildingIds.empty())
            buildingIds += ',';
        buildingIds += building;
        getTextArgument(composition, getEntityText(building), 9);
        // IFC4 made CompositionType optional; an unset one is a building in one piece.
        if (composition != ".ELEMENT." && composition != "$")
            continue;
        const auto found = relations.aggregates.find(building);
        if (found == relations.aggregates.end())
            continue;
        auto& parts = m_buildingParts[building];
        for (const auto& objects : found->second) {
            parts.insert(parts.end(), objects.begin(), objects.end());
            m_spatialIds.insert(m_spatialIds.end(), objects.begin(), objects.end());
        }
    }
    if (buildings.size() > 1) {
        const std::string text = "Mehr als ein Gebäude (" + buildingIds +
                                 ") in IFC-Projekt vorhanden. Wird vom Import nicht unterstützt.";
        log("MODELLFEHLER", text);
        addReport(text, 0);
    }
}

void CIfcImporter::collectStoreyParts(const StructureRelations& relations)
{
    std::vector<std::string> storeys;
    for (const auto& id : m_spatialIds)
        if (const auto parts = m_buildingParts.find(id); parts != m_buildingParts.end())
            storeys.insert(storeys.end(), parts->second.begin(), parts->second.end());
    for (const auto& storey : storeys) {
        const auto found = relations.aggregates.find(storey);
        if (found == relations.aggregates.end())
            continue;
        auto& parts = m_storeyParts[storey];
        for (const auto& objects : found->second) {
            parts.insert(parts.end(), objects.begin(), objects.end());
            m_spatialIds.insert(m_spatialIds.end(), objects.begin(), objects.end());
        }
    }
}

void CIfcImporter::collectContainment(const StructureRelations& relations)
{
    std::unordered_set<std::string_view> visited;
    std::vector<char> marks(m_entities.size(), 0);
    for (const auto& id : m_spatialIds) {
        if (!visited.insert(id).second)
            continue;
        // The spaces of a storey are its aggregated parts: a storey that contains nothing else
        // still holds them.
        const auto found = relations.containment.find(id);
        const auto parts = m_storeyParts.find(id);
        if (found == relations.containment.end() && parts == m_storeyParts.end())
            continue;
        auto& elements = m_containedElements[id];
        IfcIdsListedOnce listed(m_index, marks);
        if (found != relations.containment.end())
            for (const auto& objects : found->second)
                listed.append(elements, objects);
        if (parts != m_storeyParts.end())
            listed.append(elements, parts->second);
    }
}

const CIfcImporter::IdLists& CIfcImporter::propertyDefinitions() const
{
    std::vector<std::string> objects;
    std::string definition;
    for (const std::size_t entity : m_propertyRelations) {
        if (entity >= m_entities.size()) // the table was read again without a scan
            continue;
        const std::string_view text = m_entities[entity];
        getTextArgumentList(objects, text, 5);
        getTextArgument(definition, text, 6);
        for (const auto& object : objects)
            m_propertyDefinitions[object].push_back(definition);
    }
    m_propertyRelations.clear();
    return m_propertyDefinitions;
}

void CIfcImporter::collectElementTypes(const StructureRelations& relations)
{
    for (const auto& [spatial, elements] : m_containedElements)
        for (const auto& element : elements)
            if (const auto type = relations.firstType.find(element);
                type != relations.firstType.end())
                m_elementTypes[element] = type->second;
}

void CIfcImporter::collectElementParts(const StructureRelations& relations)
{
    for (const auto& [spatial, elements] : m_containedElements)
        for (const auto& element : elements)
            if (const auto found = relations.aggregates.find(element);
                found != relations.aggregates.end())
                m_elementParts[element] = found->second.back();
}

void CIfcImporter::collectOpenings(const StructureRelations& relations)
{
    // Each element once, in the order of the spatial structure, however many lists name it: an
    // element the file defines is told by its number, any other by its text.
    std::vector<char> seenEntities(m_entities.size(), 0);
    std::unordered_set<std::string_view> seenOther;
    for (const auto& spatial : m_spatialIds) {
        const auto contained = m_containedElements.find(spatial);
        if (contained == m_containedElements.end())
            continue;
        for (const auto& element : contained->second) {
            const std::size_t entity = m_index.entityOf(element);
            if (entity < seenEntities.size()) {
                if (seenEntities[entity])
                    continue;
                seenEntities[entity] = 1;
            } else if (!seenOther.insert(element).second) {
                continue;
            }
            const std::string_view type =
                entity < m_entities.size() ? getTypeOfText(m_entities[entity]) : std::string_view();
            if ((type == "IFCWINDOW" || type == "IFCDOOR") &&
                !relations.fillingElements.count(element)) {
                m_standaloneFillings.push_back(element);
                m_standaloneFillingSet.insert(element);
            }
            if (relations.voids.empty())
                continue;
            const auto voids = relations.voids.find(element);
            if (voids == relations.voids.end())
                continue;
            auto& entries = m_elementOpenings[element];
            for (const auto& opening : voids->second) {
                const auto fills = relations.firstFillsOfOpening.find(opening);
                if (fills == relations.firstFillsOfOpening.end()) {
                    entries.push_back(opening);
                } else {
                    entries.push_back(fills->second);
                    m_fillingOpening[fills->second] = opening;
                }
            }
        }
    }
    // A filling whose opening voids no element of the structure, or that fills an opening a
    // first relation fills already, has no place to go.
    if (m_fillingOpening.size() < relations.fillsRelations) {
        char text[512];
        std::snprintf(text, sizeof text,
                      app::translate("%i Bauteile, die als Füllbauteil vorgesehen sind (z.B. "
                                     "Fenster, Türen), konnten nicht eindeutig zugeordnet "
                                     "werden. Diese wurden nicht importiert. Ggf. "
                                     "IFC-Datei prüfen.")
                          .GetString(),
                      static_cast<int>(relations.fillsRelations - m_fillingOpening.size()));
        addReport(text, 1);
    }
}

void CIfcImporter::reportNotImported(const std::vector<std::string>& ids, const std::string& label)
{
    // A stage after another may give up on the same element: it was left out once.
    const std::unordered_set<std::string> distinct(ids.begin(), ids.end());
    if (distinct.empty())
        return;
    char text[256];
    std::snprintf(text, sizeof text,
                  app::translate("%i %s-Instanzen wurden nicht importiert.").GetString(),
                  static_cast<int>(distinct.size()), label.c_str());
    addReport(text, 2);
    m_notImportedTexts.emplace_back(text);
}

} // namespace housedesk::ifc
