// The editor reactor of plantools.
#include "plantools/app/CEditorReactor.h"

#include "platform/deskshell/DesktopUtils.h"
#include "platform/host/app/DocumentManager.h"

#include <array>
#include <string_view>

namespace plantools::app {
namespace {

// Commands during which layers change without the user's doing (saving writes, auditing
// repairs, layouts and closing rebuild): the fittings must not react to them. Substrings, so
// that QSAVE and SAVEAS count too.
constexpr std::array<std::string_view, 4> kQuietParts{"SAVE", "AUDIT", "-LAYOUT", "LAYOUT_CONTROL"};
// Compared whole: CLOSEALL is not CLOSE.
constexpr std::array<std::string_view, 2> kQuietNames{"QUIT", "CLOSE"};

bool isQuietCommand(const std::string& name)
{
    for (std::string_view part : kQuietParts)
        if (name.find(part) != std::string::npos)
            return true;
    for (std::string_view whole : kQuietNames)
        if (name == whole)
            return true;
    return false;
}

} // namespace

CEditorReactor& CEditorReactor::getInstance()
{
    static CEditorReactor reactor;
    return reactor;
}

void CEditorReactor::requestRefresh(const CString& command, const CString& page)
{
    m_refreshCommand = command;
    m_refreshPage = page;
    m_refreshPending = 1;
}

void CEditorReactor::commandWillStart(const std::string& globalName)
{
    if (isQuietCommand(globalName))
        m_reactionsAllowed = 0;
}

void CEditorReactor::commandEnded(const std::string& globalName)
{
    commandFinished(globalName);
}

void CEditorReactor::commandCancelled(const std::string& globalName)
{
    commandFinished(globalName);
}

void CEditorReactor::commandFailed(const std::string& globalName)
{
    commandFinished(globalName);
}

void CEditorReactor::commandFinished(const std::string& globalName)
{
    if (m_refreshPending != 0 &&
        (m_refreshCommand.IsEmpty() || m_refreshCommand.CompareNoCase(globalName.c_str()) == 0)) {
        DesktopUtils::UpdateData(m_refreshPage, 0);
        m_refreshPending = 0;
    }
    host::app::DocumentManager& documents = host::app::documentManager();
    if (!documents.isDocumentActivationEnabled())
        documents.enableDocumentActivation(true);
    m_reactionsAllowed = 1;
}

} // namespace plantools::app
