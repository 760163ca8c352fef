// The model of the IFC file into the new drawing, storey by storey: the storeys met with their
// elevations, the elements each storey contains, the checks of the model, the storey table of the
// drawing, the room data and the report of what was left out.
#include "housedesk/app/ModuleGlobals.h"
#include "housedesk/building/RoomData.h"
#include "housedesk/building/RoomLabelInsert.h"
#include "housedesk/building/SharedOperations.h"
#include "housedesk/ifc/CDlgRoomDataMapping.h"
#include "housedesk/ifc/CIfcImporter.h"
#include "housedesk/ifc/IfcElements.h"
#include "housedesk/ifc/IfcLengthScale.h"

#include "platform/archlink/AecDbCurtainWall.h"
#include "platform/archlink/AecDbOpening.h"
#include "platform/archlink/AecDbWall.h"
#include "platform/buildrec/tvxDbContourArea.h"
#include "platform/cadkitarx/BlockInsert.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/cadkitdb/tvxFlaecheMitPunkten.h"
#include "platform/frame3d/StoreyEdits.h"
#include "platform/frame3d/tvxFrameworkManager.h"
#include "platform/frame3d/tvxLayerPartManagers.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/PolyFaceMesh.h"
#include "platform/mfc/CWnd.h"
#include "platform/win/WinInput.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <limits>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace housedesk::ifc {

using host::geom::Matrix3d;
using host::geom::Point3d;

namespace {

constexpr UINT kIfcStoreyStopBox = 0x10;
constexpr UINT kIfcStoreyExclamationBox = 0x30;
constexpr UINT kIfcStoreyInformationBox = 0x40;
constexpr int kIfcEscapeKey = 27;
// How deep roofs of roofs and curtain walls of curtain walls are followed.
constexpr int kIfcMaxConvertDepth = 32;
// A slab thickness that cannot be right is replaced by this one (mm).
constexpr int kIfcFallbackSlab = 200;
// The height of a storey whose top nothing tells, when no other storey or record does (mm): the
// storey height of the framework's shipped storeys.
constexpr double kIfcDefaultStoreyHeight = 2750.0;
// Elevations closer than this (mm) are one: a storey's elevation is kept to two decimals.
constexpr double kSameLevel = 0.005;

double ifcRoundTo(double value, double steps)
{
    return std::floor(value * steps + 0.5) / steps;
}

// A storey's elevation as the import keeps it: millimetres to two decimals.
double storeyLevel(double millimetres)
{
    return ifcRoundTo(millimetres, 100.0);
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

// A length of the storey table as the whole number its records keep: nothing when the value is
// no number or does not fit, which the conversion to an int would not survive.
std::optional<int> ifcWholeNumber(double value)
{
    if (!std::isfinite(value) ||
        value <= static_cast<double>(std::numeric_limits<int>::min()) - 1.0 ||
        value >= static_cast<double>(std::numeric_limits<int>::max()) + 1.0)
        return std::nullopt;
    return static_cast<int>(value);
}

// The list an element of the file goes on when it is left out; kNotImportedKinds for a kind
// that has no list of its own.
CIfcImporter::NotImportedKind ifcLeftOutKind(std::string_view type, std::string_view text)
{
    if (type == "IFCWALL" || type == "IFCWALLSTANDARDCASE")
        return CIfcImporter::kWalls;
    if (type == "IFCROOF")
        return CIfcImporter::kRoofsAndSlabs;
    if (type == "IFCSLAB") {
        std::string predefined;
        getTextArgument(predefined, text, 9);
        return predefined == ".ROOF." ? CIfcImporter::kRoofsAndSlabs : CIfcImporter::kSetAside;
    }
    static constexpr std::pair<std::string_view, CIfcImporter::NotImportedKind> kinds[] = {
        {"IFCSPACE", CIfcImporter::kSpaces},   {"IFCWINDOW", CIfcImporter::kWindows},
        {"IFCDOOR", CIfcImporter::kDoors},     {"IFCOPENINGELEMENT", CIfcImporter::kOpenings},
        {"IFCCOLUMN", CIfcImporter::kColumns}, {"IFCCURTAINWALL", CIfcImporter::kCurtainWalls},
        {"IFCBEAM", CIfcImporter::kBeams},     {"IFCMEMBER", CIfcImporter::kMembers},
        {"IFCRAMP", CIfcImporter::kRamps},
    };
    for (const auto& [name, kind] : kinds)
        if (type == name)
            return kind;
    return CIfcImporter::kNotImportedKinds;
}

// A storey's name in the table: its name in the file, without control characters and at most
// as long as a storey name may be; a storey without a name is called by its place ("G03"); a
// name another storey of the table has already gets its count ("Geschoss (2)").
// The names of the table's storeys in capitals, and for each name of the file the count its
// next namesake gets.
struct IfcStoreyNames {
    std::unordered_set<std::string> taken;
    std::unordered_map<std::string, int> nextCount;
};

CString ifcStoreyTableName(const std::string& fileName, int index, IfcStoreyNames& names)
{
    constexpr std::size_t kLongest = 64;
    std::string name;
    for (const char c : fileName)
        name += static_cast<unsigned char>(c) < 0x20 ? ' ' : c;
    const auto first = name.find_first_not_of(' ');
    name = first == std::string::npos ? std::string() : name.substr(first);
    if (name.size() > kLongest) {
        // Cut before a character's continuation bytes, so that the name stays whole text.
        std::size_t cut = kLongest;
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80)
            --cut;
        name.resize(cut);
    }
    while (!name.empty() && name.back() == ' ')
        name.pop_back();
    if (name.empty()) {
        CString placed;
        placed.Format("%s%02i", app::translate("@Geschoss@G").GetString(), index);
        name = placed.str();
    }
    auto upper = [](std::string text) {
        for (char& c : text)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return text;
    };
    std::string unique = name;
    int& count = names.nextCount.try_emplace(upper(name), 2).first->second;
    while (!names.taken.insert(upper(unique)).second)
        unique = name + " (" + std::to_string(count++) + ")";
    return CString(unique);
}

} // namespace

void CIfcImporter::addNotImported(NotImportedKind kind, const std::string& id)
{
    m_notImported[kind].push_back(id);
}

void CIfcImporter::leaveOut(const std::string& id)
{
    // Each element once: the same door is met in its storey and in its wall's opening, and a
    // file may make an element a part of itself.
    if (id.empty() || id == "$" || !m_leftOut.insert(id).second)
        return;
    const std::string text = getEntityText(id);
    const std::string_view type = getTypeOfText(text);
    if (const NotImportedKind kind = ifcLeftOutKind(type, text); kind != kNotImportedKinds)
        addNotImported(kind, id);
    else
        m_otherNotImported[type.empty() ? std::string("?") : std::string(type)].push_back(id);
    if (const auto openings = m_elementOpenings.find(id); openings != m_elementOpenings.end()) {
        std::string filling;
        for (const auto& entry : openings->second) {
            const auto filled = m_fillingOpening.find(entry);
            if (filled == m_fillingOpening.end()) {
                leaveOut(entry);
                continue;
            }
            // The entry is the relation that fills the opening: the opening and its filling.
            leaveOut(filled->second);
            filling.clear();
            if (getTextArgument(filling, getEntityText(entry), 6))
                leaveOut(filling);
        }
    }
    if (const auto parts = m_elementParts.find(id); parts != m_elementParts.end())
        for (const auto& part : parts->second)
            leaveOut(part);
}

void CIfcImporter::leaveOutElementsOutsideTheStoreys()
{
    // What the spatial structure reaches: the elements its storeys, building and site contain,
    // with their openings, fillings and parts.
    std::unordered_set<std::string> reached;
    std::string filling;
    for (const auto& [spatial, ids] : m_containedElements)
        for (const auto& id : ids) {
            reached.insert(id);
            if (const auto openings = m_elementOpenings.find(id);
                openings != m_elementOpenings.end())
                for (const auto& entry : openings->second) {
                    reached.insert(entry);
                    if (const auto filled = m_fillingOpening.find(entry);
                        filled != m_fillingOpening.end()) {
                        reached.insert(filled->second);
                        filling.clear();
                        if (getTextArgument(filling, getEntityText(entry), 6))
                            reached.insert(filling);
                    }
                }
            if (const auto parts = m_elementParts.find(id); parts != m_elementParts.end())
                reached.insert(parts->second.begin(), parts->second.end());
        }
    // Building elements and spaces it does not reach (a space that stands for a storey, a
    // member of no storey) are in the file all the same.
    static constexpr std::string_view kinds[] = {
        "IFCWALL",
        "IFCWALLSTANDARDCASE",
        "IFCSPACE",
        "IFCDOOR",
        "IFCWINDOW",
        "IFCOPENINGELEMENT",
        "IFCSLAB",
        "IFCROOF",
        "IFCCOLUMN",
        "IFCBEAM",
        "IFCMEMBER",
        "IFCCURTAINWALL",
        "IFCPLATE",
        "IFCRAMP",
        "IFCSTAIR",
        "IFCSTAIRFLIGHT",
        "IFCRAILING",
        "IFCCOVERING",
        "IFCBUILDINGELEMENTPROXY",
        "IFCFURNISHINGELEMENT",
    };
    for (const IfcEntityText text : m_entities) {
        const std::string_view type = getTypeOfText(text);
        if (std::find(std::begin(kinds), std::end(kinds), type) == std::end(kinds))
            continue;
        const std::string id = getRefOfText(text);
        if (!id.empty() && reached.count(id) == 0 && m_convertedIds.count(id) == 0)
            leaveOut(id);
    }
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
    const std::size_t entitiesBefore =
        m_modelSpace != nullptr ? m_modelSpace->entityIds().size() : 0;
    const bool converted = convertStoreys(storeyStructure);
    // Stopped by the user, the drawing keeps what was made as it is; a conversion that made no
    // wall still puts what it made on its storeys.
    if (converted || !m_stoppedByUser) {
        // Model checks: a model whose storeys hold nothing but what is set aside has nothing to
        // import; the run goes on to report what it left out, and then gives no drawing.
        if (m_elementsTotal == static_cast<int>(m_notImported[kSetAside].size())) {
            m_noArchitecture = true;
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
        } else if (buildStoreyTable()) {
            m_storeyTableBuilt = true;
        } else {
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
                    (m_message.empty() ? std::string() : m_message + "\n") +
                    app::translate("Die Zuweisung der Raumdaten wurde abgebochen. Die Raumstempel "
                                   "bleiben leer. Ggf. manuell füllen.")
                        .str();
        }
        assignStoreysAndLayers();
        (void)makeStoreyOutlines();
    }
    if (m_modelSpace != nullptr)
        m_objectsMade = static_cast<int>(m_modelSpace->entityIds().size() - entitiesBefore);
    leaveOutElementsOutsideTheStoreys();
    reportAllNotImported();
    return converted;
}

bool CIfcImporter::convertStoreys(int& storeyStructure)
{
    m_buildingHeight = 0.0;
    std::string name;
    std::string buildingName;
    // A storey named by several relations (or by one that aggregates it into itself) is one
    // storey: met again, it would enter the table once more and convert its elements again.
    std::unordered_set<std::string> met;
    for (const auto& id : m_spatialIds) {
        if (!met.insert(id).second)
            continue;
        // The user stops a long import with Escape; what was made so far is kept. Every key
        // message waiting is taken, so that keys pressed earlier do not pile up; only Escape
        // stops (a key let go, or another key, does not).
        MSG key;
        bool escape = false;
        while (PeekMessage(&key, nullptr, WM_KEYDOWN, WM_KEYUP, PM_REMOVE) != 0)
            escape = escape || key.wParam == static_cast<WPARAM>(kIfcEscapeKey);
        if (escape) {
            m_stoppedByUser = true;
            m_message = app::translate("Der IFC-Import wurde abgebrochen.").str();
            return false;
        }
        const std::string text = getEntityText(id);
        name.clear();
        getTextArgument(name, text, 3);
        if (name == "$")
            name.clear();
        // Every storey of the file is one of the drawing's, also one that holds nothing: left
        // out, it would make the storey below it reach up to the next one.
        const bool isStorey = getTypeOfText(text) == "IFCBUILDINGSTOREY";
        bool refused = false;
        double level = 0.0;
        if (isStorey) {
            storeyStructure = 1;
            const double elevation = storeyElevationOf(id, text);
            refused = !recordStorey(elevation / m_lengthScale, name, id);
            level = storeyLevel(elevation / m_lengthScale);
        }
        // A space the building (or site) aggregates itself, in a file without storeys, is
        // converted as an element of the building it belongs to.
        if (getTypeOfText(text) == "IFCSPACE") {
            ++m_elementsTotal;
            (void)convertElements({id}, buildingName, 0);
            continue;
        }
        if (!isStorey)
            buildingName = name;
        const auto contained = m_containedElements.find(id);
        if (contained == m_containedElements.end())
            continue;
        m_elementsTotal += static_cast<int>(contained->second.size());
        // A storey the table cannot hold takes what it holds with it: put on another storey, its
        // rooms would lie over that storey's rooms.
        if (refused) {
            leaveOutRefusedStorey(name.empty() ? id : name, contained->second);
            continue;
        }
        // What the storey's elements become belongs to the storey: its layers are found by the
        // storey, not by the height an object happens to stand at (a roof on the walls' tops
        // stands at the storey's top, where the storey above would begin). Model space keeps its
        // objects in the order they were appended: the storey's are those after `before`.
        const std::size_t before =
            m_modelSpace != nullptr ? m_modelSpace->allEntityIds().size() : 0;
        const bool convertedAny = convertElements(contained->second, name, 0);
        if (isStorey && m_modelSpace != nullptr) {
            const std::vector<ObjectId>& all = m_modelSpace->allEntityIds();
            for (std::size_t i = before; i < all.size(); ++i)
                if (!all[i].isErased())
                    m_containingStorey.emplace(all[i], level);
        }
        // A storey of which nothing could be made keeps its place in the table all the same:
        // the storeys around it keep their heights.
        if (!convertedAny && isStorey) {
            const std::string message = ifcFormatText(
                "Objekte auf Geschoss \"%s\" konnten nicht importiert werden.", name.c_str());
            log("FEHLER", message);
            addReport(ifcFormatText(app::translate("Objekte auf Geschoss \"%s\" konnten "
                                                   "nicht importiert werden.")
                                        .GetString(),
                                    name.c_str()),
                      0);
        }
    }
    return finishStoreyElevations();
}

double CIfcImporter::storeyElevationOf(const std::string& storeyId, const std::string& text) const
{
    // The storey is read in the frame of the walls, rooms and openings it holds (the whole chain
    // of placements, down by the drawing's zero): a storey's level taken from its own placement
    // alone, while what it holds is placed through the site and the building, would leave every
    // wall off its floor when the site or the building stands above 0. The Elevation is given
    // from the building's floor level, the drawing's zero, so it is read in that frame as well.
    std::string value;
    getTextArgument(value, text, 10);
    const bool given = ifcIsNumber(value);
    const double attribute = given ? stepToDouble(value) : 0.0;
    std::string placement;
    Matrix3d world;
    const bool hasPlacement = getTextArgument(placement, text, 6) && placement != "$" &&
                              readLocalPlacementChain(placement, world);
    if (!hasPlacement)
        return attribute;
    const double placed = world.translationPart().z;
    if (!given || storeyLevel(placed / m_lengthScale) == storeyLevel(attribute / m_lengthScale))
        return placed;
    // The two differ: the placement decides, unless the storey's walls and rooms stand at its
    // Elevation by their own placements. A file may leave every storey at the building's origin
    // and give the level in the Elevation and in the elements' placements alone; taken from the
    // placement, its storeys would all lie at one height and become one.
    int atPlacement = 0;
    int atAttribute = 0;
    if (const auto contained = m_containedElements.find(storeyId);
        contained != m_containedElements.end())
        for (const std::string& id : contained->second) {
            const std::string element = getEntityText(id);
            const std::string_view type = getTypeOfText(element);
            if (type != "IFCWALL" && type != "IFCWALLSTANDARDCASE" && type != "IFCSPACE")
                continue;
            if (!getTextArgument(placement, element, 6) || placement == "$" ||
                !readLocalPlacementChain(placement, world))
                continue;
            const double z = world.translationPart().z;
            const double toPlacement = std::abs(z - placed);
            const double toAttribute = std::abs(z - attribute);
            atPlacement += toPlacement < toAttribute ? 1 : 0;
            atAttribute += toAttribute < toPlacement ? 1 : 0;
        }
    return atAttribute > atPlacement ? attribute : placed;
}

bool CIfcImporter::recordStorey(double elevation, const std::string& name, const std::string& ref)
{
    // Checked before anything is made of it: the table keeps heights as whole numbers, and an
    // elevation that is no number would break the order of the maps it goes into.
    if (!std::isfinite(elevation) || std::abs(elevation) > kMaxElevation) {
        char value[64];
        std::snprintf(value, sizeof value, "%g", elevation);
        const std::string shown = name.empty() ? ref : name;
        const char* format = "Die Höhe von Geschoss \"%s\" (%s mm) liegt außerhalb des "
                             "zulässigen Bereichs. Das Geschoss wurde nicht importiert.";
        char text[1024];
        std::snprintf(text, sizeof text, format, shown.c_str(), value);
        log("FEHLER", text);
        std::snprintf(text, sizeof text, app::translate(format).GetString(), shown.c_str(), value);
        addReport(text, 0);
        return false;
    }
    elevation = storeyLevel(elevation);
    m_storeyElevationByName[name] = elevation;
    // Two storeys at one height are one storey of the table, under the first one's name: what
    // the second holds stands on it.
    if (const auto [at, added] = m_storeyNameByElevation.try_emplace(elevation, name); !added) {
        const char* format = "Geschoss \"%s\" liegt auf der Höhe von Geschoss \"%s\" und wird "
                             "mit ihm zusammengefasst.";
        const std::string shown = name.empty() ? ref : name;
        char text[1024];
        std::snprintf(text, sizeof text, format, shown.c_str(), at->second.c_str());
        log("WARNUNG", text);
        std::snprintf(text, sizeof text, app::translate(format).GetString(), shown.c_str(),
                      at->second.c_str());
        addReport(text, 1);
        return true;
    }
    m_storeyElevations.push_back(elevation);
    return true;
}

void CIfcImporter::leaveOutRefusedStorey(const std::string& shownName,
                                         const std::vector<std::string>& ids)
{
    std::map<std::string, int> byType;
    int count = 0;
    const std::size_t wallsBefore = m_notImported[kWalls].size();
    for (const std::string& id : ids) {
        // Never converted later: a space the storey aggregates is met again on its own.
        if (!m_convertedIds.insert(id).second)
            continue;
        const std::string text = getEntityText(id);
        const std::string_view type = getTypeOfText(text);
        ++byType[type.empty() ? std::string("?") : std::string(type)];
        ++count;
        leaveOut(id);
    }
    m_wallsRefused += static_cast<int>(m_notImported[kWalls].size() - wallsBefore);
    if (count == 0)
        return;
    std::string kinds;
    for (const auto& [type, n] : byType)
        kinds += (kinds.empty() ? "" : ", ") + std::to_string(n) + " " + type;
    const char* format = "Mit Geschoss \"%s\" wurden seine %i Objekte nicht importiert: %s.";
    char text[1024];
    std::snprintf(text, sizeof text, format, shownName.c_str(), count, kinds.c_str());
    log("FEHLER", text);
    std::snprintf(text, sizeof text, app::translate(format).GetString(), shownName.c_str(), count,
                  kinds.c_str());
    addReport(text, 0);
}

void CIfcImporter::noteWall(double baseElevation, double height, double length)
{
    // Nothing of a wall that is no number goes into the maps, whose order it would break.
    if (!std::isfinite(baseElevation) || !std::isfinite(height) || !std::isfinite(length))
        return;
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
    // Not one wall made: the conversion counts as stopped, and says so. The storeys are closed
    // all the same, so that what was made (rooms, roofs) still finds its storey.
    // The walls of refused storeys were never met: they do not count here.
    const int wallsLeft = static_cast<int>(m_notImported[kWalls].size()) - m_wallsRefused;
    const bool noWallMade = wallsLeft > 0 && wallsLeft == m_wallsSeen;
    m_noWallMade = noWallMade;
    if (noWallMade)
        m_message =
            app::translate("Keinerlei Wände konnten importiert werden. Import abgebrochen.").str();
    if (m_buildingHeight <= 0.0) {
        log("FEHLER", "Gebäudehöhe konnte nicht bestimmt werden");
        addReport(app::translate("Gebäudehöhe konnte nicht bestimmt werden").str(), 0);
    }
    if (m_storeyElevations.empty()) {
        m_storeyElevations.push_back(std::max(m_buildingHeight, 0.0));
        return !noWallMade;
    }
    // The building's top closes the storeys below it; a storey at or above the top (an empty
    // roof storey, a storey of the file that no wall reaches) is no storey of the building.
    if (m_buildingHeight > 0.0 && m_buildingHeight <= kMaxElevation) {
        std::vector<double> kept;
        for (double elevation : m_storeyElevations) {
            if (elevation < m_buildingHeight) {
                kept.push_back(elevation);
                continue;
            }
            const auto named = m_storeyNameByElevation.find(elevation);
            const std::string name =
                named != m_storeyNameByElevation.end() ? named->second : std::string();
            const int top = static_cast<int>(m_buildingHeight);
            const char* format = "Geschoss \"%s\" liegt auf oder über der Gebäudehöhe von %i mm "
                                 "und wurde nicht in die Geschosstabelle übernommen.";
            log("WARNUNG", ifcFormatText(format, name.c_str(), top));
            addReport(ifcFormatText(app::translate(format).GetString(), name.c_str(), top), 1);
        }
        kept.push_back(m_buildingHeight);
        m_storeyElevations = std::move(kept);
        return !noWallMade;
    }
    // No top known: the highest storey, which must not be lost, gets a height of its own.
    const double highest = *std::max_element(m_storeyElevations.begin(), m_storeyElevations.end());
    double below = -std::numeric_limits<double>::max();
    for (double elevation : m_storeyElevations)
        if (elevation < highest)
            below = std::max(below, elevation);
    double height = below > -std::numeric_limits<double>::max() ? highest - below : 0.0;
    if (height <= 0.0 && m_database) {
        const auto first = tvxGeschossManager::instance().getAtNummer(0, m_database.get());
        if (first && std::isfinite(first->height) && first->height > 0.0 &&
            first->height <= kMaxElevation)
            height = first->height;
    }
    if (height <= 0.0)
        height = kIfcDefaultStoreyHeight;
    m_storeyElevations.push_back(highest + height);
    const auto named = m_storeyNameByElevation.find(highest);
    const std::string name = named != m_storeyNameByElevation.end() ? named->second : std::string();
    const int shownHeight = static_cast<int>(height);
    const char* format = "Die Höhe des obersten Geschosses \"%s\" ist nicht bekannt und wurde "
                         "auf %i mm gesetzt. Bitte Geschosstabelle prüfen.";
    log("WARNUNG", ifcFormatText(format, name.c_str(), shownHeight));
    addReport(ifcFormatText(app::translate(format).GetString(), name.c_str(), shownHeight), 1);
    return !noWallMade;
}

bool CIfcImporter::convertElements(const std::vector<std::string>& ids,
                                   const std::string& storeyName, int asCurtainWallParts)
{
    // A roof made of roofs, a curtain wall of curtain walls: a file may nest them without end.
    if (m_convertDepth >= kIfcMaxConvertDepth) {
        for (const auto& id : ids)
            leaveOut(id);
        return false;
    }
    ++m_convertDepth;
    if (!m_partIdsMade) {
        for (const auto& [whole, parts] : m_elementParts)
            m_partIds.insert(parts.begin(), parts.end());
        m_partIdsMade = true;
    }
    std::size_t skipped = 0;
    for (const auto& id : ids) {
        // Each element once: a file may name one twice, or make a roof a part of itself, and
        // nested repeats would otherwise multiply the work.
        if (!m_convertedIds.insert(id).second)
            continue;
        const std::string text = getEntityText(id);
        const std::string_view type = getTypeOfText(text);
        if (type == "IFCWALL" || type == "IFCWALLSTANDARDCASE") {
            // A wall that is a part of another is made with its whole.
            if (asCurtainWallParts == 0 && m_partIds.count(id) != 0 &&
                m_containedElements.count(id) == 0) {
                --m_elementsTotal;
                continue;
            }
            (void)convertWall(id, text, storeyName);
            continue;
        }
        if (type == "IFCOPENINGELEMENT" ||
            ((type == "IFCDOOR" || type == "IFCWINDOW") && !m_standaloneFillingSet.contains(id))) {
            // Imported with the wall it sits in, or left out with it.
            --m_elementsTotal;
            continue;
        }
        if (type == "IFCWINDOW" || type == "IFCDOOR") {
            // Neither translated: the texts are the file's own words for what it holds.
            if (type == "IFCWINDOW")
                addReport("IFC-Datei enthält freistehende Fenster. Diese können bisher nicht "
                          "importiert werden.",
                          0);
            else
                addReport("IFC-Datei enthält freistehende Türen. Diese können bisher nicht "
                          "importiert werden.",
                          0);
            leaveOut(id);
            continue;
        }
        if (type == "IFCROOF") {
            (void)convertRoof(id, storeyName);
            continue;
        }
        if (type == "IFCSLAB") {
            std::string predefined;
            getTextArgument(predefined, text, 9);
            if (predefined == ".ROOF.") {
                (void)convertRoof(id, storeyName);
            } else {
                leaveOut(id);
                ++skipped;
            }
            continue;
        }
        if (type == "IFCSPACE") {
            (void)convertSpace(id, storeyName);
            continue;
        }
        if (type == "IFCCURTAINWALL") {
            convertCurtainWall(id, text, storeyName);
            continue;
        }
        const bool obstacleKind = type == "IFCPLATE" || type == "IFCMEMBER";
        const bool proxyKind = type == "IFCBUILDINGELEMENTPROXY";
        if ((obstacleKind || proxyKind) && (m_obstacleFlag != 0 || asCurtainWallParts != 0)) {
            Matrix3d placement;
            const ObjectId made = elementBody(id, placement, proxyKind && asCurtainWallParts == 0);
            if (made.isNull()) {
                leaveOut(id);
            } else {
                if (asCurtainWallParts != 0) {
                    m_curtainParts.push_back(made);
                    m_curtainPartMatrices.push_back(placement);
                } else if (proxyKind) {
                    addReport(app::translate("Proxyelement erstellt.").str(), 2);
                }
            }
            continue;
        }
        // Columns, beams, stairs and every other kind: a body of their own only as an obstacle,
        // and on the list of their kind in every case.
        if (m_obstacleFlag != 0) {
            Matrix3d placement;
            if (!elementBody(id, placement, true).isNull())
                addReport(app::translate("Proxyelement erstellt.").str(), 2);
        }
        leaveOut(id);
        ++skipped;
    }
    --m_convertDepth;
    const int wallsLeft = static_cast<int>(m_notImported[kWalls].size()) - m_wallsRefused;
    return skipped != ids.size() && !(wallsLeft > 0 && wallsLeft == m_wallsSeen);
}

bool CIfcImporter::convertWall(const std::string& id, const std::string& text,
                               const std::string& storeyName)
{
    ++m_wallsSeen;
    std::string globalId;
    std::string name;
    std::string placement;
    std::string representation;
    m_reader.readProductArgs(text, globalId, name, placement, representation);
    IfcWall wall(text, id, globalId, name, placement, representation, 0);
    if (const auto parts = m_elementParts.find(id); parts != m_elementParts.end())
        wall.partReferences = parts->second;
    ObjectId host;
    if (prepareWall(wall)) {
        if (const auto openings = m_elementOpenings.find(id); openings != m_elementOpenings.end())
            wall.openingRelations = openings->second;
        if (!wall.openingRelations.empty())
            collectWallOpenings(wall);
        host = createHostWall(&wall);
        insertCollectedFillings(host, wall);
    }
    if (host.isNull()) {
        // With its openings and their fillings: nothing of it is in the drawing.
        leaveOut(id);
        return false;
    }
    AecDbWall made;
    if (!made.open(host))
        return true;
    const double base = made.startPoint().z;
    const double height = made.baseHeight();
    noteWall(base, height, made.length());
    // A wall the check moves to the storey below goes on that storey's layers, not on those of
    // the storey that contains it.
    const std::string storey = checkWallStorey(base, height, storeyName, wall.getRef(), host);
    if (storey != storeyName)
        if (const auto moved = m_storeyElevationByName.find(storey);
            moved != m_storeyElevationByName.end())
            m_containingStorey[host] = moved->second;
    return true;
}

void CIfcImporter::convertCurtainWall(const std::string& id, const std::string& text,
                                      const std::string& storeyName)
{
    // The parts of an enclosing curtain wall wait while this one collects its own.
    std::vector<ObjectId> outerParts;
    std::vector<Matrix3d> outerMatrices;
    outerParts.swap(m_curtainParts);
    outerMatrices.swap(m_curtainPartMatrices);
    std::string globalId;
    std::string name;
    std::string placement;
    std::string representation;
    m_reader.readProductArgs(text, globalId, name, placement, representation);
    IfcCurtainWall wall(text, id, globalId, name, placement, representation);
    wall.modelSpace = m_modelSpace;
    if (const auto parts = m_elementParts.find(id); parts != m_elementParts.end())
        wall.partReferences = parts->second;
    Matrix3d local;
    Matrix3d absolute;
    if (m_reader.readLocalPlacement(placement, local, absolute)) {
        wall.relativePlacement = local;
        wall.setPlacement(absolute);
    }
    std::unique_ptr<host::geom::Curve3d> axis;
    if (m_reader.readAxisCurve(representation, axis))
        wall.representationAxis = std::move(axis);
    bool noBody = false;
    (void)curtainWallBody(wall, noBody);
    if (!wall.partReferences.empty()) {
        (void)convertElements(wall.partReferences, storeyName, 1);
        wall.bodySolids.insert(wall.bodySolids.end(), m_curtainParts.begin(), m_curtainParts.end());
        wall.appendPlacements(m_curtainPartMatrices);
    }
    m_curtainParts.swap(outerParts);
    m_curtainPartMatrices.swap(outerMatrices);
    ObjectId host;
    const bool body = wall.createBodySolid();
    if (body)
        host = createHostCurtainWall(wall);
    if (!body || host.isNull()) {
        if (host.isNull()) {
            leaveOut(id);
            Point3d at = wall.referencePoint;
            ifc::lengthScale(*this, at);
            addReport(app::translate("Fassadenwand konnte nicht importiert werden. Ggf. manuell "
                                     "ergänzen.")
                          .str(),
                      0, at.x, at.y, at.z);
        } else {
            addReport("Bei der Erstellung der Fassadenwand kam es zu Fehlern. Bitte die "
                      "Abmessungen prüfen.",
                      0);
        }
    }
}

bool CIfcImporter::convertSpace(const std::string& id, const std::string& storeyName)
{
    std::vector<IfcObjFace> outer;
    std::vector<IfcObjFace> inner;
    ObjectId contour;
    if (spaceFaces(id, outer, inner) && !outer.empty())
        contour = createRoomContour(outer.front(), inner);
    if (contour.isNull()) {
        leaveOut(id);
        return false;
    }
    // The room's floor names its storey, where no storey of the file lies there already.
    Point3d first = outer.front().points.front();
    ifc::lengthScale(*this, first);
    if (std::isfinite(first.z))
        m_storeyNameByElevation.emplace(storeyLevel(first.z), storeyName);
    std::vector<ifcPropertySet> sets;
    (void)roomPropertySets(id, sets);
    if (!sets.empty()) {
        keepRoomPropertySets(contour, std::move(sets));
    } else {
        log("WARNUNG",
            "Keine Eigenschaften für Space " + id + " gefunden. Raumstempel bleibt leer.");
        addReport(
            app::translate("Keine Eigenschaften für Raum gefunden. Raumstempel bleibt leer.").str(),
            1);
    }
    return true;
}

bool CIfcImporter::convertRoof(const std::string& id, const std::string& storeyName)
{
    std::vector<IfcObjFace> outer;
    std::vector<IfcObjFace> inner;
    bool made = false;
    if (roofFaces(id, storeyName, outer, inner)) {
        made = outer.empty(); // a roof of slabs: they were converted themselves
        for (const IfcObjFace& face : outer)
            made = !createRoofContour(face, inner).isNull() || made;
    }
    if (!made) {
        leaveOut(id);
        return false;
    }
    // Its openings are holes of the contour; what fills them (a roof window) is not made.
    if (const auto openings = m_elementOpenings.find(id); openings != m_elementOpenings.end()) {
        std::string filling;
        for (const std::string& entry : openings->second)
            if (m_fillingOpening.count(entry) != 0 &&
                getTextArgument(filling, getEntityText(entry), 6))
                leaveOut(filling);
    }
    return true;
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

    // The ground floor: the first storey whose floor lies at or below 0 and whose top lies above
    // it, else the lowest. The storeys are numbered from it, as the framework numbers them: the
    // ground floor 0, the basements below it negative.
    std::size_t ground = elevations.size();
    for (std::size_t i = 0; i + 1 < elevations.size() && ground == elevations.size(); ++i) {
        const double p = i == 0 ? -std::numeric_limits<double>::max() : elevations[i - 1];
        if (p <= 0.0 && elevations[i + 1] > 0.0)
            ground = i;
    }
    const bool groundFound = ground < elevations.size();
    if (!groundFound)
        ground = 0;
    m_settings->make_set("ERDGESCHOSSHOEHE", elevations[ground], 0);

    // The template's storeys go: the file's alone make the table, each keyed by its height, so
    // that no template storey overlaps them or lends its key to a storey at another height.
    for (const tvxGeschossRecord& record : storeys.getAll(db))
        (void)storeys.eraseRec(record.dictKey, db);
    frame3d::StoreyKeyMaker keys(tvxFrameworkManager::instance().getLayerKeyWidth('E', db));
    IfcStoreyNames names;
    CString groundKey;
    CString firstKey;
    for (std::size_t i = 0; i + 1 < elevations.size(); ++i) {
        const double e = elevations[i];
        const double d = elevations[i + 1];
        const auto named = m_storeyNameByElevation.find(e);
        if (named == m_storeyNameByElevation.end())
            continue;
        // The elevations were checked when they were met; the difference is checked all the
        // same before it becomes a whole number.
        const std::optional<int> whole = ifcWholeNumber(d - e);
        if (!whole)
            continue;
        const int height = *whole;
        // A storey not a millimetre high is none: what stands there belongs to the one below.
        if (height <= 0) {
            const char* format = "Geschoss \"%s\" ist weniger als 1 mm hoch und wurde nicht in "
                                 "die Geschosstabelle übernommen.";
            log("WARNUNG", ifcFormatText(format, named->second.c_str()));
            addReport(ifcFormatText(app::translate(format).GetString(), named->second.c_str()), 1);
            continue;
        }
        int slab = 0;
        if (const auto wall = m_tallestWall.find(e); wall != m_tallestWall.end())
            slab = ifcWholeNumber(height - wall->second).value_or(-1);
        if (slab < 0) {
            slab = kIfcFallbackSlab;
            const char* format = "Deckendicke für Geschoss \"%s\" konnte nicht bestimmt werden. "
                                 "Wurde auf %i mm gesetzt.";
            log("WARNUNG", ifcFormatText(format, named->second.c_str(), kIfcFallbackSlab));
            addReport(ifcFormatText(app::translate(format).GetString(), named->second.c_str(),
                                    kIfcFallbackSlab),
                      1);
        }
        const int number = static_cast<int>(i) - static_cast<int>(ground);
        tvxGeschossRecord record;
        record.dictKey = record.layerKey = keys.forNumber(number);
        record.designation = ifcStoreyTableName(named->second, static_cast<int>(i), names);
        record.number = number;
        record.elevation = e;
        record.height = height;
        record.slabThickness = slab;
        record.inUse = true;
        if (!storeys.appendRec(record, db).ok())
            continue;
        m_storeyKeyByName[named->second] = record.dictKey;
        if (firstKey.IsEmpty())
            firstKey = record.dictKey;
        if (i == ground)
            groundKey = record.dictKey;
    }
    // New work in the drawing goes to its ground floor.
    if (!groundKey.IsEmpty() || !firstKey.IsEmpty())
        (void)storeys.setActSelection(groundKey.IsEmpty() ? firstKey : groundKey, db);
    indexStoreys();
    if (!groundFound) {
        AfxMessageBox(
            app::translate("Lage des Erdgeschosses konnte nicht gefunden werden. Unterstes "
                           "Geschoss wird als Erdgeschoss gesetzt. Bitte Geschosstabelle prüfen."),
            kIfcStoreyExclamationBox);
        log("WARNUNG",
            "EG-Elevation nicht gefunden. Unterstes Geschoss als EG gesetzt. Geschosstabelle "
            "prüfen.");
    }
    return true;
}

void CIfcImporter::indexStoreys()
{
    m_storeysByHeight = frame3d::storeysByHeight(m_database.get());
    // The last elevation is the building's top.
    m_sortedStoreyElevations.clear();
    if (!m_storeyElevations.empty())
        m_sortedStoreyElevations.assign(m_storeyElevations.begin(),
                                        std::prev(m_storeyElevations.end()));
    std::sort(m_sortedStoreyElevations.begin(), m_sortedStoreyElevations.end());
}

bool CIfcImporter::mapRoomData()
{
    return runRoomDataMapping();
}

bool CIfcImporter::runRoomDataMapping()
{
    if (!m_database || !m_settings)
        return false;
    CDlgRoomDataMapping dialog;
    declarePropertySets(dialog);
    dialog.m_database = m_database.get();
    if (dialog.DoModal() != IDOK)
        return false;
    CString text;
    dialog.WriteMapping(text, 0);
    m_settings->make_set("RoomDataMapping", text, 0);
    return true;
}

namespace {

// A number as the file writes it ("20.", "2.15E3"); none for anything else.
std::optional<double> ifcMappedNumber(const std::string& text)
{
    double value = 0.0;
    const char* end = text.data() + text.size();
    const auto [rest, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || rest != end || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace

void CIfcImporter::applyRoomDataMapping(host::db::ObjectId roomContour)
{
    tvxDbContourArea contour;
    if (!m_settings || !contour.open(roomContour) || contour.getLabelId().isNull())
        return;
    const host::db::ObjectId labelId = contour.getLabelId();
    host::db::ObjectPtr<host::db::BlockReference> label(labelId, host::db::OpenMode::ForWrite);
    if (!label)
        return;
    const auto sets = m_roomPropertySets.find(roomContour);
    if (sets == m_roomPropertySets.end())
        return;
    // The stored mapping, read as the dialog reads it.
    CDlgRoomDataMapping mapping;
    if (!mapping.ReadMapping(m_settings->getString("RoomDataMapping", 0)))
        return;
    // The room's data as the label keeps it: its attributes, shown as the label shows them
    // ("20°C", "2150 W"), and the room-data record beside them, which keeps a value the label
    // has no attribute for (the shipped label shows no loads).
    building::CRoomData data;
    bool numbers = false;
    for (const tRoomProperty& row : mapping.rows()) {
        CString tag = row.key;
        if (!roomDataTagOf(tag))
            continue;
        const std::string value =
            findPropertyValue(row.property.str(), row.propertySet.str(), sets->second);
        const std::optional<double> number = ifcMappedNumber(value);
        CString text(value);
        if (tag == "RNR") {
            data.m_roomNumber = text;
        } else if (tag == "RNAME") {
            data.m_roomName = text;
        } else if (number && (tag == "TI" || tag == "TIKUEHL")) {
            (tag == "TI" ? data.m_heatingTemp : data.m_coolingTemp) = *number;
            text = building::formatRoomTemperature(*number);
            numbers = true;
        } else if (number) {
            (tag == "RHEATLOAD+" ? data.m_heatingLoad : data.m_coolingLoad) = *number;
            text = building::formatRoomLoad(*number);
            numbers = true;
        }
        (void)building::setBlockAttributeText(*label, tag, text);
    }
    label.close();
    if (numbers)
        (void)m_settings->set(building::kRoomDataKey, data, 4, labelId);
}

namespace {

// The layer parts the pass looks up once: the storey's comes with each object.
struct IfcLayerParts {
    bool complete = false;
    CString trade;
    CString medium;
};

double ifcRoundOne(double value)
{
    return std::floor(value * 10.0 + 0.5) / 10.0;
}

} // namespace

void CIfcImporter::assignStoreysAndLayers()
{
    if (!m_database)
        return;
    host::db::Database* db = m_database.get();
    const bool partsKnown = tvxGewerkeManager::instance().getAtDictkuerzel("A", db).has_value() &&
                            tvxMedienManager::instance().getAtDictkuerzel("$OHNE$", db).has_value();
    const tvxFrameworkManager& framework = tvxFrameworkManager::instance();
    const CString labelFile = building::roomLabelBlockFile();

    // The storeys by height and by key, read once: the pass finds each object's storey without
    // reading the table again.
    indexStoreys();
    std::unordered_map<std::string, std::size_t> storeyByKey;
    for (std::size_t i = 0; i < m_storeysByHeight.size(); ++i) {
        CString key = m_storeysByHeight[i].dictKey;
        key.MakeUpper();
        storeyByKey.emplace(key.str(), i);
    }
    // The storey whose height range holds z; the topmost storey also takes what stands at or
    // above its top (a roof on its walls); none below the lowest.
    const auto storeyAt = [&](double z) -> std::optional<tvxGeschossRecord> {
        auto above =
            std::upper_bound(m_storeysByHeight.begin(), m_storeysByHeight.end(), z,
                             [](double h, const tvxGeschossRecord& r) { return h < r.elevation; });
        if (above == m_storeysByHeight.begin())
            return std::nullopt;
        if (!std::prev(above)->containsHeight(z) && above != m_storeysByHeight.end())
            return std::nullopt;
        return *std::prev(above);
    };
    // The storey of the table the file contains the object in: the one at that storey's
    // elevation (storeys of one height are one storey of the table); none for an object of no
    // storey, or of a storey the table does not hold.
    const auto containingStorey = [&](ObjectId id) -> std::optional<tvxGeschossRecord> {
        const auto contained = m_containingStorey.find(id);
        if (contained == m_containingStorey.end())
            return std::nullopt;
        const auto at = std::lower_bound(
            m_storeysByHeight.begin(), m_storeysByHeight.end(), contained->second - kSameLevel,
            [](const tvxGeschossRecord& r, double z) { return r.elevation < z; });
        if (at == m_storeysByHeight.end() ||
            std::abs(at->elevation - contained->second) > kSameLevel)
            return std::nullopt;
        return *at;
    };

    // Walls, curtain walls and what is anchored in them: the storey that contains the wall,
    // else the storey the file gave their level, else the framework's storey at that level or
    // the one above.
    const auto wallStorey = [&](ObjectId wallId, double z,
                                double height) -> std::optional<tvxGeschossRecord> {
        if (auto contained = containingStorey(wallId))
            return contained;
        if (const auto named = m_storeyNameByElevation.find(z);
            named != m_storeyNameByElevation.end())
            if (const auto key = m_storeyKeyByName.find(named->second);
                key != m_storeyKeyByName.end()) {
                CString upper = key->second;
                upper.MakeUpper();
                if (const auto at = storeyByKey.find(upper.str()); at != storeyByKey.end())
                    return m_storeysByHeight[at->second];
            }
        const std::optional<tvxGeschossRecord> first = storeyAt(z);
        if (!first)
            return std::nullopt;
        return chooseStorey(z, height, *first);
    };

    std::vector<ObjectId> ids;
    if (m_modelSpace != nullptr) {
        ids = m_modelSpace->entityIds();
    } else if (host::db::ObjectPtr<host::db::BlockTableRecord> space(db->modelSpaceId()); space) {
        ids = space->entityIds();
    }
    const std::size_t count = ids.size();
    int reported = 0;
    for (std::size_t index = 0; index < count; ++index) {
        const ObjectId id = ids[index];
        std::optional<tvxGeschossRecord> storey;
        CString component;
        tvxDbContourArea contour;
        bool roomContour = false;
        if (AecDbWall wall; wall.open(id)) {
            storey = wallStorey(id, ifcRoundOne(wall.startPoint().z), wall.baseHeight());
            component = "WÄNDE";
        } else if (AecDbCurtainWallLayout layout; layout.open(id)) {
            storey = wallStorey(id, ifcRoundOne(layout.startPoint().z), layout.baseHeight());
            component = "WÄNDE";
        } else if (const auto kind = AecDbOpeningBase::kindOf(id); kind) {
            AecDbOpeningBase opening;
            AecDbWall anchored;
            if (!opening.open(id) || !opening.anchor() ||
                !anchored.open(opening.anchor()->referenceId()))
                continue;
            storey = wallStorey(anchored.id(), ifcRoundOne(anchored.startPoint().z),
                                anchored.baseHeight());
            component = *kind == AecDbOpeningBase::kDoor      ? "TÜREN"
                        : *kind == AecDbOpeningBase::kOpening ? "DURCHBR"
                                                              : "FENSTER";
        } else if (contour.open(id)) {
            const tvxDbContourArea::EType type = contour.getType();
            if (type == tvxDbContourArea::kStorey)
                continue;
            double z = contour.flaeche().getCenterPoint(false).z;
            z = std::floor(z * 100.0 + 0.5) / 100.0;
            if (type == tvxDbContourArea::kRoom || type == tvxDbContourArea::kShaft) {
                Matrix3d move;
                if (snapToStoreyElevation(z, move)) {
                    addReport(app::translate("Eine/Mehrere Raumkonturen liegen in der IFC-Datei "
                                             "nicht auf der Geschosshöhe. Diese wurden auf die "
                                             "Geschosshöhe verschoben. Bitte ggf. prüfen.")
                                  .str(),
                              2);
                    ++reported;
                    tvxDbContourArea moved;
                    if (moved.open(id)) {
                        tvxFlaecheMitPunkten area = moved.flaeche();
                        area.transformBy(move);
                        const std::vector<tvxFlaecheMitPunkten::Loop>& loops = area.loops();
                        if (!loops.empty()) {
                            moved.setKontur(loops.front());
                            for (std::size_t h = 1; h < loops.size(); ++h)
                                moved.addLoch(loops[h]);
                            (void)moved.write();
                        }
                    }
                    (void)contour.open(id);
                    z = std::floor(contour.flaeche().getCenterPoint(false).z * 100.0 + 0.5) / 100.0;
                }
                component = "RAUMKONT";
                roomContour = type == tvxDbContourArea::kRoom;
            } else {
                component = "DACHKONT";
            }
            storey = containingStorey(id);
            if (!storey)
                storey = storeyAt(z);
        } else {
            host::db::ObjectPtr<host::db::Entity> entity(id);
            if (!entity || dynamic_cast<const host::db::PolyFaceMesh*>(entity.get()) == nullptr)
                continue;
            const auto extents = entity->getGeomExtents();
            if (!extents.ok())
                continue;
            storey = containingStorey(id);
            if (!storey)
                storey = storeyAt(ifcRoundOne(extents->minPoint().z));
            component = "ZEICHNEN";
        }
        if (!storey)
            continue;
        if (roomContour && !labelFile.IsEmpty()) {
            frame3d::LayerNameParts parts;
            frame3d::partOf(parts, frame3d::LayerPart::Geschoss) = storey->dictKey;
            frame3d::partOf(parts, frame3d::LayerPart::Gewerk) = "A";
            frame3d::partOf(parts, frame3d::LayerPart::Komponente) = "RAUMNR";
            frame3d::partOf(parts, frame3d::LayerPart::Medium) = "$OHNE$";
            const tvx::Result<CString> layer = framework.getLayername(parts, true, db);
            // The insertion works on the working drawing: the new one is it while inserting.
            host::db::Database* previous = host::db::workingDatabase();
            host::db::setWorkingDatabase(db);
            const ObjectId block = BlockDefLoad(db, labelFile, CString());
            const ObjectId label =
                block.isNull()
                    ? ObjectId()
                    : TarvexInsert(block, contour.flaeche().getCenterPoint(true), 0.0,
                                   host::geom::Scale3d{100.0, 100.0, 100.0},
                                   host::geom::Vector3d::kZAxis, layer.ok() ? *layer : CString());
            host::db::setWorkingDatabase(previous);
            if (!label.isNull()) {
                tvxDbContourArea labelled;
                if (labelled.open(id)) {
                    labelled.setLabelId(label);
                    (void)labelled.write();
                }
                applyRoomDataMapping(id);
            }
        }
        if (!partsKnown || component.IsEmpty())
            continue;
        frame3d::LayerNameParts parts;
        frame3d::partOf(parts, frame3d::LayerPart::Geschoss) = storey->dictKey;
        frame3d::partOf(parts, frame3d::LayerPart::Gewerk) = "A";
        frame3d::partOf(parts, frame3d::LayerPart::Komponente) = component;
        frame3d::partOf(parts, frame3d::LayerPart::Medium) = "$OHNE$";
        const tvx::Result<CString> layer = framework.getLayername(parts, true, db);
        if (!layer.ok())
            continue;
        host::db::ObjectPtr<host::db::Entity> entity(id, host::db::OpenMode::ForWrite);
        if (entity)
            (void)entity->setLayer(layer->str());
    }
    (void)reported;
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
    // What the lists above do not name is left out all the same: said by its own type name.
    std::map<std::string, std::vector<std::string>> others = m_otherNotImported;
    for (const NotImportedKind kind : {kRamps, kFailedProxies, kSetAside})
        for (const auto& id : m_notImported[kind]) {
            const std::string text = getEntityText(id);
            const std::string_view type = getTypeOfText(text);
            others[type.empty() ? std::string("?") : std::string(type)].push_back(id);
        }
    for (const auto& [type, ids] : others)
        reportNotImported(ids, type);
}

} // namespace housedesk::ifc
