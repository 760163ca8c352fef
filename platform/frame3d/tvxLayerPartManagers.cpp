// The layer-part managers over the framework's dictionaries in each drawing.
#include "platform/frame3d/tvxLayerPartManagers.h"

#include "platform/frame3d/internal/FrameworkStore.h"
#include "platform/frame3d/internal/LayerMask.h"
#include "platform/frame3d/internal/RecordCodec.h"

#include <algorithm>

namespace frame3d {
namespace {

using host::db::Database;
using host::db::ResultBuffer;

// Reads, checks and writes the records of each layer part in a drawing's framework dictionaries.
// The base manager handles the fields common to all parts and picks its dictionary by m_part; the
// template adds access to whole records, and the storey manager adds heights. Reads go through
// internal::read or readAll and then decode, while appendRec and updateRec pass through checkNew
// before they encode and write. The active selection lies apart from the records, in the framework
// settings, as one dictionary key per part.
bool sameKey(const CString& a, const CString& b)
{
    return a.CompareNoCase(b) == 0;
}

} // namespace

std::vector<tvxLayerPartsBaseRecord> tvxBaseLayerPartManager::getDict(Database* db) const
{
    std::vector<tvxLayerPartsBaseRecord> out;
    // Data that does not decode is passed over, so getCount, which counts this list, can be lower
    // than the number of stored entries.
    for (const ResultBuffer& data : internal::readAll(db, m_part)) {
        tvxLayerPartsBaseRecord r;
        if (internal::decode(data, r))
            out.push_back(std::move(r));
    }
    return out;
}

int tvxBaseLayerPartManager::getCount(Database* db) const
{
    return static_cast<int>(getDict(db).size());
}

std::optional<tvxLayerPartsBaseRecord>
tvxBaseLayerPartManager::getBaseRecord(const CString& dictKey, Database* db) const
{
    auto data = internal::read(db, m_part, dictKey);
    tvxLayerPartsBaseRecord r;
    if (!data || !internal::decode(*data, r))
        return std::nullopt;
    return r;
}

CString tvxBaseLayerPartManager::dictKeyFromLayerKey(const CString& layerKey, Database* db) const
{
    // The walk ends at the first match in readAll's order and ignores case. An unknown layer key
    // gives an empty string.
    for (const tvxLayerPartsBaseRecord& r : getDict(db))
        if (sameKey(r.layerKey, layerKey))
            return r.dictKey;
    return {};
}

CString tvxBaseLayerPartManager::layerKeyFromDictKey(const CString& dictKey, Database* db) const
{
    auto r = getBaseRecord(dictKey, db);
    return r ? r->layerKey : CString();
}

CString tvxBaseLayerPartManager::getActDictkuerzel(Database* db) const
{
    // LayerPart values start at 1 and the array at 0: the storey has index 0, the medium index 5.
    return internal::readSettings(db).active[static_cast<int>(m_part) - 1];
}

CString tvxBaseLayerPartManager::getActLayerkuerzel(Database* db) const
{
    return layerKeyFromDictKey(getActDictkuerzel(db), db);
}

tvx::Status tvxBaseLayerPartManager::setActSelection(const CString& dictKey, Database* db) const
{
    auto r = getBaseRecord(dictKey, db);
    if (!r)
        return tvx::Status::failure(4, "Kein Eintrag \"" + dictKey.str() + "\" im Rahmen.");
    // The settings hold the active keys of all parts, so they are read, changed in one slot and
    // written back whole; writing a fresh object would lose the other five. The key is taken from
    // the record found, which keeps its stored spelling.
    internal::FrameworkSettings settings = internal::readSettings(db);
    settings.active[static_cast<int>(m_part) - 1] = r->dictKey;
    return internal::writeSettings(db, settings);
}

tvx::Status tvxBaseLayerPartManager::setInUse(const CString& dictKey, bool on, Database* db) const
{
    auto data = internal::read(db, m_part, dictKey);
    if (!data)
        return tvx::Status::failure(4, "Kein Eintrag \"" + dictKey.str() + "\" im Rahmen.");
    // Only values with code 290 are replaced in the raw data. The other values go back as they
    // were read, including part-specific ones that the base record does not know.
    for (host::db::TypedValue& tv : *data)
        if (tv.code() == 290)
            tv = host::db::TypedValue(290, on ? 1 : 0);
    return internal::write(db, m_part, dictKey, std::move(*data));
}

tvx::Status tvxBaseLayerPartManager::eraseRec(const CString& dictKey, Database* db) const
{
    return internal::erase(db, m_part, dictKey);
}

// Shared gate for new and changed records. It may alter the record, so callers must write the
// object they passed in. Failure codes: 3 for a missing dictionary key, 6 for forbidden
// characters, 7 for a layer key held by another record.
tvx::Status tvxBaseLayerPartManager::checkNew(tvxLayerPartsBaseRecord& record, Database* db) const
{
    if (record.dictKey.IsEmpty())
        return tvx::Status::failure(3, "Ein Eintrag des Rahmens braucht ein Kürzel.");
    // The default is filled in before the character test, so a dictionary key that steps in as
    // layer key is tested as well.
    if (record.layerKey.IsEmpty())
        record.layerKey = record.dictKey;
    if (record.layerKey.FindOneOf(internal::kBadLayerChars) >= 0)
        return tvx::Status::failure(
            6, "Das Layerkürzel \"" + record.layerKey.str() +
                   "\" enthält Zeichen, die in Layernamen nicht erlaubt sind.");
    auto taken = [&](const CString& other) {
        return tvx::Status::failure(7, "Das Layerkürzel \"" + record.layerKey.str() +
                                           "\" hat schon \"" + other.str() + "\".");
    };
    // The key maps know the one holder of each key while keys are unique; otherwise the records
    // are walked.
    const internal::PartKeys keys = internal::partKeys(db, m_part, record.layerKey);
    // A holder with the record's own dictionary key is no conflict; otherwise updating a record
    // without changing its layer key would fail.
    if (keys.unique)
        return keys.holder && !sameKey(*keys.holder, record.dictKey) ? taken(*keys.holder)
                                                                     : tvx::success();
    for (const tvxLayerPartsBaseRecord& other : getDict(db))
        if (!sameKey(other.dictKey, record.dictKey) && sameKey(other.layerKey, record.layerKey))
            return taken(other.dictKey);
    return tvx::success();
}

template <class Record> std::vector<Record> tvxLayerPartManager<Record>::getAll(Database* db) const
{
    std::vector<Record> out;
    for (const ResultBuffer& data : internal::readAll(db, part())) {
        Record r;
        if (internal::decode(data, r))
            out.push_back(std::move(r));
    }
    return out;
}

template <class Record>
std::optional<Record> tvxLayerPartManager<Record>::getAtDictkuerzel(const CString& dictKey,
                                                                    Database* db) const
{
    auto data = internal::read(db, part(), dictKey);
    Record r;
    if (!data || !internal::decode(*data, r))
        return std::nullopt;
    return r;
}

template <class Record>
std::optional<Record> tvxLayerPartManager<Record>::getAtLayerkuerzel(const CString& layerKey,
                                                                     Database* db) const
{
    // The temporary vector lives until the loop ends, so a record can be moved out of it instead
    // of copied.
    for (Record& r : getAll(db))
        if (sameKey(r.layerKey, layerKey))
            return std::move(r);
    return std::nullopt;
}

template <class Record>
std::optional<Record> tvxLayerPartManager<Record>::getAtBezeichnung(const CString& designation,
                                                                    Database* db) const
{
    for (Record& r : getAll(db))
        if (sameKey(r.designation, designation))
            return std::move(r);
    return std::nullopt;
}

template <class Record>
std::optional<Record> tvxLayerPartManager<Record>::getActSelection(Database* db) const
{
    // Empty when the settings name a key that has no readable record.
    return getAtDictkuerzel(getActDictkuerzel(db), db);
}

template <class Record>
tvx::Status tvxLayerPartManager<Record>::appendRec(Record record, Database* db) const
{
    // The check comes before the lookup, so a record whose dictionary key exists still fails if
    // its layer key belongs to another one.
    if (auto st = checkNew(record, db); !st.ok())
        return st;
    // An existing entry is left untouched and counts as success, so appending the same record
    // twice is harmless. Changes to it need updateRec.
    if (getBaseRecord(record.dictKey, db))
        return tvx::success();
    // The caller's order value is overwritten with the next free one, which puts the new record at
    // the end.
    record.order = internal::partKeys(db, part(), CString()).nextOrder;
    return internal::write(db, part(), record.dictKey, internal::encode(record));
}

template <class Record>
tvx::Status tvxLayerPartManager<Record>::updateRec(const Record& record, Database* db) const
{
    auto stored = getBaseRecord(record.dictKey, db);
    if (!stored)
        return tvx::Status::failure(4, "Kein Eintrag \"" + record.dictKey.str() + "\" im Rahmen.");
    // checkNew may fill in the layer key, so it works on a copy. Apart from that and the key's
    // spelling, what is written comes from the caller, order included; start from a record read
    // from the drawing to keep its other fields.
    Record copy = record;
    if (auto st = checkNew(copy, db); !st.ok())
        return st;
    copy.dictKey = stored->dictKey; // the stored spelling stays the dictionary's key
    return internal::write(db, part(), copy.dictKey, internal::encode(copy));
}

// The template's member bodies are in this source file, so each record type needs its
// instantiation here; without it, other sources using that manager do not link.
template class tvxLayerPartManager<tvxAnlageRecord>;
template class tvxLayerPartManager<tvxPlanartRecord>;
template class tvxLayerPartManager<tvxGewerkRecord>;
template class tvxLayerPartManager<tvxKomponenteRecord>;
template class tvxLayerPartManager<tvxMediumRecord>;
template class tvxLayerPartManager<tvxGeschossRecord>;

tvxAnlagenManager& tvxAnlagenManager::instance()
{
    static tvxAnlagenManager m;
    return m;
}

tvxPlanartenManager& tvxPlanartenManager::instance()
{
    static tvxPlanartenManager m;
    return m;
}

tvxGewerkeManager& tvxGewerkeManager::instance()
{
    static tvxGewerkeManager m;
    return m;
}

tvxKomponentenManager& tvxKomponentenManager::instance()
{
    static tvxKomponentenManager m;
    return m;
}

tvxMedienManager& tvxMedienManager::instance()
{
    static tvxMedienManager m;
    return m;
}

tvxGeschossManager& tvxGeschossManager::instance()
{
    static tvxGeschossManager m;
    return m;
}

std::optional<tvxGeschossRecord> tvxGeschossManager::getAtNummer(int number, Database* db) const
{
    for (tvxGeschossRecord& r : getAll(db))
        if (r.number == number)
            return std::move(r);
    return std::nullopt;
}

std::optional<tvxGeschossRecord> tvxGeschossManager::getGeschossDatenFromAbsolut(double z,
                                                                                 Database* db) const
{
    // If storeys overlap, the first one in dictionary order that contains the height wins.
    for (tvxGeschossRecord& r : getAll(db))
        if (r.containsHeight(z))
            return std::move(r);
    return std::nullopt;
}

std::optional<std::array<double, 6>> tvxGeschossManager::getCurGeschossHoehenMM(Database* db) const
{
    auto storey = getActSelection(db);
    if (!storey)
        return std::nullopt;
    // Underside of the slab, measured down from the storey's top. With elevation 3000, height
    // 2800, slab 200, floor build-up 150 and suspended ceiling 300 it is 5600, and the result is
    // 3000, 3150, 5300, 5600, 5800, 2800. The first five are absolute levels, the last is the
    // storey height itself.
    const double ceiling = storey->elevation + storey->height - storey->slabThickness;
    return std::array<double, 6>{storey->elevation,
                                 storey->elevation + storey->floorBuildUp,
                                 ceiling - storey->suspendedCeiling,
                                 ceiling,
                                 storey->elevation + storey->height,
                                 storey->height};
}

std::optional<std::array<host::geom::Point3d, 4>>
tvxGeschossManager::getGeschossPunkte(const CString& dictKey, Database* db) const
{
    auto storey = getAtDictkuerzel(dictKey, db);
    if (!storey)
        return std::nullopt;
    const double z0 = storey->elevation;
    // Points on the z axis from bottom to top. The figures above give z 3000, 3150, 5600 and 5800;
    // the suspended ceiling has no point here.
    return std::array<host::geom::Point3d, 4>{
        host::geom::Point3d(0, 0, z0), host::geom::Point3d(0, 0, z0 + storey->floorBuildUp),
        host::geom::Point3d(0, 0, z0 + storey->height - storey->slabThickness),
        host::geom::Point3d(0, 0, z0 + storey->height)};
}

const tvxBaseLayerPartManager& managerOf(LayerPart part)
{
    switch (part) {
    case LayerPart::Geschoss:
        return tvxGeschossManager::instance();
    case LayerPart::Anlage:
        return tvxAnlagenManager::instance();
    case LayerPart::Gewerk:
        return tvxGewerkeManager::instance();
    case LayerPart::Planart:
        return tvxPlanartenManager::instance();
    case LayerPart::Komponente:
        return tvxKomponentenManager::instance();
    case LayerPart::Medium:
        return tvxMedienManager::instance();
    }
    // Reached only by a value outside the enumerators, since each case returns; it gives the
    // function a result on that path too.
    return tvxMedienManager::instance();
}

} // namespace frame3d
