// The active trade, medium, system and plan type, chosen by name.
#include "platform/frame3d/ActiveParts.h"

#include "platform/frame3d/tvxLayerPartManagers.h"

namespace frame3d {
namespace {

using host::db::Database;

// Resolves a name given by a user to a layer-part record and makes that record the active one of
// the drawing. partNamed wraps findPartRecord and turns a miss into a German refusal; the setters
// start from it and pass the record's dictionary key to the part's manager. Trade and medium
// depend on each other: choosing a trade can drop the active medium, while choosing a medium is
// checked against the active trade.
std::string partQuoted(const CString& text)
{
    return "\"" + text.str() + "\"";
}

const char* partNoun(LayerPart part)
{
    // Each noun brings its own article because the German gender differs from part to part; the
    // text after the switch serves a value outside these cases.
    switch (part) {
    case LayerPart::Geschoss:
        return "Ein Geschoss";
    case LayerPart::Anlage:
        return "Eine Anlage";
    case LayerPart::Gewerk:
        return "Ein Gewerk";
    case LayerPart::Planart:
        return "Eine Planart";
    case LayerPart::Komponente:
        return "Eine Komponente";
    case LayerPart::Medium:
        return "Ein Medium";
    }
    return "Ein Eintrag";
}

tvx::Result<tvxLayerPartsBaseRecord> partNamed(LayerPart part, const CString& nameOrKey,
                                               Database* db)
{
    CString wanted = nameOrKey;
    // Blanks are cut here only; findPartRecord compares the text as it is given.
    wanted.Trim();
    if (auto found = findPartRecord(part, wanted, db))
        return *found;
    return tvx::Result<tvxLayerPartsBaseRecord>::failure(2, std::string(partNoun(part)) + " " +
                                                                partQuoted(wanted) +
                                                                " gibt es in der Zeichnung nicht.");
}

CString partShown(const tvxLayerPartsBaseRecord& r)
{
    return r.designation.IsEmpty() ? r.dictKey : r.designation;
}

} // namespace

std::optional<tvxLayerPartsBaseRecord> findPartRecord(LayerPart part, const CString& nameOrKey,
                                                      Database* db)
{
    if (nameOrKey.IsEmpty())
        return std::nullopt;
    const std::vector<tvxLayerPartsBaseRecord> all = managerOf(part).getDict(db);
    // The field is the outer loop, so a name anywhere in the list beats a key earlier in it: for
    // "HZ", a fifth record named "HZ" wins over a first record whose dictionary key is "HZ".
    for (auto pick : {&tvxLayerPartsBaseRecord::designation, &tvxLayerPartsBaseRecord::dictKey,
                      &tvxLayerPartsBaseRecord::layerKey})
        for (const tvxLayerPartsBaseRecord& r : all)
            if ((r.*pick).CompareNoCase(nameOrKey) == 0)
                return r;
    return std::nullopt;
}

std::vector<tvxMediumRecord> tradeMedia(const tvxGewerkRecord& trade, Database* db)
{
    std::vector<tvxMediumRecord> out;
    for (tvxMediumRecord& medium : tvxMedienManager::instance().getAll(db))
        if (medium.dictKey != kNoMedium && trade.isMediumActive(medium.dictKey))
            out.push_back(std::move(medium));
    return out;
}

tvx::Result<bool> setActiveTrade(const CString& nameOrKey, Database* db)
{
    auto found = partNamed(LayerPart::Gewerk, nameOrKey, db);
    if (!found)
        return found.error();
    const tvxMedienManager& media = tvxMedienManager::instance();
    // The name lookup yields a base record; the trade's own record is read by key because it knows
    // which media are active.
    auto trade = tvxGewerkeManager::instance().getAtDictkuerzel(found->dictKey, db);
    if (!trade)
        return found.error();
    const CString medium = media.getActDictkuerzel(db);
    // "$OHNE$" fits each trade, so it needs no reset.
    const bool resetMedium = medium != kNoMedium && !trade->isMediumActive(medium);
    if (auto st = tvxGewerkeManager::instance().setActSelection(trade->dictKey, db); !st)
        return st.error();
    if (resetMedium)
        if (auto st = media.setActSelection(kNoMedium, db); !st)
            return st.error();
    return resetMedium;
}

tvx::Status setActiveMedium(const CString& nameOrKey, Database* db)
{
    auto found = partNamed(LayerPart::Medium, nameOrKey, db);
    if (!found)
        return found.error();
    // Choosing no medium skips the trade check. The check also drops out when the active trade's
    // key leads to no record, as there is then nothing to compare with.
    if (found->dictKey != kNoMedium) {
        const CString tradeKey = tvxGewerkeManager::instance().getActDictkuerzel(db);
        auto trade = tvxGewerkeManager::instance().getAtDictkuerzel(tradeKey, db);
        if (trade && !trade->isMediumActive(found->dictKey))
            return tvx::Status::failure(3, "Das Medium " + partQuoted(partShown(*found)) +
                                               " gehört nicht zum Gewerk " +
                                               partQuoted(partShown(*trade)) + ".");
    }
    return tvxMedienManager::instance().setActSelection(found->dictKey, db);
}

tvx::Status setActivePart(LayerPart part, const CString& nameOrKey, Database* db)
{
    auto found = partNamed(part, nameOrKey, db);
    if (!found)
        return found.error();
    // No cross-check happens here, so a trade or medium should go through its own function above.
    return managerOf(part).setActSelection(found->dictKey, db);
}

} // namespace frame3d
