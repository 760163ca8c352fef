// Reading the IFC file into the importer and the project's units.
#include "housedesk/ifc/CIfcImporter.h"

#include <array>
#include <cmath>
#include <fstream>
#include <utility>

namespace housedesk::ifc {
namespace {

// SI prefixes of ISO 10303-41 as powers of ten.
double ifcSiPrefixFactor(std::string_view prefix)
{
    static constexpr std::array<std::pair<std::string_view, double>, 16> prefixes{{
        {".EXA.", 1e18},
        {".PETA.", 1e15},
        {".TERA.", 1e12},
        {".GIGA.", 1e9},
        {".MEGA.", 1e6},
        {".KILO.", 1e3},
        {".HECTO.", 1e2},
        {".DECA.", 1e1},
        {".DECI.", 1e-1},
        {".CENTI.", 1e-2},
        {".MILLI.", 1e-3},
        {".MICRO.", 1e-6},
        {".NANO.", 1e-9},
        {".PICO.", 1e-12},
        {".FEMTO.", 1e-15},
        {".ATTO.", 1e-18},
    }};
    // A unit without a prefix is the bare SI unit, so its factor is 1; callers turn the file's "$"
    // into an empty string first.
    if (prefix.empty())
        return 1.0;
    for (const auto& [name, factor] : prefixes)
        if (name == prefix)
            return factor;
    // Zero marks an unknown prefix: callers store a size only for a factor above zero.
    return 0.0;
}

} // namespace

// The index and the reader are set up even when splitting fails, so the false result is the only
// sign of a broken text.
bool CIfcImporter::loadText(std::string_view fileText, std::string& message)
{
    // readUnitAssignment only replaces entries of the unit types it meets, so units of an earlier
    // text have to be dropped here.
    m_unitTable.clear();
    m_unitMillimetres.clear();
    m_lengthScale = 1.0;
    const bool ok = splitIfcEntities(fileText, m_entities, message);
    // The index holds positions in m_entities, so it is built after the split and must be rebuilt
    // whenever that list changes.
    buildIfcEntityIndex(m_entities, m_index);
    m_reader = IfcStepReader(&m_entities, &m_index, this);
    return ok;
}

bool CIfcImporter::loadFile(const std::string& path, std::string& message)
{
    // Read in one piece into a string of the file's size: a string stream that grows as it reads
    // copied a large model several times over.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    // The file is opened at its end, so tellg gives its size; -1 stands for a file that did not
    // open.
    const std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : -1;
    std::string text;
    if (size > 0) {
        text.resize(static_cast<std::size_t>(size));
        // Reading has to start from the front again, as opening left the position at the end.
        in.seekg(0);
        in.read(text.data(), size);
    }
    // An empty file and a short read count as unreadable too. loadText is not reached then, so the
    // tables of an earlier load stay as they were.
    if (size <= 0 || !in || in.gcount() != size) {
        message = "IFC File not readable";
        return false;
    }
    return loadText(text, message);
}

std::string CIfcImporter::getEntityText(std::string_view ref) const
{
    const auto found = m_index.find(std::string(ref));
    if (found == m_index.end())
        return {};
    return m_entities[static_cast<std::size_t>(found->second)];
}

bool CIfcImporter::readUnitAssignment(std::string_view unitsRef)
{
    if (unitsRef.empty())
        return false;
    std::vector<std::string> units;
    std::string listText;
    // This call decides whether the list can be read; the result of getArgumentList is not
    // checked.
    if (!m_reader.getArgument(listText, unitsRef, 1))
        return false;
    m_reader.getArgumentList(units, unitsRef, 1);
    for (const auto& unit : units) {
        const auto text = m_reader.getEntityText(unit);
        std::string unitType;
        // Both unit tables are keyed by the unit type, so a unit that gives none is skipped.
        if (!m_reader.getArgument(unitType, text, 2) || unitType.empty() || unitType == "$")
            continue;
        const auto kind = getTypeOfText(text);
        if (kind == "IFCSIUNIT") {
            std::string prefix;
            std::string name;
            m_reader.getArgument(prefix, text, 3);
            m_reader.getArgument(name, text, 4);
            if (prefix == "$")
                prefix.clear();
            // Arguments count from 1: IFCSIUNIT(*,.LENGTHUNIT.,.CENTI.,.METRE.) is stored under
            // ".LENGTHUNIT." as ".CENTI..METRE.", with 0.01 * 1000 = 10 millimetres.
            m_unitTable[unitType] = prefix + name;
            const double factor = ifcSiPrefixFactor(prefix);
            // Other units keep only their name. Erasing stops a type listed twice from pairing the
            // later name with the earlier size.
            if (name == ".METRE." && factor > 0.0)
                m_unitMillimetres[unitType] = factor * 1000.0;
            else
                m_unitMillimetres.erase(unitType);
        } else if (kind == "IFCCONVERSIONBASEDUNIT") {
            // Name and size: the measure with unit gives the value of one unit in an SI unit.
            std::string name;
            std::string measure;
            m_reader.getArgument(name, text, 3);
            m_reader.getArgument(measure, text, 4);
            m_unitTable[unitType] = name;
            // Erased before the measure is read, so that any failure below leaves a name without a
            // size, which setLengthScale reports for the length unit.
            m_unitMillimetres.erase(unitType);
            std::string value;
            std::string siUnit;
            std::string prefix;
            std::string siName;
            if (m_reader.getArgument(value, measure, 1) &&
                m_reader.getArgument(siUnit, measure, 2) &&
                getTypeOfText(m_reader.getEntityText(siUnit)) == "IFCSIUNIT" &&
                m_reader.getArgument(prefix, siUnit, 3) &&
                m_reader.getArgument(siName, siUnit, 4)) {
                const double factor = ifcSiPrefixFactor(prefix == "$" ? std::string() : prefix);
                // A foot given as 0.3048 of an unprefixed metre yields 0.3048 * 1 * 1000 = 304.8
                // millimetres.
                const double size = stepToDouble(value);
                // A size whose millimetres or their inverse are no number is no usable unit.
                const double millimetres = size * factor * 1000.0;
                // The finite inverse matters because setLengthScale divides 1 by this size.
                if (siName == ".METRE." && factor > 0.0 && size > 0.0 &&
                    std::isnormal(millimetres) && std::isfinite(1.0 / millimetres))
                    m_unitMillimetres[unitType] = millimetres;
            }
        }
    }
    return true;
}

std::string CIfcImporter::unitOf(std::string_view unitType) const
{
    const auto found = m_unitTable.find(unitType);
    return found == m_unitTable.end() ? std::string() : found->second;
}

std::string CIfcImporter::setLengthScale()
{
    const auto size = m_unitMillimetres.find(".LENGTHUNIT.");
    if (size != m_unitMillimetres.end()) {
        // For a file in metres the size is 1000 and the scale 0.001, so a length of 2.5 becomes
        // 2.5 / 0.001 = 2500 millimetres.
        m_lengthScale = 1.0 / size->second;
        return {};
    }
    // Without a size the scale keeps the 1.0 set by loadText. Only a named length unit gives a
    // message; a file that declares none passes silently.
    const auto name = unitOf(".LENGTHUNIT.");
    if (name.empty())
        return {};
    return "Unbekannte Längeneinheit " + name + ": Längen werden als Millimeter gelesen.";
}

} // namespace housedesk::ifc
