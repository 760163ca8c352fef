// CApp: the application object of housedesk, through which the framework wires the module.
#pragma once

#include "shared/ApplicationParts.h"

#include "platform/buildrec/tvxDbBaseObject.h"
#include "platform/frame3dui/TvxAppArx.h"
#include "platform/mfc/CString.h"

namespace housedesk::app {

// The name the module is known by to the framework, its translations and its registry key.
inline constexpr const char* kAppName = "housedesk19";

class CApp : public TvxReactorAppArx {
public:
    // The features' parts come from the roof, which knows them all.
    CApp(HINSTANCE instance, const shared::ApplicationParts& parts);
    ~CApp() override;

    int onLoad() override;
    int onUnload() override;
    int registerServices() override;
    int unRegisterServices() override;
    void registerCommands() override;
    void removeCommands() override;
    void buildDesktop() override;
    bool removeDesktop() override;
    void defineVariables1(TARVEXVARS* store) override;
    void defineVariables2(TARVEXVARS* store) override;
    void onCommandWillStart(const CString& globalName) override;
    void onCommandEnded(const CString& globalName) override;

    // The suite's registry path joined with the application name; nothing behind the name.
    CString getRegistryPath() const;

private:
    shared::ApplicationParts m_parts;
    // The group keeps its name in every language.
    shared::CommandGroup m_commandGroup{"TARVEX-GM", false};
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
