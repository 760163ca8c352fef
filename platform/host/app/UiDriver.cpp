// How headless dialogs, message boxes and file choosers get their answers.
#include "platform/host/app/UiDriver.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace host::app {
namespace {

// The line number of a source "name:line", for keeping the script's order; 0 for none.
long lineOf(const std::string& source)
{
    // The last colon counts, so "a:b.scr:12" gives 12. Text without digits after the colon leaves
    // the number at 0.
    const size_t colon = source.rfind(':');
    long number = 0;
    if (colon != std::string::npos)
        std::from_chars(source.data() + colon + 1, source.data() + source.size(), number);
    return number;
}

} // namespace

// Either hands the answer straight to a usable modeless window or files it in the queue. A queued
// answer sits in m_dialogs under its number, and that number in exactly one list: the one for its
// dialog name or the one for answers naming none. The two must change together, as takeQueued
// relies on both.
void UiDriver::queueDialogAnswer(DialogAnswer answer)
{
    bool behind = false;
    if (const Modeless* window = answeringWindow(answer.dialog, &behind)) {
        // The receiver may open or close windows: it runs on its own copy.
        const ModelessReceiver receiver = window->receiver;
        receiver(answer);
        return;
    }
    // Numbers only grow until reset, so comparing the fronts of two lists tells which answer was
    // given first.
    const std::uint64_t number = m_nextDialogNumber++;
    if (answer.dialog.empty())
        m_anyDialogNumbers.push_back(number);
    else
        m_dialogNumbers[answer.dialog].push_back(number);
    m_dialogs.emplace(number, std::move(answer));
    // Just these answers are looked at by deliverWaitingAnswers; one queued while no window of the
    // name was open or shown waits for a dialog.
    if (behind)
        m_waitingForWindow.push_back(number);
}

bool UiDriver::isBehindModal(const Modeless& window) const
{
    // A modal dialog's `since` is the order the next window would get. If a window has order 0 and
    // a dialog then begins with since 1, 1 > 0 puts the window behind it. A window opened from
    // that dialog gets order 1, and 1 > 1 is false, so it stays usable. A missing `shown` function
    // counts as shown.
    return std::any_of(m_modals.begin(), m_modals.end(), [&window](const Modal& modal) {
        return modal.since > window.order && (!modal.shown || modal.shown());
    });
}

const UiDriver::Modeless* UiDriver::answeringWindow(const std::string& dialogName,
                                                    bool* behind) const
{
    if (behind)
        *behind = false;
    // An answer naming no dialog is meant for the next modal one, so no window takes it.
    if (dialogName.empty())
        return nullptr;
    // A modal dialog of the name is in front of every window of that name.
    for (const Modal& modal : m_modals)
        if (modal.name() == dialogName)
            return nullptr;
    // Windows are stored in the order they were opened, so the first usable one is the oldest. The
    // search goes on past a blocked window, since a later one of the same name may stand in front
    // of the dialog.
    for (const Modeless& m : m_modeless) {
        if (m.name != dialogName || (m.shown && !m.shown()))
            continue;
        if (!isBehindModal(m))
            return &m;
        if (behind)
            *behind = true;
    }
    return nullptr;
}

void UiDriver::deliverWaitingAnswers()
{
    // A receiver may wait for input, which comes here again: the list is looked at anew after
    // each answer handed on.
    for (bool handed = true; handed;) {
        handed = false;
        for (std::size_t i = 0; i < m_waitingForWindow.size(); ++i) {
            const std::uint64_t number = m_waitingForWindow[i];
            const auto queued = m_dialogs.find(number);
            if (queued == m_dialogs.end()) { // a dialog of the name took it
                // Stepping i back makes the loop look at the entry that moved into this place. At
                // index 0 the unsigned value wraps round and the loop's increment brings it back
                // to 0.
                m_waitingForWindow.erase(m_waitingForWindow.begin() + static_cast<long>(i--));
                continue;
            }
            const std::string& name = queued->second.dialog;
            const Modeless* window = answeringWindow(name);
            // In the order given: an earlier answer of the name goes first.
            if (!window || m_dialogNumbers.at(name).front() != number)
                continue;
            // Copied because the receiver may close its own window, which would destroy the stored
            // function while it runs.
            const ModelessReceiver receiver = window->receiver;
            // The answer leaves both the waiting list and the queue before the receiver starts, so
            // a nested call cannot hand it on a second time. The search then starts over, because
            // indexes may be stale after the receiver has run.
            m_waitingForWindow.erase(m_waitingForWindow.begin() + static_cast<long>(i));
            receiver(takeQueued(number));
            handed = true;
            break;
        }
    }
}

void UiDriver::addModelessDialog(const void* key, std::string name, std::function<bool()> shown,
                                 ModelessReceiver receiver)
{
    // Adding a key again replaces its window, which then counts as the one opened last.
    removeModelessDialog(key);
    m_modeless.push_back(
        {key, std::move(name), std::move(shown), std::move(receiver), m_nextModelessOrder++});
}

void UiDriver::removeModelessDialog(const void* key)
{
    std::erase_if(m_modeless, [&](const Modeless& m) { return m.key == key; });
}

void UiDriver::beginModalDialog(std::function<std::string()> name, std::function<bool()> shown)
{
    // The order is read without being advanced: dialogs take no number of their own, they only
    // mark a point between windows.
    m_modals.push_back({std::move(name), std::move(shown), m_nextModelessOrder});
}

void UiDriver::endModalDialog()
{
    // Ends the innermost dialog, so each begin needs its end in reverse order.
    if (!m_modals.empty())
        m_modals.pop_back();
}

// The number must be queued and stand at the front of its list, because the list is shortened by
// pop_front without comparing. Callers pass a front number or check for it first.
DialogAnswer UiDriver::takeQueued(std::uint64_t number)
{
    const auto it = m_dialogs.find(number);
    DialogAnswer answer = std::move(it->second);
    m_dialogs.erase(it);
    if (answer.dialog.empty()) {
        m_anyDialogNumbers.pop_front();
    } else {
        const auto named = m_dialogNumbers.find(answer.dialog);
        named->second.pop_front();
        // An empty list must not stay behind: queuedAnswerNames takes the mere presence of the
        // name as an answer, and findDialogAnswer reads the front unchecked.
        if (named->second.empty())
            m_dialogNumbers.erase(named);
    }
    return answer;
}

std::optional<DialogAnswer> UiDriver::findDialogAnswer(std::string_view dialogName)
{
    // The first given of the answers naming this dialog and those naming none.
    const auto named = m_dialogNumbers.find(std::string(dialogName));
    const bool hasNamed = named != m_dialogNumbers.end();
    const bool hasAny = !m_anyDialogNumbers.empty();
    if (!hasNamed && !hasAny)
        return std::nullopt;
    // The lower number was given first. With 5 at the front for this name and 3 for answers naming
    // none, 3 is taken; with 2 and 3 it is 2.
    if (hasNamed && (!hasAny || named->second.front() < m_anyDialogNumbers.front()))
        return takeQueued(named->second.front());
    return takeQueued(m_anyDialogNumbers.front());
}

std::optional<DialogAnswer> UiDriver::takeDialogAnswer(std::string_view dialogName)
{
    if (auto answer = findDialogAnswer(dialogName))
        return answer;
    // None queued yet: the answer may stand right after the command in the script.
    if (m_answerSource)
        m_answerSource(AnswerKind::Dialog);
    // The source is asked once per call. If it queued nothing that fits, the result is empty and
    // the caller has to deal with an unanswered dialog.
    return findDialogAnswer(dialogName);
}

bool UiDriver::nextAnswerNames(std::string_view dialogName)
{
    // Asking the source can run further script lines, which queuedAnswerNames avoids by looking
    // only at what is there.
    if (!queuedAnswerNames(dialogName) && m_answerSource)
        m_answerSource(AnswerKind::Dialog);
    return queuedAnswerNames(dialogName);
}

bool UiDriver::queuedAnswerNames(std::string_view dialogName) const
{
    // For an empty name the question becomes whether an answer naming no dialog is queued.
    if (dialogName.empty())
        return !m_anyDialogNumbers.empty();
    return m_dialogNumbers.count(std::string(dialogName)) != 0;
}

void UiDriver::queueMessageBoxAnswer(int result, std::string source)
{
    m_boxes.push_back({result, std::move(source)});
}

int UiDriver::defaultButton(unsigned type)
{
    // Buttons of each button set in their order on the box; the default-button bits
    // (0x000, 0x100, 0x200, 0x300) pick the first to fourth.
    static const std::vector<int> kSets[] = {
        {kIdOk},                               // MB_OK
        {kIdOk, kIdCancel},                    // MB_OKCANCEL
        {kIdAbort, kIdRetry, kIdIgnore},       // MB_ABORTRETRYIGNORE
        {kIdYes, kIdNo, kIdCancel},            // MB_YESNOCANCEL
        {kIdYes, kIdNo},                       // MB_YESNO
        {kIdRetry, kIdCancel},                 // MB_RETRYCANCEL
        {kIdCancel, kIdTryAgain, kIdContinue}, // MB_CANCELTRYCONTINUE
    };
    // The low four bits choose the set and the next-but-one group the button. 0x104 gives set 4
    // (Yes, No) and index 1, so No. 0x204 asks for a third button that set lacks and falls back to
    // Yes. An unknown set such as 0x0F is treated as a plain OK box.
    unsigned set = type & 0x0Fu;
    if (set >= std::size(kSets))
        set = 0;
    const auto& buttons = kSets[set];
    unsigned index = (type & 0xF00u) >> 8;
    if (index >= buttons.size())
        index = 0;
    return buttons[index];
}

int UiDriver::messageBox(std::string_view caption, std::string_view text, unsigned type)
{
    // Caption "Save", text "Failed" and type 0x14 give "[Save] (16) Failed", sent to the error
    // printer because the icon bits are 0x10.
    std::string line = "[";
    line += caption;
    line += "] (";
    line += std::to_string(type & 0xF0u);
    line += ") ";
    line += text;
    // A box with the stop icon reports a failure.
    if ((type & 0xF0u) == 0x10u)
        printError(line);
    else
        print(line);
    m_lastBoxText = std::string(text);
    // The default stands only if the queue is still empty after the source was asked. A queued
    // result is returned as given, without comparing it to the box's buttons.
    int result = defaultButton(type);
    if (m_boxes.empty() && m_answerSource)
        m_answerSource(AnswerKind::MessageBox);
    if (!m_boxes.empty()) {
        result = m_boxes.front().value;
        m_boxes.pop_front();
    }
    return result;
}

void UiDriver::queueFileAnswer(std::string path, std::string source)
{
    m_files.push_back({std::move(path), std::move(source)});
}

std::optional<std::string> UiDriver::takeFileAnswer()
{
    // The source is asked only when nothing is queued, so answers already given are used up before
    // more of the script is read.
    if (m_files.empty() && m_answerSource)
        m_answerSource(AnswerKind::File);
    if (m_files.empty())
        return std::nullopt;
    std::string path = std::move(m_files.front().value);
    m_files.pop_front();
    return path;
}

void UiDriver::reportUnanswered(std::string_view what)
{
    std::string line = "*Cancel* (no answer for ";
    line += what;
    line += ")";
    printError(line);
    // Only a flag is set here; it stays until takeCancelRequest, discardCancelRequest or reset
    // clears it.
    m_cancelRequested = true;
}

void UiDriver::reportBadAnswer(const DialogAnswer& answer, std::string_view message, bool modal)
{
    std::string line = answer.source.empty() ? std::string() : answer.source + ": ";
    line += "dialog \"";
    line += answer.dialog;
    line += "\": ";
    line += message;
    printError(line);
    // A modal dialog's bad answer is held apart until it is known whether a command takes the
    // cancel and so fails on its own account. Outside a modal dialog no command is cancelled, so
    // it is counted at once.
    if (modal) {
        m_cancelRequested = true;
        ++m_unclaimedBadAnswers;
    } else {
        ++m_badAnswers;
    }
}

std::vector<std::string> UiDriver::unusedAnswers() const
{
    std::vector<std::pair<long, std::string>> found;
    auto add = [&found](const std::string& source, const std::string& what) {
        found.emplace_back(lineOf(source), (source.empty() ? std::string() : source + ": ") + what);
    };
    std::vector<std::uint64_t> numbers;
    numbers.reserve(m_dialogs.size());
    for (const auto& [number, answer] : m_dialogs)
        numbers.push_back(number);
    // The map has no order of its own; sorting the numbers restores the order in which the answers
    // were queued.
    std::sort(numbers.begin(), numbers.end());
    for (std::uint64_t number : numbers) {
        const DialogAnswer& a = m_dialogs.at(number);
        // A palette of the name that is hidden is the likelier slip than a dialog that never came.
        const auto named = [&a](const Modeless& m) { return m.name == a.dialog; };
        const auto shown = [&a](const Modeless& m) {
            return m.name == a.dialog && (!m.shown || m.shown());
        };
        // True only if a window of the name is registered and none of that name is shown.
        const bool hidden = !a.dialog.empty() &&
                            std::any_of(m_modeless.begin(), m_modeless.end(), named) &&
                            std::none_of(m_modeless.begin(), m_modeless.end(), shown);
        add(a.source,
            "the answer for " +
                (a.dialog.empty() ? std::string("any dialog") : "dialog \"" + a.dialog + "\"") +
                (hidden ? " was not used: its window is not shown and no such dialog came."
                        : " was not used: no such dialog came."));
    }
    for (const auto& box : m_boxes)
        add(box.source, "the message box answer was not used: no message box came.");
    for (const auto& file : m_files)
        add(file.source,
            "the file answer \"" + file.value + "\" was not used: no file chooser came.");
    // In the order the script gave them.
    std::stable_sort(found.begin(), found.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> lines;
    for (auto& f : found)
        lines.push_back(std::move(f.second));
    return lines;
}

bool UiDriver::takeCancelRequest()
{
    bool was = m_cancelRequested;
    m_cancelRequested = false;
    // The command that takes the cancel stands for these bad answers as its own failure; keeping
    // them would count the failure twice.
    m_unclaimedBadAnswers = 0;
    return was;
}

void UiDriver::discardCancelRequest()
{
    m_cancelRequested = false;
    // No command failed for these, so they move to the lasting count. After two bad modal answers
    // badAnswers() still gives 2 here, but 0 after takeCancelRequest.
    m_badAnswers += m_unclaimedBadAnswers;
    m_unclaimedBadAnswers = 0;
}

void UiDriver::setPrinter(std::function<void(std::string_view)> printer)
{
    m_printer = std::move(printer);
    // Failures follow the new printer again, so a separate error printer has to be set after this
    // call, not before.
    m_errorPrinter = nullptr;
}

void UiDriver::print(std::string_view line)
{
    if (m_printer) {
        m_printer(line);
        return;
    }
    // Written by length because a string_view need not end in a null character.
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
}

void UiDriver::setErrorPrinter(std::function<void(std::string_view)> printer)
{
    m_errorPrinter = std::move(printer);
}

void UiDriver::printError(std::string_view line)
{
    if (m_errorPrinter)
        m_errorPrinter(line);
    else
        print(line);
}

// Clears answers, counts and the answer source but keeps the printers and the registered windows
// and modal dialogs, whose owners still have to remove or end them. The answer numbers can restart
// at 0 because every list holding them is emptied too.
void UiDriver::reset()
{
    m_lastBoxText.clear();
    m_dialogs.clear();
    m_dialogNumbers.clear();
    m_anyDialogNumbers.clear();
    m_waitingForWindow.clear();
    m_nextDialogNumber = 0;
    m_boxes.clear();
    m_files.clear();
    m_cancelRequested = false;
    m_badAnswers = 0;
    m_unclaimedBadAnswers = 0;
    m_answerSource = nullptr;
}

UiDriver& uiDriver()
{
    static UiDriver driver;
    return driver;
}

} // namespace host::app
