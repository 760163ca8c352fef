// Fuzz target: the header values of a drawing as the host takes them. The input is read as a
// drawing and opened in the bare host; every header variable the host's commands set must then
// hold a value those commands would take, and the commands that show the drawing's units, dates
// and times (TIME, STATUS, DIST, ID, LIST) run on it.
#include "fuzz/BareHost.h"

#include "platform/host/db/Database.h"
#include "platform/host/db/HeaderLimits.h"
#include "platform/host/dxf/DxfFile.h"
#include "platform/host/editor/CommandLine.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

std::string_view g_input;

void failWith(const std::string& what)
{
    std::fprintf(stderr, "%s\n", what.c_str());
    std::abort();
}

// Every variable with limits holds a value within them, as a number of its kind.
void expectTakenValuesOnly(const host::db::Database& db)
{
    for (const auto& [name, values] : db.otherHeaderVariables()) {
        const host::db::HeaderLimit* limit = host::db::headerLimit(name);
        if (!limit || values.empty())
            continue;
        const host::db::TypedValue& v = values.front();
        if (v.code() != limit->code)
            failWith(name + " is kept under group " + std::to_string(v.code()));
        const double value = limit->whole ? static_cast<double>(v.asInt()) : v.asDouble();
        if (!std::isfinite(value) || value < limit->min || value > limit->max)
            failWith(name + " is kept out of its range");
        if (name == "$PDMODE" && !host::db::isPointMode(v.asInt()))
            failWith("$PDMODE is kept as no point style");
    }
    if (db.insunits() < 0 || db.insunits() > 20)
        failWith("$INSUNITS is kept out of its range");
}

// The variables the editor took from the drawing lie within the system variables' ranges.
void expectVariablesInRange(host::editor::Editor& ed)
{
    for (const char* name : {"LUNITS", "LUPREC", "AUNITS", "AUPREC", "ANGDIR", "PDMODE",
                             "PSLTSCALE", "ORTHOMODE", "CELWEIGHT"}) {
        const host::editor::SysVarDef* def = ed.sysVars().definition(name);
        const auto value = ed.sysVars().getInt(name);
        if (!def || !value || *value < def->minInt || *value > def->maxInt)
            failWith(std::string(name) + " was taken out of its range");
    }
    for (const char* name : {"ANGBASE", "PDSIZE", "TEXTSIZE", "FILLETRAD"}) {
        const auto value = ed.sysVars().getReal(name);
        if (!value || !std::isfinite(*value))
            failWith(std::string(name) + " was taken as no finite number");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    g_input = std::string_view(reinterpret_cast<const char*>(data), size);
    auto read = host::dxf::readDxfString(g_input);
    if (!read)
        return 0;
    expectTakenValuesOnly(**read);

    // The drawing opened is the input, whatever the path names.
    const fuzz::BareHost bareHost(
        [](const std::string&) { return host::dxf::readDxfString(g_input); },
        [](const host::db::Database&, const std::string&) { return tvx::success(); });
    host::editor::Editor& ed = host::editor::editor();
    if (host::app::documentManager().openDocument("/dev/null")) {
        expectVariablesInRange(ed);
        // Lengths and angles shown in the drawing's units at the edges of a double; the dates and
        // editing time of its header.
        const std::vector<std::string> script = {"TIME",
                                                 "",
                                                 "STATUS",
                                                 "DIST",
                                                 "0,0",
                                                 "1e300,1e300",
                                                 "DIST",
                                                 "-1e-300,0",
                                                 "4503599627370495.5,1",
                                                 "ID",
                                                 "-1.7e308,1.7e308",
                                                 "LIST",
                                                 "ALL",
                                                 ""};
        ed.commandLine().appendScript(script, "fuzz");
        ed.runInput();
    }
    return 0;
}
