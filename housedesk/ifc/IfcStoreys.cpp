// The model of the IFC file into the new drawing, storey by storey: the storeys met with their
// elevations, the elements each storey contains, the checks of the model, the storey table of the
// drawing, the room data and the report of what was left out.
#include "housedesk/app/ModuleGlobals.h"
#include "housedesk/ifc/CIfcImporter.h"

#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/frame3d/tvxLayerPartManagers.h"
#include "platform/host/db/Database.h"
#include "platform/mfc/CWnd.h"
#include "platform/win/WinInput.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace housedesk::ifc {
namespace {

constexpr UINT kIfcStoreyStopBox = 0x10;
constexpr UINT kIfcStoreyExclamationBox = 0x30;
constexpr UINT kIfcStoreyInformationBox = 0x40;
constexpr int kIfcEscapeKey = 27;
// A slab thickness that cannot be right is replaced by this one (mm).
constexpr int kIfcFallbackSlab = 200;

double ifcRoundTo(double value, double steps)
{
    return std::floor(value * steps + 0.5) / steps;
}

bool ifcIsNumber(const std::string& text)
{
    return !text.empty() && text != "$" && text != "*" &&
           text.find_first_not_of("+-.0123456789Ee") == std::string::npos;
}

std::string ifcFormatText(const char* format, const char* text, int number = 0)
{
    char out[1024];
    std::snprintf(out, sizeof out, format, text, number);
    return out;
}

} // namespace

void CIfcImporter::addNotImported(NotImportedKind kind, const std::string& id)
{
    m_notImported[kind].push_back(id);
}

void CIfcImporter::keepRoomPropertySets(host::db::ObjectId contour,
                                        std::vector<ifcPropertySet> sets)
{
    m_roomPropertySets[contour] = std::move(sets);
}

bool CIfcImporter::convertModel()
{
    if (!m_settings && m_database)
        m_settings = std::make_unique<TARVEXVARS>(m_database.get());
    int storeyStructure = 0;
    const bool converted = convertStoreys(storeyStructure);
    if (converted) {
        // Model checks: a model whose storeys hold nothing but what is set aside gives the user
        // an empty drawing; the import still finishes.
        if (m_elementsTotal == static_cast<int>(m_notImported[kSetAside].size())) {
            log("FEHLER", "Keine Architekturobjekte in der IFC-Datei gefunden.");
            if (m_elementsTotal == 0)
                AfxMessageBox(app::translate("Es wurden keine Architekturobjekte in der IFC-Datei "
                                             "gefunden."),
                              kIfcStoreyStopBox);
        }
        if (storeyStructure == 0) {
            log("MODELLFEHLER", "Keine Geschossstruktur in der IFC-Datei vorhanden.");
            addReport(app::translate("Keine Geschossstruktur in der IFC-Datei vorhanden.").str(),
                      1);
        } else if (!buildStoreyTable()) {
            log("FEHLER", "Geschosstabelle konnte nicht erstellt werden.");
            addReport(app::translate("Es konnte keine Geschosstabelle erstellt werden.").str(), 1);
        }
        if (!m_roomPropertySets.empty()) {
            AfxMessageBox(app::translate("Es wurden Eigenschaften für Räume gefunden. Eine "
                                         "Zuweisung zur Übernahme der Daten ist notwendig."),
                          kIfcStoreyInformationBox);
            // The key keeps its spelling: the translations are looked up by it.
            if (!mapRoomData())
                m_message =
                    app::translate("Die Zuweisung der Raumdaten wurde abgebochen. Die Raumstempel "
                                   "bleiben leer. Ggf. manuell füllen.")
                        .str();
        }
        assignStoreysAndLayers();
    }
    reportAllNotImported();
    return converted;
}

bool CIfcImporter::convertStoreys(int& storeyStructure)
{
    m_buildingHeight = 0.0;
    std::string name;
    std::string elevationText;
    std::string placement;
    std::string relative;
    std::string location;
    std::vector<std::string> coordinates;
    for (const auto& id : m_spatialIds) {
        // The user stops a long import with Escape; what was made so far is kept.
        if ((GetKeyState(kIfcEscapeKey) & 0x8000) != 0) {
            m_message = app::translate("Der IFC-Import wurde abgebrochen.").str();
            return false;
        }
        const std::string text = getEntityText(id);
        name.clear();
        getTextArgument(name, text, 3);
        if (name == "$")
            name.clear();
        const auto contained = m_containedElements.find(id);
        if (contained == m_containedElements.end())
            continue;
        m_elementsTotal += static_cast<int>(contained->second.size());

        const bool isStorey = getTypeOfText(text) == "IFCBUILDINGSTOREY";
        double elevation = 0.0;
        if (isStorey) {
            storeyStructure = 1;
            elevationText.clear();
            getTextArgument(elevationText, text, 10);
            const bool known = ifcIsNumber(elevationText);
            elevation = known ? stepToDouble(elevationText) : 0.0;
            // The storey's own placement decides where it differs from its elevation attribute.
            if (m_reader.getArgument(placement, text, 6) &&
                m_reader.getArgument(relative, placement, 2) &&
                m_reader.getArgument(location, relative, 1) &&
                m_reader.getArgumentList(coordinates, location, 1) >= 2) {
                const double z = coordinates.size() > 2 ? stepToDouble(coordinates[2]) : 0.0;
                if (!known || z != elevation)
                    elevation = z;
            }
            elevation = recordStorey(elevation / m_lengthScale, name);
        }
        if (!convertElements(contained->second, name, 0) && isStorey) {
            const std::string message = ifcFormatText(
                "Objekte auf Geschoss \"%s\" konnten nicht importiert werden.", name.c_str());
            log("FEHLER", message);
            addReport(ifcFormatText(app::translate("Objekte auf Geschoss \"%s\" konnten "
                                                   "nicht importiert werden.")
                                        .GetString(),
                                    name.c_str()),
                      0);
            m_storeyNameByElevation.erase(elevation);
            if (!m_storeyElevations.empty())
                m_storeyElevations.pop_back();
        }
    }
    return finishStoreyElevations();
}

double CIfcImporter::recordStorey(double elevation, const std::string& name)
{
    elevation = ifcRoundTo(elevation, 100.0);
    m_storeyElevations.push_back(elevation);
    m_storeyNameByElevation[elevation] = name;
    m_storeyElevationByName[name] = elevation;
    return elevation;
}

void CIfcImporter::noteWall(double baseElevation, double height, double length)
{
    // A short wall (a parapet piece, a chimney) does not make the building taller.
    const double top = baseElevation + height;
    if (top > m_buildingHeight && length > 500.0)
        m_buildingHeight = top;
    const double rounded = ifcRoundTo(height, 10.0);
    double& tallest = m_tallestWall[ifcRoundTo(baseElevation, 10.0)];
    tallest = std::max(tallest, rounded);
}

bool CIfcImporter::finishStoreyElevations()
{
    const auto& wallsLeft = m_notImported[kWalls];
    if (!wallsLeft.empty() && static_cast<int>(wallsLeft.size()) == m_wallsSeen) {
        m_message =
            app::translate("Keinerlei Wände konnten importiert werden. Import abgebrochen.").str();
        return false;
    }
    if (m_buildingHeight <= 0.0) {
        log("FEHLER", "Gebäudehöhe konnte nicht bestimmt werden");
        addReport(app::translate("Gebäudehöhe konnte nicht bestimmt werden").str(), 0);
        // Without a known top no storey above the lowest may end at 0: the top would sort in
        // among the storeys and give them wrong names and heights. The highest storey then has
        // no top and gets no record.
        return true;
    }
    std::erase_if(m_storeyElevations,
                  [this](double elevation) { return elevation >= m_buildingHeight; });
    m_storeyElevations.push_back(m_buildingHeight);
    return true;
}

bool CIfcImporter::convertElements(const std::vector<std::string>& ids,
                                   const std::string& storeyName, int asCurtainWallParts)
{
    (void)storeyName;
    std::size_t skipped = 0;
    std::string predefined;
    for (const auto& id : ids) {
        const std::string text = getEntityText(id);
        const std::string_view type = getTypeOfText(text);
        if (type == "IFCWALLSTANDARDCASE" || type == "IFCWALL") {
            // Walls, roofs, spaces, curtain walls and the bodies of plates and proxies are made
            // by their conversion stages; until a stage is there its elements are neither made
            // nor reported as failed.
            ++m_wallsSeen;
        } else if (type == "IFCDOOR" || type == "IFCWINDOW" || type == "IFCOPENINGELEMENT") {
            // Imported with the wall they sit in.
            --m_elementsTotal;
        } else if (type == "IFCROOF" || type == "IFCSPACE" || type == "IFCCURTAINWALL") {
        } else if (type == "IFCSLAB") {
            predefined.clear();
            getTextArgument(predefined, text, 9);
            if (predefined != ".ROOF.") {
                addNotImported(kSetAside, id);
                ++skipped;
            }
        } else if ((type == "IFCPLATE" || type == "IFCMEMBER" ||
                    type == "IFCBUILDINGELEMENTPROXY") &&
                   (m_obstacleFlag != 0 || asCurtainWallParts != 0)) {
        } else {
            if (type == "IFCCOLUMN")
                addNotImported(kColumns, id);
            else if (type == "IFCBEAM")
                addNotImported(kBeams, id);
            else if (type == "IFCMEMBER")
                addNotImported(kMembers, id);
            else if (type == "IFCRAMP")
                addNotImported(kRamps, id);
            ++skipped;
        }
    }
    const auto wallsLeft = static_cast<int>(m_notImported[kWalls].size());
    return skipped != ids.size() && !(wallsLeft > 0 && wallsLeft == m_wallsSeen);
}

bool CIfcImporter::buildStoreyTable()
{
    if (!m_database)
        return false;
    if (!m_settings)
        m_settings = std::make_unique<TARVEXVARS>(m_database.get());
    if (m_storeyElevations.size() < 2) {
        log("WARNUNG", "Keine Geschosstabelle erstellt.");
        addReport(app::translate("Es konnte keine Geschosstabelle erstellt werden.").str(), 1);
        return false;
    }
    std::vector<double> elevations = m_storeyElevations;
    std::sort(elevations.begin(), elevations.end());
    const tvxGeschossManager& storeys = tvxGeschossManager::instance();
    host::db::Database* db = m_database.get();
    bool groundFound = false;
    for (std::size_t i = 0; i + 1 < elevations.size(); ++i) {
        const double e = elevations[i];
        const double d = elevations[i + 1];
        const double p = i == 0 ? -std::numeric_limits<double>::max() : elevations[i - 1];
        const auto named = m_storeyNameByElevation.find(e);
        if (named == m_storeyNameByElevation.end())
            continue;
        const int height = static_cast<int>(d - e);
        int slab = 0;
        if (const auto wall = m_tallestWall.find(e); wall != m_tallestWall.end())
            slab = static_cast<int>(height - wall->second);
        if (slab < 0) {
            slab = kIfcFallbackSlab;
            const char* format = "Deckendicke für Geschoss \"%s\" konnte nicht bestimmt werden. "
                                 "Wurde auf %i mm gesetzt.";
            log("WARNUNG", ifcFormatText(format, named->second.c_str(), kIfcFallbackSlab));
            addReport(ifcFormatText(app::translate(format).GetString(), named->second.c_str(),
                                    kIfcFallbackSlab),
                      1);
        }
        if (!groundFound && p <= 0.0 && d > 0.0) {
            groundFound = true;
            m_settings->make_set("ERDGESCHOSSHOEHE", e, 0);
        }
        const int number = static_cast<int>(i);
        CString name;
        name.Format("%s%02i", app::translate("@Geschoss@G").GetString(), number);
        // The records of this framework keep their elevation beside the height, so a storey
        // below zero keeps a positive height; its top is its elevation plus its height.
        std::optional<tvxGeschossRecord> record = storeys.getAtNummer(number, db);
        if (record) {
            record->designation = name;
            record->elevation = e;
            record->height = height;
            record->floorBuildUp = 0.0;
            record->suspendedCeiling = 0.0;
            record->slabThickness = slab;
            (void)storeys.updateRec(*record, db);
        } else {
            tvxGeschossRecord fresh;
            fresh.layerKey.Format("G%02i", number);
            fresh.dictKey = fresh.layerKey;
            fresh.designation = name;
            fresh.number = number;
            fresh.elevation = e;
            fresh.height = height;
            fresh.slabThickness = slab;
            (void)storeys.appendRec(fresh, db);
        }
    }
    if (!groundFound) {
        AfxMessageBox(
            app::translate("Lage des Erdgeschosses konnte nicht gefunden werden. Unterstes "
                           "Geschoss wird als Erdgeschoss gesetzt. Bitte Geschosstabelle prüfen."),
            kIfcStoreyExclamationBox);
        log("WARNUNG",
            "EG-Elevation nicht gefunden. Unterstes Geschoss als EG gesetzt. Geschosstabelle "
            "prüfen.");
        m_settings->make_set("ERDGESCHOSSHOEHE", elevations.front(), 0);
    }
    return true;
}

bool CIfcImporter::mapRoomData()
{
    // Mapping the spaces' properties onto the room data asks the user in the mapping dialog,
    // which comes with the room-data stage; until then no mapping is made and the room labels
    // stay empty, as the run's message then tells.
    return false;
}

void CIfcImporter::assignStoreysAndLayers()
{
    // The objects the conversion stages make are put on their storeys' layers here; the stages
    // that make walls, openings and contours are not there yet, so model space holds none.
}

void CIfcImporter::reportAllNotImported()
{
    static constexpr std::pair<NotImportedKind, const char*> reported[] = {
        {kWalls, "IFCWALL/IFCWALLSTANDARDCASE"},
        {kRoofsAndSlabs, "IFCROOF/IFCSLAB"},
        {kSpaces, "IFCSPACE"},
        {kOpenings, "IFCOPENING"},
        {kWindows, "IFCWINDOW"},
        {kDoors, "IFCDOOR"},
        {kCurtainWalls, "IFCCURTAINWALL"},
        {kBeams, "IFCBEAM"},
        {kMembers, "IFCMEMBER"},
        {kColumns, "IFCCOLUMN"},
    };
    for (const auto& [kind, label] : reported)
        reportNotImported(m_notImported[kind], label);
}

} // namespace housedesk::ifc
