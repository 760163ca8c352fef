// The mounting-speciality file of the product line, its cache and its lookup.
#include "bathsuite/construction/MontageBesonderheiten.h"

#include "bathsuite/app/ModuleGlobals.h"

#include "platform/basekit/CNode.h"
#include "platform/basekit/FilePaths.h"
#include "platform/catalogkit/tvxCatalogManager.h"

#include <cmath>
#include <cstdlib>
#include <memory>

namespace bathsuite::construction {
namespace {

// Tree and loadedFor go together: loadedFor is 0 or 1 only while the tree of that product line is
// held, and -1 when nothing is loaded.
struct SpecialityState {
    std::unique_ptr<basekit::CNode> tree;
    int loadedFor = -1;
};

SpecialityState& state()
{
    static SpecialityState s;
    return s;
}

// The position in the table is the wall kind, 0 to 4; fitsKind checks its index against this
// range, so both must change together.
constexpr const char* kWallKindWords[] = {"VORWAND", "TRENNWAND", "STAENDERWAND", "MASSIVWAND",
                                          "ECKWAND"};

// Both bounds count as inside, with a tolerance of 1e-10, and a maximum of -1 leaves the range
// open above. With the fields 800 and -1 a value of 1200 fits and 799 does not. A missing leaf
// sets no limit.
bool within(const CLeaf* leaf, double value)
{
    if (!leaf)
        return true;
    const double minimum = std::atof(leaf->GetField(1).GetString());
    const double maximum = std::atof(leaf->GetField(2).GetString());
    const bool aboveMin = value > minimum || std::fabs(value - minimum) <= 1e-10;
    const bool belowMax = maximum > value || std::fabs(value - maximum) <= 1e-10 || maximum == -1.0;
    return aboveMin && belowMax;
}

// Without the leaf every wall kind fits, even an index outside the table; with it, one of its
// fields must hold the kind's word.
bool fitsKind(const CLeaf* leaf, int wallKind)
{
    if (!leaf)
        return true;
    if (wallKind < 0 || wallKind > 4)
        return false;
    const int count = leaf->GetFieldCount();
    for (int i = 1; i <= count; ++i)
        if (leaf->GetField(i) == kWallKindWords[wallKind])
            return true;
    return false;
}

} // namespace

bool loadMontageBesonderheiten(bool reload)
{
    SpecialityState& s = state();
    const int line = app::montaroMode() ? 1 : 0;
    if (s.loadedFor == line) {
        if (!reload)
            return true;
        s.loadedFor = -1;
    }
    // The old tree goes before the new file is looked for. After a failure nothing is loaded, and
    // the next call tries again.
    s.tree.reset();
    s.loadedFor = -1;
    const tvxCatalogInfo* catalog =
        tvxCatalogManager::instance().findCatalogInfo(line ? "TALVO_MONTARO" : "TALV_STAV");
    if (!catalog)
        return false;
    const CString file = catalogkit::resolveCatalogPath(
        catalog->getStrRootPath(),
        line ? "Mmd\\MontageBesonderheiten.prd" : "Mmd\\StavikMontageBesonderheiten.prd");
    s.tree.reset(basekit::CNode::ReadFromFile(file));
    if (s.tree)
        s.loadedFor = line;
    return s.tree != nullptr;
}

// Several nodes may carry the same key: one whose filters do not fit is passed over, and the first
// that fits in file order decides.
bool findMontageBesonderheiten(const basekit::CNode& tree, HoldingValues& result,
                               const CString& articleKey, int wallKind, double wallHeight,
                               double wallDepth)
{
    result = kDefaultHoldingValues;
    for (int i = 0; i < tree.GetChildCount(); ++i) {
        const basekit::CNode* node = tree.GetChild(i);
        const CLeaf* name = node->GetLeaf("Name");
        if (node->GetName() != "Artikel" || !name || name->GetValue() != articleKey)
            continue;
        if (!fitsKind(node->GetLeaf("WAND_VORFILTER"), wallKind) ||
            !within(node->GetLeaf("WANDHOEHEN"), wallHeight) ||
            !within(node->GetLeaf("WANDTIEFEN"), wallDepth))
            continue;
        // Fields 1 to 5 fill the values 0 to 4, and a number other than 0 means true. A fitting
        // node without this leaf still counts as found and keeps the defaults.
        if (const CLeaf* values = node->GetLeaf("Halteprofile"))
            for (int v = 0; v < 5; ++v)
                result[v] = std::atoi(values->GetField(v + 1).GetString()) != 0;
        return true;
    }
    return false;
}

bool getMontageBesonderheiten(HoldingValues& result, const CString& articleKey, int wallKind,
                              double wallHeight, double wallDepth)
{
    // Set before loading, so that a failed load also leaves the defaults in the result.
    result = kDefaultHoldingValues;
    if (!loadMontageBesonderheiten(false) || !state().tree)
        return false;
    return findMontageBesonderheiten(*state().tree, result, articleKey, wallKind, wallHeight,
                                     wallDepth);
}

void clearMontageBesonderheiten()
{
    state().tree.reset();
    state().loadedFor = -1;
}

} // namespace bathsuite::construction
