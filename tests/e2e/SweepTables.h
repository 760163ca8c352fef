// Every row of the sweeps as the script a new user runs: harnesses over a whole class of faults
// (the same rows under a user coordinate system, each typed number replaced in turn by a hostile
// value) take the rows from this one list, so that a row added to a sweep reaches them too.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace e2e::sweep {
struct Row;
} // namespace e2e::sweep

namespace e2e::tables {

// Where a row comes from: a storey sweep's table (the command run on the storey worked on), a
// dialog sweep's table (a field off its default), or the host's own commands.
enum class Kind { Storey, Dialog, Host };

struct ScriptedRow {
    std::string table; // the sweep's table, as its tests are named: "Plantools", "Rohrleitung"
    std::string name;  // the row within it
    Kind kind = Kind::Dialog;
    // What the user types before the row's own command (storeys, media, the objects worked on),
    // then the command with its answers. A dialog row whose script does not part the two keeps
    // it whole in `command`.
    std::string prepare;
    std::string command;
    // A drawing the run starts from ("-i"), else a new one.
    std::filesystem::path input;
    // Files the user keeps in the run's folder (a file to import, beside which the command
    // writes its drawing): each is copied there under its own name before the run, and the
    // script names that folder kFolderToken.
    std::vector<std::filesystem::path> files;
    // A storey row's own row, for harnesses that read what it made as the storey sweep does.
    const sweep::Row* storeyRow = nullptr;

    std::string script() const { return prepare + command; }
    std::string id() const { return table + "/" + name; }
};

using RowSource = std::function<std::vector<ScriptedRow>()>;

// What a script types for the folder of its run.
inline constexpr const char* kFolderToken = "<Ordner>";

// Copies the row's files into the folder of its run; returns `script` with that folder typed
// where it names it.
std::string bringFiles(const ScriptedRow& row, const std::filesystem::path& folder,
                       std::string script);

// Adds a sweep's table; returns true so that a table's file registers it at start-up with a
// namespace-scope `const bool`. The rows are made when they are first asked for.
bool addTable(const std::string& table, RowSource source);

// Rows of one kind, each a name and the whole script it runs (no part before its command).
std::vector<ScriptedRow> scriptRows(Kind kind,
                                    const std::vector<std::pair<const char*, std::string>>& rows);

// Every row of every table, tables in name order, rows in their table's order.
std::vector<ScriptedRow> allRows();
// The tables' names, in order.
std::vector<std::string> tableNames();

} // namespace e2e::tables
