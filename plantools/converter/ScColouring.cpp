// The scheme converter's check of its own cutting: every pipe section of the 3D drawing coloured
// on its own, and the pipe entities within a section told apart by their line weights.
#include "plantools/converter/CScConfig.h"
#include "plantools/converter/CScConverter.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Entity.h"
#include "platform/host/db/ObjectPtr.h"

#include <array>

namespace {

// Rising and falling, so that neighbouring entities of a section never share a weight.
constexpr std::array<int, 11> kWeightSeries{25, 35, 50, 60, 80, 100, 80, 60, 50, 35, 25};

} // namespace

std::vector<int> CScConverter::sectionColours(int netType)
{
    std::vector<int> colours;
    for (int index = 1; index <= 49; ++index) {
        // White is left out; the sanitary trade's pipes already stand in red and green.
        if (index == 7 || (netType == 0 && (index == 1 || index == 3)))
            continue;
        colours.push_back(index);
    }
    return colours;
}

void CScConverter::colourSection(const SC::tvxNetTeilstrecke& section, int colour)
{
    std::size_t k = 0;
    for (const auto& entity : section.entities) {
        if (entity->pipes.empty())
            continue;
        const int weight = kWeightSeries[k % kWeightSeries.size()];
        ++k;
        for (const SC::tvxNetBauteil* component : entity->pipes) {
            host::db::ObjectPtr<host::db::Entity> open(component->id, host::db::OpenMode::ForWrite);
            if (!open)
                continue;
            (void)open->setColorIndex(colour);
            (void)open->setLineWeight(weight);
        }
    }
}

bool CScConverter::colourPipeRuns()
{
    if (!setUp() || !readNet())
        return false;
    buildGraphs();
    const std::vector<int> colours = sectionColours(m_config ? m_config->getNetType() : -1);
    host::db::Database* db = host::db::workingDatabase();
    // One step of its own, so that one undo gives the drawing its colours back.
    if (db)
        db->beginUndoGroup();
    std::size_t counter = 0;
    for (const auto& plant : m_net.plants)
        for (const auto& flowPath : plant->flowPaths)
            for (const SC::tvxNetTeilstrecke* section : flowPath->sections)
                colourSection(*section, colours[counter++ % colours.size()]);
    if (db)
        db->endUndoGroup();
    return true;
}
