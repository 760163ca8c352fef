// What the project tree keeps between two captures: the tree and the key-to-handle map stored in
// the drawing, the matching of new nodes to previous ones, the calculation side's element
// numbers and the leaves that say which values changed.
#include "housedesk/app/ModuleGlobals.h"
#include "housedesk/rooms/ProjektBaum.h"
#include "housedesk/rooms/ProjektHandleDump.h"

#include "platform/basekit/CLeaf.h"
#include "platform/basekit/CNode.h"
#include "platform/basekit/TreeItems.h"
#include "platform/cadkitdb/TARVEXVARS.h"

#include <cmath>
#include <cstdlib>

namespace housedesk::rooms {
namespace {

// Cuts at each ':' and keeps empty fields, so "a::b" gives three values and an empty text gives
// one empty value. The positions must stay intact because the matching reads the values by number.
std::vector<std::string> projektSplit(const std::string& text)
{
    std::vector<std::string> values;
    std::size_t start = 0;
    for (;;) {
        const std::size_t colon = text.find(':', start);
        values.push_back(text.substr(start, colon == std::string::npos ? colon : colon - start));
        if (colon == std::string::npos)
            return values;
        start = colon + 1;
    }
}

// Value `index` (from 1); empty beyond the end.
std::string projektValue(const std::vector<std::string>& values, std::size_t index)
{
    return index >= 1 && index <= values.size() ? values[index - 1] : std::string();
}

// Compares as numbers with a tolerance of 0.01. atof turns text that is no number into 0, so an
// empty value counts as near "0.00".
bool projektNear(const std::string& a, const std::string& b)
{
    return std::fabs(std::atof(a.c_str()) - std::atof(b.c_str())) <= 0.01;
}

CString projektFirstValue(const CLeaf* leaf)
{
    if (leaf == nullptr)
        return {};
    const std::string& text = leaf->value();
    return CString(text.substr(0, text.find(':')));
}

} // namespace

int CProjektBaum::levelOf(const CString& name)
{
    // The position in this table is the level number used by all the matching here: 3 is GESCHOSS,
    // 5 RAUM, 6 Raumbauteil. The loop bound must follow the table's length, and a new entry in the
    // middle would shift each level tested further down.
    static const char* const kLevels[] = {"HTPROJEKT8", "GEBAEUDE", "BAUABSCHNITT", "GESCHOSS",
                                          "WOHNUNG",    "RAUM",     "Raumbauteil"};
    for (int i = 0; i < 7; ++i)
        if (name == kLevels[i])
            return i;
    return -1;
}

// With equal fourth values, the first values must agree or one of them be "?": "?:7:x:H1" matches
// "Nord:9:y:H1" at any level. With different fourth values, level 1 still matches, level 3 needs
// equal first values and the other levels fail.
bool CProjektBaum::sameProEl(const CLeaf& previous, const CLeaf& next, int level)
{
    if (previous.value() == next.value())
        return true;
    const auto a = projektSplit(previous.value());
    const auto b = projektSplit(next.value());
    const std::string a1 = projektValue(a, 1);
    const std::string b1 = projektValue(b, 1);
    // Values missing on both sides read as empty and so count as equal.
    if (projektValue(a, 4) == projektValue(b, 4))
        return a1 == b1 || a1 == "?" || b1 == "?";
    if (level == 1)
        return true;
    if (level == 3)
        return a1 == b1;
    return false;
}

bool CProjektBaum::sameGD(const CLeaf& previous, const CLeaf& next, int level)
{
    const std::string& a = previous.value();
    const std::string& b = next.value();
    if (a == b)
        return true;
    const std::size_t m = std::min(a.size(), b.size());
    // Texts of five characters or fewer must be identical; a common start that short would prove
    // too little.
    if (m <= 5)
        return false;
    // Compares at most 50 characters, or the whole shorter text: "12:34:56" matches "12:34:56:78"
    // because the first 8 characters agree.
    const std::size_t n = std::min<std::size_t>(m, 50);
    if (a.compare(0, n, b, 0, n) == 0)
        return true;
    const auto va = projektSplit(a);
    const auto vb = projektSplit(b);
    // When the starts differ, a component still matches with equal first and second values and a
    // sixth within 0.01.
    if (level == 6)
        return projektValue(va, 1) == projektValue(vb, 1) &&
               projektValue(va, 2) == projektValue(vb, 2) &&
               projektNear(projektValue(va, 6), projektValue(vb, 6));
    if (level == 3)
        return projektNear(projektValue(va, 1), projektValue(vb, 1)) &&
               projektNear(projektValue(va, 2), projektValue(vb, 2)) &&
               projektNear(projektValue(va, 3), projektValue(vb, 3));
    return false;
}

void CProjektBaum::clear()
{
    // The lists and maps emptied below hold raw pointers into the trees, so they must be cleared
    // together with them.
    m_previous.reset();
    m_root.reset();
    m_table.reset();
    m_wallTypes.clear();
    m_windowTypes.clear();
    m_doorTypes.clear();
    m_surfaceTypes.clear();
    m_parents.clear();
    m_handles.clear();
    m_correspondence.clear();
    m_changedLeaves.clear();
    m_previousRooms.clear();
    m_newRooms.clear();
    m_used.clear();
    for (auto& list : m_levels)
        list.clear();
}

void CProjektBaum::reset()
{
    clear();
    loadPreviousTree();
}

void CProjektBaum::loadPreviousTree()
{
    TARVEXVARS* store = app::vars();
    if (store == nullptr)
        return;
    const CString dump = store->getString("GM_PROJECT_DUMP", 0);
    if (dump.IsEmpty())
        return;
    CNode* tree = nullptr;
    // A dump that can't be read is replaced by an empty one, so the next load stops at the empty
    // check instead of failing again.
    if (!TreeItems::ReadFromString(dump, tree, 0) || tree == nullptr) {
        delete tree;
        store->set("GM_PROJECT_DUMP", CString(), 0);
        return;
    }
    m_previous.reset(tree);
    // Indexing only appends, so entries of an earlier tree must go first.
    for (auto& list : m_levels)
        list.clear();
    indexPreviousTree(m_previous.get(), nullptr);
}

// Files each node under its level and notes its parent; the root gets a null parent, which ends
// the climb in parentsMatch. A node with an unknown name is left out together with everything
// below it.
void CProjektBaum::indexPreviousTree(CNode* node, CNode* parent)
{
    const int level = levelOf(node->GetName());
    if (level < 0)
        return;
    m_levels[level].push_back(node);
    m_parents[node] = parent;
    if (level == 5) {
        if (const CLeaf* cad3d = node->GetLeaf("Cad3D")) {
            // A room is also findable by the third value of its Cad3D leaf; if two rooms carry the
            // same one, the later visited wins.
            const std::string handle = projektValue(projektSplit(cad3d->value()), 3);
            if (!handle.empty())
                m_previousRooms[CString(handle)] = node;
        }
    }
    for (int i = 0; i < node->GetChildCount(); ++i)
        indexPreviousTree(node->GetChild(i), node);
}

void CProjektBaum::takeOverCad2DKeys()
{
    if (m_previous && m_root)
        takeOverKeys(m_previous.get(), m_root.get());
}

// Walks both trees in step, from the roots, which are paired unchecked, down through the pairs
// matchChild finds. With previous "A1:x" and new "B7:y", the new leaf becomes "A1" and m_handles
// maps "A1" to "B7". Below a child without a counterpart nothing is visited, so its leaves keep
// their own values.
void CProjektBaum::takeOverKeys(CNode* previous, CNode* next)
{
    CLeaf* previousCad = previous->GetLeaf("Cad2D");
    CLeaf* nextCad = next->GetLeaf("Cad2D");
    if (previousCad != nullptr && nextCad != nullptr) {
        const CString key = projektFirstValue(previousCad);
        // The handle must be read before SetValue overwrites the leaf that holds it.
        const CString handle = projektFirstValue(nextCad);
        nextCad->SetValue(key);
        m_handles[key] = handle;
    }
    for (int i = 0; i < next->GetChildCount(); ++i) {
        CNode* child = next->GetChild(i);
        if (CNode* counterpart = matchChild(child, next, previous))
            takeOverKeys(counterpart, child);
    }
}

// Finds the previous node for a new child among the children of the already matched parent.
// Components are compared by GD, higher levels by ProEl; the first fitting candidate that is not
// yet paired wins.
CNode* CProjektBaum::matchChild(CNode* child, CNode* next, CNode* previous)
{
    if (const auto known = m_correspondence.find(child); known != m_correspondence.end())
        return known->second;
    const int level = levelOf(child->GetName());
    if (level < 0)
        return nullptr;
    CNode* taken = nullptr;
    if (level > 5) {
        CLeaf* gd = child->GetLeaf("GD");
        if (gd == nullptr)
            return nullptr;
        const std::string prefix = gd->value().substr(0, 3);
        int samePrefix = 0;
        CNode* lastOfPrefix = nullptr;
        for (int i = 0; i < previous->GetChildCount() && taken == nullptr; ++i) {
            CNode* candidate = previous->GetChild(i);
            CLeaf* candidateGD = candidate->GetLeaf("GD");
            if (m_correspondence.contains(candidate) || candidateGD == nullptr)
                continue;
            if (sameGD(*candidateGD, *gd, level)) {
                // Entered even when both texts are equal; takeRoot then writes an empty update for
                // the pair.
                m_changedLeaves.emplace_back(gd, candidateGD);
                taken = candidate;
            } else if (candidateGD->value().substr(0, 3) == prefix) {
                ++samePrefix;
                lastOfPrefix = candidate;
            }
        }
        // Without a GD match, a shared three-character start decides only if exactly one free
        // candidate has it; with two, the choice would be arbitrary. Such a pair is not entered in
        // m_changedLeaves.
        if (taken == nullptr && samePrefix == 1)
            taken = lastOfPrefix;
    } else if (previous->GetChildCount() == 1 && next->GetChildCount() == 1) {
        // An only child on both sides is paired without comparing names or leaves.
        taken = previous->GetChild(0);
    } else {
        const CLeaf* proEl = child->GetLeaf("ProEl");
        if (proEl == nullptr)
            return nullptr;
        for (int i = 0; i < previous->GetChildCount() && taken == nullptr; ++i) {
            CNode* candidate = previous->GetChild(i);
            const CLeaf* candidateProEl = candidate->GetLeaf("ProEl");
            if (!m_correspondence.contains(candidate) && candidateProEl != nullptr &&
                sameProEl(*candidateProEl, *proEl, level))
                taken = candidate;
        }
    }
    if (taken == nullptr)
        return nullptr;
    // Stored in both directions: the child's entry answers repeated lookups, the candidate's entry
    // marks it as taken.
    m_correspondence[child] = taken;
    m_correspondence[taken] = child;
    return taken;
}

// Climbs from both nodes in step and compares the ProEl leaves of their ancestors, not of the
// nodes themselves. From a room it checks level 4, then level 3, and stops there. A missing parent
// on either side ends the climb as a match, and an ancestor without ProEl is passed over.
bool CProjektBaum::parentsMatch(CNode* previous, CNode* request) const
{
    for (;;) {
        const auto p = m_parents.find(previous);
        const auto n = m_parents.find(request);
        if (p == m_parents.end() || n == m_parents.end() || p->second == nullptr ||
            n->second == nullptr)
            return true;
        previous = p->second;
        request = n->second;
        const CLeaf* a = previous->GetLeaf("ProEl");
        const CLeaf* b = request->GetLeaf("ProEl");
        const int level = levelOf(previous->GetName());
        if (a != nullptr && b != nullptr && !sameProEl(*a, *b, level))
            return false;
        if (level <= 3)
            return true;
    }
}

CNode* CProjektBaum::findMatch(int level, CNode* request, const char* leaf, bool byGD)
{
    const CLeaf* requestLeaf = request->GetLeaf(leaf);
    const std::vector<CNode*>& list = m_levels[level];
    if (requestLeaf != nullptr) {
        for (CNode* candidate : list) {
            const CLeaf* candidateLeaf = candidate->GetLeaf(leaf);
            if (m_used.contains(candidate) || candidateLeaf == nullptr)
                continue;
            const bool same = byGD ? sameGD(*candidateLeaf, *requestLeaf, level)
                                   : sameProEl(*candidateLeaf, *requestLeaf, level);
            if (same && parentsMatch(candidate, request))
                return candidate;
        }
    }
    // The only node of a level is taken even if its leaf differs or the request has none, as long
    // as it is unused.
    if (list.size() == 1 && !m_used.contains(list.front()))
        return list.front();
    return nullptr;
}

void CProjektBaum::mapRequestTree(CNode* request, std::map<int, CString>& elementNumbers)
{
    if (request != nullptr)
        mapRequestNode(request, elementNumbers);
}

// Pairs a request node with a previous one and records that node's key under the element number,
// the second ProEl value. A node without ProEl maps nothing, but its children are still visited.
void CProjektBaum::mapRequestNode(CNode* node, std::map<int, CString>& elementNumbers)
{
    const int level = levelOf(node->GetName());
    if (level < 0)
        return;
    if (const CLeaf* proEl = node->GetLeaf("ProEl")) {
        const auto values = projektSplit(proEl->value());
        const int element = std::atoi(projektValue(values, 2).c_str());
        CNode* found = level <= 5 ? findMatch(level, node, "ProEl", false) : nullptr;
        // Rooms get a second try by GD; components are compared by GD only.
        if (found == nullptr && level >= 5)
            found = findMatch(level, node, "GD", true);
        // Down to level 4 any unused node will do, the first in tree order.
        if (found == nullptr && level <= 4) {
            for (CNode* candidate : m_levels[level])
                if (!m_used.contains(candidate)) {
                    found = candidate;
                    break;
                }
        }
        // Ends this branch, so the children of an unmatched node get no entries either.
        if (found == nullptr)
            return;
        if (const CLeaf* cad = found->GetLeaf("Cad2D"))
            elementNumbers[element] = projektFirstValue(cad);
        // Each previous node serves one request node only.
        m_used.insert(found);
    }
    for (int i = 0; i < node->GetChildCount(); ++i) {
        CNode* child = node->GetChild(i);
        // Must be set before the recursion, since parentsMatch climbs through it.
        m_parents[child] = node;
        mapRequestNode(child, elementNumbers);
    }
}

std::unique_ptr<CNode> CProjektBaum::takeRoot(bool withUpdates)
{
    if (withUpdates && m_root) {
        for (const auto& [next, previous] : m_changedLeaves) {
            CString update;
            if (next->value() != previous->value()) {
                const auto a = projektSplit(next->value());
                const auto b = projektSplit(previous->value());
                std::string text;
                // Keeps changed values and puts "?" for unchanged ones: new "1:2:3" against
                // previous "1:5:3" gives "?:2:?". Values beyond the shorter text are dropped.
                for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
                    if (i > 0)
                        text += ':';
                    text += a[i] != b[i] ? a[i] : std::string("?");
                }
                update = CString(text);
            }
            if (CNode* holder = next->GetParent())
                holder->AddLeaf("UpdGD", update);
        }
    }
    // These pointers lead into the tree being handed over, so they must not outlive this call.
    m_changedLeaves.clear();
    return std::move(m_root);
}

// Has to run before takeRoot, which leaves m_root empty and so nothing to store.
void CProjektBaum::storeDumps()
{
    if (!m_root)
        return;
    storeProjectTree();
    storeHandleMap();
}

void CProjektBaum::storeProjectTree()
{
    TARVEXVARS* store = app::vars();
    if (store == nullptr || !m_root)
        return;
    CString text;
    m_root->WriteToString(text, false, false, true, 0, ':');
    store->make_set("GM_PROJECT_DUMP", text, 0);
}

void CProjektBaum::storeHandleMap()
{
    if (TARVEXVARS* store = app::vars())
        store->make_set("GM_HANDLE_DUMP", CString(formatProjektHandleDump(m_handles)), 0);
}

void CProjektBaum::loadHandleMap()
{
    TARVEXVARS* store = app::vars();
    // Without a store the empty text leaves m_handles empty.
    parseProjektHandleDump(store ? store->getString("GM_HANDLE_DUMP", 0).str() : std::string(),
                           m_handles);
}

// Loads the stored map on first use, and again on later calls while it is still empty. An unknown
// key comes back unchanged.
CString CProjektBaum::keyToHandle(const CString& key)
{
    if (m_handles.empty())
        loadHandleMap();
    const auto found = m_handles.find(key);
    return found != m_handles.end() ? found->second : key;
}

CString CProjektBaum::handleToKey(const CString& handle)
{
    if (m_handles.empty())
        loadHandleMap();
    // Searches linearly; if several keys share a handle, the first in map order is returned.
    for (const auto& [key, value] : m_handles)
        if (value == handle)
            return key;
    return handle;
}

} // namespace housedesk::rooms
