/*
 * Works out which drawing entities are tied to a given handle through their extended data, and
 * which catalogue product such an entity stands for. linkedEntities narrows the database's link
 * index to the entities that a filter accepts. linkedModuleProduct judges one entity: it checks
 * the link with linkHandle, reads the product record with productOf and looks the product up in
 * the catalogue. Nothing found comes back as an empty list, an empty string, false or null, and
 * only an incomplete product record also prints a message.
 */
#include "bathsuite/construction/internal/LinkedEntities.h"

#include "bathsuite/app/ModuleGlobals.h"
#include "bathsuite/app/SettingsDefinitions.h"
#include "bathsuite/construction/CIwBlocker.h"
#include "bathsuite/walls/CIWProduct.h"
#include "bathsuite/walls/CVorwand.h"

#include "platform/cadkitdb/DbUtils.h"
#include "platform/cadkitdb/XData.h"
#include "platform/catalogkit/tvxCatalogManager.h"
#include "platform/host/editor/AcEd.h"

#include "platform/cadkitdb/RESBUFCLASS.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Entity.h"
#include "platform/host/db/LinkIndex.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/editor/Selection.h"
#include "platform/mfc/CString.h"

#include <optional>
#include <string>

namespace bathsuite::construction::frame {

std::vector<host::db::ObjectId> linkedEntities(const CString& handle,
                                               const host::db::ResultBuffer& filter)
{
    std::vector<host::db::ObjectId> out;
    host::db::Database* db = host::db::workingDatabase();
    auto selection = host::editor::SelectionFilter::fromGroups(filter);
    const std::optional<host::db::Handle> target = host::db::Handle::fromString(handle.GetString());
    if (!db || !selection || !target || target->isNull())
        return out;
    const host::db::ObjectId spaces[] = {db->modelSpaceId(), db->paperSpaceId()};
    // The index gives the candidates; only those owned directly by model space or paper space go
    // on, so entities inside other block definitions are left out.
    for (host::db::ObjectId id : host::db::objectsLinkingTo(*db, *target)) {
        host::db::ObjectPtr<host::db::Entity> entity(id);
        if (!entity || (entity->ownerId() != spaces[0] && entity->ownerId() != spaces[1]))
            continue;
        if (selection->matches(*entity))
            out.push_back(id);
    }
    return out;
}

// The first item of code 1005 that holds text wins; without one the result is an empty string.
CString linkHandle(const RESBUFCLASS& data)
{
    for (const auto& item : data.Items())
        if (item.code == 1005)
            if (const auto* text = std::get_if<std::string>(&item.value))
                return CString(*text);
    return CString();
}

bool productOf(const RESBUFCLASS& data, CString& catalogue, CString& article, bool& shortRecord)
{
    constexpr int kCodeText = 1000;
    constexpr int kCodeLong = 1071;
    shortRecord = false;
    const auto& items = data.Items();
    std::size_t i = 0;
    // Texts before the first 1071 item are passed over. The items 1071 = 2, 1000 "A", 1000 "B"
    // give catalogue "A" and article "B".
    while (i < items.size() && items[i].code != kCodeLong)
        ++i;
    if (i == items.size())
        return false;
    const auto* count = std::get_if<int>(&items[i].value);
    if (!count || *count < 1)
        return false;
    std::vector<CString> texts;
    for (++i; i < items.size() && texts.size() < 2; ++i)
        if (items[i].code == kCodeText)
            if (const auto* text = std::get_if<std::string>(&items[i].value))
                texts.emplace_back(*text);
    // The only place that sets shortRecord, so a caller can tell a record that breaks off from
    // data that holds no product.
    if (texts.size() < 2) {
        shortRecord = true;
        return false;
    }
    catalogue = texts[0];
    article = texts[1];
    return true;
}

const walls::CIWProduct* linkedModuleProduct(host::db::ObjectId id, const CString& handle,
                                             const char* lineCatalogue)
{
    RESBUFCLASS product;
    RESBUFCLASS link;
    if (!XData::GetXData(id, app::kAppIwEinricht, link) || linkHandle(link) != handle ||
        !XData::GetXData(id, app::kAppProduct, product))
        return nullptr;
    // A product placed with a module variant stays on the accessories layer, carried in the frame
    // by the variant's modules, which may well be the same product again; only a product placed
    // without variant moves onto the fixings layer and stands in the frame itself.
    if (walls::layerComponentOf(id) == "BTZUB")
        return nullptr;
    CString catalogue;
    CString article;
    bool shortRecord = false;
    if (!productOf(product, catalogue, article, shortRecord)) {
        if (shortRecord) {
            CString text;
            text.Format(app::translate("\nDie Produktdaten des Moduls %s sind unvollständig; es "
                                       "wird übergangen.\n")
                            .GetString(),
                        handleStringFromObjId(id).GetString());
            host::editor::acutPrintf("%s", text.GetString());
        }
        return nullptr;
    }
    const auto* module = dynamic_cast<const walls::CIWProduct*>(
        tvxCatalogManager::instance().findProduct(catalogue, article));
    // The root item's name ties the product to its catalogue; a module of another line is turned
    // down even though the lookup found it.
    if (!module || module->getRootItem()->getName() != lineCatalogue)
        return nullptr;
    return module;
}

// Sorts in place by exchange, ascending: 30, 10, 20 becomes 10, 30, 20 and then 10, 20, 30.
// Records with equal m_left may change their order among themselves.
void sortByLeft(std::vector<CIwBlocker>& records)
{
    for (std::size_t i = 0; i < records.size(); ++i)
        for (std::size_t j = i + 1; j < records.size(); ++j)
            if (records[j].m_left < records[i].m_left)
                std::swap(records[i], records[j]);
}

} // namespace bathsuite::construction::frame
