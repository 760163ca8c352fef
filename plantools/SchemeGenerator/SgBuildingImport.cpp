// A heating scheme from a heating project: one strand per riser, one storey row per storey, the
// radiators of the flats on alternating sides, the floor-heating manifolds of each riser and a
// boiler at the start of the first strand.
#include "plantools/SchemeGenerator/CSgFiler.h"
#include "plantools/app/ModuleGlobals.h"
#include "plantools/equipment/HeatingProject.h"
#include "platform/basekit/CNode.h"
#include "platform/basekit/ReportException.h"
#include "platform/mfc/CException.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using basekit::CNode;
using plantools::app::translate;

namespace {

constexpr const char* kSource = "SchemeGenerator\\SgFiler";

// Value n (from 1) of a leaf; empty when the leaf or the value is missing.
CString leafValue(const CNode& node, const char* leaf, int n)
{
    const CLeaf* found = node.GetLeaf(leaf);
    return found ? found->GetField(n) : CString();
}

int intValue(const CNode& node, const char* leaf, int n)
{
    return std::atoi(leafValue(node, leaf, n).GetString());
}

double doubleValue(const CNode& node, const char* leaf, int n)
{
    return std::atof(leafValue(node, leaf, n).GetString());
}

std::vector<const CNode*> childrenNamed(const CNode& node, const char* name)
{
    std::vector<const CNode*> out;
    for (int i = 0; i < node.GetChildCount(); ++i)
        if (const CNode* child = node.GetChild(i); child->GetName() == name)
            out.push_back(child);
    return out;
}

// Risers in the order of the first value of their "ProEl" leaves; without one a riser counts -1.
bool compareProEl(const CNode* a, const CNode* b)
{
    auto key = [](const CNode* node) {
        return node->GetLeaf("ProEl") ? intValue(*node, "ProEl", 1) : -1;
    };
    return key(a) < key(b);
}

// The cell of an existing storey and strand; anything else is an index out of range.
SG::tStrang& existingCell(CSgFiler& scheme, int storey, int strand)
{
    if (storey < 0 || storey >= scheme.getStoreyCount() || strand < 0 ||
        strand >= scheme.getStorey(storey).strands.GetSize())
        AfxThrowInvalidArgException();
    return scheme.getStrang(storey, strand);
}

SG::tSymbol& appendSymbol(SG::tStrangSide& side)
{
    const int key = side.symbols.GetSize();
    // The import fills each side from slot 0 on, so the next slot lies beyond the last one:
    // appended directly, the import stays linear in its radiators.
    if (side.symbols.IsEmpty() || side.symbols[key - 1].slot < key) {
        // The side's array grows by a fixed step; growing by its size keeps the appends linear.
        if (key >= side.symbols.GetGrowBy())
            side.symbols.SetSize(key, key);
        SG::tSymbol symbol;
        symbol.slot = key;
        side.symbols.Add(symbol);
        return side.symbols[key];
    }
    return side.getSymbolInSlot(key);
}

// The bounds of what a project may give: radiators per heating surface and in the whole
// project, a radiator's sizes (mm) and a storey's height (m). Beyond them a project is no
// building the scheme can draw, and its numbers would overflow the scheme's whole millimetres.
constexpr int kMaxRadiatorsPerSurface = 1000;
constexpr int kMaxRadiatorSize = 100000;
constexpr double kMaxStoreyMetres = 1000.0;

// A value of the project the import refuses, with the element it belongs to.
struct BadProjectValue {
    std::string text;
};

[[noreturn]] void refuse(const std::string& element, const std::string& what,
                         const std::string& value, const std::string& range)
{
    throw BadProjectValue{element + ": " + what + " \"" + value + "\" " +
                          translate("liegt nicht zwischen").str() + " " + range + "."};
}

// The message of a project with more storeys or strands than a scheme has.
std::string tooMany(const char* format, std::size_t count, int most)
{
    CString text;
    text.Format(translate(format).GetString(), static_cast<int>(count), most);
    return text.str();
}

class BuildingImport {
public:
    explicit BuildingImport(CSgFiler& scheme) : m_scheme(scheme) {}

    // False for a single-pipe riser, with the reason in the scheme error text.
    bool addRisers(const CNode& rootWarm)
    {
        const double defaultFlow = doubleValue(rootWarm, "GD", 1);
        const double defaultReturn = doubleValue(rootWarm, "GD", 2);
        std::vector<const CNode*> risers;
        for (const CNode* riser : childrenNamed(rootWarm, "STRANG")) {
            const CNode* single = riser->GetChild("EINROHRSTRANG");
            if (single && intValue(*single, "EINROHRSTRANG", 4) > 0) {
                schemeErrorText() = "Das Zeichnen der Einrohrheizung wird im Schemagenerator noch "
                                    "nicht unterstüzt.";
                return false;
            }
            if (riser->GetLeaf("ProEl"))
                risers.push_back(riser);
        }
        std::stable_sort(risers.begin(), risers.end(), compareProEl);
        if (risers.size() > static_cast<std::size_t>(CSgFiler::kMostStrands))
            throw BadProjectValue{tooMany("Das Projekt hat %d Stränge; ein Strangschema hat "
                                          "höchstens %d Stränge.",
                                          risers.size(), CSgFiler::kMostStrands)};
        for (int k = 0; k < static_cast<int>(risers.size()); ++k) {
            const CNode& riser = *risers[static_cast<std::size_t>(k)];
            m_scheme.insertStrang(k);
            SG::tStrangData& data = m_scheme.getStrangData(k);
            data.Name = leafValue(riser, "ProEl", 4);
            m_strandOfRiser[intValue(riser, "ProEl", 2)] = k;
            if (riser.GetLeaf("GD")) {
                data.VLTemp = doubleValue(riser, "GD", 1);
                data.RLTemp = doubleValue(riser, "GD", 2);
                if (data.VLTemp == 0 && data.RLTemp == 0) {
                    data.VLTemp = defaultFlow;
                    data.RLTemp = defaultReturn;
                }
            }
        }
        return true;
    }

    void addSection(const CNode& section)
    {
        // Several building sections fill the same storey rows.
        int i = 0;
        for (const CNode* storeyNode : childrenNamed(section, "GESCHOSS"))
            addStorey(*storeyNode, i++);
    }

    void addManifolds(const CNode& rootWarm)
    {
        int j = 0;
        for (const CNode* riser : childrenNamed(rootWarm, "STRANG")) {
            for (const CNode* node : childrenNamed(*riser, "FBHVERTEILER")) {
                if (!node->GetLeaf("GD2"))
                    continue;
                const auto found = m_storeyOfNumber.find(intValue(*node, "GD2", 3));
                const int storey = found != m_storeyOfNumber.end() ? found->second : 0;
                CFBHVerteiler record;
                readFbhVerteilerFromPro(*node, record);
                tFbhVerteilerData block{};
                record.toManifoldData(block);
                if (block.connections <= 0)
                    continue;
                SG::tSymbol& symbol = appendSymbol(existingCell(m_scheme, storey, j).sides[1]);
                symbol.Pin = record.number;
                symbol.setBlockName("FHManifold");
                *symbol.getFHManifoldData() = block;
            }
            ++j;
        }
    }

private:
    void addStorey(const CNode& node, int i)
    {
        if (i >= CSgFiler::kMostStoreys)
            throw BadProjectValue{tooMany("Das Projekt hat mehr als %d Geschosse; ein "
                                          "Strangschema hat höchstens %d Geschosse.",
                                          static_cast<std::size_t>(i), CSgFiler::kMostStoreys)};
        SG::tStorey& storey = m_scheme.getStorey(i);
        storey.setStrangCount(m_scheme.getStrangCount());
        m_scheme.getDefaultStoreyNames(i, storey.Name, storey.LayerKey);
        if (node.GetLeaf("ProEl")) {
            storey.Name = leafValue(node, "ProEl", 4);
            if (leafValue(node, "ProEl", 3) == "$NR2")
                storey.LayerKey.Format("%02i", intValue(node, "ProEl", 1));
            m_storeyOfNumber[intValue(node, "ProEl", 2)] = i;
        }
        if (node.GetLeaf("GD")) {
            const std::string element =
                translate("Geschoss").str() + " \"" + leafValue(node, "ProEl", 4).str() + "\"";
            const auto checked = [&element](double metres, const CString& text) {
                if (!(std::fabs(metres) <= kMaxStoreyMetres))
                    refuse(element, translate("Höhe").str(), text.str(), "-1000 m und 1000 m");
                return metres;
            };
            double metres = checked(doubleValue(node, "GD", 1), leafValue(node, "GD", 1));
            if (static_cast<int>(metres * 1000) == 0 && node.GetLeaf("Exp"))
                metres = checked(doubleValue(node, "Exp", 2), leafValue(node, "Exp", 2));
            // Rounded to the millimetre: 2.01 m is 2009.999... mm as a double.
            storey.Height = static_cast<std::int32_t>(std::lround(metres * 1000));
        }
        makeRoomForSurfaces(node, i);
        int side = 0;
        for (const CNode* flat : childrenNamed(node, "WOHNUNG")) {
            m_storeyOfNumber[intValue(*flat, "ProEl", 2)] = i;
            for (const CNode* room : childrenNamed(*flat, "RAUM"))
                addRoom(*room, i, side);
            side = 1 - side;
        }
    }

    // Room for the storey's heating surfaces in each side they go to, made at once: a side of
    // many radiators would otherwise grow step by step and move every radiator it holds at each
    // step, which in a large project costs more than reading the radiators. The strand of each
    // surface, in the order the rooms then take them, is kept for them (-1: no strand).
    void makeRoomForSurfaces(const CNode& node, int i)
    {
        m_surfaceStrands.clear();
        m_nextSurface = 0;
        std::map<std::pair<int, int>, int> surfaces;
        int side = 0;
        for (const CNode* flat : childrenNamed(node, "WOHNUNG")) {
            for (const CNode* room : childrenNamed(*flat, "RAUM"))
                for (const CNode* surface : childrenNamed(*room, "HEIZFLAECHE")) {
                    const auto found = m_strandOfRiser.find(intValue(*surface, "GD", 3));
                    const bool inStorey = found != m_strandOfRiser.end() &&
                                          found->second < m_scheme.getStorey(i).strands.GetSize();
                    m_surfaceStrands.push_back(inStorey ? found->second : -1);
                    if (inStorey)
                        ++surfaces[{found->second, side}];
                }
            side = 1 - side;
        }
        for (const auto& [cell, count] : surfaces) {
            auto& symbols = existingCell(m_scheme, i, cell.first).sides[cell.second].symbols;
            if (count > symbols.GetGrowBy())
                symbols.SetSize(symbols.GetSize(), count);
        }
    }

    void addRoom(const CNode& room, int i, int side)
    {
        CHeizkoerper base;
        base.roomNumber = leafValue(room, "ProEl", 1);
        base.roomName = leafValue(room, "ProEl", 4);
        if (room.GetLeaf("Exp")) {
            base.roomNumber = leafValue(room, "Exp", 1);
            base.roomTemperature = intValue(room, "Exp", 2);
        }
        for (const CNode* surface : childrenNamed(room, "HEIZFLAECHE")) {
            const int strand = m_surfaceStrands[m_nextSurface++];
            if (strand < 0)
                continue;
            CHeizkoerper record = base;
            readHeizkoerperFromPro(*surface, record);
            checkRadiator(record);
            SG::tStrangSide& cellSide = existingCell(m_scheme, i, strand).sides[side];
            for (int n = 0; n < record.count; ++n) {
                SG::tSymbol& symbol = appendSymbol(cellSide);
                symbol.Pin = record.elementNumber;
                symbol.setBlockName("Radiator");
                symbol.setConnMode(1);
                symbol.ConnSetName = record.connectionSet;
                record.toRadiatorData(*symbol.getRadiatorData());
            }
        }
    }

    // A radiator's count and sizes within the bounds, the project's radiators too.
    void checkRadiator(const CHeizkoerper& r)
    {
        const std::string element = translate("Heizfläche").str() + " " +
                                    std::to_string(r.elementNumber) + " (" +
                                    translate("Raum").str() + " " + r.roomNumber.str() + ")";
        if (r.count < 0 || r.count > kMaxRadiatorsPerSurface)
            refuse(element, translate("Anzahl").str(), std::to_string(r.count), "0 und 1000");
        const std::pair<const char*, int> sizes[] = {
            {"Höhe", r.height}, {"Länge", r.length}, {"Tiefe", r.depth}};
        for (const auto& [what, size] : sizes)
            if (size < -kMaxRadiatorSize || size > kMaxRadiatorSize)
                refuse(element, translate(what).str(), std::to_string(size),
                       "-100000 mm und 100000 mm");
        m_radiators += r.count;
        if (m_radiators > kMaxProjectRadiators)
            throw BadProjectValue{translate("Das Projekt hat mehr als 100000 Heizkörper.").str()};
    }

    CSgFiler& m_scheme;
    long long m_radiators = 0;
    std::map<int, int> m_strandOfRiser;
    std::map<int, int> m_storeyOfNumber;
    std::vector<int> m_surfaceStrands;
    std::size_t m_nextSurface = 0;
};

// Builds into `scheme`, an empty heating scheme; false with the reason in the error text.
bool buildInto(CSgFiler& scheme, const CNode& tree)
{
    BuildingImport import(scheme);
    const CNode* building = tree.GetChild("GEBAEUDE");
    if (!building)
        return true;
    const CNode* rootWarm = building->GetChild("RootWarm");
    try {
        if (rootWarm && !import.addRisers(*rootWarm))
            return false;
        for (const CNode* section : childrenNamed(*building, "BAUABSCHNITT"))
            import.addSection(*section);
    } catch (const BadProjectValue& bad) {
        schemeErrorText() =
            translate("Das Bauvorhaben konnte nicht übernommen werden.") + "\n" + bad.text;
        return false;
    }
    if (rootWarm)
        import.addManifolds(*rootWarm);
    if (readProGlobalArmatures(*building))
        passProGlobalArmaturesToHeating();
    return true;
}

} // namespace

int buildSchemeFromBuilding(CSgFiler& document, const CNode& tree)
{
    schemeErrorText().Empty();
    if (const CLeaf* version = tree.GetLeaf("VERSION");
        version && std::atoi(version->GetField(1).GetString()) < 8)
        return 0;

    // Built aside, so that a project that cannot be taken over leaves the open scheme alone.
    CSgFiler scheme;
    scheme.newScheme(CSgFiler::kHeating);
    try {
        if (!buildInto(scheme, tree))
            return 0;
    } catch (CSimpleException* e) {
        const CString report = ReportException(e, kSource);
        schemeErrorText() =
            translate("Das Bauvorhaben konnte nicht übernommen werden.") + "\n" + report;
        return 0;
    }
    if (!scheme.isEmpty()) {
        scheme.settings.ActualStrangInd = 0;
        appendSymbol(scheme.getStrang(0, 0).sides[0]).setBlockName("X_KESSELKomponente_V");
    }
    scheme.modified = 1;
    document.takeContent(scheme);
    return 1;
}

int CSgFiler::importBuildingFile(const CString& path)
{
    schemeErrorText().Empty();
    std::unique_ptr<CNode> tree = readTreeOfFile(path);
    if (!tree)
        return 0;
    const int built = buildSchemeFromBuilding(*this, *tree);
    if (!built && !schemeErrorText().IsEmpty())
        schemeErrorText() = path + ": " + schemeErrorText();
    return built;
}
