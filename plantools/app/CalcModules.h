// The calculation modules of the four trades, which the process's named-value store hands out.
#pragma once

#include "platform/host/db/ObjectId.h"
#include "platform/mfc/CString.h"

class CQxRnModuleExports;
namespace basekit {
class CNode;
}

namespace plantools::app {

class CalcModules {
public:
    // Trades 0 drinking water, 1 heating, 2 gas, 3 waste water.
    static constexpr int kTrades = 4;

    // The trade's module, kept once found; null for another trade or while the module is not
    // installed (the store is asked again next time).
    CQxRnModuleExports* get(int trade);
    // The module's object for `argument`; null without the module.
    void* query(int trade, int argument);
    // The trade's module checks the entity's component data (in a dialog of its own, under
    // `argument`). When it reports it processed the entity, the entity's extended data are read
    // back as text with the valve marking rewritten: 1 when that text differs from `text`, which
    // then takes it; 0 without a module, when the module declined, or with no change.
    int check(int trade, host::db::ObjectId entity, CString& text, void* argument);

private:
    CQxRnModuleExports* m_modules[kTrades] = {};
};

// The module's one access, which the dialogs and the facade share.
CalcModules& calcModules();

// The text form of an entity's extended data as a symbol stores it: one child node per
// application, its groups as leaves named by group code. Null when the entity does not open.
basekit::CNode* xdataToNode(host::db::ObjectId entity);

// The calculation modules mark a radiator's valve by the first four groups of its "_BT"
// application (drinking-water and waste-water labels, not gas): 1071 i (5 to 9), 1071 0,
// 1071 -1, 1071 0 become 1071 4, 1071 0, 1071 -1, 1005 0. The tree is the symbol's text record
// (a child node per application, its leaves the groups by code). The first i from 5 to 9 that
// occurs is rewritten in the first application that shows it, and only there; a record with a
// "TVX_GAS_BT" application is left alone. True when the tree changed.
bool rewriteValveMarking(basekit::CNode& record);

} // namespace plantools::app
