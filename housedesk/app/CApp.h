// CApp: the application object of housedesk, through which the framework wires the module.
#pragma once

#include "shared/PartsApplication.h"

#include "platform/buildrec/tvxDbBaseObject.h"
#include "platform/frame3dui/TvxAppArx.h"
#include "platform/mfc/CString.h"

namespace housedesk::app {

// The name the module is known by to the framework, its translations and its registry key.
inline constexpr const char* kAppName = "housedesk19";

class CApp : public shared::PartsApplication<TvxReactorAppArx> {
public:
    // The features' parts come from the roof, which knows them all.
    CApp(HINSTANCE instance, const shared::ApplicationParts& parts);
    ~CApp() override;

    int registerServices() override;
    int unRegisterServices() override;
    void defineVariables1(TARVEXVARS* store) override;

    // The suite's registry path joined with the application name; nothing behind the name.
    CString getRegistryPath() const;
};

// The framework's layer components of the building manager, and the registered application
// "TARVEX", in the current drawing.
void defineFrameworkComponents();

// The grip providers of contour areas. The contour grips come with the contour editing; until
// then a contour area offers no grips of its own.
int provideContourGrips(host::db::ObjectId entity, std::vector<tvxGripData>& grips);
int moveContourGrip(host::db::ObjectId entity, const std::vector<int>& hotGrips,
                    const host::geom::Vector3d& offset);

} // namespace housedesk::app
