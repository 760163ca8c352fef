// cadhost: the headless host program that runs a command script against a drawing.
#include "platform/host/db/Database.h"
#include "platform/host/dxf/DxfFile.h"
#include "platform/host/session/HostSession.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

void usage()
{
    std::fprintf(
        stderr,
        "usage: cadhost [-i DRAWING.dxf] [-o OUT.dxf] [--stage DIR] [--registry FILE]\n"
        "               [--config-home DIR] [--data-home DIR] [--home DIR]\n"
        "               [--module FILE]... [--no-suite] [--quiet] [--verbose] [SCRIPT.scr]\n"
        "The suite starts first by loading Basis/bootdeck_2k8x64.arx from the stage when it is\n"
        "installed there; --no-suite starts the bare host.\n");
}

std::string executableFolder()
{
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string(".") : exe.parent_path().string();
}

} // namespace

int main(int argc, char** argv)
{
    host::session::HostOptions options;
    options.stageDir = executableFolder();
    bool startSuite = true;
    bool verbose = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "cadhost: %s needs a value\n", arg.c_str());
                return false;
            }
            out = argv[++i];
            return true;
        };
        bool ok = true;
        if (arg == "-i")
            ok = value(options.input);
        else if (arg == "-o")
            ok = value(options.output);
        else if (arg == "--stage")
            ok = value(options.stageDir);
        else if (arg == "--registry")
            ok = value(options.registryFile);
        else if (arg == "--config-home")
            ok = value(options.configHome);
        else if (arg == "--data-home")
            ok = value(options.dataHome);
        else if (arg == "--home")
            ok = value(options.homeDir);
        else if (arg == "--module") {
            std::string m;
            ok = value(m);
            options.modules.push_back(m);
        } else if (arg == "--no-suite")
            startSuite = false;
        else if (arg == "--quiet")
            options.echo = false;
        else if (arg == "--verbose")
            verbose = true;
        else if (arg == "-h" || arg == "--help") {
            usage();
            return 0;
        } else if (!arg.empty() && arg[0] == '-') {
            std::fprintf(stderr, "cadhost: unknown option %s\n", arg.c_str());
            ok = false;
        } else if (options.script.empty())
            options.script = arg;
        else {
            std::fprintf(stderr, "cadhost: only one script may be given\n");
            ok = false;
        }
        if (!ok) {
            usage();
            return 2;
        }
    }
    // The suite's start-up module comes before every other module, as the installed product
    // has the host load it first.
    const std::filesystem::path startModule =
        std::filesystem::path(options.stageDir) / "Basis" / "bootdeck_2k8x64.arx";
    std::error_code ec;
    if (startSuite && std::filesystem::exists(startModule, ec))
        options.modules.insert(options.modules.begin(), startModule.lexically_normal().string());
    return host::session::runHost(
        options,
        [verbose](const std::string& path) {
            std::vector<std::string> warnings;
            auto db = host::dxf::readDxfFile(path, &warnings);
            if (db)
                host::session::reportReadRepairs(path, warnings, verbose);
            return db;
        },
        [](const host::db::Database& db, const std::string& path) {
            return host::dxf::writeDxfFile(db, path);
        });
}
