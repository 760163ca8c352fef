// Reading and writing the framework's dictionaries, and loading the default content.
#include "platform/frame3d/internal/FrameworkStore.h"

#include "platform/basekit/CDllModule.h"
#include "platform/basekit/CNode.h"
#include "platform/basekit/StringTools.h"
#include "platform/frame3d/internal/RecordCodec.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Dictionary.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/QuietWriteScope.h"
#include "platform/host/db/XRecord.h"
#include "platform/host/editor/Editor.h"
#include "platform/win/WinModule.h"

#include <algorithm>
#include <limits>
#include <memory>

namespace frame3d::internal {
namespace {

using host::db::Database;
using host::db::Dictionary;
using host::db::ObjectId;
using host::db::ObjectPtr;
using host::db::OpenMode;
using host::db::ResultBuffer;
using host::db::TypedValue;
using host::db::XRecord;

// This record lies directly in the framework dictionary, beside the dictionaries of the parts, so
// its key must differ from every name that partDictionaryName returns.
constexpr const char* kSettingsRecord = "EINSTELLUNGEN";

// These names are stored in drawings: a changed one would make the records already saved under it
// unreachable. They are separate from the section names of the default content file.
const char* partDictionaryName(LayerPart part)
{
    switch (part) {
    case LayerPart::Geschoss:
        return "GESCHOSSE";
    case LayerPart::Anlage:
        return "ANLAGEN";
    case LayerPart::Gewerk:
        return "GEWERKE";
    case LayerPart::Planart:
        return "PLANARTEN";
    case LayerPart::Komponente:
        return "KOMPONENTEN";
    case LayerPart::Medium:
        return "MEDIEN";
    }
    return "";
}

// The section of the default content file for each part, and the node of one record in it.
const char* partSectionName(LayerPart part)
{
    switch (part) {
    case LayerPart::Geschoss:
        return "Geschosse";
    case LayerPart::Anlage:
        return "Anlagen";
    case LayerPart::Gewerk:
        return "Gewerke";
    case LayerPart::Planart:
        return "Planarten";
    case LayerPart::Komponente:
        return "Komponenten";
    case LayerPart::Medium:
        return "Medien";
    }
    return "";
}

// Only looks the framework up and never makes it; a null id is how ensureFramework recognises a
// drawing that has none yet.
ObjectId frameworkDictionary(Database* db)
{
    ObjectPtr<Dictionary> nod(db->namedObjectsDictionaryId());
    return nod ? nod->getAt(kFrameworkDictionary) : ObjectId();
}

// Finds the dictionary `name` in `owner`, opening the owner for write only when the entry has to
// be made. A null owner gives a null id, so a drawing without a framework needs no test of its own
// in partDictionary.
ObjectId subDictionary(ObjectId owner, const char* name, bool create)
{
    if (owner.isNull())
        return {};
    {
        ObjectPtr<Dictionary> dict(owner);
        if (!dict)
            return {};
        if (ObjectId found = dict->getAt(name); !found.isNull() || !create)
            return found;
    }
    ObjectPtr<Dictionary> dict(owner, OpenMode::ForWrite);
    if (!dict)
        return {};
    auto made = dict->setAt(name, std::make_unique<Dictionary>());
    return made ? *made : ObjectId();
}

// With `create` off, a part that has never been written gives a null id, which readers treat as an
// empty list; write turns it on, so a part's dictionary appears with its first record.
ObjectId partDictionary(Database* db, LayerPart part, bool create)
{
    return subDictionary(frameworkDictionary(db), partDictionaryName(part), create);
}

// Replaces the data of an existing record in place, so the record keeps its object id, and adds a
// new record otherwise. A null `dictId`, as from a dictionary that could not be made, comes back
// as failure 1.
tvx::Status putRecord(ObjectId dictId, const CString& key, ResultBuffer data)
{
    ObjectPtr<Dictionary> dict(dictId, OpenMode::ForWrite);
    if (!dict)
        return tvx::Status::failure(1, "Das Verzeichnis des Rahmens fehlt in der Zeichnung.");
    if (ObjectId existing = dict->getAt(key.str()); !existing.isNull()) {
        ObjectPtr<XRecord> xrec(existing, OpenMode::ForWrite);
        // The key is taken, but by an object that does not open as an xrecord; it is reported and
        // left as it is instead of being overwritten.
        if (!xrec)
            return tvx::Status::failure(2, "Der Eintrag \"" + key.str() + "\" ist kein Datensatz.");
        return xrec->setData(std::move(data));
    }
    auto added = dict->setAt(key.str(), std::make_unique<XRecord>(std::move(data)));
    if (!added)
        return added.error();
    return tvx::success();
}

// The fallback stands in for a missing leaf only; a leaf that is present but empty gives its empty
// text.
CString leafText(const basekit::CNode& node, const char* name, const CString& fallback = CString())
{
    const basekit::CLeaf* leaf = node.GetLeaf(name);
    return leaf ? leaf->GetValue() : fallback;
}

int leafInt(const basekit::CNode& node, const char* name, int fallback)
{
    return node.GetIntLeafValue(nullptr, name, fallback);
}

double leafDouble(const basekit::CNode& node, const char* name, double fallback)
{
    return node.GetDoubleLeafValue(nullptr, name, fallback);
}

void readBase(const basekit::CNode& node, tvxLayerPartsBaseRecord& r)
{
    // Must be read first, because the other two fall back to it: a node holding just "Kuerzel" EG
    // gets EG as layer key and as designation too.
    r.dictKey = leafText(node, "Kuerzel");
    r.layerKey = leafText(node, "Layerkuerzel", r.dictKey);
    r.designation = leafText(node, "Bezeichnung", r.dictKey);
}

std::vector<CString> splitList(const CString& text)
{
    std::vector<CString> items;
    CTokenizer tokens(text, ";", true);
    for (CString item; tokens.Next(item);)
        items.push_back(item);
    return items;
}

// Encodes one node of the default content file as the record of its part. The order is not read
// from the node; loadDefaultContent puts it in afterwards. `mediumKeys` matters for trades only.
ResultBuffer recordFromNode(LayerPart part, const basekit::CNode& node,
                            const std::vector<CString>& mediumKeys)
{
    switch (part) {
    case LayerPart::Geschoss: {
        tvxGeschossRecord r;
        readBase(node, r);
        r.number = leafInt(node, "Nummer", 0);
        r.elevation = leafDouble(node, "Kote", 0.0);
        r.height = leafDouble(node, "Hoehe", 0.0);
        r.slabThickness = leafDouble(node, "Decke", 0.0);
        r.floorBuildUp = leafDouble(node, "Fussbodenaufbau", 0.0);
        r.suspendedCeiling = leafDouble(node, "Abhangdecke", 0.0);
        return encode(r);
    }
    case LayerPart::Anlage: {
        tvxAnlageRecord r;
        readBase(node, r);
        return encode(r);
    }
    case LayerPart::Gewerk: {
        tvxGewerkRecord r;
        readBase(node, r);
        // The file names the media a trade offers; the record keeps the others.
        if (const basekit::CLeaf* offered = node.GetLeaf("Medien")) {
            // With the media A, B and C, a leaf "a;C" leaves B as the only deactivated one, since
            // case is ignored. Without the leaf nothing is deactivated. The entry kNoMedium stays
            // on whether or not the file names it.
            const std::vector<CString> active = splitList(offered->GetValue());
            for (const CString& key : mediumKeys) {
                const bool on = key == kNoMedium ||
                                std::any_of(active.begin(), active.end(), [&](const CString& a) {
                                    return a.CompareNoCase(key) == 0;
                                });
                if (!on)
                    r.deactivatedMedia.push_back(key);
            }
        }
        return encode(r);
    }
    case LayerPart::Planart: {
        tvxPlanartRecord r;
        readBase(node, r);
        return encode(r);
    }
    case LayerPart::Komponente: {
        tvxKomponenteRecord r;
        readBase(node, r);
        // Passing the record's own value as the fallback keeps the default of the record type when
        // the leaf is missing.
        r.colour = leafInt(node, "Farbe", r.colour);
        r.lineweight = leafInt(node, "Linienstaerke", r.lineweight);
        r.dataText = leafText(node, "Daten");
        return encode(r);
    }
    case LayerPart::Medium: {
        tvxMediumRecord r;
        readBase(node, r);
        r.dimension = leafDouble(node, "Dimension", 0.0);
        r.chamferDistance = leafDouble(node, "Fase", 0.0);
        r.colour = leafInt(node, "Farbe", r.colour);
        r.linetype = leafText(node, "Linientyp", r.linetype);
        r.lineweight = leafInt(node, "Linienstaerke", r.lineweight);
        return encode(r);
    }
    }
    return {};
}

} // namespace

// The result is still null when no drawing is open, so each caller has to deal with that.
Database* resolve(Database* db)
{
    return db ? db : host::db::workingDatabase();
}

// Makes the framework dictionary on first use and fills it with the default content. Reading and
// writing functions call it first, so even a read can change a drawing that has no framework yet.
bool ensureFramework(Database* db)
{
    db = resolve(db);
    if (!db)
        return false;
    // Also ends the recursion: loadDefaultContent, called below, comes back here and finds the
    // dictionary already made. The dictionary must therefore exist before the defaults are loaded.
    if (!frameworkDictionary(db).isNull())
        return true;
    {
        host::db::QuietWriteScope quiet(db, true);
        ObjectPtr<Dictionary> nod(db->namedObjectsDictionaryId(), OpenMode::ForWrite);
        if (!nod || !nod->setAt(kFrameworkDictionary, std::make_unique<Dictionary>()).ok())
            return false;
    }
    // A missing or broken default file leaves the drawing an empty framework, and says so.
    if (tvx::Status st = loadDefaultContent(db, defaultContentPath()); !st)
        host::editor::editor().commandLine().printLine(st.error().message);
    // True even after a failed load, because the dictionary exists and can be used. For the same
    // reason later calls do not try the defaults again.
    return true;
}

ObjectId frameworkDictionaryId(Database* db)
{
    db = resolve(db);
    return db ? frameworkDictionary(db) : ObjectId();
}

ObjectId partDictionaryId(Database* db, LayerPart part)
{
    db = resolve(db);
    return db ? partDictionary(db, part, false) : ObjectId();
}

// Returns the part's records sorted by their stored order. Entries that are no xrecord or do not
// decode as a layer part are left out; no drawing or no dictionary gives an empty list.
std::vector<ResultBuffer> readAll(Database* db, LayerPart part)
{
    db = resolve(db);
    std::vector<ResultBuffer> out;
    if (!ensureFramework(db))
        return out;
    ObjectPtr<Dictionary> dict(partDictionary(db, part, false));
    if (!dict)
        return out;
    std::vector<std::pair<tvxLayerPartsBaseRecord, ResultBuffer>> found;
    for (const auto& [key, id] : dict->entries()) {
        ObjectPtr<XRecord> xrec(id);
        tvxLayerPartsBaseRecord base;
        if (xrec && decode(xrec->data(), base))
            found.emplace_back(base, xrec->data());
    }
    // Orders may repeat, as nextOrder hands out the largest one again; the stable sort keeps such
    // records in the sequence the dictionary lists them.
    std::stable_sort(found.begin(), found.end(),
                     [](const auto& a, const auto& b) { return a.first.order < b.first.order; });
    for (auto& [base, data] : found)
        out.push_back(std::move(data));
    return out;
}

std::optional<ResultBuffer> read(Database* db, LayerPart part, const CString& dictKey)
{
    db = resolve(db);
    // The key is tested first, so a call with an empty key does not create a framework.
    if (dictKey.IsEmpty() || !ensureFramework(db))
        return std::nullopt;
    ObjectPtr<Dictionary> dict(partDictionary(db, part, false));
    if (!dict)
        return std::nullopt;
    ObjectPtr<XRecord> xrec(dict->getAt(dictKey.str()));
    if (!xrec)
        return std::nullopt;
    return xrec->data();
}

tvx::Status write(Database* db, LayerPart part, const CString& dictKey, ResultBuffer data,
                  bool quiet)
{
    db = resolve(db);
    if (!db)
        return tvx::Status::failure(1, "Keine Zeichnung geöffnet.");
    if (dictKey.IsEmpty())
        return tvx::Status::failure(3, "Ein Eintrag des Rahmens braucht ein Kürzel.");
    if (!ensureFramework(db))
        return tvx::Status::failure(1, "Das Verzeichnis des Rahmens kann nicht angelegt werden.");
    // Opened before partDictionary runs, so that making a missing part dictionary falls under
    // `quiet` as well as the record itself.
    host::db::QuietWriteScope scope(db, quiet);
    return putRecord(partDictionary(db, part, true), dictKey, std::move(data));
}

tvx::Status erase(Database* db, LayerPart part, const CString& dictKey)
{
    db = resolve(db);
    if (!db || !ensureFramework(db))
        return tvx::Status::failure(1, "Keine Zeichnung geöffnet.");
    ObjectPtr<Dictionary> dict(partDictionary(db, part, false), OpenMode::ForWrite);
    // A part without a dictionary and an unknown key both give a null id here and end in the same
    // failure 4.
    const ObjectId id = dict ? dict->getAt(dictKey.str()) : ObjectId();
    if (id.isNull())
        return tvx::Status::failure(4, "Kein Eintrag \"" + dictKey.str() + "\" im Rahmen.");
    ObjectPtr<XRecord> xrec(id, OpenMode::ForWrite);
    if (xrec)
        (void)xrec->erase();
    // The key is removed even if the entry did not open as an xrecord, so it is free for a new
    // record either way.
    dict->remove(dictKey.str());
    return tvx::success();
}

// One above the largest order in use, without filling gaps: orders 0, 1 and 5 give 6. An empty
// part gives 0, and so do records with negative orders only.
int nextOrder(Database* db, LayerPart part)
{
    int next = 0;
    for (const ResultBuffer& data : readAll(db, part)) {
        tvxLayerPartsBaseRecord base;
        // A stored order is outside data: the largest one leaves no room above, so the new
        // record shares it instead of overflowing.
        if (decode(data, base))
            next = std::max(next, base.order < std::numeric_limits<int>::max() ? base.order + 1
                                                                               : base.order);
    }
    return next;
}

// Without a drawing or a settings record the defaults of FrameworkSettings come back. Items
// missing from the record keep their defaults too, and unknown codes are skipped.
FrameworkSettings readSettings(Database* db)
{
    FrameworkSettings settings;
    db = resolve(db);
    if (!ensureFramework(db))
        return settings;
    ObjectPtr<Dictionary> dict(frameworkDictionary(db));
    ObjectPtr<XRecord> xrec(dict ? dict->getAt(kSettingsRecord) : ObjectId());
    if (!xrec)
        return settings;
    for (const TypedValue& tv : xrec->data()) {
        if (tv.code() == 1)
            settings.layerMask = tv.asString();
        else if (tv.code() == 290)
            settings.layerManagerOn = tv.asInt() != 0;
        else if (tv.code() > 300 && tv.code() <= 300 + kLayerPartCount)
            settings.active[tv.code() - 301] = tv.asString();
    }
    return settings;
}

tvx::Status writeSettings(Database* db, const FrameworkSettings& settings, bool quiet)
{
    db = resolve(db);
    if (!db || !ensureFramework(db))
        return tvx::Status::failure(1, "Keine Zeichnung geöffnet.");
    // The codes must match those readSettings looks for. The whole record is replaced, so a caller
    // changing one setting has to start from readSettings, or the others are lost.
    ResultBuffer data{TypedValue(1, settings.layerMask.str()),
                      TypedValue(290, settings.layerManagerOn ? 1 : 0)};
    for (int i = 0; i < kLayerPartCount; ++i)
        data.emplace_back(301 + i, settings.active[i].str());
    host::db::QuietWriteScope scope(db, quiet);
    return putRecord(frameworkDictionary(db), kSettingsRecord, std::move(data));
}

// Merges the file into the drawing: records whose key the drawing already has are kept, the others
// are added behind them. On a drawing without a framework, ensureFramework first loads the
// standard defaults, and the content of `path` is then added to those.
tvx::Status loadDefaultContent(Database* db, const CString& path)
{
    db = resolve(db);
    if (!db || !ensureFramework(db))
        return tvx::Status::failure(1, "Keine Zeichnung geöffnet.");
    std::unique_ptr<basekit::CNode> root(basekit::CNode::ReadFromFile(path));
    if (!root || root->GetName() != "Rahmen")
        return tvx::Status::failure(5, "Die Vorgaben des Rahmens \"" + path.str() +
                                           "\" fehlen oder sind beschädigt.");

    FrameworkSettings settings = readSettings(db);
    // Unlike the active keys further down, a mask given in the file replaces the one the drawing
    // has.
    if (const basekit::CLeaf* mask = root->GetLeaf("Layermaske"))
        settings.layerMask = mask->GetValue();
    // Media first: the trades name the media they offer.
    std::vector<CString> mediumKeys;
    // Just the media of this file are collected; media that the drawing already had are not
    // considered when a trade's deactivated ones are worked out.
    if (const basekit::CNode* media = root->GetChild(CString(partSectionName(LayerPart::Medium))))
        for (int i = 0; i < media->GetChildCount(); ++i)
            mediumKeys.push_back(leafText(*media->GetChild(i), "Kuerzel"));

    for (LayerPart part : {LayerPart::Medium, LayerPart::Geschoss, LayerPart::Anlage,
                           LayerPart::Gewerk, LayerPart::Planart, LayerPart::Komponente}) {
        const basekit::CNode* section = root->GetChild(CString(partSectionName(part)));
        if (!section)
            continue;
        // Taken once per section and counted on below, which saves reading the whole part again
        // for each record.
        int order = nextOrder(db, part);
        for (int i = 0; i < section->GetChildCount(); ++i) {
            ResultBuffer data = recordFromNode(part, *section->GetChild(i), mediumKeys);
            tvxLayerPartsBaseRecord base;
            // A record already in the drawing wins over the file and uses up no order: if the next
            // order is 3 and the file lists A, B, C with A present, B gets 3 and C gets 4. A key
            // repeated in the file is skipped the second time, as the first one is written by
            // then.
            if (!decode(data, base) || read(db, part, base.dictKey))
                continue;
            // Defaults follow whatever the drawing already lists, in the file's order.
            for (TypedValue& tv : data)
                if (tv.code() == 90) {
                    tv = TypedValue(90, order);
                    // Stops at the largest int as nextOrder does, so further records share that
                    // order instead of overflowing.
                    if (order < std::numeric_limits<int>::max())
                        ++order;
                }
            // The first failure ends the load. Records written up to then stay in the drawing,
            // while the settings, written last, remain unchanged.
            if (auto st = write(db, part, base.dictKey, std::move(data), true); !st.ok())
                return st;
        }
        const CString active = leafText(*section, "Aktiv");
        // LayerPart values count from 1 and `active` from 0: the part with value 1 uses index 0,
        // stored under code 301. A choice already made in the drawing is kept.
        if (!active.IsEmpty() && settings.active[static_cast<int>(part) - 1].IsEmpty())
            settings.active[static_cast<int>(part) - 1] = active;
    }
    return writeSettings(db, settings, true);
}

// The address of this very function identifies the module that contains it, so the file is looked
// for in that module's data folder and not in that of the host program. If the module cannot be
// determined, the path is empty.
CString defaultContentPath()
{
    CDllModule self;
    if (!self.Init(win::moduleFromAddress(reinterpret_cast<const void*>(&defaultContentPath))))
        return {};
    return self.Get(DllModule::eModuleData) + "Rahmen.txt";
}

} // namespace frame3d::internal
