// A stand-in for a suite module under any of the module table's file names: it logs when it is
// mapped and unmapped, which host messages it gets and whether bootdeck was loading meanwhile.
#include "platform/host/app/ModuleManager.h"
#include "platform/host/editor/AcEd.h"
#include "platform/host/editor/Editor.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <link.h>
#include <string>

namespace {

// The log is a file named by TVX_PROBE_LOG: it outlives the module and the host's command line.
void logEvent(const char* format, const char* fileName, int value)
{
    const char* log = std::getenv("TVX_PROBE_LOG");
    if (!log || !*log)
        return;
    if (std::FILE* out = std::fopen(log, "a")) {
        std::fprintf(out, format, fileName, value);
        std::fputc('\n', out);
        std::fclose(out);
    }
}

std::string ownFileName()
{
    Dl_info info{};
    if (!dladdr(reinterpret_cast<const void*>(&ownFileName), &info) || !info.dli_fname)
        return "?";
    const char* slash = std::strrchr(info.dli_fname, '/');
    return slash ? slash + 1 : info.dli_fname;
}

int findBootdeck(dl_phdr_info* info, size_t, void* out)
{
    static const char kName[] = "/bootdeck_2k8x64.arx";
    const size_t length = info->dlpi_name ? std::strlen(info->dlpi_name) : 0;
    if (length >= sizeof kName - 1 &&
        std::strcmp(info->dlpi_name + length - (sizeof kName - 1), kName) == 0) {
        *static_cast<std::string*>(out) = info->dlpi_name;
        return 1;
    }
    return 0;
}

// bootdeck's answer to hmDoneAutoLoading; -1 when bootdeck is not loaded.
int doneAutoLoading()
{
    std::string path;
    dl_iterate_phdr(&findBootdeck, &path);
    if (path.empty())
        return -1;
    void* bootdeck = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!bootdeck)
        return -1;
    auto done = reinterpret_cast<bool (*)()>(dlsym(bootdeck, "hmDoneAutoLoading"));
    const int answer = done ? (done() ? 1 : 0) : -1;
    dlclose(bootdeck);
    return answer;
}

// Prints the host system variables that bootdeck sets for every drawing.
void showVars()
{
    for (const char* name : {"CMDECHO", "MENUECHO", "CMDDIA", "FILEDIA", "ATTREQ", "UCSORTHO"}) {
        host::db::resbuf value{};
        if (host::editor::acedGetVar(name, &value) == host::editor::RTNORM)
            host::editor::acutPrintf("%s=%d\n", name, static_cast<int>(value.resval.rint));
    }
    host::db::resbuf radius{};
    if (host::editor::acedGetVar("FILLETRAD", &radius) == host::editor::RTNORM)
        host::editor::acutPrintf("FILLETRAD=%g\n", radius.resval.rreal);
}

__attribute__((constructor)) void mapped()
{
    logEvent("loaded %s done=%d", ownFileName().c_str(), doneAutoLoading());
}

__attribute__((destructor)) void unmapped()
{
    logEvent("unloaded %s done=%d", ownFileName().c_str(), doneAutoLoading());
}

} // namespace

extern "C" __attribute__((visibility("default"))) int acrxEntryPoint(int message, void*)
{
    logEvent("message %s %d", ownFileName().c_str(), message);
    // Only a probe the host loads itself offers the command: the suite's loader starts nothing.
    if (message == 1)
        host::editor::editor().commandStack().addCommand("TVXPROBE", "SHOWVARS", "SHOWVARS", 0,
                                                         &showVars);
    if (message == 2)
        host::editor::editor().commandStack().removeGroup("TVXPROBE");
    return 0;
}

extern "C" __attribute__((visibility("default"))) int acrxGetApiVersion()
{
    return host::app::kApiVersion;
}

extern "C" __attribute__((visibility("default"))) void OnAutoLoadingDone()
{
    logEvent("autoloadingdone %s done=%d", ownFileName().c_str(), doneAutoLoading());
}
