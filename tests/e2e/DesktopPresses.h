// Every desktop item of the three modules, every button of their pages and every entry of the
// menus those buttons open, pressed once through cadhost as a user clicks them, in a drawing of
// the ventilation trade (whose duct page pastes its element into KANAL): what each press pasted
// is in the runs' transcripts, each press after a marker of its own.
#pragma once

#include "tests/e2e/CadhostRun.h"

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace e2e {

// The runs that pressed everything: the first presses every item and page button, each further
// run the entries of the menus the run before showed (up to three levels). Fails the test (and
// returns what it has) when the desktop cannot be listed or a marker is missing. With `pasted`,
// the commands each press started (menu entries chosen after it included), by its script line
// ("#desktop press bnMText", "#desktop DlgGrundelemente | Linie").
std::vector<CadhostResult>
pressEveryDesktopItem(const TempFolder& folder, const std::filesystem::path& home,
                      std::map<std::string, std::vector<std::string>>* pasted = nullptr);

// The commands each of the script lines pressing desktop items ("#desktop press DlgStrompfad",
// "#desktop DlgSymbols | Symbol=Pumpe | Einfügen") started, pressed one after the other in one
// run, by line.
std::map<std::string, std::vector<std::string>>
commandsPastedBy(const TempFolder& folder, const std::filesystem::path& home,
                 const std::vector<std::string>& presses);

// The commands the runs started, as the command line shows them ("Command: ._MULTIPLE ._FILLET"
// and "Enter command name to repeat: ._FILLET" both give FILLET): upper case, without the
// leading "'", "." and "_".
std::vector<std::string> commandsStarted(const std::string& transcript);

// A command name as the host matches it: upper case, without "'", "." and "_" before it.
std::string commandKey(const std::string& typed);

} // namespace e2e
