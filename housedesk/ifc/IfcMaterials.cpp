// The material layers an element is associated with, their thicknesses and offsets from the
// element's reference line, and the name of the wall style they make.
#include "housedesk/ifc/CIfcImporter.h"
#include "housedesk/ifc/IfcReaderTypes.h"

#include <algorithm>
#include <utility>

namespace housedesk::ifc {

namespace {

// The callers pass the type name with its opening bracket, so "IFCMATERIALLAYERSET(" does not
// match a layer set usage and "IFCMATERIAL(" matches neither of the two longer names.
bool materialsContains(std::string_view text, std::string_view part)
{
    return text.find(part) != std::string_view::npos;
}

} // namespace

// The three lists are emptied first, but styleName is written at the very end and keeps the
// caller's value when no layer set is found. Thicknesses and offsets stay in file units.
void CIfcImporter::materialLayers(std::string_view element, std::string& styleName,
                                  std::vector<std::string>& materialNames,
                                  std::vector<double>& thicknesses, std::vector<double>& offsets)
{
    materialNames.clear();
    thicknesses.clear();
    offsets.clear();
    // The relations in the order the file gives them.
    std::vector<std::pair<int, std::string>> relations;
    // The number goes first in each pair so that the sort orders by it, as an integer: 9 comes
    // before 10, which text order would reverse.
    relations.reserve(m_materialRelations.size());
    for (const auto& [id, number] : m_materialRelations)
        relations.emplace_back(number, id);
    std::sort(relations.begin(), relations.end());
    // Both negative and layerSet live across the relations: a later usage without a readable sense
    // keeps the earlier direction, and the style is named after the last set found.
    bool negative = false;
    std::string layerSet;
    for (const auto& relation : relations) {
        std::vector<std::string> related;
        m_reader.getArgumentList(related, relation.second, 5);
        if (std::find(related.begin(), related.end(), element) == related.end())
            continue;
        std::string relating;
        if (!m_reader.getArgument(relating, relation.second, 6))
            continue;
        const std::string material = m_reader.getEntityText(relating);
        if (materialsContains(material, "IFCMATERIALLAYERSETUSAGE(")) {
            std::string sense;
            std::string offset;
            m_reader.getArgument(layerSet, material, 1);
            m_reader.getArgument(sense, material, 3);
            if (sense == ".NEGATIVE.")
                negative = true;
            else if (sense == ".POSITIVE.")
                negative = false;
            // The usage's offset must enter the list before layerSetLayers runs, which counts on
            // from the last entry. Offset -100 with layers 50 and 150 gives -100, -50, 100, and
            // after the last is dropped -100 and -50, one per layer. Negative from 100 gives 100,
            // 50, -100, and there the first goes.
            if (m_reader.getArgument(offset, material, 4))
                offsets.push_back(stepToDouble(offset));
        } else if (materialsContains(material, "IFCMATERIALLAYERSET(")) {
            layerSet = relating;
        } else {
            // A plain material has a name but no thickness. Skipping the rest also keeps a layer
            // set from an earlier relation from being added twice.
            if (materialsContains(material, "IFCMATERIAL(")) {
                std::string name;
                m_reader.getArgument(name, material, 1);
                materialNames.push_back(name);
            }
            continue;
        }
        if (layerSet.empty())
            continue;
        layerSetLayers(layerSet, materialNames, thicknesses, offsets, negative);
        // The usage's offset and the running offsets of all layers leave one more offset than
        // layers: the outer boundary of the last layer goes.
        if (thicknesses.size() < offsets.size())
            offsets.erase(negative ? offsets.begin() : offsets.end() - 1);
    }
    if (layerSet.empty())
        return;
    std::string name;
    // A missing or unset name makes "MultiLayerWall" whatever the number of layers; a name that is
    // present but empty makes "Standard" for a single layer.
    const bool named = m_reader.getArgument(name, layerSet, 2) && name != "$";
    if (!named)
        name = "MultiLayerWall";
    else if (name.empty())
        name = thicknesses.size() == 1 ? "Standard" : "MultiLayerWall";
    if (name != "Standard") {
        if (materialNames.size() == 1 && !materialNames.front().empty())
            name = materialNames.front();
        // A copy is divided, so the caller's thicknesses stay in file units: 0.24 at a scale of
        // 0.001 goes into the name as 240.
        std::vector<double> drawn = thicknesses;
        for (double& thickness : drawn)
            thickness /= m_lengthScale;
        if (!drawn.empty())
            name += "_" + joinNumbers(drawn, "_");
    }
    styleName = name;
}

// Appends to the lists and does not clear them. The first layer lacking a material or thickness
// ends the run with false, and the layers before it remain in the lists.
bool CIfcImporter::layerSetLayers(std::string_view layerSet,
                                  std::vector<std::string>& materialNames,
                                  std::vector<double>& thicknesses, std::vector<double>& offsets,
                                  bool negative)
{
    std::vector<std::string> layers;
    m_reader.getArgumentList(layers, layerSet, 1);
    for (const std::string& layer : layers) {
        std::string material;
        std::string thicknessText;
        if (!m_reader.getArgument(material, layer, 1) || material == "$" ||
            !m_reader.getArgument(thicknessText, layer, 2) || thicknessText == "$")
            return false;
        // An unnamed material still adds an empty entry, so each thickness appended here has its
        // name beside it.
        std::string name;
        if (!m_reader.getArgument(name, material, 1) || name == "$")
            name.clear();
        const double thickness = stepToDouble(thicknessText);
        materialNames.push_back(name);
        thicknesses.push_back(thickness);
        // Without a usage offset the running sum starts at the first thickness: layers 50 and 150
        // give 50 and 200, already one offset per layer.
        if (offsets.empty())
            offsets.push_back(thickness);
        else
            offsets.push_back(negative ? offsets.back() - thickness : offsets.back() + thickness);
    }
    return true;
}

} // namespace housedesk::ifc
