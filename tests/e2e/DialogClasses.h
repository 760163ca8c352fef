// The dialog classes of the suite, found in its source tree: every class of the suite's modules
// that derives, through any chain of bases, from the headless dialog base (modal dialogs,
// palettes, desktop pages, property pages), with the names a script addresses each by
// (`#dialog NAME`, `#desktop NAME`). The dialog sweeps' completeness is judged against this list.
#pragma once

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace dialog_classes {

struct DialogClass {
    std::string name;
    std::filesystem::path file; // where the class is declared, relative to the tree's root
    // What a script names it by: its own name, the name its code gives it, the desktop items
    // whose page it is.
    std::set<std::string> scriptNames;
    // The string literals of the files that declare it or define its constructor: among them
    // the names of its controls.
    std::set<std::string> literals;
};

// Scans the folders (relative to `root`) of the suite's modules for dialog classes; `platform`
// folders are read for the bases only. Classes by name.
std::map<std::string, DialogClass> findDialogClasses(const std::filesystem::path& root,
                                                     const std::vector<std::string>& suiteFolders,
                                                     const std::vector<std::string>& baseFolders);

// The dialogs a script's lines type a field of: `#dialog NAME | Field=value ...` and
// `#desktop NAME | Field=value ...` lines whose answer sets at least one control, by NAME with
// the controls set. A comment line "# drives CLASS" names the class an answer means where the
// name does not tell: a name several dialogs share, a page of a dialog with pages.
struct DrivenDialogs {
    std::map<std::string, std::set<std::string>> controlsByName;
    std::set<std::string> claimed;
};
DrivenDialogs dialogsTypedIn(const std::string& script);

// The classes a script types a field of: a name one class bears counts for it; a class the
// script claims with "# drives CLASS" counts when it bears a name the script types, or when it
// declares a control typed there on a dialog of the same folder (a page of a dialog with pages)
// or on a dialog no class of the suite bears (a page of one of the platform's dialogs).
std::set<std::string> classesTypedIn(const std::string& script,
                                     const std::map<std::string, DialogClass>& classes);

// What is wrong with the sweep's coverage: every dialog class needs a row driving it or a reason
// for none, a reason names a class that exists and has no row. One line per finding.
std::vector<std::string> coverageFindings(const std::map<std::string, DialogClass>& classes,
                                          const std::set<std::string>& driven,
                                          const std::map<std::string, std::string>& reasons);

} // namespace dialog_classes
