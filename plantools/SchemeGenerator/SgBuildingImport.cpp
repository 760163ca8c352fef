// A heating scheme from a heating project: one strand per riser, one storey row per storey, the
// radiators of the flats on alternating sides, the floor-heating manifolds of each riser and a
// boiler at the start of the first strand.
#include "plantools/SchemeGenerator/CSgFiler.h"
#include "plantools/SchemeGenerator/SgProjectRecords.h"
#include "plantools/app/ModuleGlobals.h"
#include "platform/basekit/CNode.h"
#include "platform/basekit/ReportException.h"
#include "platform/mfc/CException.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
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
    return side.getSymbolInSlot(side.symbols.GetSize());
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
            double metres = doubleValue(node, "GD", 1);
            if (static_cast<int>(metres * 1000) == 0 && node.GetLeaf("Exp"))
                metres = doubleValue(node, "Exp", 2);
            // Rounded to the millimetre: 2.01 m is 2009.999... mm as a double.
            storey.Height = static_cast<std::int32_t>(std::lround(metres * 1000));
        }
        int side = 0;
        for (const CNode* flat : childrenNamed(node, "WOHNUNG")) {
            m_storeyOfNumber[intValue(*flat, "ProEl", 2)] = i;
            for (const CNode* room : childrenNamed(*flat, "RAUM"))
                addRoom(*room, i, side);
            side = 1 - side;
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
            const auto found = m_strandOfRiser.find(intValue(*surface, "GD", 3));
            if (found == m_strandOfRiser.end() ||
                found->second >= m_scheme.getStorey(i).strands.GetSize())
                continue;
            CHeizkoerper record = base;
            readHeizkoerperFromPro(*surface, record);
            SG::tStrangSide& cellSide = existingCell(m_scheme, i, found->second).sides[side];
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

    CSgFiler& m_scheme;
    std::map<int, int> m_strandOfRiser;
    std::map<int, int> m_storeyOfNumber;
};

// Builds into `scheme`, an empty heating scheme; false with the reason in the error text.
bool buildInto(CSgFiler& scheme, const CNode& tree)
{
    BuildingImport import(scheme);
    const CNode* building = tree.GetChild("GEBAEUDE");
    if (!building)
        return true;
    const CNode* rootWarm = building->GetChild("RootWarm");
    if (rootWarm && !import.addRisers(*rootWarm))
        return false;
    for (const CNode* section : childrenNamed(*building, "BAUABSCHNITT"))
        import.addSection(*section);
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
    document = scheme;
    return 1;
}

int CSgFiler::importBuildingFile(const CString& path)
{
    schemeErrorText().Empty();
    std::unique_ptr<CNode> tree = readTreeOfFile(path);
    return tree ? buildSchemeFromBuilding(*this, *tree) : 0;
}
