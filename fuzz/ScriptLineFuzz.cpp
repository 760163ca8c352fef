// Fuzz target: script lines fed to the bare host's command line with a new drawing: directives,
// points, numbers, keywords and the built-in commands. Commands that write or load files by a
// name from the input are taken out, and "#save" goes nowhere.
#include "fuzz/BareHost.h"

#include "platform/host/editor/CommandLine.h"
#include "platform/host/editor/HostCommands.h"

#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Bounded: each line may start a command, and a long script only repeats short ones.
    if (size > 4096)
        return 0;
    std::vector<std::string> lines(1);
    for (std::size_t i = 0; i < size; ++i) {
        const char c = static_cast<char>(data[i]);
        if (c == '\n')
            lines.emplace_back();
        else
            lines.back() += c;
    }
    for (const std::string& line : lines)
        (void)host::editor::parseDirective(line);

    const fuzz::BareHost bareHost;
    host::editor::Editor& ed = host::editor::editor();
    for (const char* name : {"ARX", "WBLOCK", "INSERT"})
        ed.commandStack().removeCommand(host::editor::kHostCommandGroup, name);
    ed.commandLine().setSaveHandler([](const std::string&) { return tvx::success(); });
    if (host::app::documentManager().newDocument()) {
        ed.commandLine().appendScript(lines, "fuzz");
        ed.runInput();
    }
    return 0;
}
