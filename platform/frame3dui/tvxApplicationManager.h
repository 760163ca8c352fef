// tvxApplicationManager: what the loaded modules tell the framework about themselves.
#pragma once

#include "platform/host/db/ObjectId.h"
#include "platform/mfc/CString.h"

#include <vector>

class CDC;
class CWnd;
// The print engine's page information; only passed through here.
struct CPrintInfo;

namespace host::db {
class Database;
}

namespace frame3dui {

// A page of the configuration dialog: non-zero when it made the page and stored it in `page`.
using PageFactory = int (*)(CWnd*& page, CWnd* parent);
// Defines the module's layer components in the working drawing.
using ComponentsFunc = void (*)();
using AppExtraFunc = void (*)();

// The four callbacks of a print topic: prepare (page count out), print pages, end, and the
// output into a file of one of the topic's formats (pages grow by the pages written).
using PrintPrepareFunc = int (*)(CDC* dc, CPrintInfo* info,
                                 const std::vector<host::db::ObjectId>& ids, int& pages);
using PrintPagesFunc = int (*)(CDC* dc, CPrintInfo* info, int firstPage, int lastPage);
using PrintEndFunc = void (*)(CDC* dc, CPrintInfo* info);
using PrintOutputFunc = int (*)(const CString& format, const CString& path,
                                const std::vector<host::db::ObjectId>& ids, int& pages);

struct AppInfo {
    CString name;
    CString display;
    double version = 0.0;
    int flags = 0;
    PageFactory configPage = nullptr;
    ComponentsFunc components = nullptr;
    AppExtraFunc extra1 = nullptr;
    AppExtraFunc extra2 = nullptr;
};

struct CmdGroup {
    CString app;
    CString key;
    CString display;
};

struct PrintTopic {
    CString app;
    CString group;
    CString topic;
    int option1 = 0;
    int option2 = 0;
    CString formats; // "TXT|ASCII-Ausgabe;XLS|Excel-Export"
    PrintPrepareFunc prepare = nullptr;
    PrintPagesFunc printPages = nullptr;
    PrintEndFunc endPrint = nullptr;
    PrintOutputFunc output = nullptr;
    int option3 = 0;
};

class tvxApplicationManager {
public:
    static tvxApplicationManager& instance();

    // A second call for the same application replaces its information.
    bool appendAppInfo(const CString& name, const CString& display, double version, int flags,
                       PageFactory configPage, ComponentsFunc components, AppExtraFunc extra1,
                       AppExtraFunc extra2);
    // False when the application had none.
    bool removeAppInfo(const CString& name);
    const AppInfo* findAppInfo(const CString& name) const;
    const std::vector<AppInfo>& appInfos() const { return m_apps; }

    // The same key of the same application is listed once.
    void addSupportedCmdGroup(const CString& app, const CString& key, const CString& display);
    const std::vector<CmdGroup>& supportedCmdGroups() const { return m_cmdGroups; }

    // A topic is known by application and topic; adding it again replaces it.
    void appendPrintthema(const CString& app, const CString& group, const CString& topic,
                          int option1, int option2, const CString& formats,
                          PrintPrepareFunc prepare, PrintPagesFunc printPages,
                          PrintEndFunc endPrint, PrintOutputFunc output, int option3);
    // False when there was no such topic.
    bool removePrintthema(const CString& app, const CString& topic);
    const PrintTopic* findPrintthema(const CString& app, const CString& topic) const;
    const std::vector<PrintTopic>& printThemen() const { return m_topics; }

    // Runs the application's components function on `db` (the working drawing meanwhile).
    void defineComponents(const CString& app, host::db::Database* db);
    // Drops everything the application registered: its functions go with its module.
    void removeEntriesOf(const CString& app);

    // Set once the start-up has loaded every module.
    bool isAutoLoadingDone() const { return m_autoLoadingDone; }
    void setAutoLoadingDone() { m_autoLoadingDone = true; }

private:
    std::vector<AppInfo> m_apps;
    std::vector<CmdGroup> m_cmdGroups;
    std::vector<PrintTopic> m_topics;
    bool m_autoLoadingDone = false;
};

} // namespace frame3dui

// The display text of a framework key (command groups, component names).
namespace AppMan {
CString GetDisplayString(const CString& key);
}

namespace basekit {
class CDataTree;
}

// The head data of a printed list: "THEMA" the topic and "ZEICHNUNG" the current drawing's file
// name (empty for a drawing never saved).
namespace ApplicationManager {
void FillPrintMaskHeadData(basekit::CDataTree* head, const CString& topic);
}

using frame3dui::tvxApplicationManager;
