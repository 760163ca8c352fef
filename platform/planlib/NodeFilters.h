// NodeFilters: which pages and symbols of a symbol file the running suite offers.
#pragma once

#include "platform/basekit/CNode.h"
#include "platform/mfc/CString.h"

namespace planlib {

// A page or symbol node may narrow where it is offered by leaves of ":"-separated tokens,
// compared without regard to case:
//   "Editions" the edition names (CLocalizer::GetEditionName) it belongs to;
//   "Regions"  the region tokens (CLocalizer::GetMyRegionsToken) it belongs to.
// A missing or empty leaf does not narrow; a token prefixed with "!" excludes instead
// ("Regions=!CHE": everywhere but Switzerland). A symbol also needs its page to pass.
class NodeFilters {
public:
    static bool CheckPageFilters(const basekit::CNode* page);
    static bool CheckSymbolFilters(const basekit::CNode* symbol);
    // The same check against given values (what the running suite reports by default).
    static bool Check(const basekit::CNode* node, const CString& edition, const CString& region);
};

} // namespace planlib

using planlib::NodeFilters;
