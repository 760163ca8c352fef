// The DWG converter is a host module with its own command; the DXF converter a program of its own.
#include "plantools/desktop/ConverterLaunchers.h"

#include "plantools/app/CApp.h"
#include "plantools/app/ModuleGlobals.h"
#include "platform/basekit/FilePaths.h"
#include "platform/cadkitarx/CommandLinePaste.h"
#include "platform/cadkitdb/DbUtils.h"
#include "platform/host/app/AcRx.h"
#include "platform/host/editor/CommandStack.h"
#include "platform/mfc/CWnd.h"
#include "platform/win/ProcessLaunch.h"

#include <cstdio>

namespace plantools::desktop {
namespace {

using plantools::app::translate;

// Selectors for CApp::Get: 4 gives the folder the converters are sought under, 0 the file name
// whose suffix picks the module.
constexpr int kProgramFolder = 4;
constexpr int kOwnFileName = 0;

CString appFolder(int kind)
{
    const plantools::app::CApp* app = plantools::app::application();
    // Without an application object the result is empty, so the module name gets no suffix.
    return app ? app->Get(kind) : CString();
}

void pasteDwgConverter()
{
    TarvexPasteToCommandLine(FmtCmd("DwgConv", nullptr), 0, 1);
}

void reportError(const char* text, const CString& path)
{
    char message[1024];
    // The translated text is the format string, so a translation has to keep exactly one %s for
    // the path. Longer messages are cut to the buffer.
    std::snprintf(message, sizeof message, translate(text).GetString(), path.GetString());
    AfxMessageBox(message, 16);
}

bool containsAfterFirst(const CString& text, const char* part)
{
    // The search starts at the second character, so a name that begins with the part does not
    // count.
    return text.str().find(part, 1) != std::string::npos;
}

} // namespace

// Carries the suffix of the own file over to the converter: "Plan_oemde.arx" gives
// "DwgConv_2k8x64_oemde.arx", a name with neither suffix "DwgConv_2k8x64.arx". The comparison is
// case-sensitive.
CString dwgConverterModuleName(const CString& ownFileName)
{
    CString name = "DwgConv_2k8x64";
    if (containsAfterFirst(ownFileName, "_oemde"))
        name += "_oemde";
    else if (containsAfterFirst(ownFileName, "_oemen"))
        name += "_oemen";
    return name + ".arx";
}

void startDwgConverter()
{
    auto* commands = static_cast<host::editor::CommandStack*>(
        host::app::acrxSysRegistry()->at("ACAD_REGISTERED_COMMANDS"));
    // A registered command means the module is already there, so it is used without loading again.
    if (commands && commands->lookupGlobalCmd("DwgConv")) {
        pasteDwgConverter();
        return;
    }
    const CString path = (basekit::CDirPath(appFolder(kProgramFolder)) ^ "DwgConv\\" ^
                          dwgConverterModuleName(appFolder(kOwnFileName)))
                             .Get();
    // The command is pasted only after a successful load, because it does not exist before. Any
    // result other than 5100 is reported with the path.
    if (host::app::acedArxLoad(path.GetString()) == 5100) {
        pasteDwgConverter();
        return;
    }
    reportError("Modul '%s' konnte nicht geladen werden.", path);
}

void startDxfConverter()
{
    const CString path =
        (basekit::CDirPath(appFolder(kProgramFolder)) ^ "DxfConv" ^ "DxfConv.exe").Get();
    // Started directly with its argument: the path and the argument reach the program as they
    // are, without a command interpreter in between.
    if (!win::startProgram(path.str(), {"/DxfConv"}))
        reportError("Fehler beim Starten des Programms\n'%s'", path);
}

} // namespace plantools::desktop
