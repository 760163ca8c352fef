// CEditorReactor: watches the host's commands for plantools — when layer reactions are allowed, and
// which desktop page to refresh after which command.
#pragma once

#include "platform/host/editor/Editor.h"
#include "platform/mfc/CString.h"

#include <string>

namespace plantools::app {

class CEditorReactor : public host::editor::EditorReactor {
public:
    // The one reactor of the module, made on first request.
    static CEditorReactor& getInstance();

    CEditorReactor() = default;
    ~CEditorReactor() override = default;
    CEditorReactor(const CEditorReactor&) = delete;
    CEditorReactor& operator=(const CEditorReactor&) = delete;

    void commandWillStart(const std::string& globalName) override;
    void commandEnded(const std::string& globalName) override;
    void commandCancelled(const std::string& globalName) override;
    void commandFailed(const std::string& globalName) override;

    // Layer reactions are off until the first command ends, and from the start of a saving,
    // auditing, layout, quit or close command until it ends.
    bool reactionsAllowed() const { return m_reactionsAllowed != 0; }

    // Reloads the controls of the desktop item `page` when `command` (compared without regard to
    // case; empty: any command) ends. A new request replaces a pending one.
    void requestRefresh(const CString& command, const CString& page);
    bool refreshPending() const { return m_refreshPending != 0; }

private:
    void commandFinished(const std::string& globalName);

    int m_reactionsAllowed = 0;
    int m_refreshPending = 0;
    CString m_refreshCommand;
    CString m_refreshPage;
};

} // namespace plantools::app
