// labellib: prints labels described by a node tree. The tree's root holds one child "Label" per
// label; each label's child "Content" holds its lines as "Text" leaves, top to bottom.
#pragma once

#include "platform/mfc/CString.h"

#include <string>

class CStringList;
namespace basekit {
class CNode;
}

namespace labellib {

// Where a run puts its output: the tree as given ("Etiketten.txt") and the labels laid out one
// per page ("Etiketten.pdf"), in the user's label folder (<local application data>/TARVEX/
// labellib/), made when missing.
std::string outputFolder();

struct PrintResult {
    bool ok = false;
    int labels = 0;
    std::string treeFile;
    std::string pdfFile;
    std::string error;
};

// Lays the labels of the tree out and prints them into the output folder; the folders are where
// label layouts would be looked for (none is needed for the plain three-line layout).
PrintResult printLabels(const CStringList* folders, const basekit::CNode* root);

// The result of the last run in this process.
const PrintResult& lastResult();

} // namespace labellib

// The library's entry as the suite calls it; nothing is read back.
void labellib2(CStringList* folders, basekit::CNode* root);
