// TvxAppDbx: the framework's application object, which turns host messages into ordered hooks.
#pragma once

#include "platform/basekit/CDllModule.h"
#include "platform/mfc/CString.h"
#include "platform/win/WinTypes.h"

class TARVEXVARS;
namespace basekit {
class CTranslationModule;
}
namespace host::app {
class Document;
}
namespace host::db {
class Database;
}

namespace frame3d {

// A module derives its application object from this class (through TvxAppArx and
// TvxReactorAppArx) and forwards its "acrxEntryPoint" to entryPoint. The hooks run in this
// order:
//   message 1 (load):    onLoad, initApp (a failure ends the load: onUnload, result 3),
//                        defineVariables1..3, registerClasses, registerViews,
//                        registerCommands, registerServices
//   message 3 (drawing): the drawing gets the framework's default content, then initDwg
//   message 4 (drawing): exitDwg, onDocumentCleanup
//   message 2 (unload):  unRegisterServices, removeCommands, unRegisterViews,
//                        unRegisterClasses, exitApp, onUnload; then the module's named
//                        services are withdrawn from hostlink (the unload always succeeds)
//   message 5 invokeSubr, 9 saveDwg, 13 preQuitMsg, 14 initDialog.
// Hooks that return int report 0 for success. Nothing a hook throws leaves entryPoint: the
// message then fails with 3, and a load or unload that throws leaves nothing registered.
class TvxAppDbx {
public:
    // Fills `store` with the process's settings store and `translation` with the module's
    // translation module (named after the application, tables in its module data folder).
    TvxAppDbx(const CString& appName, HINSTANCE instance, TARVEXVARS*& store,
              basekit::CTranslationModule*& translation);
    virtual ~TvxAppDbx();
    TvxAppDbx(const TvxAppDbx&) = delete;
    TvxAppDbx& operator=(const TvxAppDbx&) = delete;

    const CString& getAppName() const { return m_appName; }
    HINSTANCE getInstance() const { return m_instance; }
    // A folder or name of the module (DllModule::EGetType); empty before the instance is known.
    CString Get(int kind) const;

    // The host message with its packet; 0 success, 3 error.
    int entryPoint(int msg, void* pkt);

    virtual int onLoad() { return 0; }
    virtual int onUnload() { return 0; }
    virtual int initDwg() { return 0; }
    virtual int saveDwg() { return 0; }
    virtual int exitDwg() { return 0; }
    virtual int initDialog() { return 0; }
    virtual int endDialog() { return 0; }
    virtual int invokeSubr() { return 0; }
    virtual int dependencyMsg() { return 0; }
    virtual int noDependencyMsg() { return 0; }
    virtual int oleUnloadAppMsg() { return 0; }
    virtual int preQuitMsg() { return 0; }
    virtual int registerViews() { return 0; }
    virtual int unRegisterViews() { return 0; }
    virtual int registerClasses() { return 0; }
    virtual int unRegisterClasses() { return 0; }
    virtual int registerServices() { return 0; }
    virtual int unRegisterServices() { return 0; }
    virtual int initApp() { return 0; }
    virtual int exitApp() { return 0; }
    virtual void registerCommands() {}
    virtual void removeCommands() {}
    virtual void buildDesktop() {}
    virtual bool removeDesktop() { return true; }
    virtual void defineVariables1(TARVEXVARS* /*store*/) {}
    virtual void defineVariables2(TARVEXVARS* /*store*/) {}
    virtual void defineVariables3(TARVEXVARS* /*store*/) {}
    virtual void onDocumentCleanup(host::app::Document* /*document*/) {}
    virtual void onCommandWillStart(const CString& /*globalName*/) {}
    virtual void onCommandEnded(const CString& /*globalName*/) {}

protected:
    // The framework's own work around the hooks, for the classes built on this one.
    virtual void attachFramework() {}
    virtual void detachFramework() {}
    virtual void prepareDrawing(host::db::Database* /*db*/) {}

private:
    int load();
    int unload();
    void withdraw();
    void adoptInstance(HINSTANCE instance);
    void adoptTranslation();

    CString m_appName;
    HINSTANCE m_instance = nullptr;
    basekit::CDllModule m_module;
    TARVEXVARS*& m_store;
    basekit::CTranslationModule*& m_translation;
    bool m_definesDrawingVariables = false;
};

} // namespace frame3d

using frame3d::TvxAppDbx;
