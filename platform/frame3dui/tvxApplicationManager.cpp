// The application manager's lists of applications, command groups and print topics.
#include "platform/frame3dui/tvxApplicationManager.h"

#include "platform/basekit/CDataTree.h"
#include "platform/host/app/DocumentManager.h"

#include <filesystem>

#include "platform/frame3d/FrameworkHelpers.h"
#include "platform/host/db/Database.h"

#include <algorithm>

namespace frame3dui {

tvxApplicationManager& tvxApplicationManager::instance()
{
    static tvxApplicationManager manager;
    return manager;
}

bool tvxApplicationManager::appendAppInfo(const CString& name, const CString& display,
                                          double version, int flags, PageFactory configPage,
                                          ComponentsFunc components, AppExtraFunc extra1,
                                          AppExtraFunc extra2)
{
    if (name.IsEmpty())
        return false;
    AppInfo info{name, display, version, flags, configPage, components, extra1, extra2};
    auto it = std::find_if(m_apps.begin(), m_apps.end(),
                           [&](const AppInfo& a) { return a.name == name; });
    if (it != m_apps.end())
        *it = info;
    else
        m_apps.push_back(info);
    return true;
}

bool tvxApplicationManager::removeAppInfo(const CString& name)
{
    return std::erase_if(m_apps, [&](const AppInfo& a) { return a.name == name; }) != 0;
}

const AppInfo* tvxApplicationManager::findAppInfo(const CString& name) const
{
    auto it = std::find_if(m_apps.begin(), m_apps.end(),
                           [&](const AppInfo& a) { return a.name == name; });
    return it == m_apps.end() ? nullptr : &*it;
}

void tvxApplicationManager::addSupportedCmdGroup(const CString& app, const CString& key,
                                                 const CString& display)
{
    auto it = std::find_if(m_cmdGroups.begin(), m_cmdGroups.end(),
                           [&](const CmdGroup& g) { return g.app == app && g.key == key; });
    if (it != m_cmdGroups.end())
        it->display = display;
    else
        m_cmdGroups.push_back({app, key, display});
}

void tvxApplicationManager::appendPrintthema(const CString& app, const CString& group,
                                             const CString& topic, int option1, int option2,
                                             const CString& formats, PrintPrepareFunc prepare,
                                             PrintPagesFunc printPages, PrintEndFunc endPrint,
                                             PrintOutputFunc output, int option3)
{
    PrintTopic t{app,     group,      topic,    option1, option2, formats,
                 prepare, printPages, endPrint, output,  option3};
    auto it = std::find_if(m_topics.begin(), m_topics.end(),
                           [&](const PrintTopic& p) { return p.app == app && p.topic == topic; });
    if (it != m_topics.end())
        *it = t;
    else
        m_topics.push_back(t);
}

bool tvxApplicationManager::removePrintthema(const CString& app, const CString& topic)
{
    return std::erase_if(m_topics, [&](const PrintTopic& p) {
               return p.app == app && p.topic == topic;
           }) != 0;
}

const PrintTopic* tvxApplicationManager::findPrintthema(const CString& app,
                                                        const CString& topic) const
{
    auto it = std::find_if(m_topics.begin(), m_topics.end(),
                           [&](const PrintTopic& p) { return p.app == app && p.topic == topic; });
    return it == m_topics.end() ? nullptr : &*it;
}

void tvxApplicationManager::defineComponents(const CString& app, host::db::Database* db)
{
    const AppInfo* info = findAppInfo(app);
    if (!info || !info->components || !db)
        return;
    // The function works on the working drawing: make `db` that drawing while it runs.
    host::db::Database* previous = host::db::workingDatabase();
    if (previous != db)
        host::db::setWorkingDatabase(db);
    info->components();
    if (previous != db)
        host::db::setWorkingDatabase(previous);
}

void tvxApplicationManager::removeEntriesOf(const CString& app)
{
    removeAppInfo(app);
    std::erase_if(m_cmdGroups, [&](const CmdGroup& g) { return g.app == app; });
    std::erase_if(m_topics, [&](const PrintTopic& p) { return p.app == app; });
}

} // namespace frame3dui

namespace AppMan {

CString GetDisplayString(const CString& key)
{
    return frame3dLayers::GetDisplayString(key);
}

} // namespace AppMan

namespace ApplicationManager {

void FillPrintMaskHeadData(basekit::CDataTree* head, const CString& topic)
{
    if (!head)
        return;
    head->AddValue("THEMA", topic);
    std::string drawing;
    if (const host::app::Document* document = host::app::documentManager().curDocument())
        drawing = std::filesystem::path(document->fileName()).filename().string();
    head->AddValue("ZEICHNUNG", CString(drawing));
}

} // namespace ApplicationManager
