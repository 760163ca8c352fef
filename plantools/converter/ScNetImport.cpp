// The import of the calculated net: the tree text of the calculation module turned into the
// converter's components, connections, sections, flow paths and plants.
#include "plantools/converter/ScNet.h"

#include "plantools/app/ModuleGlobals.h"
#include "platform/basekit/CNode.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Handle.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/LwPolyline.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/Polyline2d.h"
#include "platform/host/db/Polyline3d.h"

#include <cctype>
#include <cmath>
#include <string>
#include <unordered_map>
#include <utility>

using plantools::app::translate;

namespace SC {

// Builds a linked net from a tree text and manages the stores that hold its records. readNetText
// first checks the counts against the limits, then makes the components with their connections,
// links these by "ConnId", and reads the plants, whose sections name components by "Ptr". Rings
// between sections are cut last, once the links are final. The steps pass raw addresses to one
// another through look-up maps and a pending list, so the records must not move in between. A
// faulty entry becomes a note and reading goes on, whereas a refusal empties the net.
tvxNetAnschluss* tConnectionStore::take(std::size_t count)
{
    // m_used counts in the last block only. With 2047 of 2048 records used, a request for 3 opens
    // a new block and leaves one record unused.
    if (m_blocks.empty() || m_blocks.back().capacity - m_used < count) {
        // The rest of a block too small for the whole run stays unused: a component's
        // connections lie side by side.
        const std::size_t capacity = count > kBlockSize ? count : kBlockSize;
        // make_unique value-initialises the array, so each connection starts with key 0 and no
        // partner.
        m_blocks.push_back({std::make_unique<tvxNetAnschluss[]>(capacity), capacity});
        m_used = 0;
    }
    tvxNetAnschluss* first = m_blocks.back().records.get() + m_used;
    m_used += count;
    return first;
}

// Frees the memory behind every tConnections of this store; the components must be gone or no
// longer used by then.
void tConnectionStore::clear()
{
    m_blocks.clear();
    m_used = 0;
}

// Never shrinks. The old place is not given back to the store, it is merely left behind until the
// store is cleared.
void tConnections::reserve(std::size_t count)
{
    if (count <= m_capacity)
        return;
    tvxNetAnschluss* moved = m_store->take(count);
    for (std::size_t i = 0; i < m_size; ++i)
        moved[i] = m_first[i];
    m_first = moved;
    m_capacity = count;
}

tvxNetAnschluss& tConnections::add()
{
    // Room grows 2, 4, 8: five additions without a reserve copy the records twice, at the third
    // and at the fifth.
    if (m_size == m_capacity)
        reserve(m_capacity < 2 ? 2 : 2 * m_capacity);
    return m_first[m_size++];
}

// Goes from the users to the used: plants and sections point to components, and components to
// connections and names.
void tNet::clear()
{
    plants.clear();
    sections.clear();
    // Destroys the components but keeps their memory blocks, which the next import fills again.
    components.clear();
    connectionRecords.clear();
    names.clear();
    // The index points into `names`, so it has to be emptied with it; otherwise name() would hand
    // out destroyed strings.
    m_nameIndex.clear();
    entityRecords.reuse();
    blockRecords.reuse();
}

// Equal texts give the same address, which holds until clear() because tRecords never moves a
// record.
const CString* tNet::name(const std::string& text)
{
    // A missing text is entered with a null pointer, and the reference lets the next step fill
    // that entry without a second look-up.
    const CString*& found = m_nameIndex[text];
    if (!found)
        found = &names.add(text);
    return found;
}

std::size_t tNet::connectionCount() const
{
    std::size_t count = 0;
    for (const tvxNetBauteil& component : components)
        count += component.connections.size();
    return count;
}

std::size_t tNet::flowPathCount() const
{
    std::size_t count = 0;
    for (const auto& plant : plants)
        count += plant->flowPaths.size();
    return count;
}

void tNetReport::note(const CString& text)
{
    if (notes.size() < kMaxNotes)
        notes.push_back(text);
    else
        ++droppedNotes;
}

bool parseNetKey(const CString& text, std::uint64_t& key)
{
    // Also the result on failure: the key is overwritten only after the whole text has been read.
    key = 0;
    const std::string& s = text.str();
    std::size_t at = 0;
    std::size_t end = s.size();
    while (at < end && std::isspace(static_cast<unsigned char>(s[at])))
        ++at;
    while (end > at && std::isspace(static_cast<unsigned char>(s[end - 1])))
        --end;
    // Blanks alone count as empty, so they give key 0 and true.
    if (at == end)
        return true;
    // At least one digit must follow the prefix; a bare "0x" keeps it and fails at the 'x'.
    if (end - at > 2 && s[at] == '0' && (s[at + 1] == 'x' || s[at + 1] == 'X'))
        at += 2;
    // Sixteen digits fill 64 bits exactly, so the sum below cannot overflow. Leading zeros count
    // as digits too.
    if (end - at > 16)
        return false;
    std::uint64_t value = 0;
    for (; at < end; ++at) {
        const char c = s[at];
        int digit = 0;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return false;
        // "1aF" goes from 1 to 1 * 16 + 10 = 26 and then to 26 * 16 + 15 = 431.
        value = value * 16 + static_cast<std::uint64_t>(digit);
    }
    key = value;
    return true;
}

namespace {

// A text of the net as a report shows it: cut after 80 characters.
std::string shown(const std::string& text)
{
    return text.size() <= 80 ? text : text.substr(0, 80) + "...";
}

// The German text is translated first and then used as the format, so a translation must keep its
// %s places in order. A text with a single %s simply ignores the second argument.
CString formatted(const char* german, const std::string& a, const std::string& b = {})
{
    CString text;
    text.Format(translate(german).GetString(), shown(a).c_str(), shown(b).c_str());
    return text;
}

// Indices count from 0, reports from 1.
std::string ordinal(std::size_t index)
{
    return std::to_string(index + 1);
}

// The leaf's first value; empty when the leaf is missing.
CString firstValue(const basekit::CNode& node, const char* leaf)
{
    return node.GetStringLeafValue(nullptr, leaf);
}

// The key of a node's "Ptr"; 0 (with a note) when it cannot be read.
std::uint64_t readKey(const basekit::CNode& node, tNetReport& report, const char* what,
                      std::size_t index)
{
    const CString text = firstValue(node, "Ptr");
    std::uint64_t key = 0;
    // A missing "Ptr" is read as empty text and gives 0 without a note; callers that need a key
    // check for 0 themselves.
    if (!parseNetKey(text, key)) {
        CString note;
        note.Format(translate("%s %s: Ptr '%s' ist keine Hexadezimalzahl.").GetString(),
                    translate(what).GetString(), ordinal(index).c_str(), shown(text.str()).c_str());
        report.note(note);
    }
    return key;
}

// The kind of the component's entity, and a block's name and layer; an Id that names no entity
// (nothing, or a table record) leaves the component without one.
void readEntity(tNet& net, tvxNetBauteil& component)
{
    host::db::ObjectPtr<host::db::Entity> entity(component.id);
    if (!entity) {
        // Reset so that readNetText, which tests the id after this call, reports it like an id
        // that was never found.
        component.id = host::db::ObjectId();
        component.kind = tvxNetBauteil::kOther;
        return;
    }
    if (entity->isKindOf<host::db::Line>() || entity->isKindOf<host::db::LwPolyline>() ||
        entity->isKindOf<host::db::Polyline2d>() || entity->isKindOf<host::db::Polyline3d>()) {
        component.kind = tvxNetBauteil::kPipe;
    } else if (const auto* reference =
                   dynamic_cast<const host::db::BlockReference*>(entity.get())) {
        component.kind = tvxNetBauteil::kBlock;
        component.blockName = net.name(reference->blockName());
        component.layerName = net.name(reference->layer());
    } else {
        // Any other entity keeps its id, but gets no names.
        component.kind = tvxNetBauteil::kOther;
    }
}

// The children of `parent` named `name`, in order.
template <class Visit>
void forEachChild(const basekit::CNode& parent, const char* name, Visit visit)
{
    // Goes over all children on each call, whatever their names, so counting before visiting reads
    // the list twice.
    for (int i = 0; i < parent.GetChildCount(); ++i) {
        basekit::CNode* child = parent.GetChild(i);
        if (child->GetName() == name)
            visit(*child);
    }
}

std::size_t countChildren(const basekit::CNode& parent, const char* name)
{
    std::size_t count = 0;
    forEachChild(parent, name, [&](const basekit::CNode&) { ++count; });
    return count;
}

// A ring of "next" pointers would send every walk along a flow round forever: the pointer that
// closes a ring is cleared and the ring reported.
void breakSectionRings(tNet& net, tNetReport& report)
{
    std::unordered_map<const tvxNetTeilstrecke*, int> state; // 1 on the current walk, 2 done
    for (const auto& start : net.sections) {
        // Handled on an earlier walk, which has already cut any ring it is part of.
        if (state[start.get()] != 0)
            continue;
        tvxNetTeilstrecke* at = start.get();
        std::vector<tvxNetTeilstrecke*> walk;
        // A walk also ends at a section marked 2: what follows from there is known to end.
        while (at && state[at] == 0) {
            state[at] = 1;
            walk.push_back(at);
            // For 1, 2, 3 and back to 1, the walk from 1 finds at section 3 that the next is on
            // the current walk, and clears the pointer of 3. A section that follows itself is
            // caught too, as it is marked before this test.
            if (at->next && state[at->next] == 1) {
                CString text;
                text.Format(translate("Teilstrecke %llx folgt im Fließweg auf sich selbst "
                                      "(Ring über Teilstrecke %llx); der Ring wird dort "
                                      "getrennt.")
                                .GetString(),
                            static_cast<unsigned long long>(at->next->key),
                            static_cast<unsigned long long>(at->key));
                report.note(text);
                at->next = nullptr;
            }
            at = at->next;
        }
        // Marked only when the walk is over, so that 1 keeps its meaning of "on this walk" while
        // it runs.
        for (tvxNetTeilstrecke* done : walk)
            state[done] = 2;
    }
}

// The notes collected so far stay in the report. Returns false so that a caller can return it
// directly.
bool refuse(tNet& net, tNetReport& report, const CString& why)
{
    net.clear();
    report.failure = why;
    return false;
}

CString tooMany(const char* german, std::size_t limit)
{
    CString text;
    text.Format(translate(german).GetString(), static_cast<unsigned long long>(limit));
    return text;
}

} // namespace

bool readNetText(const CString& text, tNet& net, tNetReport& report, const tNetLimits& limits)
{
    net.clear();
    report = tNetReport();
    // The negative case is tested first, since the cast would turn it into a huge size.
    if (text.GetLength() < 0 || static_cast<std::size_t>(text.GetLength()) > limits.textBytes)
        return refuse(net, report,
                      tooMany("Das Rohrnetz ist größer als %llu Bytes.", limits.textBytes));
    tvx::Status status = tvx::success();
    const std::unique_ptr<basekit::CNode> root(basekit::CNode::ReadFromString(text, ':', &status));
    if (!root)
        return refuse(net, report,
                      formatted("Das Rohrnetz ist kein lesbarer Baum: %s", status.error().message));
    const basekit::CNode* parts = root->GetChild("Bauteile");
    if (!parts)
        return refuse(net, report, translate("Das Rohrnetz enthält keine \"Bauteile\"."));

    // The counts first: a net beyond the limits is refused before anything is built.
    const std::size_t componentCount = countChildren(*parts, "Bt");
    if (componentCount > limits.components)
        return refuse(net, report,
                      tooMany("Das Rohrnetz hat mehr als %llu Bauteile.", limits.components));
    std::size_t connectionCount = 0;
    forEachChild(*parts, "Bt",
                 [&](const basekit::CNode& bt) { connectionCount += countChildren(bt, "Ans"); });
    if (connectionCount > limits.connections)
        return refuse(net, report,
                      tooMany("Das Rohrnetz hat mehr als %llu Anschlüsse.", limits.connections));
    const basekit::CNode* plants = root->GetChild("Anlagen");
    if (plants) {
        if (countChildren(*plants, "Anl") > limits.plants)
            return refuse(net, report,
                          tooMany("Das Rohrnetz hat mehr als %llu Anlagen.", limits.plants));
        // Counts sections as well as the components listed in them, for every mention: a path of 3
        // sections with 4 components each adds 15.
        std::size_t entries = 0;
        forEachChild(*plants, "Anl", [&](const basekit::CNode& anl) {
            forEachChild(anl, "Fl", [&](const basekit::CNode& fl) {
                entries += countChildren(fl, "Ts");
                forEachChild(fl, "Ts",
                             [&](const basekit::CNode& ts) { entries += countChildren(ts, "Bt"); });
            });
        });
        if (entries > limits.flowPathEntries)
            return refuse(net, report,
                          tooMany("Die Fließwege des Rohrnetzes haben mehr als %llu Einträge.",
                                  limits.flowPathEntries));
    }

    // May be null. Then ids stay null, the components keep kind kOther, and no missing drawing
    // object is reported.
    host::db::Database* db = host::db::workingDatabase();
    std::unordered_map<std::uint64_t, tvxNetBauteil*> byKey;
    std::unordered_map<std::string, tvxNetBauteil*> byId;
    // A "ConnId" may name a component that comes later in the text, so links wait here until all
    // components exist.
    std::vector<std::pair<CString, tvxNetAnschluss*>> pending;
    pending.reserve(connectionCount);

    forEachChild(*parts, "Bt", [&](const basekit::CNode& bt) {
        const std::size_t index = net.components.size();
        tvxNetBauteil* self = &net.addComponent();
        // Needed for correctness, not just speed: `pending` keeps addresses of these connections,
        // and growing the list would move them.
        self->connections.reserve(countChildren(bt, "Ans"));

        const CString idText = firstValue(bt, "Id");
        if (!idText.IsEmpty()) {
            if (db)
                if (std::optional<host::db::Handle> handle =
                        host::db::Handle::fromString(idText.str()))
                    self->id = db->getObjectId(*handle);
            // The key is the text as written, so a "ConnId" must match it character for character,
            // including upper and lower case. A repeated "Id" leaves the last component in force.
            byId[idText.str()] = self;
        }
        self->key = readKey(bt, report, "Bauteil", index);
        if (self->key == 0)
            report.note(formatted("Bauteil %s (Id '%s') hat keinen Ptr; keine Teilstrecke "
                                  "kann es nennen.",
                                  ordinal(index), idText.str()));
        else if (!byKey.emplace(self->key, self).second) {
            CString text;
            text.Format(
                translate("Ptr %llx kommt mehrfach vor; es gilt das letzte Bauteil.").GetString(),
                static_cast<unsigned long long>(self->key));
            report.note(text);
            // emplace leaves an existing entry alone, so the last component has to be set
            // explicitly.
            byKey[self->key] = self;
        }

        std::size_t connectionIndex = 0;
        forEachChild(bt, "Ans", [&](const basekit::CNode& ans) {
            tvxNetAnschluss* connection = &self->connections.add();
            connection->key = readKey(ans, report, "Anschluss", connectionIndex++);
            // Without "Pos" the position keeps its default.
            if (ans.GetLeaf("Pos")) {
                double c[3];
                for (int k = 0; k < 3; ++k) {
                    // The values of the leaf are numbered from 1, hence k + 1.
                    c[k] = ans.GetDoubleLeafValue(nullptr, "Pos", 0.0, ':', k + 1);
                    // An infinite or undefined coordinate would spread through each calculation
                    // that uses the position.
                    if (!std::isfinite(c[k]))
                        c[k] = 0.0;
                }
                connection->position = host::geom::Point3d(c[0], c[1], c[2]);
            }
            pending.emplace_back(firstValue(ans, "ConnId"), connection);
        });
        if (!self->id.isNull())
            readEntity(net, *self);
        // Tested again rather than in an else: the id can be null because the handle was not found
        // or because readEntity has just reset it.
        if (self->id.isNull() && !idText.IsEmpty() && db)
            report.note(formatted("Bauteil %s: Id '%s' nennt kein Objekt der Zeichnung.",
                                  ordinal(index), idText.str()));
    });

    // An empty "ConnId" is an open end: it links to nothing, not to a component without "Id".
    for (auto& [connId, connection] : pending) {
        if (connId.IsEmpty())
            continue;
        const auto found = byId.find(connId.str());
        if (found != byId.end())
            connection->connected = found->second;
        else
            report.note(formatted("ConnId '%s' nennt kein Bauteil des Rohrnetzes.", connId.str()));
    }

    if (plants) {
        // Shared by all plants, so a section named in several paths or plants is one record.
        std::unordered_map<std::uint64_t, tvxNetTeilstrecke*> sectionByKey;
        forEachChild(*plants, "Anl", [&](const basekit::CNode& anl) {
            auto plant = std::make_unique<tvxNetAnlage>();
            tvxNetAnlage* owner = plant.get();
            owner->key = readKey(anl, report, "Anlage", net.plants.size());
            // `owner` stays valid when the list grows, because the list moves pointers and not the
            // plants themselves.
            net.plants.push_back(std::move(plant));
            owner->flowPaths.reserve(countChildren(anl, "Fl"));
            forEachChild(anl, "Fl", [&](const basekit::CNode& fl) {
                auto path = std::make_unique<tvxNetFliessweg>();
                path->key = readKey(fl, report, "Fließweg", owner->flowPaths.size());
                // Starts anew with each path, so the last section of one path is not linked to the
                // first of the next.
                tvxNetTeilstrecke* previous = nullptr;
                std::size_t tsIndex = 0;
                forEachChild(fl, "Ts", [&](const basekit::CNode& ts) {
                    const std::uint64_t key = readKey(ts, report, "Teilstrecke", tsIndex++);
                    // A section without a usable key is passed over and `previous` is kept: the
                    // keys 5, 0, 7 link 5 to 7.
                    if (key == 0)
                        return;
                    tvxNetTeilstrecke*& section = sectionByKey[key];
                    // A reference into the map, so the assignment below also registers the
                    // section. The component list is taken from the first mention; later mentions
                    // add the section to their path without reading it again.
                    if (!section) {
                        net.sections.push_back(std::make_unique<tvxNetTeilstrecke>());
                        section = net.sections.back().get();
                        section->key = key;
                        std::size_t btIndex = 0;
                        forEachChild(ts, "Bt", [&](const basekit::CNode& bt) {
                            const std::uint64_t partKey =
                                readKey(bt, report, "Bauteil der Teilstrecke", btIndex++);
                            // Key 0 means "no key" and is not looked up; it ends in the same note
                            // as an unknown one.
                            const auto found = partKey ? byKey.find(partKey) : byKey.end();
                            if (found == byKey.end()) {
                                CString text;
                                text.Format(translate("Teilstrecke %llx nennt das unbekannte "
                                                      "Bauteil %llx.")
                                                .GetString(),
                                            static_cast<unsigned long long>(key),
                                            static_cast<unsigned long long>(partKey));
                                report.note(text);
                                return;
                            }
                            section->components.push_back(found->second);
                            owner->graph.sectionOfComponent[found->second] = section;
                        });
                    }
                    if (previous)
                        previous->next = section;
                    path->sections.push_back(section);
                    previous = section;
                });
                owner->flowPaths.push_back(std::move(path));
            });
        });
        // After the last path, since until then any path could still change a link and close a new
        // ring.
        breakSectionRings(net, report);
    }
    return true;
}

} // namespace SC
