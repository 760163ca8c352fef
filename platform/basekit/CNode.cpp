// CNode: a named node of a tree document with child nodes and leaves, and its text form.
#include "platform/basekit/CNode.h"

#include "platform/basekit/internal/Numbers.h"
#include "platform/basekit/internal/TreeText.h"

#include <algorithm>
#include <filesystem>

namespace basekit {
namespace {

// Returns the first match in list order, comparing case exactly; later items of the same name are
// reached by index or, for children, with GetNextChild. The list keeps ownership of the result.
template <typename T>
T* findByName(const std::vector<std::unique_ptr<T>>& items, const std::string& name)
{
    for (const auto& item : items)
        if (item->GetName().str() == name)
            return item.get();
    return nullptr;
}

// Looks for the very object, not for an equal one, and destroys it. A null `item` matches nothing
// because the adding methods refuse null, so the result is then false.
template <typename T> bool removeItem(std::vector<std::unique_ptr<T>>& items, const T* item)
{
    auto it =
        std::find_if(items.begin(), items.end(), [item](const auto& p) { return p.get() == item; });
    if (it == items.end())
        return false;
    items.erase(it);
    return true;
}

} // namespace

CNode::CNode(const CString& name) : m_name(name.str()) {}

// Copied from a list of nodes still to fill, not by recursion: a tree built in code may be nested
// deeper than any text reads, and must not exhaust the stack.
CNode::CNode(const CNode& other) : m_name(other.m_name)
{
    // Each pair holds a source node and its copy, which already has its name and its place in the
    // new tree but still lacks leaves and children.
    std::vector<std::pair<const CNode*, CNode*>> pending{{&other, this}};
    while (!pending.empty()) {
        const auto [from, to] = pending.back();
        pending.pop_back();
        for (const auto& leaf : from->m_leaves)
            to->AddLeaf(std::make_unique<CLeaf>(*leaf));
        // Children are attached here in source order, so the order in which the list is worked off
        // does not affect the result. The stored pointers stay valid while m_children grows, since
        // the nodes themselves do not move.
        for (const auto& child : from->m_children)
            pending.emplace_back(child.get(),
                                 to->AddChild(std::make_unique<CNode>(CString(child->m_name))));
    }
}

CNode& CNode::operator=(const CNode& other)
{
    if (this != &other) {
        // The full copy is made before anything here is replaced. That keeps this node intact if
        // copying throws, and lets a node be assigned from one of its own descendants, which the
        // replacement of m_children destroys.
        CNode copy(other);
        m_name = std::move(copy.m_name);
        m_leaves = std::move(copy.m_leaves);
        m_children = std::move(copy.m_children);
        // The moved items still name the local `copy` as their parent, which is gone after this
        // block. This node's own m_parent is not touched, so it keeps its place in its tree.
        for (auto& leaf : m_leaves)
            leaf->m_parent = this;
        for (auto& child : m_children)
            child->m_parent = this;
    }
    return *this;
}

// Children are taken apart from a list, not by recursion: a deep tree must not exhaust the stack.
CNode::~CNode()
{
    std::vector<std::unique_ptr<CNode>> pending = std::move(m_children);
    while (!pending.empty()) {
        std::unique_ptr<CNode> node = std::move(pending.back());
        pending.pop_back();
        // The grandchildren move into the list before their parent is destroyed, so each node dies
        // without children and destructor calls do not nest with the depth.
        for (auto& child : node->m_children)
            pending.push_back(std::move(child));
        // The moved-from pointers are null but still in the vector. Without clearing it, the
        // node's own destructor would take them into its list and dereference null.
        node->m_children.clear();
    }
}

CNode* CNode::GetChild(int index) const
{
    return index >= 0 && index < GetChildCount() ? m_children[index].get() : nullptr;
}

CNode* CNode::GetChild(const CString& name) const
{
    return findByName(m_children, name.str());
}

// Finds the next sibling with the same name as `after`, for walking repeated nodes: GetChild by
// name gives the first, this gives the rest. Null when `after` is the last of its name, is null,
// or is no child of this node.
CNode* CNode::GetNextChild(const CNode* after) const
{
    bool passed = false;
    for (const auto& child : m_children) {
        // Tested before `passed` is set below, so `after` itself is not returned. `after` is
        // dereferenced only once it has been found in the list.
        if (passed && child->m_name == after->m_name)
            return child.get();
        if (child.get() == after)
            passed = true;
    }
    return nullptr;
}

CNode* CNode::AddChild(const CString& name)
{
    return AddChild(std::make_unique<CNode>(name));
}

// Takes ownership of a node made with new; the caller must not delete it or add it to a second
// parent.
CNode* CNode::AddChild(CNode* child)
{
    return AddChild(std::unique_ptr<CNode>(child));
}

CNode* CNode::AddChild(std::unique_ptr<CNode> child)
{
    if (!child)
        return nullptr;
    child->m_parent = this;
    m_children.push_back(std::move(child));
    return m_children.back().get();
}

CNode* CNode::InsertChild(int index, CNode* child)
{
    if (!child)
        return nullptr;
    // An index out of range is moved to the nearest end: -1 inserts at the front, 9 among three
    // children appends.
    index = std::clamp(index, 0, GetChildCount());
    child->m_parent = this;
    m_children.insert(m_children.begin() + index, std::unique_ptr<CNode>(child));
    return child;
}

// Hands the child over alive with its whole subtree, where RemoveChild destroys it. Null when it
// is not a direct child of this node.
std::unique_ptr<CNode> CNode::DetachChild(CNode* child)
{
    auto it = std::find_if(m_children.begin(), m_children.end(),
                           [child](const auto& p) { return p.get() == child; });
    if (it == m_children.end())
        return nullptr;
    std::unique_ptr<CNode> detached = std::move(*it);
    m_children.erase(it);
    // Cleared so that the detached node does not point at a parent that may be destroyed before
    // it.
    detached->m_parent = nullptr;
    return detached;
}

bool CNode::RemoveChild(CNode* child)
{
    return removeItem(m_children, static_cast<const CNode*>(child));
}

bool CNode::RemoveChild(const CString& name)
{
    // An unknown name gives null here, which RemoveChild answers with false; of several children
    // with the name only the first goes.
    return RemoveChild(GetChild(name));
}

CLeaf* CNode::GetLeaf(int index) const
{
    return index >= 0 && index < GetLeafCount() ? m_leaves[index].get() : nullptr;
}

CLeaf* CNode::GetLeaf(const CString& name) const
{
    return findByName(m_leaves, name.str());
}

CLeaf* CNode::AddLeaf(std::unique_ptr<CLeaf> leaf)
{
    if (!leaf)
        return nullptr;
    leaf->m_parent = this;
    m_leaves.push_back(std::move(leaf));
    return m_leaves.back().get();
}

CLeaf* CNode::AddLeaf(const CString& name, const CString& value, bool flag)
{
    return AddLeaf(std::make_unique<CLeaf>(name, value, LeafType::Text, flag));
}

CLeaf* CNode::AddLeaf(const CString& name, const char* value, bool flag)
{
    return AddLeaf(name, CString(value), flag);
}

CLeaf* CNode::AddLeaf(const CString& name, int value, bool flag)
{
    // The number is stored as text and LeafType::Int only records how it was added.
    return AddLeaf(std::make_unique<CLeaf>(name, CString(intToText(value)), LeafType::Int, flag));
}

CLeaf* CNode::AddLeaf(const CString& name, double value, bool flag)
{
    return AddLeaf(
        std::make_unique<CLeaf>(name, CString(doubleToText(value)), LeafType::Double, flag));
}

CLeaf* CNode::InsertLeaf(int index, const CString& name, const CString& value, bool flag)
{
    index = std::clamp(index, 0, GetLeafCount());
    auto leaf = std::make_unique<CLeaf>(name, value, LeafType::Text, flag);
    leaf->m_parent = this;
    CLeaf* raw = leaf.get();
    m_leaves.insert(m_leaves.begin() + index, std::move(leaf));
    // The raw pointer was taken before the move, since `leaf` is empty by now.
    return raw;
}

bool CNode::RemoveLeaf(CLeaf* leaf)
{
    return removeItem(m_leaves, static_cast<const CLeaf*>(leaf));
}

bool CNode::RemoveLeaf(const CString& name)
{
    return RemoveLeaf(GetLeaf(name));
}

const CLeaf* CNode::findLeaf(const char* childName, const CString& leafName) const
{
    // A null or empty child name means a leaf of this node itself. Only direct children are
    // searched.
    const CNode* node = (childName && *childName) ? GetChild(CString(childName)) : this;
    return node ? node->GetLeaf(leafName) : nullptr;
}

int CNode::GetIntLeafValue(const char* childName, const CString& leafName, int defaultValue,
                           char separator, int field) const
{
    const CLeaf* leaf = findLeaf(childName, leafName);
    if (!leaf)
        return defaultValue;
    // A field below 1 is read as field 1. The conversion is not strict, so "12mm" gives 12; text
    // that yields no number gives the default.
    return textToInt(leaf->GetField(std::max(field, 1), separator).str(), false)
        .value_or(defaultValue);
}

double CNode::GetDoubleLeafValue(const char* childName, const CString& leafName,
                                 double defaultValue, char separator, int field) const
{
    const CLeaf* leaf = findLeaf(childName, leafName);
    if (!leaf)
        return defaultValue;
    return textToDouble(leaf->GetField(std::max(field, 1), separator).str(), false)
        .value_or(defaultValue);
}

CString CNode::GetStringLeafValue(const char* childName, const CString& leafName,
                                  const CString& defaultValue, char separator, int field) const
{
    const CLeaf* leaf = findLeaf(childName, leafName);
    // A leaf that exists with an empty value returns that empty text, not the default: the field
    // count is raised to at least 1. For "A:B", field 0 gives "A" and field 3 the default.
    if (!leaf || std::max(field, 1) > std::max(leaf->GetFieldCount(separator), 1))
        return defaultValue;
    return leaf->GetField(std::max(field, 1), separator);
}

// Keeps the node's name and its place under its parent. Pointers obtained earlier from GetLeaf or
// GetChild are invalid afterwards.
void CNode::RemoveAll()
{
    m_leaves.clear();
    m_children.clear();
}

void CNode::WriteToString(CString& text, bool append, bool byteOrderMark, bool compact, int level,
                          char) const
{
    std::string out = append ? text.str() : std::string();
    // The UTF-8 mark belongs only at the very start, so text being appended to gets none in its
    // middle.
    if (byteOrderMark && out.empty())
        out = "\xEF\xBB\xBF";
    writeTreeText(*this, out, compact, level);
    text = out;
}

bool CNode::WriteToFile(const CString& path, bool append, bool byteOrderMark, bool compact,
                        int level, char) const
{
    std::string out;
    std::error_code ec;
    // Appending to a missing or empty file also starts it and so may get the mark. The size is
    // asked only when the file exists; if that query fails it does not return 0, and no mark is
    // written.
    const bool startsFile = !append || !std::filesystem::exists(path.str(), ec) ||
                            std::filesystem::file_size(path.str(), ec) == 0;
    if (byteOrderMark && startsFile)
        out = "\xEF\xBB\xBF";
    // The whole text is built in memory first, then handed over in one write.
    writeTreeText(*this, out, compact, level);
    return writeTextFile(path.str(), out, append).ok();
}

// The caller owns the returned tree and must delete it; null means failure. `status` may be null
// when the reason is not wanted.
CNode* CNode::ReadFromFile(const CString& path, bool, char, tvx::Status* status, int)
{
    auto text = readTextFile(path.str());
    if (!text) {
        if (status)
            *status = text.error();
        return nullptr;
    }
    auto tree = parseTreeText(*text);
    if (!tree) {
        // The parser knows only the text, so the path is put in front of its message; a read error
        // above is passed on as it is.
        if (status)
            *status = tvx::Error{tree.error().code, path.str() + ", " + tree.error().message};
        return nullptr;
    }
    if (status)
        *status = tvx::success();
    return tree->release();
}

CNode* CNode::ReadFromString(const CString& text, char, tvx::Status* status, int)
{
    auto tree = parseTreeText(text.str());
    if (!tree) {
        if (status)
            *status = tree.error();
        return nullptr;
    }
    if (status)
        *status = tvx::success();
    return tree->release();
}

// Compared pair by pair from a list, not by recursion (see the copy).
bool CNode::operator==(const CNode& other) const
{
    std::vector<std::pair<const CNode*, const CNode*>> pending{{this, &other}};
    while (!pending.empty()) {
        const auto [a, b] = pending.back();
        pending.pop_back();
        // Equal sizes are required first, which keeps the indexes below valid in both nodes. Order
        // counts: the same leaves in a different sequence make the trees unequal.
        if (a->m_name != b->m_name || a->m_leaves.size() != b->m_leaves.size() ||
            a->m_children.size() != b->m_children.size())
            return false;
        for (std::size_t i = 0; i < a->m_leaves.size(); ++i)
            if (!(*a->m_leaves[i] == *b->m_leaves[i]))
                return false;
        for (std::size_t i = 0; i < a->m_children.size(); ++i)
            pending.emplace_back(a->m_children[i].get(), b->m_children[i].get());
    }
    return true;
}

} // namespace basekit
