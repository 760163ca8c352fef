// How headless dialogs, message boxes and file choosers get their answers.
#include "platform/host/app/UiDriver.h"

#include <cstdio>

namespace host::app {

void UiDriver::queueDialogAnswer(DialogAnswer answer)
{
    if (!answer.dialog.empty())
        for (const Modeless& m : m_modeless)
            if (m.name == answer.dialog) {
                // The receiver may open or close windows: it runs on its own copy.
                const ModelessReceiver receiver = m.receiver;
                receiver(answer);
                return;
            }
    m_dialogs.push_back(std::move(answer));
}

void UiDriver::addModelessDialog(const void* key, std::string name, ModelessReceiver receiver)
{
    removeModelessDialog(key);
    m_modeless.push_back({key, std::move(name), std::move(receiver)});
}

void UiDriver::removeModelessDialog(const void* key)
{
    std::erase_if(m_modeless, [&](const Modeless& m) { return m.key == key; });
}

std::optional<DialogAnswer> UiDriver::takeDialogAnswer(std::string_view dialogName)
{
    if (m_dialogs.empty() && m_answerSource)
        m_answerSource(AnswerKind::Dialog);
    if (m_dialogs.empty())
        return std::nullopt;
    const DialogAnswer& next = m_dialogs.front();
    if (!next.dialog.empty() && next.dialog != dialogName)
        return std::nullopt;
    DialogAnswer answer = std::move(m_dialogs.front());
    m_dialogs.pop_front();
    return answer;
}

bool UiDriver::nextAnswerNames(std::string_view dialogName)
{
    if (m_dialogs.empty() && m_answerSource)
        m_answerSource(AnswerKind::Dialog);
    return !m_dialogs.empty() && m_dialogs.front().dialog == dialogName;
}

bool UiDriver::queuedAnswerNames(std::string_view dialogName) const
{
    return !m_dialogs.empty() && m_dialogs.front().dialog == dialogName;
}

void UiDriver::queueMessageBoxAnswer(int result)
{
    m_boxes.push_back(result);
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
    int result = defaultButton(type);
    if (m_boxes.empty() && m_answerSource)
        m_answerSource(AnswerKind::MessageBox);
    if (!m_boxes.empty()) {
        result = m_boxes.front();
        m_boxes.pop_front();
    }
    return result;
}

void UiDriver::queueFileAnswer(std::string path)
{
    m_files.push_back(std::move(path));
}

std::optional<std::string> UiDriver::takeFileAnswer()
{
    if (m_files.empty() && m_answerSource)
        m_answerSource(AnswerKind::File);
    if (m_files.empty())
        return std::nullopt;
    std::string path = std::move(m_files.front());
    m_files.pop_front();
    return path;
}

void UiDriver::reportUnanswered(std::string_view what)
{
    std::string line = "*Cancel* (no answer for ";
    line += what;
    line += ")";
    printError(line);
    m_cancelRequested = true;
}

bool UiDriver::takeCancelRequest()
{
    bool was = m_cancelRequested;
    m_cancelRequested = false;
    return was;
}

void UiDriver::setPrinter(std::function<void(std::string_view)> printer)
{
    m_printer = std::move(printer);
    m_errorPrinter = nullptr;
}

void UiDriver::print(std::string_view line)
{
    if (m_printer) {
        m_printer(line);
        return;
    }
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

void UiDriver::reset()
{
    m_lastBoxText.clear();
    m_dialogs.clear();
    m_boxes.clear();
    m_files.clear();
    m_cancelRequested = false;
    m_answerSource = nullptr;
}

UiDriver& uiDriver()
{
    static UiDriver driver;
    return driver;
}

} // namespace host::app
