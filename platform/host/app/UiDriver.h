// How headless dialogs, message boxes and file choosers get their answers: queued by a script or a
// test.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace host::app {

// What a user does in one modal dialog: set named controls, then press a named button.
// An empty dialog name answers whichever dialog comes next.
struct DialogAnswer {
    std::string dialog;
    std::vector<std::pair<std::string, std::string>> controls;
    std::string button;
    std::string source = {}; // where the answer was given ("run.scr:12"); empty from code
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
    // An answer that names an open and shown modeless dialog is what a user does in that window
    // now: it is applied at once instead of waiting for a modal dialog. A hidden window takes
    // none, nor does any while a modal dialog of its name runs: the answer waits for a dialog of
    // that name. A window behind a shown modal dialog (opened before it) cannot be used either:
    // the answer waits, for a dialog of the name or for deliverWaitingAnswers once nothing stands
    // in front of the window. Of several windows of one name that can take it, the one opened
    // first does.
    void queueDialogAnswer(DialogAnswer answer);
    // A modeless dialog takes the answers naming it while it is open and `shown` says it is;
    // `key` is the window.
    using ModelessReceiver = std::function<void(const DialogAnswer&)>;
    void addModelessDialog(const void* key, std::string name, std::function<bool()> shown,
                           ModelessReceiver receiver);
    void removeModelessDialog(const void* key);
    // A modal dialog runs from begin to end, named as `name` says (asked when an answer comes: a
    // dialog may take its name as it opens) and in front of the windows opened before it while
    // `shown` says it is (a dialog hidden while the user picks in the drawing is not); modal
    // dialogs nest.
    void beginModalDialog(std::function<std::string()> name, std::function<bool()> shown);
    void endModalDialog();
    // Hands the answers that waited for windows behind modal dialogs on to those windows that
    // can be used now, in the order given: called where the host waits for the user's next input.
    void deliverWaitingAnswers();
    // The first queued answer that names this dialog or names none. Answers are matched by the
    // dialog's name, not by their order: an answer for a dialog that never came is passed over
    // (and reported at the end), an answer meant for a later dialog stays queued.
    std::optional<DialogAnswer> takeDialogAnswer(std::string_view dialogName);
    // Whether a queued answer names exactly this dialog (an answer naming none does not count);
    // nothing is taken.
    bool nextAnswerNames(std::string_view dialogName);
    // The same asked of the answers queued already: nothing more is read from the script, so a
    // dialog that looks for a click while it works does not run the script's next steps.
    bool queuedAnswerNames(std::string_view dialogName) const;

    void queueMessageBoxAnswer(int result, std::string source = {});
    // Prints caption, icon code (16, 32, 48, 64) and text to the command line; returns the
    // queued answer, else the box's default button from its type bits.
    int messageBox(std::string_view caption, std::string_view text, unsigned type);
    // The button a box of this type returns when the user just presses Enter.
    static int defaultButton(unsigned type);

    void queueFileAnswer(std::string path, std::string source = {});
    std::optional<std::string> takeFileAnswer();

    // A dialog or chooser that nobody answered: the running command is cancelled as Escape
    // would. The message is printed; the editor takes the request when the command returns.
    void reportUnanswered(std::string_view what);
    // An answer that does not fit its dialog (a control the dialog lacks, a value its list does
    // not hold): said with the answer's script line. In a modal dialog the running command is
    // cancelled as by reportUnanswered; elsewhere (an open palette) the run counts it as failed.
    void reportBadAnswer(const DialogAnswer& answer, std::string_view message, bool modal);
    // Bad answers that no cancelled command counted as its failure.
    int badAnswers() const { return m_badAnswers + m_unclaimedBadAnswers; }
    bool cancelRequested() const { return m_cancelRequested; }
    // Returns whether a cancel was pending, and clears it: the caller's command is cancelled.
    bool takeCancelRequest();
    // Drops a cancel that no command took (it came while none ran).
    void discardCancelRequest();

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
    // One line for each answer left unused, in the order given: "run.scr:12: the answer for
    // dialog \"X\" was not used".
    std::vector<std::string> unusedAnswers() const;

    void reset();

private:
    struct Modeless {
        const void* key;
        std::string name;
        std::function<bool()> shown;
        ModelessReceiver receiver;
        std::uint64_t order; // when it was opened, counted
    };
    struct Modal {
        std::function<std::string()> name;
        std::function<bool()> shown;
        std::uint64_t since; // the order the next modeless window opened gets
    };
    // A message box or file answer and where it was given.
    template <typename T> struct Sourced {
        T value;
        std::string source;
    };
    std::optional<DialogAnswer> findDialogAnswer(std::string_view dialogName);
    // The open window that takes an answer naming it now; none: the answer waits in the queue,
    // and `behind` says whether a window of the name is shown behind a modal dialog.
    const Modeless* answeringWindow(const std::string& dialogName, bool* behind = nullptr) const;
    bool isBehindModal(const Modeless& window) const;
    // Takes the answer queued as `number` out of the queue and its dialog's list.
    DialogAnswer takeQueued(std::uint64_t number);

    // The dialog answers queued, by the number each got in the order given; found through the
    // numbers of the answers naming each dialog and of those naming none, so that a dialog finds
    // its answer in constant time however many wait for other dialogs.
    std::unordered_map<std::uint64_t, DialogAnswer> m_dialogs;
    std::unordered_map<std::string, std::deque<std::uint64_t>> m_dialogNumbers;
    std::deque<std::uint64_t> m_anyDialogNumbers;
    std::uint64_t m_nextDialogNumber = 0;
    std::vector<Modeless> m_modeless;
    std::uint64_t m_nextModelessOrder = 0;
    std::vector<Modal> m_modals;
    // The numbers of the queued answers that wait for a window behind a modal dialog.
    std::vector<std::uint64_t> m_waitingForWindow;
    std::deque<Sourced<int>> m_boxes;
    std::deque<Sourced<std::string>> m_files;
    bool m_cancelRequested = false;
    int m_badAnswers = 0;
    int m_unclaimedBadAnswers = 0; // of a modal dialog, until its command takes the cancel
    std::function<void(std::string_view)> m_printer;
    std::function<void(std::string_view)> m_errorPrinter;
    std::string m_lastBoxText;
    std::function<void(AnswerKind)> m_answerSource;
};

// The process's driver.
UiDriver& uiDriver();

} // namespace host::app
