// CApp: the application object of housedesk, through which the framework wires the module.
#pragma once

#include "shared/PartsApplication.h"

#include "platform/frame3dui/TvxAppArx.h"
#include "platform/mfc/CString.h"

namespace host::db {
class Database;
}

namespace housedesk::app {

// The name the module is known by to the framework, its translations and its registry key.
inline constexpr const char* kAppName = "housedesk19";

class CApp : public shared::PartsApplication<TvxReactorAppArx> {
public:
    // The features' parts come from the roof, which knows them all.
    CApp(HINSTANCE instance, const shared::ApplicationParts& parts);
    ~CApp() override;

    void defineVariables1(TARVEXVARS* store) override;

    // The suite's registry path joined with the application name; nothing behind the name.
    CString getRegistryPath() const;
};

// The framework's layer components of the building manager, and the registered application
// "TARVEX", in the current drawing.
void defineFrameworkComponents();

// The layer component of the building's walls with their doors, windows and openings, in `db`
// (the working drawing when none is given), unless it has one: the walls the IFC import brings
// and those CreateWalls makes lie on the same layers.
void defineWallComponent(host::db::Database* db = nullptr);

} // namespace housedesk::app
