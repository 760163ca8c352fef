// The list of every sweep's table; tables add themselves as the test program starts.
#include "tests/e2e/SweepTables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <stdexcept>

namespace e2e::tables {

namespace {

// Made on first use: tables register from their files' static initialisation, in no set order.
std::map<std::string, RowSource>& sources()
{
    static std::map<std::string, RowSource> all;
    return all;
}

} // namespace

bool addTable(const std::string& table, RowSource source)
{
    if (!sources().emplace(table, std::move(source)).second)
        throw std::logic_error("two sweep tables are named " + table);
    return true;
}

std::vector<ScriptedRow> scriptRows(Kind kind,
                                    const std::vector<std::pair<const char*, std::string>>& rows)
{
    std::vector<ScriptedRow> scripted;
    for (const auto& [name, script] : rows) {
        ScriptedRow row;
        row.name = name;
        row.kind = kind;
        row.command = script;
        scripted.push_back(std::move(row));
    }
    return scripted;
}

std::string bringFiles(const ScriptedRow& row, const std::filesystem::path& folder,
                       std::string script)
{
    for (const std::filesystem::path& file : row.files)
        std::filesystem::copy_file(file, folder / file.filename(),
                                   std::filesystem::copy_options::overwrite_existing);
    const std::string token = kFolderToken;
    for (std::size_t at = script.find(token); at != std::string::npos;
         at = script.find(token, at + folder.string().size()))
        script.replace(at, token.size(), folder.string());
    return script;
}

std::vector<ScriptedRow> allRows()
{
    std::vector<ScriptedRow> rows;
    for (const auto& [table, source] : sources())
        for (ScriptedRow row : source()) {
            row.table = table;
            rows.push_back(std::move(row));
        }
    return rows;
}

std::vector<std::string> tableNames()
{
    std::vector<std::string> names;
    for (const auto& [table, source] : sources())
        names.push_back(table);
    return names;
}

// A harness names a row by its table and name: each must be one row, with something to run.
TEST(SweepTables, EveryRowIsNamedOnceAndHasACommand)
{
    const std::vector<ScriptedRow> rows = allRows();
    // Each table a sweep's file registers as the program starts: one that no longer registers
    // (its registration moved where it never runs) takes its rows out of every harness.
    const std::vector<std::string> names = tableNames();
    for (const char* table : {"BP_DrawOpening",   "BP_InstallWall",   "Bathsuite",
                              "Dachablauf",       "Dachform",         "DlgLegende",
                              "Eckwand",          "EckwandImRaum",    "EckwandImRaumVerbinder",
                              "FbhVerteiler",     "GasZaehler",       "Heizkoerper",
                              "HostCommands",     "Housedesk",        "Hydraulics",
                              "HygieneAssistent", "KanalDialogSweep", "ManifoldGenerators",
                              "Plantools",        "PlantoolsAids",    "PlantoolsEdits",
                              "PlantoolsMore",    "PlantoolsRedraw",  "PlantoolsRoutes",
                              "RAUMNUMMER",       "Rohrleitung",      "SprinklerAssistent",
                              "TEXTLINIE",        "Verteiler",        "Wohnungsstation"})
        EXPECT_NE(std::find(names.begin(), names.end(), table), names.end())
            << table << " is not registered";
    std::set<std::string> ids;
    for (const ScriptedRow& row : rows) {
        EXPECT_TRUE(ids.insert(row.id()).second) << row.id() << " twice";
        EXPECT_FALSE(row.name.empty()) << row.table;
        EXPECT_NE(row.command.find_first_not_of(" \n"), std::string::npos) << row.id();
        EXPECT_EQ(row.kind == Kind::Storey, row.storeyRow != nullptr) << row.id();
        if (!row.input.empty()) {
            EXPECT_TRUE(std::filesystem::exists(row.input)) << row.id() << ": " << row.input;
        }
        for (const std::filesystem::path& file : row.files)
            EXPECT_TRUE(std::filesystem::is_regular_file(file)) << row.id() << ": " << file;
    }
    for (const std::string& table : tableNames())
        EXPECT_TRUE(std::any_of(rows.begin(), rows.end(),
                                [&](const ScriptedRow& row) { return row.table == table; }))
            << table << " lists no row";
}

} // namespace e2e::tables
