// A host of its own for a benchmark: registry, configuration, data and home folders in a private
// temporary folder and the staged libraries on the module path, as a new user starts it.
#pragma once

#include "platform/host/app/Application.h"
#include "platform/host/app/EventLoop.h"
#include "platform/host/app/ModuleManager.h"
#include "platform/host/db/Database.h"
#include "platform/host/dxf/DxfFile.h"
#include "platform/host/editor/CommandLine.h"
#include "platform/host/editor/Editor.h"
#include "platform/host/session/HostSession.h"

#include "bench/BenchProcess.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

// The staged suite: the build's own, or the copy named by TVX_BENCH_STAGE, so that a copy of an
// earlier build can be timed beside the current one (its libraries then come first on
// LD_LIBRARY_PATH).
inline std::string benchStageDir()
{
    const char* copy = std::getenv("TVX_BENCH_STAGE");
    return copy && *copy ? copy : TVX_STAGE_DIR;
}

// The options of a host whose user folders lie below `folder`; the folders are made.
inline host::session::HostOptions privateHostOptions(const std::filesystem::path& folder)
{
    for (const char* sub : {"config", "data", "home"})
        std::filesystem::create_directories(folder / sub);
    host::session::HostOptions options;
    options.stageDir = benchStageDir();
    options.registryFile = (folder / "registry.txt").string();
    options.configHome = (folder / "config").string();
    options.dataHome = (folder / "data").string();
    options.homeDir = (folder / "home").string();
    options.echo = false;
    return options;
}

// Starts the host with the suite from the stage as bootdeck loads it, its user folders below
// `folder` and its drawings read and written as DXF; false, with the reason on standard error,
// when the start-up failed. `echo` shows the command line.
inline bool startStagedSuite(const std::filesystem::path& folder, bool echo = false)
{
    host::session::HostOptions options = privateHostOptions(folder);
    options.echo = echo;
    host::session::startHost(
        options, [](const std::string& path) { return host::dxf::readDxfFile(path); },
        [](const host::db::Database& db, const std::string& path) {
            return host::dxf::writeDxfFile(db, path);
        });
    const auto bootdeck = std::filesystem::path(benchStageDir()) / "Basis" / "bootdeck_2k8x64.arx";
    if (tvx::Status loaded = host::app::moduleManager().loadModule(bootdeck.string()); !loaded) {
        std::fprintf(stderr, "%s\n", loaded.error().message.c_str());
        return false;
    }
    return host::app::eventLoop().runUntilIdle();
}

// Starts the host in a folder named after `prefix` and the process, so that benchmarks running at
// the same time keep apart; the host ends and the folder goes with the object.
class BenchHost {
public:
    explicit BenchHost(const std::string& prefix)
        : m_dir(std::filesystem::temp_directory_path() /
                (prefix + "_" + std::to_string(::getpid())))
    {
        host::session::startHost(privateHostOptions(m_dir), nullptr, nullptr);
    }
    ~BenchHost()
    {
        host::app::moduleManager().unloadAll();
        host::session::stopHost();
        host::app::application().reset();
        std::filesystem::remove_all(m_dir);
    }
    BenchHost(const BenchHost&) = delete;
    BenchHost& operator=(const BenchHost&) = delete;

private:
    std::filesystem::path m_dir;
};

// Runs the benchmarks with a host that main owns: it is made before the first benchmark and ends
// after the last, while the libraries' own statics still stand. A host kept in a static of a
// benchmark would end after them and free what they already freed.
template <class Host> int runBenchmarksWithHost(int argc, char** argv, Host*& current)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    {
        Host host;
        current = &host;
        benchmark::RunSpecifiedBenchmarks();
        current = nullptr;
    }
    benchmark::Shutdown();
    return 0;
}

// The processor seconds the script's lines take in the current drawing, `source` naming them on
// the command line; negative when a command of them failed.
inline double benchRunScript(const std::vector<std::string>& lines, const char* source)
{
    host::editor::Editor& editor = host::editor::editor();
    const int failedBefore = editor.failedCommands();
    const double start = benchCpuSeconds();
    editor.commandLine().appendScript(lines, source);
    editor.runInput();
    const double seconds = benchCpuSeconds() - start;
    return editor.failedCommands() == failedBefore ? seconds : -1.0;
}
