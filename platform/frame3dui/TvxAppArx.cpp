// The user-interface application objects: drawing preparation, clean-up and command notifications.
#include "platform/frame3dui/TvxAppArx.h"

#include "platform/frame3dui/tvxApplicationManager.h"
#include "platform/host/editor/Editor.h"

namespace frame3dui {

void TvxAppArx::prepareDrawing(host::db::Database* db)
{
    tvxApplicationManager::instance().defineComponents(getAppName(), db);
}

void TvxAppArx::detachFramework()
{
    tvxApplicationManager::instance().removeEntriesOf(getAppName());
}

class TvxReactorAppArx::CommandReactor : public host::editor::EditorReactor {
public:
    explicit CommandReactor(TvxReactorAppArx& app) : m_app(app) {}
    void commandWillStart(const std::string& globalName) override
    {
        m_app.onCommandWillStart(CString(globalName));
    }
    void commandEnded(const std::string& globalName) override
    {
        m_app.onCommandEnded(CString(globalName));
    }

private:
    TvxReactorAppArx& m_app;
};

TvxReactorAppArx::TvxReactorAppArx(const CString& appName, HINSTANCE instance, TARVEXVARS*& store,
                                   basekit::CTranslationModule*& translation)
    : TvxAppArx(appName, instance, store, translation),
      m_reactor(std::make_unique<CommandReactor>(*this))
{
}

TvxReactorAppArx::~TvxReactorAppArx()
{
    // An object that goes without an unload message must not stay with the editor.
    host::editor::editor().removeReactor(m_reactor.get());
}

void TvxReactorAppArx::attachFramework()
{
    TvxAppArx::attachFramework();
    host::editor::editor().addReactor(m_reactor.get());
}

void TvxReactorAppArx::detachFramework()
{
    host::editor::editor().removeReactor(m_reactor.get());
    TvxAppArx::detachFramework();
}

} // namespace frame3dui
