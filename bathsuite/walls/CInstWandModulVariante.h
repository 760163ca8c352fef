// Module variants (sets of modules inserted together) and mounting dimensions of the installation
// wall products, read from the product system's catalogue, and the choice among fitting variants.
#pragma once

#include "bathsuite/walls/CInstwand.h"

#include "platform/host/db/ObjectId.h"
#include "platform/mfc/CString.h"

#include <memory>
#include <vector>

namespace basekit {
class CNode;
}
namespace catalogkit {
class tvxCatalogProduct;
}

namespace bathsuite::walls {

// One module of a variant: the product and its place in the insertion frame.
struct CInstWandModul {
    std::vector<CString> articleFilter;
    CString catalogue;
    CString article;
    // The product when a caller resolved it; not owned.
    const catalogkit::tvxCatalogProduct* product = nullptr;
    // Number texts (a number or an expression evaluated at insertion) along the three axes.
    CString offset1;
    CString offset2;
    CString offset3;
    // 1 "FIX": the axis is fixed; 0 "VAR": the planner chooses it during insertion.
    int fixed1 = 1;
    int fixed2 = 1;
    int fixed3 = 1;
    // 1 "HMODUL_SWP", 0 "HMODUL_IP" (also when the file does not say).
    int heightSource = 0;
    // 0 "HMODUL", 1 "LMODUL", 2 "OKRFB", 3 "OKFFB", 4 "UKD", 5 "UKW".
    int heightReference = 3;
    // 0 "HMODUL", 1 "LMODUL", 2 "WALL", 3 "USER".
    int positionReference = 2;
    std::vector<std::unique_ptr<CInstWandModul>> subModules;
    host::db::ObjectId insertedId;
};

// One variant: a named set of modules with the filters of the walls and articles it fits.
struct CInstWandModulVariante {
    CString name;
    std::vector<std::unique_ptr<CInstWandModul>> modules;
    double defaultReferenceHeight = -1.0;
    double defaultWallDistance = -1.0;
    double halfMovementWidth = -1.0;
    int barrierFree = 0;
    CString defaultActuation;
    std::vector<CString> articleFilter;
    std::vector<InstWall::EWallType> wallTypeFilter;
    // -1: no bound.
    double minWallHeight = -1.0;
    double maxWallHeight = -1.0;
    double minWallDepth = -1.0;
    double maxWallDepth = -1.0;
};

// The variants of a module-variant tree in the order met, each with the filters of the groups
// and variants it stands in ahead of its own.
std::vector<std::unique_ptr<CInstWandModulVariante>> readModulVarianten(const basekit::CNode& root);
// A name as the list shows it: bare line feeds become carriage return and line feed, and it ends
// in a line break.
CString normalizeVariantName(const CString& name);

// Loads the variant list (and, for the Montaro system, the mounting dimensions) of the current
// product system; with `force` the files are read again. True when a list is loaded.
bool loadModulVarianten(bool force);
// The loaded variants; empty before a load.
const std::vector<std::unique_ptr<CInstWandModulVariante>>& modulVarianten();
// Appends every variant fitting the article key, wall type, height and depth (-1: not given) and
// returns the new size; a variant comes once for each pair of matching filter entries.
int findModulVarianten(std::vector<const CInstWandModulVariante*>& result, const CString& article,
                       InstWall::EWallType wallType, double wallHeight, double wallDepth);
// The mounting dimension of the group, article number and key; false when any is missing.
bool getModulEinbaumass(const CString& group, const CString& article, const CString& key,
                        double& value);
// Forgets the variants and dimensions (at unload).
void clearModulVarianten();

// The choice among the variants that fit: the first is chosen at the start, and a choice takes
// the variant's default reference height as mounting height. The dialog of the command fills
// it from its list box; scripts and tests answer it directly.
class ModulVariantenChoice {
public:
    explicit ModulVariantenChoice(std::vector<const CInstWandModulVariante*> variants);
    // The names as the list shows them.
    std::vector<CString> names() const;
    // Chooses a variant by index; false (nothing changes) for an index outside the list.
    bool select(int index);
    int selectedIndex() const { return m_selected; }
    const CInstWandModulVariante* selected() const;
    double mountingHeight() const { return m_mountingHeight; }
    void setMountingHeight(double height) { m_mountingHeight = height; }

private:
    std::vector<const CInstWandModulVariante*> m_variants;
    int m_selected = -1;
    double m_mountingHeight = 0.0;
};

} // namespace bathsuite::walls
