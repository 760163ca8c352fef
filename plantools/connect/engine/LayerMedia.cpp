// Reading trade and medium keys from layer names and filtering lines by them.
#include "plantools/connect/engine/LayerMedia.h"

#include "platform/frame3d/FrameworkHelpers.h"
#include "platform/frame3d/tvxLayerPartManagers.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Entity.h"
#include "platform/host/db/ObjectPtr.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

namespace {

// Positions of the trade and the medium among the parts of a framework layer name.
constexpr int kTradePart = 3;
constexpr int kMediumPart = 6;

} // namespace

int getMediumKeyOfLayer(const CString& layerName, CString& key)
{
    const CString found = FrameworkHelpers::DecomposeLayerPartDKey(layerName, kMediumPart);
    if (found.IsEmpty() || !tvxMedienManager::instance().getAtDictkuerzel(found))
        return 0;
    key = found;
    return 1;
}

bool layerHasMedium(const CString& layerName, const CString& key)
{
    CString found;
    return getMediumKeyOfLayer(layerName, found) && found == key;
}

int getTradeKeyOfLayer(const CString& layerName, CString& key)
{
    const CString found = FrameworkHelpers::DecomposeLayerPartDKey(layerName, kTradePart);
    if (found.IsEmpty() || !tvxGewerkeManager::instance().getAtDictkuerzel(found))
        return 0;
    key = found;
    return 1;
}

int getMediumDimension(const CString& mediumKey)
{
    const auto record = tvxMedienManager::instance().getAtDictkuerzel(mediumKey);
    if (!record)
        return 0;
    // The dimension comes from the media file as written: one that is no number or beyond an
    // int's range is no nominal size, and counts as none.
    const double rounded = std::round(record->dimension);
    if (!(std::fabs(rounded) <= static_cast<double>(std::numeric_limits<int>::max())))
        return 0;
    return static_cast<int>(rounded);
}

int filterLinesByMedium(const std::vector<host::db::ObjectId>& lineIds, const CString& mediumKey,
                        std::vector<host::db::ObjectId>& result)
{
    result.reserve(result.size() + lineIds.size() / 2 + 1);
    // Many lines share a layer; its answer is worked out once per call.
    std::map<host::db::ObjectId, bool> answerOfLayer;
    for (const host::db::ObjectId id : lineIds) {
        host::db::ObjectPtr<host::db::Entity> line(id);
        if (!line)
            continue;
        const host::db::ObjectId layerId = line->layerId();
        auto answer = answerOfLayer.find(layerId);
        if (answer == answerOfLayer.end())
            answer =
                answerOfLayer
                    .emplace(layerId, layerHasMedium(CString(line->layer().c_str()), mediumKey))
                    .first;
        if (answer->second)
            result.push_back(id);
    }
    return static_cast<int>(result.size());
}

int filterLinesByTrade(const CString& tradeKey, const std::vector<host::db::ObjectId>& lineIds,
                       std::vector<host::db::ObjectId>& result)
{
    const auto trade = tvxGewerkeManager::instance().getAtDictkuerzel(tradeKey);
    if (!trade)
        return 0;
    for (const auto& medium : tvxMedienManager::instance().getAll()) {
        const auto& off = trade->deactivatedMedia;
        if (std::find(off.begin(), off.end(), medium.dictKey) == off.end())
            filterLinesByMedium(lineIds, medium.dictKey, result);
    }
    return static_cast<int>(result.size());
}
