// The storey edits of a planner over the framework's storey records and layers.
#include "platform/frame3d/StoreyEdits.h"

#include "platform/basekit/CLeaf.h"
#include "platform/basekit/CNode.h"
#include "platform/basekit/StringTools.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/frame3d/ActiveParts.h"
#include "platform/frame3d/DrawingVariables.h"
#include "platform/frame3d/internal/FrameworkStore.h"
#include "platform/frame3d/tvxFrameworkManager.h"
#include "platform/frame3d/tvxLayerPartManagers.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Entity.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/SymbolTable.h"
#include "platform/host/db/SymbolTableRecord.h"
#include "platform/host/editor/Editor.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <memory>
#include <set>
#include <string>

namespace frame3d {
namespace {

using host::db::Database;
using host::db::ObjectId;
using host::db::ObjectPtr;
using host::db::OpenMode;

// Heights closer than this (mm) are the same height: storeys that meet do not overlap.
constexpr double kHeightTolerance = 1e-6;
// A name is shown in lists and messages; a longer text is no name.
constexpr int kMaxNameLength = 64;

// Adds, renames, relevels, removes and selects storeys while keeping their names, keys and height
// ranges apart. An edit checks its input against the other records first and then writes through
// tvxGeschossManager. Edits that change heights or the set of storeys run renumber afterwards, so
// numbers and list places follow the elevations again. When the current storey is chosen or moved,
// applyStoreyPlane carries its height into the drawing variables and the editor's coordinate
// system. A storey's layers are found by its dictionary key, which stays fixed while name and
// layer key may change.
tvx::Status refuse(int code, const std::string& message)
{
    return tvx::Status::failure(code, message);
}

std::string mm(double value)
{
    return basekit::trimmedNumber(value, 1);
}

std::string quoted(const CString& text)
{
    return "\"" + text.str() + "\"";
}

bool same(const CString& a, const CString& b)
{
    return a.CompareNoCase(b) == 0;
}

CString shownName(const tvxGeschossRecord& storey)
{
    return storey.designation.IsEmpty() ? storey.dictKey : storey.designation;
}

const tvxGeschossManager& storeys()
{
    return tvxGeschossManager::instance();
}

tvx::Result<tvxGeschossRecord> namedStorey(const CString& nameOrKey, Database* db)
{
    CString wanted = nameOrKey;
    wanted.Trim();
    // An empty text gets its own message; the lookup below would otherwise report it as an unknown
    // storey.
    if (wanted.IsEmpty())
        return tvx::Result<tvxGeschossRecord>::failure(1, "Bitte ein Geschoss angeben.");
    if (auto found = findStorey(wanted, db))
        return *found;
    return tvx::Result<tvxGeschossRecord>::failure(2, "Ein Geschoss " + quoted(wanted) +
                                                          " gibt es in der Zeichnung nicht.");
}

// Letters, digits, blanks and the usual punctuation of storey names ("1. OG", "EG/Mitte").
tvx::Status checkName(const CString& name, const CString& except, Database* db)
{
    if (name.IsEmpty())
        return refuse(3, "Bitte einen Namen für das Geschoss angeben.");
    if (name.GetLength() > kMaxNameLength)
        return refuse(3, "Der Name des Geschosses ist länger als " +
                             std::to_string(kMaxNameLength) + " Zeichen.");
    // The cast matters where char is signed: the bytes of an umlaut would be negative there and
    // pass for control characters.
    for (const char c : name.str())
        if (static_cast<unsigned char>(c) < 0x20)
            return refuse(3, "Der Name des Geschosses enthält Steuerzeichen.");
    // A name must find its storey: no other storey may carry it as name or key.
    for (const tvxGeschossRecord& other : storeys().getAll(db)) {
        // The storey being edited may keep its own name. For a new storey the exception is empty
        // and each record is compared.
        if (!except.IsEmpty() && same(other.dictKey, except))
            continue;
        // Names and both kinds of key share one space because findPartRecord searches all three; a
        // name equal to another storey's key would make the lookup ambiguous.
        if (same(shownName(other), name) || same(other.dictKey, name) || same(other.layerKey, name))
            return refuse(4, "Ein Geschoss mit dem Namen " + quoted(name) + " gibt es bereits.");
    }
    return tvx::success();
}

tvx::Status checkKey(const CString& key, const CString& except, Database* db)
{
    if (key.IsEmpty())
        return refuse(5, "Bitte ein Kürzel für das Geschoss angeben.");
    for (const char c : key.str())
        // Layer names join their parts with other characters: a key is letters and digits.
        if (!std::isalnum(static_cast<unsigned char>(c)) || static_cast<unsigned char>(c) >= 0x80)
            return refuse(5, "Das Kürzel " + quoted(key) +
                                 " darf nur Buchstaben (ohne Umlaute) und Ziffern enthalten.");
    // A width of 0 sets no limit.
    const int width = tvxFrameworkManager::instance().getLayerKeyWidth('E', db);
    if (width > 0 && key.GetLength() > width)
        return refuse(5, "Das Kürzel " + quoted(key) + " ist länger als die " +
                             std::to_string(width) + " Zeichen, die die Layermaske zulässt.");
    for (const tvxGeschossRecord& other : storeys().getAll(db)) {
        if (!except.IsEmpty() && same(other.dictKey, except))
            continue;
        // The same three-way comparison as for names, seen from the key's side.
        if (same(other.dictKey, key) || same(other.layerKey, key) || same(shownName(other), key))
            return refuse(4, "Das Kürzel " + quoted(key) + " hat schon das Geschoss " +
                                 quoted(shownName(other)) + ".");
    }
    return tvx::success();
}

tvx::Status checkLevels(double elevation, double height, const CString& except, Database* db)
{
    if (!std::isfinite(elevation))
        return refuse(6, "Die Kote muss eine Zahl sein.");
    if (!std::isfinite(height) || height <= 0)
        return refuse(6, "Die Geschosshöhe muss eine Zahl größer als 0 sein.");
    for (const tvxGeschossRecord& other : storeys().getAll(db)) {
        if (!except.IsEmpty() && same(other.dictKey, except))
            continue;
        const double top = elevation + height;
        const double otherTop = other.elevation + other.height;
        // Two ranges overlap when each begins below the other's top. Beside a storey from 0 to
        // 3000, one starting at 3000 passes, since 3000 is not below 3000 minus the tolerance,
        // while one starting at 2999 is refused.
        if (elevation < otherTop - kHeightTolerance && other.elevation < top - kHeightTolerance)
            return refuse(7, "Das Geschoss von " + mm(elevation) + " bis " + mm(top) +
                                 " mm überschneidet das Geschoss " + quoted(shownName(other)) +
                                 " (" + mm(other.elevation) + " bis " + mm(otherTop) + " mm).");
    }
    return tvx::success();
}

// Numbers and list places follow the heights.
tvx::Status renumber(Database* db)
{
    std::vector<tvxGeschossRecord> all = storeysByHeight(db);
    const int n = static_cast<int>(all.size());
    // Index of the storey that gets number 0: the lowest one that contains height 0 or starts at
    // or above it. Storeys of height 2800 at -3000, 0 and 3000 get the numbers -1, 0 and 1 and the
    // places 0, 1 and 2. When all lie below 0, ground ends at n and the highest storey gets -1.
    int ground = 0;
    while (ground < n && !all[ground].containsHeight(0.0) && all[ground].elevation < 0.0)
        ++ground;
    for (int i = 0; i < n; ++i) {
        tvxGeschossRecord& storey = all[i];
        // Records already in place are not written again.
        if (storey.number == i - ground && storey.order == i)
            continue;
        storey.number = i - ground;
        storey.order = i;
        if (auto st = storeys().updateRec(storey, db); !st)
            return st;
    }
    return tvx::success();
}

// The drawing's layers that carry the storey, by id.
std::vector<ObjectId> storeyLayers(const CString& dictKey, Database* db)
{
    // The database is used directly here, so callers pass a resolved drawing and not null.
    std::vector<ObjectId> ids;
    LayerNameParts pattern;
    // Only the storey slot is set, so the other parts do not narrow the match.
    partOf(pattern, LayerPart::Geschoss) = dictKey;
    for (const CString& name : tvxFrameworkManager::instance().getAllMatchingLayers(pattern, db))
        if (ObjectId id = db->findLayer(name.str()); !id.isNull())
            ids.push_back(id);
    return ids;
}

int countOnLayers(const std::set<ObjectId>& layers, Database* db)
{
    if (layers.empty())
        return 0;
    // The walk covers the records of the whole block table, so objects inside block definitions
    // count too. An object in a definition counts once, however often the block is inserted.
    int count = 0;
    ObjectPtr<host::db::SymbolTable> blocks(db->blockTableId());
    for (ObjectId blockId : blocks ? blocks->liveRecordIds() : std::vector<ObjectId>()) {
        ObjectPtr<host::db::BlockTableRecord> block(blockId);
        if (!block)
            continue;
        for (ObjectId id : block->entityIds()) {
            ObjectPtr<host::db::Entity> entity(id);
            if (entity && layers.count(entity->layerId()) != 0)
                ++count;
        }
    }
    return count;
}

// The settings store of the drawing: the process's store for the working drawing, else one bound
// to the drawing.
class DrawingStore {
public:
    explicit DrawingStore(Database* db)
    {
        // The working drawing borrows the process's store, which can be null; that is why the
        // class converts to bool.
        if (db == host::db::workingDatabase()) {
            m_store = GetTarvexVarsPtr();
        } else {
            m_own = std::make_unique<TARVEXVARS>(db);
            m_store = m_own.get();
        }
    }
    TARVEXVARS* operator->() const { return m_store; }
    explicit operator bool() const { return m_store != nullptr; }

private:
    // Empty for the working drawing. Otherwise it owns the store m_store points to, which then
    // lives as long as this object.
    std::unique_ptr<TARVEXVARS> m_own;
    TARVEXVARS* m_store = nullptr;
};

// Save type 2: the value wherever the variable is defined (the framework defines these in the
// drawing).
constexpr int kWhereDefined = 2;
// Save type for make_set when the variable has yet to be defined in the drawing.
constexpr int kInDrawing = 0;

void moveUcsOntoHeight(double height)
{
    host::editor::Editor& ed = host::editor::editor();
    host::geom::Point3d origin;
    host::geom::Vector3d x, y, z;
    ed.ucs().getCoordSystem(origin, x, y, z);
    // For a unit normal, z.z is 1 only when the plane is level and faces up. Any other plane is
    // replaced by the world axes at the storey's height, which also drops its origin and rotation.
    if (std::fabs(z.z - 1.0) > 1e-9) {
        // A plane tilted by a route or a user: the storey's plane is level.
        ed.setUcs(host::geom::Matrix3d::alignCoordSys(
            host::geom::Point3d(0, 0, height), host::geom::Vector3d::kXAxis,
            host::geom::Vector3d::kYAxis, host::geom::Vector3d::kZAxis));
        return;
    }
    // Nothing is set when the plane already lies at this height.
    if (origin.z == height)
        return;
    // Only the height moves; the origin's place in plan and the rotation about the vertical stay
    // as the user set them.
    origin.z = height;
    ed.setUcs(host::geom::Matrix3d::alignCoordSys(origin, x, y, z));
}

} // namespace

std::optional<double> storeyPlaneHeight(const tvxGeschossRecord& storey, Database* db)
{
    db = internal::resolve(db);
    if (!db)
        return std::nullopt;
    DrawingStore store(db);
    if (!store)
        return std::nullopt;
    // The drawing type decides the result: a scheme has no storey plane and gives nothing, a 3D
    // drawing gives the storey's elevation, and the remaining types work at height 0.
    const int type = store->getInt("FR3D_ZEICHNUNGSTYP", kWhereDefined, eDrawingPlan);
    if (type == eDrawingScheme)
        return std::nullopt;
    if (type != eDrawing3D)
        return 0.0;
    // Elevations are in mm and the result is in drawing units: 3000 with a unit of 0.001 gives 3.
    // A unit that is zero, negative or not finite counts as 1.
    double unit = store->getDouble("ZEICHNUNGSEINHEIT", kWhereDefined, 1.0);
    if (!std::isfinite(unit) || unit <= 0.0)
        unit = 1.0;
    return storey.elevation * unit;
}

void applyStoreyPlane(Database* db)
{
    db = internal::resolve(db);
    if (!db)
        return;
    const auto current = storeys().getActSelection(db);
    if (!current)
        return;
    // Without a height, as in a scheme, variable and coordinate system stay as they are.
    const std::optional<double> height = storeyPlaneHeight(*current, db);
    if (!height)
        return;
    // Needs no null test of its own: a height was returned only because a store for this drawing
    // exists.
    DrawingStore store(db);
    // Must follow the same fallback as storeyPlaneHeight, because the division below undoes the
    // multiplication made there; it also keeps the divisor above zero.
    double unit = store->getDouble("ZEICHNUNGSEINHEIT", kWhereDefined, 1.0);
    if (!std::isfinite(unit) || unit <= 0.0)
        unit = 1.0;
    // The construction height is kept in mm, as the storey table keeps its heights.
    const double construction = *height / unit;
    // Writes only a changed value. When set returns 0, the variable is created in the drawing
    // together with its value.
    if (store->getDouble("KONSTRUKTIONSHOEHE", kWhereDefined, 0.0) != construction &&
        store->set("KONSTRUKTIONSHOEHE", construction, kWhereDefined) == 0)
        (void)store->make_set("KONSTRUKTIONSHOEHE", construction, kInDrawing);
    // The coordinate system belongs to the editor, so an edit to a drawing other than the working
    // one must not move it.
    if (db == host::db::workingDatabase())
        moveUcsOntoHeight(*height);
}

std::vector<tvxGeschossRecord> storeysByHeight(Database* db)
{
    std::vector<tvxGeschossRecord> all = storeys().getAll(db);
    // The stable sort keeps storeys of equal elevation in the manager's order, so renumbering them
    // twice gives the same result.
    std::stable_sort(all.begin(), all.end(),
                     [](const tvxGeschossRecord& a, const tvxGeschossRecord& b) {
                         return a.elevation < b.elevation;
                     });
    return all;
}

std::optional<tvxGeschossRecord> findStorey(const CString& nameOrKey, Database* db)
{
    auto found = findPartRecord(LayerPart::Geschoss, nameOrKey, db);
    // The general lookup yields a base record; the full record with elevation and height is read
    // by its dictionary key.
    return found ? storeys().getAtDictkuerzel(found->dictKey, db) : std::nullopt;
}

CString proposeStoreyKey(const CString& name, Database* db)
{
    const int width = tvxFrameworkManager::instance().getLayerKeyWidth('E', db);
    // Without a width from the layer mask, keys are held to 8 characters.
    const std::size_t limit = width > 0 ? static_cast<std::size_t>(width) : 8;
    std::string base;
    // Keeps ASCII letters and digits and capitalises them, so "1. OG" becomes "1OG"; blanks,
    // punctuation and umlauts drop out. A name with nothing left falls back to "G".
    for (const char c : name.str())
        if (std::isalnum(static_cast<unsigned char>(c)) && static_cast<unsigned char>(c) < 0x80)
            base += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (base.empty())
        base = "G";
    // Runs the full key check without an exception, so a proposal also avoids the names and layer
    // keys of the existing storeys.
    auto free = [&](const std::string& key) {
        return key.size() <= limit && checkKey(CString(key), CString(), db).ok();
    };
    if (free(base.substr(0, limit)))
        return CString(base.substr(0, limit));
    // The counter replaces the tail so the key stays within the limit: with 3 characters
    // "OBERGESCHOSS" tries "OBE", then "OB1" to "OB9", then "O10". The loop ends once the digits
    // alone would fill the key, keeping at least one character of the name.
    for (int n = 1; n < 100000; ++n) {
        const std::string digits = std::to_string(n);
        if (digits.size() >= limit)
            break;
        const std::string key = base.substr(0, limit - digits.size()) + digits;
        if (free(key))
            return CString(key);
    }
    // An empty key tells the caller that none is free; addStorey turns it into a refusal.
    return {};
}

StoreyKeyMaker::StoreyKeyMaker(int width)
    : m_width(width > 0 ? static_cast<std::size_t>(width) : 8), m_nextWidth(m_width)
{
}

void StoreyKeyMaker::take(const CString& key)
{
    // Stored in capitals because free compares exactly and the keys made here are in capitals.
    CString upper = key;
    upper.MakeUpper();
    m_taken.insert(upper.str());
}

bool StoreyKeyMaker::free(const std::string& key) const
{
    return !key.empty() && key.size() <= m_width && m_taken.count(key) == 0;
}

CString StoreyKeyMaker::forNumber(int number)
{
    // Widened before the sign is changed, as negating the smallest int would overflow.
    const long long n = number;
    const std::string digits = std::to_string(n < 0 ? -n : n);
    // Preferred keys, best first: 0 wants "EG", 2 wants "OG2" then "O2", -1 wants "KG" then "K1",
    // and -2 wants "KG2" then "K2". With a width of 2, "OG2" is too long and "O2" is taken.
    std::vector<std::string> wanted;
    if (n == 0) {
        wanted = {"EG"};
    } else if (n > 0) {
        wanted = {"OG" + digits, "O" + digits};
    } else {
        wanted = {n == -1 ? std::string("KG") : "KG" + digits, "K" + digits};
    }
    for (const std::string& key : wanted)
        if (free(key)) {
            // Marked as taken at once, so a second call with the same number gets a different key.
            m_taken.insert(key);
            return CString(key);
        }
    // Capitals and digits, counted through every key of the width before a longer one.
    static constexpr char kSymbols[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    // sizeof counts the closing null character, hence the minus one: 36 symbols.
    constexpr std::uint64_t kBase = sizeof kSymbols - 1;
    for (;;) {
        // Number of keys of the present width, 1296 for two characters. Multiplying stops once the
        // product has passed 2^40, so it cannot overflow 64 bits.
        std::uint64_t all = 1;
        for (std::size_t i = 0; i < m_nextWidth && all <= (std::uint64_t(1) << 40); ++i)
            all *= kBase;
        // When every key of this width has been tried, counting starts again one character longer,
        // so these keys can exceed the width given to the constructor.
        if (m_next >= all) {
            ++m_nextWidth;
            m_next = 0;
            continue;
        }
        // Writes the counter in base 36 from the right, padded with zeros: at width 2, 37 becomes
        // "11". The counter persists between calls, so a search goes on where the last one
        // stopped.
        std::string key(m_nextWidth, '0');
        std::uint64_t rest = m_next++;
        for (std::size_t i = m_nextWidth; i-- > 0; rest /= kBase)
            key[i] = kSymbols[rest % kBase];
        // insert reports whether the key was new; a taken one sends the loop to the next number.
        if (m_taken.insert(key).second)
            return CString(key);
    }
}

int countStoreyObjects(const CString& dictKey, Database* db)
{
    db = internal::resolve(db);
    if (!db)
        return 0;
    const std::vector<ObjectId> layers = storeyLayers(dictKey, db);
    return countOnLayers(std::set<ObjectId>(layers.begin(), layers.end()), db);
}

tvx::Result<tvxGeschossRecord> addStorey(const CString& name, double elevation, double height,
                                         Database* db)
{
    using Out = tvx::Result<tvxGeschossRecord>;
    CString shown = name;
    shown.Trim();
    if (auto st = checkName(shown, CString(), db); !st)
        return st.error();
    if (auto st = checkLevels(elevation, height, CString(), db); !st)
        return st.error();
    // Proposed only after name and heights have passed, and used below as both dictionary key and
    // layer key.
    const CString key = proposeStoreyKey(shown, db);
    if (key.IsEmpty())
        return Out::failure(5, "Für das Geschoss " + quoted(shown) + " ist kein Kürzel mehr frei.");

    tvxGeschossRecord storey;
    storey.dictKey = key;
    storey.layerKey = key;
    storey.designation = shown;
    storey.elevation = elevation;
    storey.height = height;
    // Slab and floor build-up as the storey below has them (else the one above). A new storey is
    // not ticked for the storey section: the ticks are the user's choice in the section's page,
    // and a section where none is ticked shows the storeys its drawing reaches, which one new
    // tick would narrow to the new, empty storey.
    std::optional<tvxGeschossRecord> model;
    // The list ascends, so the last storey below the new one remains as the model. With storeys at
    // 0 and 3000, a new one at 6000 copies from 3000; one at -3000 has none below and keeps the
    // first, at 0.
    for (const tvxGeschossRecord& other : storeysByHeight(db))
        if (other.elevation < elevation || !model)
            model = other;
    if (model) {
        // A thickness that does not fit under the new height becomes 0: a slab of 300 is dropped
        // for a height of 250. relevelStorey demands the same relation.
        storey.slabThickness = model->slabThickness < height ? model->slabThickness : 0.0;
        storey.floorBuildUp = model->floorBuildUp < height ? model->floorBuildUp : 0.0;
    }
    if (auto st = storeys().appendRec(storey, db); !st)
        return st.error();
    if (auto st = renumber(db); !st)
        return st.error();
    // Read again because renumber may have changed number and place since the record was appended.
    auto made = storeys().getAtDictkuerzel(key, db);
    if (!made)
        return Out::failure(8, "Das Geschoss " + quoted(shown) + " wurde nicht gespeichert.");
    return *made;
}

tvx::Status renameStorey(const CString& storey, const CString& newName, const CString& newKey,
                         Database* db)
{
    db = internal::resolve(db);
    if (!db)
        return refuse(1, "Keine Zeichnung geöffnet.");
    auto found = namedStorey(storey, db);
    if (!found)
        return found.error();
    tvxGeschossRecord record = *found;
    CString name = newName;
    name.Trim();
    CString key = newKey;
    key.Trim();
    key.MakeUpper();
    // The name is required even when only the key is to change.
    if (auto st = checkName(name, record.dictKey, db); !st)
        return st;
    // An empty key means keep the present one. The comparison is exact, so a stored "eg" counts as
    // changed when "EG" is given.
    const bool keyChanges = !key.IsEmpty() && key != record.layerKey;
    if (keyChanges)
        if (auto st = checkKey(key, record.dictKey, db); !st)
            return st;

    // The storey's layers, read under the old key, and the names they get under the new one.
    std::vector<std::pair<ObjectId, LayerNameParts>> layers;
    if (keyChanges) {
        const tvxFrameworkManager& frame = tvxFrameworkManager::instance();
        for (ObjectId id : storeyLayers(record.dictKey, db)) {
            ObjectPtr<host::db::SymbolTableRecord> layer(id);
            // The parts are dictionary keys, which this edit leaves alone; composing them again
            // after the record is updated therefore yields the new layer name.
            LayerNameParts parts;
            if (layer && frame.deComposeLayername(CString(layer->name()), parts, db))
                layers.emplace_back(id, parts);
        }
    }
    // Kept so the record can be restored if a layer name turns out to be taken.
    const tvxGeschossRecord before = record;
    record.designation = name;
    if (keyChanges)
        record.layerKey = key;
    // The record must be written before composing, since the new names are built from the stored
    // layer key.
    if (auto st = storeys().updateRec(record, db); !st)
        return st;
    std::vector<std::pair<ObjectId, std::string>> renames;
    // All names are composed and checked before the first layer is renamed, so a collision leaves
    // each layer with its old name. A name already held by the same layer is no collision.
    for (const auto& [id, parts] : layers) {
        auto composed = tvxFrameworkManager::instance().composeLayername(parts, db);
        const ObjectId holder = composed ? db->findLayer(composed->str()) : ObjectId();
        if (!composed || (!holder.isNull() && holder != id)) {
            (void)storeys().updateRec(before, db);
            return refuse(9, "Der Layer " +
                                 (composed ? quoted(*composed) : std::string("des Geschosses")) +
                                 " kann nicht angelegt werden; das Kürzel bleibt " +
                                 quoted(before.layerKey) + ".");
        }
        renames.emplace_back(id, composed->str());
    }
    for (const auto& [id, newLayerName] : renames) {
        ObjectPtr<host::db::SymbolTableRecord> layer(id, OpenMode::ForWrite);
        if (layer)
            (void)layer->setName(newLayerName);
    }
    return tvx::success();
}

tvx::Status relevelStorey(const CString& storey, double elevation, double height, Database* db)
{
    auto found = namedStorey(storey, db);
    if (!found)
        return found.error();
    tvxGeschossRecord record = *found;
    // The storey is left out of its own overlap check, so it may move within the range it now
    // occupies.
    if (auto st = checkLevels(elevation, height, record.dictKey, db); !st)
        return st;
    // Slab and floor build-up must each stay below the height: with a slab of 300, a height of 300
    // is refused and 301 passes. The message names the larger of the two.
    if (record.slabThickness >= height || record.floorBuildUp >= height)
        return refuse(6, "Die Geschosshöhe muss größer sein als Decke und Fußbodenaufbau des "
                         "Geschosses (" +
                             mm(std::max(record.slabThickness, record.floorBuildUp)) + " mm).");
    record.elevation = elevation;
    record.height = height;
    if (auto st = storeys().updateRec(record, db); !st)
        return st;
    if (auto st = renumber(db); !st)
        return st;
    // New work on the current storey follows its floor.
    if (same(storeys().getActDictkuerzel(db), record.dictKey))
        applyStoreyPlane(db);
    return tvx::success();
}

tvx::Result<CString> removeStorey(const CString& storey, Database* db)
{
    using Out = tvx::Result<CString>;
    db = internal::resolve(db);
    if (!db)
        return Out::failure(1, "Keine Zeichnung geöffnet.");
    auto found = namedStorey(storey, db);
    if (!found)
        return found.error();
    const tvxGeschossRecord record = *found;
    // Taken before anything is erased, because the neighbour that takes over is looked up in it
    // later.
    const std::vector<tvxGeschossRecord> all = storeysByHeight(db);
    if (all.size() <= 1)
        return Out::failure(10, "Das letzte Geschoss der Zeichnung kann nicht gelöscht werden.");
    // Collected while the record still exists, since the layers are matched through its key.
    const std::vector<ObjectId> layers = storeyLayers(record.dictKey, db);
    const std::set<ObjectId> layerSet(layers.begin(), layers.end());
    // The check comes before the first write, so a refusal leaves selection, layers and record as
    // they were.
    if (const int objects = countOnLayers(layerSet, db); objects > 0)
        return Out::failure(11, "Das Geschoss " + quoted(shownName(record)) + " enthält noch " +
                                    std::to_string(objects) +
                                    (objects == 1 ? " Objekt" : " Objekte") +
                                    " und wird nicht gelöscht. Verschieben oder löschen Sie "
                                    "zuerst die Objekte auf seinen Layern.");

    CString current = storeys().getActDictkuerzel(db);
    // A current key that leads to no record is replaced as well, so the drawing ends up with a
    // valid current storey.
    if (same(current, record.dictKey) || !storeys().getAtDictkuerzel(current, db)) {
        // The storey below takes over, else the one above.
        const auto at = std::find_if(all.begin(), all.end(), [&](const tvxGeschossRecord& s) {
            return same(s.dictKey, record.dictKey);
        });
        // The list ascends and holds at least two storeys, so the lowest has one above it and any
        // other has one below.
        const auto next = at == all.begin() ? std::next(at) : std::prev(at);
        current = next->dictKey;
        if (auto st = storeys().setActSelection(current, db); !st)
            return st.error();
    }
    // Its empty layers go with it: no layer stays named after a storey the drawing lacks.
    if (layerSet.count(db->clayer()) != 0)
        db->setClayer(db->layerZeroId());
    // The drawing's current layer is no longer among these: layer zero has taken its place if need
    // be.
    for (ObjectId id : layers) {
        ObjectPtr<host::db::SymbolTableRecord> layer(id, OpenMode::ForWrite);
        if (layer)
            (void)layer->erase();
    }
    // The record goes last, after the selection has moved on and the layers are gone.
    if (auto st = storeys().eraseRec(record.dictKey, db); !st)
        return st.error();
    if (auto st = renumber(db); !st)
        return st.error();
    applyStoreyPlane(db);
    // The key of the storey that is current after the removal, whether or not it changed.
    return current;
}

tvx::Status setCurrentStorey(const CString& storey, Database* db)
{
    auto found = namedStorey(storey, db);
    if (!found)
        return found.error();
    // The selection has to be stored first, as applyStoreyPlane reads the current storey from the
    // manager.
    if (auto st = storeys().setActSelection(found->dictKey, db); !st)
        return st;
    applyStoreyPlane(db);
    return tvx::success();
}

tvx::Status loadStoreysFromNode(const basekit::CNode& node, Database* db)
{
    struct Given {
        CString name;
        double elevation = 0.0;
        double height = 0.0;
    };
    // The whole list is read and checked before the drawing is touched, so an incomplete entry
    // changes nothing.
    std::vector<Given> given;
    for (int i = 0; i < node.GetChildCount(); ++i) {
        const basekit::CNode* child = node.GetChild(i);
        // Children with other names are skipped and do not count in the number shown in the error.
        if (!child || child->GetName() != "Geschoss")
            continue;
        Given storey;
        basekit::CLeaf* name = child->GetLeaf("Name");
        basekit::CLeaf* elevation = child->GetLeaf("Kote");
        basekit::CLeaf* height = child->GetLeaf("Hoehe");
        // The leaves are tested for null before their values are read. An entry needs a non-empty
        // name, finite numbers and a height above 0.
        if (!name || !elevation || !height || !name->GetFirstValue(storey.name) ||
            storey.name.IsEmpty() || !elevation->GetFirstValue(storey.elevation) ||
            !height->GetFirstValue(storey.height) || !std::isfinite(storey.elevation) ||
            !std::isfinite(storey.height) || storey.height <= 0.0)
            return tvx::Error{0, "Das Geschoss " + std::to_string(given.size() + 1) +
                                     " ist unvollständig."};
        given.push_back(storey);
    }
    if (given.empty())
        return tvx::Error{0, "Es wurden keine Geschosse übergeben."};
    // Entries are applied one by one in the order of the node, each checked for overlap against
    // the storeys as they stand at that moment. Storeys the node does not mention stay as they
    // are.
    for (const Given& storey : given) {
        // A known name or key is moved to the given heights and keeps its name; an unknown one
        // becomes a new storey. A name listed twice is therefore added first and releveled the
        // second time.
        if (findStorey(storey.name, db)) {
            if (tvx::Status st = relevelStorey(storey.name, storey.elevation, storey.height, db);
                !st)
                return st;
        } else if (auto added = addStorey(storey.name, storey.elevation, storey.height, db);
                   !added) {
            return added.error();
        }
    }
    return tvx::success();
}

} // namespace frame3d
