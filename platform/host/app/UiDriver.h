// How headless dialogs, message boxes and file choosers get their answers: queued by a script or a
// test.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace host::app {

// What a user does in one modal dialog: set named controls, then press a named button.
// An empty dialog name answers whichever dialog comes next.
struct DialogAnswer {
    std::string dialog;
    std::vector<std::pair<std::string, std::string>> controls;
    std::string button;
};

// Windows' message box result codes.
enum : int {
    kIdOk = 1,
    kIdCancel = 2,
    kIdAbort = 3,
    kIdRetry = 4,
    kIdIgnore = 5,
    kIdYes = 6,
    kIdNo = 7,
    kIdTryAgain = 10,
    kIdContinue = 11
};

class UiDriver {
public:
    // An answer that names an open modeless dialog is what a user does in that window now: it is
    // applied at once instead of waiting for a modal dialog.
    void queueDialogAnswer(DialogAnswer answer);
    // A modeless dialog takes the answers naming it while it is open; `key` is the window.
    using ModelessReceiver = std::function<void(const DialogAnswer&)>;
    void addModelessDialog(const void* key, std::string name, ModelessReceiver receiver);
    void removeModelessDialog(const void* key);
    // The next queued answer when it names this dialog or names none; else nothing (the queue
    // is left as it is, so an answer meant for a later dialog is not lost).
    std::optional<DialogAnswer> takeDialogAnswer(std::string_view dialogName);
    // Whether the next queued answer names exactly this dialog (an answer naming none does not
    // count); nothing is taken.
    bool nextAnswerNames(std::string_view dialogName);
    // The same asked of the answers queued already: nothing more is read from the script, so a
    // dialog that looks for a click while it works does not run the script's next steps.
    bool queuedAnswerNames(std::string_view dialogName) const;

    void queueMessageBoxAnswer(int result);
    // Prints caption, icon code (16, 32, 48, 64) and text to the command line; returns the
    // queued answer, else the box's default button from its type bits.
    int messageBox(std::string_view caption, std::string_view text, unsigned type);
    // The button a box of this type returns when the user just presses Enter.
    static int defaultButton(unsigned type);

    void queueFileAnswer(std::string path);
    std::optional<std::string> takeFileAnswer();

    // A dialog or chooser that nobody answered: the running command is cancelled as Escape
    // would. The message is printed; the editor takes the request when the command returns.
    void reportUnanswered(std::string_view what);
    bool cancelRequested() const { return m_cancelRequested; }
    // Returns whether a cancel was pending, and clears it.
    bool takeCancelRequest();

    // Asked for more answers when a dialog, box or chooser finds none queued (the script's next
    // directive lines are applied); told which kind of answer is wanted.
    enum class AnswerKind { Dialog, MessageBox, File };
    void setAnswerSource(std::function<void(AnswerKind)> source)
    {
        m_answerSource = std::move(source);
    }

    // Where printed lines go (the command line); standard output until the host sets it. Lines
    // of failures go there too until setErrorPrinter is called after it.
    void setPrinter(std::function<void(std::string_view)> printer);
    void print(std::string_view line);
    // Where lines of failures go (the command line's errors).
    void setErrorPrinter(std::function<void(std::string_view)> printer);
    void printError(std::string_view line);
    // The text of the last message box shown (a refused start says why in one).
    const std::string& lastMessageBoxText() const { return m_lastBoxText; }

    // Answers left unused (reported at the end of a script).
    size_t pendingDialogAnswers() const { return m_dialogs.size(); }
    size_t pendingMessageBoxAnswers() const { return m_boxes.size(); }
    size_t pendingFileAnswers() const { return m_files.size(); }

    void reset();

private:
    struct Modeless {
        const void* key;
        std::string name;
        ModelessReceiver receiver;
    };
    std::deque<DialogAnswer> m_dialogs;
    std::vector<Modeless> m_modeless;
    std::deque<int> m_boxes;
    std::deque<std::string> m_files;
    bool m_cancelRequested = false;
    std::function<void(std::string_view)> m_printer;
    std::function<void(std::string_view)> m_errorPrinter;
    std::string m_lastBoxText;
    std::function<void(AnswerKind)> m_answerSource;
};

// The process's driver.
UiDriver& uiDriver();

} // namespace host::app
