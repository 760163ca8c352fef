// Layer masks, and the matching of layer names against them part by part.
#include "platform/frame3d/tvxFrameworkManager.h"

#include "platform/cadkitdb/tvxLayerUtil.h"
#include "platform/frame3d/internal/FrameworkStore.h"
#include "platform/frame3d/internal/LayerMask.h"
#include "platform/frame3d/internal/RecordCodec.h"
#include "platform/frame3d/tvxLayerPartManagers.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/LayerTableRecord.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/SymbolTable.h"
#include "platform/host/db/SymbolTableRecord.h"
#include "platform/host/db/XRecord.h"
#include "platform/host/editor/Selection.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace frame3d {
namespace {

using host::db::Database;
using internal::MaskToken;
using internal::parseMask;

bool equalNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

std::string upper(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// Layer key (upper case) to dictionary key, for each part of one drawing.
using KeyMaps = std::array<std::map<std::string, CString>, kLayerPartCount>;

// Matches name[pos..] against tokens[index..]; a part takes any text that is one of its layer
// keys, trying the shortest first, so that keys holding the separator still decompose.
bool matchFrom(const std::vector<MaskToken>& tokens, std::size_t index, const std::string& name,
               std::size_t pos, const KeyMaps& maps, LayerNameParts& out)
{
    if (index == tokens.size())
        return pos == name.size();
    const MaskToken& token = tokens[index];
    if (!token.isPart) {
        if (name.size() - pos < token.text.size() ||
            !equalNoCase(std::string_view(name).substr(pos, token.text.size()), token.text))
            return false;
        return matchFrom(tokens, index + 1, name, pos + token.text.size(), maps, out);
    }
    const auto& map = maps[static_cast<int>(token.part) - 1];
    for (std::size_t end = pos + 1; end <= name.size(); ++end) {
        auto it = map.find(upper(std::string_view(name).substr(pos, end - pos)));
        if (it == map.end())
            continue;
        partOf(out, token.part) = it->second;
        if (matchFrom(tokens, index + 1, name, end, maps, out))
            return true;
    }
    return false;
}

// The key maps of one drawing and the layer names decomposed with them, kept while the
// framework's records stay as they are. Reading the maps visits every record of every part, and
// a drawing of many walls holds a plan type per wall: reading them for each name would make the
// work on a row of walls grow with the square of its length. The drawing tells of every change
// to its objects: a record added to a part is added to the maps (each new wall adds its plan
// type), any other change to the framework's dictionaries or what they hold makes them stale.
//
// A cache lives as long as its drawing, which says goodbye before it goes; only the cache of the
// drawing last asked holds maps.
class KeyMapCache final : public host::db::DatabaseReactor {
public:
    explicit KeyMapCache(Database& db) : m_db(db) { db.addReactor(this); }
    KeyMapCache(const KeyMapCache&) = delete;
    KeyMapCache& operator=(const KeyMapCache&) = delete;

    static KeyMapCache& of(Database& db)
    {
        KeyMapCache*& cache = caches()[db.serialNumber()];
        if (cache == nullptr)
            cache = new KeyMapCache(db);
        if (holding() != cache) {
            if (holding() != nullptr)
                holding()->drop();
            holding() = cache;
        }
        return *cache;
    }

    // The drawing goes away: so does its cache.
    void goodbye(const Database& db) override
    {
        if (holding() == this)
            holding() = nullptr;
        caches().erase(db.serialNumber());
        delete this;
    }

    const KeyMaps& maps()
    {
        if (!m_valid)
            rebuild();
        return m_maps;
    }

    internal::PartKeys partKeys(LayerPart part, const CString& layerKey)
    {
        maps();
        const int p = static_cast<int>(part) - 1;
        internal::PartKeys keys;
        keys.unique = m_unique[p];
        // A stored order is outside data: the largest one leaves no room above, so the new
        // record shares it rather than wrapping round to the front.
        const int highest = m_highestOrder[p];
        keys.nextOrder =
            std::max(0, highest < std::numeric_limits<int>::max() ? highest + 1 : highest);
        if (auto it = m_maps[p].find(upper(layerKey.str())); it != m_maps[p].end())
            keys.holder = it->second;
        return keys;
    }

    // The parts of the layer name under the drawing's mask, or nothing when it does not
    // decompose.
    const std::optional<LayerNameParts>& decomposed(const std::string& layer)
    {
        static const std::optional<LayerNameParts> kNone;
        const KeyMaps& current = maps();
        if (!m_tokens)
            return kNone;
        auto [it, added] = m_decomposed.try_emplace(layer);
        if (added) {
            it->second.upperName = upper(layer);
            indexPieces(it->first, it->second.upperName);
            LayerNameParts found;
            if (matchFrom(*m_tokens, 0, layer, 0, current, found))
                it->second.parts = found;
        }
        return it->second.parts;
    }

    // Changes whenever a name decomposed before may decompose otherwise now: the maps were
    // dropped, or a key was added that a decomposed name holds.
    std::uint64_t generation()
    {
        maps();
        return s_generation;
    }

    void objectAppended(const Database&, const host::db::DbObject& object) override
    {
        note(object, true);
    }
    void objectModified(const Database&, const host::db::DbObject& object) override
    {
        note(object, false);
    }
    void objectErased(const Database&, const host::db::DbObject& object, bool) override
    {
        note(object, false);
    }

private:
    // Never destroyed: a drawing still open at exit may tell its reactors of changes.
    static std::unordered_map<std::uint64_t, KeyMapCache*>& caches()
    {
        static auto* byDatabase = new std::unordered_map<std::uint64_t, KeyMapCache*>();
        return *byDatabase;
    }
    static KeyMapCache*& holding()
    {
        static KeyMapCache* cache = nullptr;
        return cache;
    }

    void rebuild()
    {
        drop();
        for (LayerPart part : kAllLayerParts) {
            const int p = static_cast<int>(part) - 1;
            for (const tvxLayerPartsBaseRecord& r : managerOf(part).getDict(&m_db)) {
                auto [it, added] = m_maps[p].insert_or_assign(upper(r.layerKey.str()), r.dictKey);
                m_unique[p] = m_unique[p] && added;
                m_highestOrder[p] = std::max(m_highestOrder[p], r.order);
            }
        }
        // The mask is a setting of the framework's dictionary, so it is kept with the maps.
        if (auto tokens = parseMask(internal::readSettings(&m_db).layerMask.str()))
            m_tokens = std::move(*tokens);
        m_frameworkIds = {m_db.namedObjectsDictionaryId(), internal::frameworkDictionaryId(&m_db)};
        for (LayerPart part : kAllLayerParts)
            m_partIds[static_cast<int>(part) - 1] = internal::partDictionaryId(&m_db, part);
        m_valid = true;
    }

    // The first bytes of a name's pieces of three: a key is looked for only in the names holding
    // its first three bytes, not in every name decomposed (a drawing of many walls holds many
    // names, and each new wall adds a key).
    static std::uint32_t pieceAt(const std::string& text, std::size_t pos)
    {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(text[pos])) << 16 |
               static_cast<std::uint32_t>(static_cast<unsigned char>(text[pos + 1])) << 8 |
               static_cast<unsigned char>(text[pos + 2]);
    }

    void indexPieces(const std::string& name, const std::string& upperName)
    {
        const auto id = static_cast<std::uint32_t>(m_nameById.size());
        m_nameById.push_back(&name);
        std::vector<std::uint32_t> pieces;
        for (std::size_t pos = 0; pos + 3 <= upperName.size(); ++pos)
            pieces.push_back(pieceAt(upperName, pos));
        std::sort(pieces.begin(), pieces.end());
        pieces.erase(std::unique(pieces.begin(), pieces.end()), pieces.end());
        for (const std::uint32_t piece : pieces)
            m_byPiece[piece].push_back(id);
    }

    // Forgets the decomposed names holding the key (upper case); how many there were.
    std::size_t forgetNamesHolding(const std::string& key)
    {
        std::size_t forgotten = 0;
        auto forget = [&](std::uint32_t id) {
            const std::string* name = m_nameById[id];
            if (name == nullptr)
                return;
            auto it = m_decomposed.find(*name);
            if (it == m_decomposed.end() || it->second.upperName.find(key) == std::string::npos)
                return;
            m_nameById[id] = nullptr;
            m_decomposed.erase(it);
            ++forgotten;
        };
        if (key.size() < 3) {
            for (std::uint32_t id = 0; id < m_nameById.size(); ++id)
                forget(id);
        } else if (auto it = m_byPiece.find(pieceAt(key, 0)); it != m_byPiece.end()) {
            // The list keeps the ids of names forgotten before: they are passed over.
            for (const std::uint32_t id : it->second)
                forget(id);
        }
        return forgotten;
    }

    void drop()
    {
        ++s_generation;
        m_valid = false;
        m_maps = KeyMaps();
        m_tokens.reset();
        m_decomposed.clear();
        m_byPiece.clear();
        m_nameById.clear();
        for (int p = 0; p < kLayerPartCount; ++p) {
            m_unique[p] = true;
            m_highestOrder[p] = -1;
            m_partIds[p] = host::db::ObjectId();
        }
        m_frameworkIds.clear();
        m_expected.clear();
    }

    int partOfDictionary(host::db::ObjectId id) const
    {
        if (id.isNull())
            return -1;
        for (int p = 0; p < kLayerPartCount; ++p)
            if (m_partIds[p] == id)
                return p;
        return -1;
    }

    void note(const host::db::DbObject& object, bool appended)
    {
        if (!m_valid)
            return;
        const host::db::ObjectId id = object.objectId();
        const host::db::ObjectId owner = object.ownerId();
        if (const int p = partOfDictionary(owner); p >= 0) {
            const auto* record = dynamic_cast<const host::db::XRecord*>(&object);
            if (!appended || record == nullptr) {
                drop();
                return;
            }
            // A record added to a part: the maps take it unless it shares its layer key, which
            // only a new reading of the part orders rightly.
            tvxLayerPartsBaseRecord base;
            if (internal::decode(record->data(), base)) {
                const std::string key = upper(base.layerKey.str());
                if (m_maps[p].count(key) != 0) {
                    drop();
                    return;
                }
                m_maps[p].emplace(key, base.dictKey);
                m_highestOrder[p] = std::max(m_highestOrder[p], base.order);
                // Only a name holding the new key can decompose differently now.
                if (forgetNamesHolding(key) != 0)
                    ++s_generation;
            }
            // The part's dictionary reports the addition when it is closed.
            m_expected.push_back(owner);
            return;
        }
        if (partOfDictionary(id) >= 0) {
            if (auto it = std::find(m_expected.begin(), m_expected.end(), id);
                it != m_expected.end()) {
                m_expected.erase(it);
                return;
            }
            drop();
            return;
        }
        // The named objects dictionary itself (an entry added or removed, which may be the
        // framework's) and the framework's dictionary with what it holds. The other entries of
        // the named objects (reports, settings) name no layer part: a long run that reports as
        // it goes keeps its maps.
        const bool inFramework = m_frameworkIds.size() > 1 && owner == m_frameworkIds[1];
        if (inFramework ||
            std::find(m_frameworkIds.begin(), m_frameworkIds.end(), id) != m_frameworkIds.end())
            drop();
    }

    // One count for every drawing's cache: a cache dropped and made again starts no count anew.
    static inline std::uint64_t s_generation = 0;
    Database& m_db;
    bool m_valid = false;
    KeyMaps m_maps;
    bool m_unique[kLayerPartCount] = {};
    int m_highestOrder[kLayerPartCount] = {};
    host::db::ObjectId m_partIds[kLayerPartCount];
    std::vector<host::db::ObjectId> m_frameworkIds;
    // Part dictionaries whose report of a record added is still to come.
    std::vector<host::db::ObjectId> m_expected;
    std::optional<std::vector<MaskToken>> m_tokens;
    struct Decomposed {
        std::string upperName;
        std::optional<LayerNameParts> parts;
    };
    std::unordered_map<std::string, Decomposed> m_decomposed;
    // The decomposed names by id (null once forgotten), and per piece of three bytes of an
    // upper-case name the ids of the names holding it.
    std::vector<const std::string*> m_nameById;
    std::unordered_map<std::uint32_t, std::vector<std::uint32_t>> m_byPiece;
};

const KeyMaps& keyMaps(Database* db)
{
    static const KeyMaps kNone;
    db = internal::resolve(db);
    return db ? KeyMapCache::of(*db).maps() : kNone;
}

} // namespace

namespace internal {

PartKeys partKeys(Database* db, LayerPart part, const CString& layerKey)
{
    db = resolve(db);
    return db ? KeyMapCache::of(*db).partKeys(part, layerKey) : PartKeys{};
}

} // namespace internal

tvxFrameworkManager& tvxFrameworkManager::instance()
{
    static tvxFrameworkManager manager;
    return manager;
}

CString tvxFrameworkManager::getLayerMask(Database* db) const
{
    return internal::readSettings(db).layerMask;
}

tvx::Status tvxFrameworkManager::setLayerMask(const CString& mask, Database* db,
                                              bool renameLayers) const
{
    auto tokens = parseMask(mask.str());
    if (!tokens)
        return tokens.error();
    Database* target = internal::resolve(db);
    // The old names are read under the old mask, before it changes.
    std::vector<std::pair<host::db::ObjectId, LayerNameParts>> framework;
    if (renameLayers && target) {
        host::db::ObjectPtr<host::db::SymbolTable> table(target->layerTableId());
        for (host::db::ObjectId id :
             table ? table->liveRecordIds() : std::vector<host::db::ObjectId>()) {
            host::db::ObjectPtr<host::db::SymbolTableRecord> layer(id);
            LayerNameParts parts;
            if (layer && deComposeLayername(CString(layer->name()), parts, target))
                framework.emplace_back(id, parts);
        }
    }
    internal::FrameworkSettings settings = internal::readSettings(db);
    settings.layerMask = mask;
    if (auto st = internal::writeSettings(db, settings); !st)
        return st;
    std::string refused;
    for (const auto& [id, parts] : framework) {
        auto name = composeLayername(parts, target);
        host::db::ObjectPtr<host::db::SymbolTableRecord> layer(id, host::db::OpenMode::ForWrite);
        if (!layer)
            continue;
        const std::string oldName = layer->name();
        if (!name || name->str() == oldName)
            continue;
        if (!layer->setName(name->str()).ok())
            refused += (refused.empty() ? "" : ", ") + oldName;
    }
    if (!refused.empty())
        return tvx::Status::failure(9, "Diese Layer behalten ihren Namen: " + refused);
    return tvx::success();
}

int tvxFrameworkManager::getLayerKeyWidth(char letter, Database* db) const
{
    auto part = layerPartFromLetter(letter);
    auto tokens = parseMask(getLayerMask(db).str());
    return part && tokens ? internal::partWidth(*tokens, *part) : 0;
}

bool tvxFrameworkManager::isKeyInLayerMask(const CString& letter, Database* db) const
{
    if (letter.GetLength() != 1)
        return false;
    auto part = layerPartFromLetter(letter[0]);
    auto tokens = parseMask(getLayerMask(db).str());
    if (!part || !tokens)
        return false;
    return std::any_of(tokens->begin(), tokens->end(),
                       [&](const MaskToken& t) { return t.isPart && t.part == *part; });
}

bool tvxFrameworkManager::isLayerMgrActive(Database* db) const
{
    return internal::readSettings(db).layerManagerOn;
}

tvx::Status tvxFrameworkManager::setLayerMgrActive(bool on, Database* db) const
{
    internal::FrameworkSettings settings = internal::readSettings(db);
    settings.layerManagerOn = on;
    return internal::writeSettings(db, settings);
}

tvx::Result<CString> tvxFrameworkManager::composeLayername(const LayerNameParts& dictKeys,
                                                           Database* db) const
{
    using Fail = tvx::Result<CString>;
    const internal::FrameworkSettings settings = internal::readSettings(db);
    auto tokens = parseMask(settings.layerMask.str());
    if (!tokens)
        return Fail::failure(tokens.error().code, tokens.error().message);
    std::string name;
    for (const MaskToken& token : *tokens) {
        if (!token.isPart) {
            name += token.text;
            continue;
        }
        const int i = static_cast<int>(token.part) - 1;
        const CString key = dictKeys[i].IsEmpty() ? settings.active[i] : dictKeys[i];
        const CString layerKey = managerOf(token.part).layerKeyFromDictKey(key, db);
        if (layerKey.IsEmpty())
            return Fail::failure(4, std::string("Kein Eintrag \"") + key.str() +
                                        "\" für den Layerteil " + layerPartLetter(token.part) +
                                        " im Rahmen.");
        if (internal::characterCount(layerKey.str()) > token.width)
            return Fail::failure(16, "Das Layerkürzel \"" + layerKey.str() +
                                         "\" ist länger als die Layermaske erlaubt (" +
                                         std::to_string(token.width) + " Zeichen).");
        name += layerKey.str();
    }
    return CString(name);
}

bool tvxFrameworkManager::deComposeLayername(const CString& layer, LayerNameParts& dictKeys,
                                             Database* db) const
{
    Database* target = internal::resolve(db);
    if (!target || layer.IsEmpty())
        return false;
    const std::optional<LayerNameParts>& found = KeyMapCache::of(*target).decomposed(layer.str());
    if (!found)
        return false;
    dictKeys = *found;
    return true;
}

std::uint64_t tvxFrameworkManager::decompositionGeneration(Database* db) const
{
    Database* target = internal::resolve(db);
    return target ? KeyMapCache::of(*target).generation() : 0;
}

tvx::Result<CString> tvxFrameworkManager::getLayername(const LayerNameParts& dictKeys, bool create,
                                                       Database* db) const
{
    auto name = composeLayername(dictKeys, db);
    if (!name || !create)
        return name;
    Database* target = internal::resolve(db);
    const internal::FrameworkSettings settings = internal::readSettings(db);
    auto keyOf = [&](LayerPart part) {
        const CString& given = partOf(dictKeys, part);
        return given.IsEmpty() ? settings.active[static_cast<int>(part) - 1] : given;
    };
    const LayerProps props =
        determineProps(keyOf(LayerPart::Komponente), keyOf(LayerPart::Medium), db);
    if (tvxLayerUtil::addLayer(*name, props.linetype, props.lineweight, props.colour, 0, 0, target)
            .isNull())
        return tvx::Result<CString>::failure(8, "Der Layer \"" + name->str() +
                                                    "\" kann nicht angelegt werden.");
    return name;
}

std::vector<CString> tvxFrameworkManager::getAllMatchingLayers(const LayerNameParts& pattern,
                                                               Database* db) const
{
    std::vector<CString> out;
    Database* target = internal::resolve(db);
    if (!target)
        return out;
    auto tokens = parseMask(getLayerMask(target).str());
    if (!tokens)
        return out;
    const KeyMaps& maps = keyMaps(target);
    host::db::ObjectPtr<host::db::SymbolTable> table(target->layerTableId());
    if (!table)
        return out;
    for (host::db::ObjectId id : table->liveRecordIds()) {
        host::db::ObjectPtr<host::db::SymbolTableRecord> layer(id);
        if (!layer)
            continue;
        LayerNameParts parts;
        if (!matchFrom(*tokens, 0, layer->name(), 0, maps, parts))
            continue;
        bool matches = true;
        for (int i = 0; i < kLayerPartCount; ++i)
            if (!pattern[i].IsEmpty() && pattern[i].CompareNoCase(parts[i]) != 0)
                matches = false;
        if (matches)
            out.emplace_back(layer->name());
    }
    return out;
}

CString tvxFrameworkManager::composeLayerMaskFor(const LayerNameParts& dictKeys, Database* db) const
{
    auto tokens = parseMask(getLayerMask(db).str());
    if (!tokens)
        return {};
    std::string pattern;
    for (const MaskToken& token : *tokens) {
        if (!token.isPart) {
            pattern += internal::escapeWildcard(token.text);
            continue;
        }
        const CString& key = partOf(dictKeys, token.part);
        if (key.IsEmpty()) {
            pattern += '*';
            continue;
        }
        const CString layerKey = managerOf(token.part).layerKeyFromDictKey(key, db);
        if (layerKey.IsEmpty())
            return {};
        pattern += internal::escapeWildcard(layerKey.str());
    }
    return CString(pattern);
}

namespace {

template <typename Fn>
void forMatchingLayers(Database* db, const CString& pattern, bool forWrite, Fn fn)
{
    if (!db || pattern.IsEmpty())
        return;
    host::db::ObjectPtr<host::db::SymbolTable> table(db->layerTableId());
    const std::vector<host::db::ObjectId> ids =
        table ? table->liveRecordIds() : std::vector<host::db::ObjectId>();
    table.close();
    for (host::db::ObjectId id : ids) {
        host::db::ObjectPtr<host::db::LayerTableRecord> layer(
            id, forWrite ? host::db::OpenMode::ForWrite : host::db::OpenMode::ForRead);
        if (layer && host::editor::wcMatch(layer->name(), pattern.str()))
            fn(*layer);
    }
}

} // namespace

int tvxFrameworkManager::determineLayerVisibility(const CString& pattern, Database* db) const
{
    int shown = 0, hidden = 0;
    forMatchingLayers(internal::resolve(db), pattern, false,
                      [&](const host::db::LayerTableRecord& layer) {
                          ++(layer.isOff() || layer.isFrozen() ? hidden : shown);
                      });
    if (shown + hidden == 0)
        return 0;
    return hidden == 0 ? 1 : shown == 0 ? 2 : 3;
}

int tvxFrameworkManager::ensureLayerVisibility(int mode, const CString& pattern, Database* db) const
{
    int changed = 0;
    Database* target = internal::resolve(db);
    // The current layer cannot be frozen or turned off from here.
    const host::db::ObjectId current = target ? target->clayer() : host::db::ObjectId();
    forMatchingLayers(target, pattern, true, [&](host::db::LayerTableRecord& layer) {
        if (mode != 0) {
            if (layer.isOff() || layer.isFrozen()) {
                layer.setIsOff(false);
                layer.setIsFrozen(false);
                ++changed;
            }
        } else if (!layer.isOff() && layer.objectId() != current) {
            layer.setIsOff(true);
            ++changed;
        }
    });
    return changed;
}

LayerProps tvxFrameworkManager::determineProps(const CString& componentKey,
                                               const CString& mediumKey, Database* db) const
{
    LayerProps props;
    if (auto component = tvxKomponentenManager::instance().getAtDictkuerzel(componentKey, db)) {
        props.colour = component->colour;
        props.lineweight = component->lineweight;
    }
    if (mediumKey.CompareNoCase(kNoMedium) != 0)
        if (auto medium = tvxMedienManager::instance().getAtDictkuerzel(mediumKey, db)) {
            if (medium->colour >= 1 && medium->colour <= 255)
                props.colour = medium->colour;
            if (!medium->linetype.IsEmpty())
                props.linetype = medium->linetype;
            if (medium->lineweight >= 0)
                props.lineweight = medium->lineweight;
        }
    // A layer has a colour of its own: by layer or by block fall back to white.
    if (props.colour < 1 || props.colour > 255)
        props.colour = 7;
    return props;
}

bool tvxFrameworkManager::setActSettingsFromLayername(const CString& layer, Database* db) const
{
    LayerNameParts parts;
    if (!deComposeLayername(layer, parts, db))
        return false;
    for (LayerPart part : kAllLayerParts)
        if (const CString& key = partOf(parts, part); !key.IsEmpty())
            (void)managerOf(part).setActSelection(key, db);
    return true;
}

bool tvxFrameworkManager::setLayerFromActSettings(Database* db) const
{
    Database* target = internal::resolve(db);
    if (!target)
        return false;
    const auto name = getLayername(LayerNameParts{}, true, target);
    if (!name)
        return false;
    host::db::ObjectPtr<host::db::SymbolTable> table(target->layerTableId());
    if (!table)
        return false;
    const host::db::ObjectId layer = table->getAt(name->str());
    if (layer.isNull())
        return false;
    target->setClayer(layer);
    return true;
}

} // namespace frame3d
