// Every desktop item pressed through cadhost, and the commands the presses started.
#include "tests/e2e/DesktopPresses.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <sstream>
#include <utility>

namespace e2e {

namespace {

// What a press of a desktop item or a page button is written as in a script: the press, Escape
// for whatever the pasted command asks first, and a host command of its own, so that a command
// the press left cancelled does not take the next press for its answer.
std::string pressLines(const std::string& press, const std::vector<std::string>& menuAnswers = {})
{
    std::string lines = press + "\n";
    for (const std::string& answer : menuAnswers)
        lines += answer + "\n";
    return lines + "#esc\nREDRAW\n";
}

// The entries of each context menu a run showed, in the order of the presses that showed them:
// the lines "  KEY: text" before the prompt "Menüeintrag:".
std::vector<std::vector<std::string>> menusShown(const std::string& transcript)
{
    std::vector<std::vector<std::string>> menus;
    std::vector<std::string> entries;
    std::istringstream lines(transcript);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("Menüeintrag:", 0) == 0) {
            menus.push_back(entries);
            entries.clear();
        } else if (line.size() > 2 && line.rfind("  ", 0) == 0 && line[2] != ' ' &&
                   line.find(": ") != std::string::npos) {
            entries.push_back(line.substr(2, line.find(": ") - 2));
        } else if (!line.empty()) {
            entries.clear();
        }
    }
    return menus;
}

// The part of a run's transcript that the press after marker `i` printed.
std::string pressPart(const std::string& transcript, std::size_t i)
{
    const std::string mark = "(tvxgetvar \"PRESS_" + std::to_string(i) + "\")";
    const std::size_t from = transcript.find(mark);
    if (from == std::string::npos)
        return {};
    const std::size_t to =
        transcript.find("(tvxgetvar \"PRESS_" + std::to_string(i + 1) + "\")", from);
    return transcript.substr(from, to == std::string::npos ? std::string::npos : to - from);
}

std::string pressScript(const std::vector<std::string>& presses,
                        const std::vector<std::vector<std::string>>& answers)
{
    std::string script = "TvxMedien\nGewerk\nL\nTvxMedien\nMedium\nOB\n";
    for (std::size_t i = 0; i < presses.size(); ++i)
        script +=
            "(tvxgetvar \"PRESS_" + std::to_string(i) + "\")\n" +
            pressLines(presses[i], i < answers.size() ? answers[i] : std::vector<std::string>{});
    return script;
}

} // namespace

std::map<std::string, std::vector<std::string>>
commandsPastedBy(const TempFolder& folder, const std::filesystem::path& home,
                 const std::vector<std::string>& presses)
{
    std::map<std::string, std::vector<std::string>> pasted;
    const CadhostResult run = runCadhostFresh(folder, home, pressScript(presses, {}), {});
    for (std::size_t i = 0; i < presses.size(); ++i) {
        const std::string part = pressPart(run.transcript, i);
        if (part.empty()) {
            ADD_FAILURE() << presses[i] << ": its marker is missing\n" << run.transcript;
            continue;
        }
        std::vector<std::string>& commands = pasted[presses[i]];
        for (const std::string& command : commandsStarted(part))
            if (command != "REDRAW")
                commands.push_back(command);
    }
    return pasted;
}

std::vector<CadhostResult>
pressEveryDesktopItem(const TempFolder& folder, const std::filesystem::path& home,
                      std::map<std::string, std::vector<std::string>>* pasted)
{
    const CadhostResult listed = runCadhostFresh(folder, home, "#desktop list\n", {});
    if (listed.status != 0) {
        ADD_FAILURE() << listed.transcript << listed.errors;
        return {};
    }
    std::vector<std::string> pages;
    std::vector<std::string> buttons;
    {
        std::istringstream lines(listed.transcript);
        for (std::string line; std::getline(lines, line);) {
            std::istringstream words(line);
            std::string kind, name;
            words >> kind >> name;
            if (line.rfind("  ", 0) != 0 || name.empty())
                continue;
            if (kind == "page" || kind == "expandable")
                pages.push_back(name);
            // An expandable item is a button too: most paste their tool's command.
            if (kind == "button" || kind == "expandable")
                buttons.push_back(name);
        }
    }
    if (pages.size() <= 30u) {
        ADD_FAILURE() << "the desktop lists too few pages\n" << listed.transcript;
        return {};
    }

    // Each page's buttons, told apart by a marker before each page's description.
    std::string shows;
    for (const std::string& page : pages)
        shows += "(tvxgetvar \"PAGE_" + page + "\")\n#desktop show " + page + "\n";
    const CadhostResult shown = runCadhostFresh(folder, home, shows, {});
    if (shown.status != 0) {
        ADD_FAILURE() << shown.transcript << shown.errors;
        return {};
    }
    std::vector<std::pair<std::string, std::string>> pageButtons;
    {
        std::string page;
        std::istringstream lines(shown.transcript);
        for (std::string line; std::getline(lines, line);) {
            if (const auto at = line.find("(tvxgetvar \"PAGE_"); at != std::string::npos)
                page = line.substr(at + 17, line.find('"', at + 17) - at - 17);
            else if (const auto at = line.find(" (button) = ");
                     at != std::string::npos && line.rfind("  ", 0) == 0)
                pageButtons.emplace_back(page, line.substr(2, at - 2));
        }
    }
    if (pageButtons.size() <= 100u) {
        ADD_FAILURE() << "the pages show too few buttons\n" << shown.transcript;
        return {};
    }
    for (const auto& [page, button] : pageButtons)
        if (page.empty()) {
            ADD_FAILURE() << button << " is on no page\n" << shown.transcript;
            return {};
        }

    // One run presses everything pending, each press after a marker; a press whose part of the
    // transcript shows a menu beyond those its answers chose gets each of that menu's entries
    // as a further answer in the next run.
    struct Pending {
        std::string press;
        std::vector<std::string> answers;
    };
    std::vector<Pending> pending;
    for (const std::string& button : buttons)
        pending.push_back({"#desktop press " + button, {}});
    for (const auto& [page, button] : pageButtons)
        pending.push_back({"#desktop " + page + " | " + button, {}});
    std::vector<CadhostResult> runs;
    for (int depth = 0; depth < 3 && !pending.empty(); ++depth) {
        std::vector<std::string> presses;
        std::vector<std::vector<std::string>> answers;
        for (const Pending& one : pending) {
            presses.push_back(one.press);
            answers.push_back(one.answers);
        }
        runs.push_back(runCadhostFresh(folder, home, pressScript(presses, answers), {}));
        const std::string& transcript = runs.back().transcript;
        std::vector<Pending> deeper;
        for (std::size_t i = 0; i < pending.size(); ++i) {
            const std::string part = pressPart(transcript, i);
            if (part.empty()) {
                ADD_FAILURE() << pending[i].press << ": its marker is missing\n" << transcript;
                return runs;
            }
            if (pasted)
                for (const std::string& command : commandsStarted(part))
                    if (command != "REDRAW")
                        (*pasted)[pending[i].press].push_back(command);
            const auto menus = menusShown(part);
            if (menus.size() > pending[i].answers.size())
                for (const std::string& entry : menus.back()) {
                    Pending next = pending[i];
                    next.answers.push_back(entry);
                    deeper.push_back(next);
                }
        }
        pending = std::move(deeper);
    }
    return runs;
}

std::string commandKey(const std::string& typed)
{
    std::size_t from = 0;
    while (from < typed.size() && (typed[from] == '\'' || typed[from] == '.' || typed[from] == '_'))
        ++from;
    std::string key = typed.substr(from);
    std::transform(key.begin(), key.end(), key.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return key;
}

std::vector<std::string> commandsStarted(const std::string& transcript)
{
    std::vector<std::string> started;
    std::istringstream lines(transcript);
    for (std::string line; std::getline(lines, line);) {
        // A transparent command typed into a prompt: "'._ZOOMMSTAB".
        for (std::size_t at = line.find("'_"); at != std::string::npos;
             at = line.find("'_", at + 1))
            started.push_back(commandKey(line.substr(at, line.find(' ', at) - at)));
        for (std::size_t at = line.find("'._"); at != std::string::npos;
             at = line.find("'._", at + 1))
            started.push_back(commandKey(line.substr(at, line.find(' ', at) - at)));
        std::string rest;
        if (line.rfind("Command: ", 0) == 0)
            rest = line.substr(9);
        else if (line.rfind("Enter command name to repeat: ", 0) == 0)
            rest = line.substr(30);
        else
            continue;
        // A LISP call "(name ...)" is no command.
        if (rest.empty() || rest.front() == '(')
            continue;
        std::istringstream words(rest);
        for (std::string word; words >> word;)
            if (const std::string key = commandKey(word); !key.empty() && word.front() != '\'')
                started.push_back(key);
    }
    return started;
}

} // namespace e2e
