// Fuzz target: the host's commands on a drawing read from the input. The input is opened in the
// bare host as a user opens a drawing, then the inquiry commands, picks and snaps on its objects,
// a crossing window, PLOT and MSLIDE into files in memory, MOVE, ROTATE, SCALE, MIRROR, EXPLODE,
// TRIM and PURGE run on it, each on its own so that one refused does not keep the others from
// running; then the input, as a block file "SELF", is inserted into a new drawing and exploded.
// Every walk they take over the drawing's references, angles and sizes is bounded by what the host
// allows, whatever the file holds: an input that hangs or runs out of memory is a finding.
#include "fuzz/BareHost.h"

#include "platform/host/db/Database.h"
#include "platform/host/dxf/DxfFile.h"
#include "platform/host/editor/CommandLine.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace {

std::string_view g_input;

// A file of this process's own in the temporary folder (memory, where the runner has one).
std::string scratchFile(const char* name)
{
    const char* tmp = std::getenv("TMPDIR");
    const std::filesystem::path folder = tmp && *tmp ? tmp : "/tmp";
    return (folder / ("tvx_fuzz_commands_" + std::to_string(::getpid()) + "_" + name)).string();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    g_input = std::string_view(reinterpret_cast<const char*>(data), size);
    // The drawing opened is the input, whatever the path names; nothing is saved.
    const fuzz::BareHost bareHost(
        [](const std::string&) { return host::dxf::readDxfString(g_input); },
        [](const host::db::Database&, const std::string&) { return tvx::success(); });
    if (!host::app::documentManager().openDocument("/dev/null"))
        return 0;
    host::editor::Editor& ed = host::editor::editor();
    const std::string pdf = scratchFile("plot.pdf");
    const std::string slide = scratchFile("slide.sld");
    // The input once more as a block file: its name is that of a block a file may hold, so that
    // the insert meets a block named like the file.
    const std::filesystem::path blockFolder = scratchFile("blocks");
    std::error_code made;
    std::filesystem::create_directories(blockFolder, made);
    const std::string blockFile = (blockFolder / "SELF.dxf").string();
    if (FILE* out = std::fopen(blockFile.c_str(), "wb")) {
        std::fwrite(data, 1, size, out);
        std::fclose(out);
    }
    const std::vector<std::vector<std::string>> commands = {
        {"FILEDIA", "0"},
        {"STATUS"},
        {"ZOOM", "E"},
        {"LIST", "ALL", ""},
        {"ID", "0,0"},
        {"DIST", "-1e308,0", "1e308,0"},
        {"AREA", "O", "0,0"},
        // Picks and snaps among the objects near the points a user would pick.
        {"-OSNAP", "END,MID,CEN,NOD,QUA,INT,PER,NEA"},
        {"LINE", "0,0", "1,1", "10,10", ""},
        {"-OSNAP", "NONE"},
        {"SELECT", "C", "-1000,-1000", "1000,1000", ""},
        {"SELECT", "W", "-1e300,-1e300", "1e300,1e300", ""},
        {"SELECT", "0,0", "5,5", ""},
        {"PLOT", pdf},
        {"MSLIDE", slide},
        {"MOVE", "ALL", "", "0,0", "10,10"},
        {"ROTATE", "ALL", "", "0,0", "1e20"},
        {"SCALE", "ALL", "", "0,0", "2"},
        {"MIRROR", "ALL", "", "0,0", "0,10", "N"},
        {"EXPLODE", "ALL", ""},
        {"TRIM", "", "0.5,0.5", "5,5", ""},
        {"PURGE", "", ""},
    };
    for (const std::vector<std::string>& command : commands) {
        ed.commandLine().appendScript(command, "fuzz");
        ed.runInput();
    }
    // The block file inserted into a new drawing, which lacks its blocks, then exploded.
    if (host::app::documentManager().newDocument())
        for (const std::vector<std::string>& command :
             std::vector<std::vector<std::string>>{{"INSERT", blockFile, "0,0", "1", "1", "0"},
                                                   {"EXPLODE", "ALL", ""},
                                                   {"EXPLODE", "ALL", ""}}) {
            ed.commandLine().appendScript(command, "fuzz");
            ed.runInput();
        }
    std::error_code ec;
    std::filesystem::remove(pdf, ec);
    std::filesystem::remove(slide, ec);
    std::filesystem::remove_all(blockFolder, ec);
    return 0;
}
