// TvxAppArx and TvxReactorAppArx: the framework's application objects of user-interface modules.
#pragma once

#include "platform/frame3d/TvxAppDbx.h"

#include <memory>

namespace frame3dui {

// Adds to TvxAppDbx what a module with a user interface needs: each drawing the host loads
// gets the module's layer components (the components function of its application information),
// and at unload whatever the module left with the application manager is withdrawn.
class TvxAppArx : public frame3d::TvxAppDbx {
public:
    using TvxAppDbx::TvxAppDbx;

protected:
    void prepareDrawing(host::db::Database* db) override;
    void detachFramework() override;
};

// Adds the host's command notifications: onCommandWillStart and onCommandEnded are called
// for every command while the module is loaded.
class TvxReactorAppArx : public TvxAppArx {
public:
    TvxReactorAppArx(const CString& appName, HINSTANCE instance, TARVEXVARS*& store,
                     basekit::CTranslationModule*& translation);
    ~TvxReactorAppArx() override;

protected:
    void attachFramework() override;
    void detachFramework() override;

private:
    class CommandReactor;
    std::unique_ptr<CommandReactor> m_reactor;
};

} // namespace frame3dui

using frame3dui::TvxAppArx;
using frame3dui::TvxReactorAppArx;
