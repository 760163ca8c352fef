// TreeItems: reading node trees from files and texts into a caller's tree, and the XML form.
#pragma once

#include "platform/basekit/CNode.h"

namespace basekit::TreeItems {

// Reads a tree. On success a null `tree` receives a new tree (the caller owns it) and a
// given tree has its name, leaves and children replaced. On failure the tree is left as it
// was, the reason (with the line for a malformed text) goes to `status` and to the log.
bool ReadFromFile(const CString& path, CNode*& tree, int flags = 0, tvx::Status* status = nullptr);
bool ReadFromString(const CString& text, CNode*& tree, int flags = 0,
                    tvx::Status* status = nullptr);

// The tree as XML: nodes as <node name="...">, leaves as <leaf name="..." type="...">, and
// flagged leaves as attributes of their node where their name allows it.
bool WriteToXml(const CNode* tree, CString& xml);

} // namespace basekit::TreeItems

namespace TreeItems = basekit::TreeItems;
