// The module's extended-data application names: the fetch filter list and their registration.
#pragma once

#include "platform/mfc/CString.h"

#include <vector>

class RESBUFCLASS;

namespace plantools::app {

// The process-wide list of application names (one 5005 group each) that tools pass as the
// application filter when they fetch an entity with its extended data. Empty at start.
RESBUFCLASS& xdataAppNames();

// Appends the name unless the list holds exactly that text already (case counts).
void addXdataAppName(const CString& name);

// The names registered in each drawing, in order; the radiator catalogue's name comes second
// and is left out when empty.
std::vector<CString> xdataRegistrationNames(const CString& radiatorCatalogAppName);

// Registers each name of the registration list in the current drawing's "APPID" table
// unless it is there already.
void registerXdataAppNames(const CString& radiatorCatalogAppName);

} // namespace plantools::app
