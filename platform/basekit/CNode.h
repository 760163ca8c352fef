// CNode: a named node of a tree document with child nodes and leaves, and its text form.
#pragma once

#include "platform/Result.h"
#include "platform/basekit/CLeaf.h"

#include <memory>
#include <string>
#include <vector>

namespace basekit {

// A tree document: a node has a name, leaves (named values) and child nodes, each in the
// order they were added. Names need not be unique; look-ups find the first of a name.
//
// Text form (UTF-8, one item per line, indented by a tab per level):
//     <KLDaten>
//         DATAVERSION#i=1
//         Kommentar=Verbrauchertabellen
//         <Verbraucherdaten>
//             Qbelastung#d=8.5
//         </Verbraucherdaten>
//     </KLDaten>
// A leaf line is name, an optional type mark ("#i" int, "#d" double), an optional "@" for
// the leaf flag, "=" and the value up to the end of the line. Leaves come before child
// nodes. Backslash escapes keep any text intact: "\\", "\n", "\r", "\t" everywhere, and in
// names also "\<", "\>", "\=", "\#", "\@" and "\/". Blank lines are ignored; a file may
// begin with a UTF-8 byte-order mark.
class CNode {
public:
    explicit CNode(const CString& name = CString());
    CNode(const CNode& other);
    CNode& operator=(const CNode& other);
    ~CNode();

    CString GetName() const { return m_name; }
    void SetName(const CString& name) { m_name = name.str(); }
    CNode* GetParent() const { return m_parent; }

    // Children
    int GetChildCount() const { return static_cast<int>(m_children.size()); }
    CNode* GetChild(int index) const;
    CNode* GetChild(const CString& name) const;
    // The next child after `after` with the same name as `after`, or null.
    CNode* GetNextChild(const CNode* after) const;
    CNode* AddChild(const CString& name);
    // Takes ownership of `child`; returns it.
    CNode* AddChild(CNode* child);
    CNode* AddChild(std::unique_ptr<CNode> child);
    CNode* InsertChild(int index, CNode* child);
    // Detaches `child` and hands it to the caller; null when it is not a child of this node.
    std::unique_ptr<CNode> DetachChild(CNode* child);
    bool RemoveChild(CNode* child);
    bool RemoveChild(const CString& name);

    // Leaves; the flag is the caller's mark (written as an XML attribute).
    int GetLeafCount() const { return static_cast<int>(m_leaves.size()); }
    CLeaf* GetLeaf(int index) const;
    CLeaf* GetLeaf(const CString& name) const;
    CLeaf* AddLeaf(const CString& name, const CString& value, bool flag = false);
    CLeaf* AddLeaf(const CString& name, const char* value, bool flag = false);
    CLeaf* AddLeaf(const CString& name, int value, bool flag = false);
    CLeaf* AddLeaf(const CString& name, double value, bool flag = false);
    // Takes ownership of `leaf`; returns it.
    CLeaf* AddLeaf(std::unique_ptr<CLeaf> leaf);
    CLeaf* InsertLeaf(int index, const CString& name, const CString& value, bool flag = false);
    bool RemoveLeaf(CLeaf* leaf);
    bool RemoveLeaf(const CString& name);

    // Field `field` (from 1; 0 also means the first) of leaf `leafName` of the child named
    // `childName` (null or empty: this node). `defaultValue` when the node, leaf or field is
    // missing or does not convert.
    int GetIntLeafValue(const char* childName, const CString& leafName, int defaultValue = 0,
                        char separator = ':', int field = 0) const;
    double GetDoubleLeafValue(const char* childName, const CString& leafName,
                              double defaultValue = 0.0, char separator = ':', int field = 0) const;
    CString GetStringLeafValue(const char* childName, const CString& leafName,
                               const CString& defaultValue = CString(), char separator = ':',
                               int field = 0) const;

    void RemoveAll();

    // Text form. `append` adds to the text or file instead of replacing it; `byteOrderMark`
    // starts a new file with the UTF-8 mark; `compact` leaves out the indentation; `level`
    // is the indentation of the root. The value separator belongs to the leaves' values and
    // is kept as written.
    void WriteToString(CString& text, bool append = false, bool byteOrderMark = false,
                       bool compact = false, int level = 0, char separator = ':') const;
    bool WriteToFile(const CString& path, bool append = false, bool byteOrderMark = true,
                     bool compact = false, int level = 0, char separator = ':') const;

    // A new tree read from a file or text, or null; `status` (when given) receives the
    // failure with the line it was found on.
    static CNode* ReadFromFile(const CString& path, bool binary = false, char separator = ':',
                               tvx::Status* status = nullptr, int flags = 0);
    static CNode* ReadFromString(const CString& text, char separator = ':',
                                 tvx::Status* status = nullptr, int flags = 0);

    // Same name, leaves and children, recursively.
    bool operator==(const CNode& other) const;

private:
    const CLeaf* findLeaf(const char* childName, const CString& leafName) const;

    std::string m_name;
    std::vector<std::unique_ptr<CLeaf>> m_leaves;
    std::vector<std::unique_ptr<CNode>> m_children;
    CNode* m_parent = nullptr;
};

} // namespace basekit

using basekit::CNode;
