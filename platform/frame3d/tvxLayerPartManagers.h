// The per-drawing managers of the layer parts: storeys, systems, trades, plan types, components,
// media.
#pragma once

#include "platform/Result.h"
#include "platform/frame3d/tvxLayerPartRecords.h"
#include "platform/host/geom/Point3d.h"

#include <array>
#include <optional>
#include <vector>

namespace host::db {
class Database;
}

namespace frame3d {

// Every operation works on the drawing given, or on the working drawing when none is given. A
// drawing meets the framework the first time it is asked: it then gets the default content.
// Keys compare without regard to case, as layer names do.
class tvxBaseLayerPartManager {
public:
    explicit tvxBaseLayerPartManager(LayerPart part) : m_part(part) {}
    virtual ~tvxBaseLayerPartManager() = default;

    LayerPart part() const { return m_part; }

    // The common fields of every record, in list order.
    std::vector<tvxLayerPartsBaseRecord> getDict(host::db::Database* db = nullptr) const;
    int getCount(host::db::Database* db = nullptr) const;
    std::optional<tvxLayerPartsBaseRecord> getBaseRecord(const CString& dictKey,
                                                         host::db::Database* db = nullptr) const;
    // Between the two keys of a record; empty when no record has the key.
    CString dictKeyFromLayerKey(const CString& layerKey, host::db::Database* db = nullptr) const;
    CString layerKeyFromDictKey(const CString& dictKey, host::db::Database* db = nullptr) const;

    // The record chosen for new work.
    CString getActDictkuerzel(host::db::Database* db = nullptr) const;
    CString getActLayerkuerzel(host::db::Database* db = nullptr) const;
    tvx::Status setActSelection(const CString& dictKey, host::db::Database* db = nullptr) const;

    tvx::Status setInUse(const CString& dictKey, bool on, host::db::Database* db = nullptr) const;
    tvx::Status eraseRec(const CString& dictKey, host::db::Database* db = nullptr) const;

protected:
    // Checks a record before it is stored: keys present, the layer key fit for layer names and
    // not used by another record of the part. Fills an empty layer key with the dictionary key.
    tvx::Status checkNew(tvxLayerPartsBaseRecord& record, host::db::Database* db) const;

private:
    LayerPart m_part;
};

template <class Record> class tvxLayerPartManager : public tvxBaseLayerPartManager {
public:
    using tvxBaseLayerPartManager::tvxBaseLayerPartManager;

    std::vector<Record> getAll(host::db::Database* db = nullptr) const;
    std::optional<Record> getAtDictkuerzel(const CString& dictKey,
                                           host::db::Database* db = nullptr) const;
    std::optional<Record> getAtLayerkuerzel(const CString& layerKey,
                                            host::db::Database* db = nullptr) const;
    std::optional<Record> getAtBezeichnung(const CString& designation,
                                           host::db::Database* db = nullptr) const;
    std::optional<Record> getActSelection(host::db::Database* db = nullptr) const;

    // Defines a record: a record of the same dictionary key is kept as it is (a drawing keeps
    // what its user changed); a new one joins the end of the list.
    tvx::Status appendRec(Record record, host::db::Database* db = nullptr) const;
    // Replaces the stored record of the same dictionary key; fails when there is none.
    tvx::Status updateRec(const Record& record, host::db::Database* db = nullptr) const;
};

class tvxAnlagenManager : public tvxLayerPartManager<tvxAnlageRecord> {
public:
    static tvxAnlagenManager& instance();
    tvxAnlagenManager() : tvxLayerPartManager(LayerPart::Anlage) {}
};

class tvxPlanartenManager : public tvxLayerPartManager<tvxPlanartRecord> {
public:
    static tvxPlanartenManager& instance();
    tvxPlanartenManager() : tvxLayerPartManager(LayerPart::Planart) {}
};

class tvxGewerkeManager : public tvxLayerPartManager<tvxGewerkRecord> {
public:
    static tvxGewerkeManager& instance();
    tvxGewerkeManager() : tvxLayerPartManager(LayerPart::Gewerk) {}
};

class tvxKomponentenManager : public tvxLayerPartManager<tvxKomponenteRecord> {
public:
    static tvxKomponentenManager& instance();
    tvxKomponentenManager() : tvxLayerPartManager(LayerPart::Komponente) {}
};

class tvxMedienManager : public tvxLayerPartManager<tvxMediumRecord> {
public:
    static tvxMedienManager& instance();
    tvxMedienManager() : tvxLayerPartManager(LayerPart::Medium) {}
};

class tvxGeschossManager : public tvxLayerPartManager<tvxGeschossRecord> {
public:
    static tvxGeschossManager& instance();
    tvxGeschossManager() : tvxLayerPartManager(LayerPart::Geschoss) {}

    std::optional<tvxGeschossRecord> getAtNummer(int number,
                                                 host::db::Database* db = nullptr) const;
    // The storey whose height range holds the absolute height z (mm); nothing above the top
    // storey or below the lowest.
    std::optional<tvxGeschossRecord>
    getGeschossDatenFromAbsolut(double z, host::db::Database* db = nullptr) const;

    // The levels of the active storey in mm: [0] raw floor (its elevation), [1] finished floor
    // (+ floor build-up), [2] underside of the suspended ceiling, [3] ceiling (underside of the
    // slab), [4] top of the storey (the next raw floor), [5] the storey's height. Nothing
    // without an active storey.
    std::optional<std::array<double, 6>>
    getCurGeschossHoehenMM(host::db::Database* db = nullptr) const;
    // The storey's defining points, on the drawing's origin: at the raw floor, the finished
    // floor, the ceiling and the top of the storey. Nothing for an unknown storey.
    std::optional<std::array<host::geom::Point3d, 4>>
    getGeschossPunkte(const CString& dictKey, host::db::Database* db = nullptr) const;
};

// The manager of a part, as its common base.
const tvxBaseLayerPartManager& managerOf(LayerPart part);

extern template class tvxLayerPartManager<tvxAnlageRecord>;
extern template class tvxLayerPartManager<tvxPlanartRecord>;
extern template class tvxLayerPartManager<tvxGewerkRecord>;
extern template class tvxLayerPartManager<tvxKomponenteRecord>;
extern template class tvxLayerPartManager<tvxMediumRecord>;
extern template class tvxLayerPartManager<tvxGeschossRecord>;

} // namespace frame3d

using frame3d::tvxAnlagenManager;
using frame3d::tvxBaseLayerPartManager;
using frame3d::tvxGeschossManager;
using frame3d::tvxGewerkeManager;
using frame3d::tvxKomponentenManager;
using frame3d::tvxMedienManager;
using frame3d::tvxPlanartenManager;
