// The command line: the input stream fed by scripts, pasted text and calls from code, and the
// transcript.
#pragma once

#include "platform/Result.h"

#include <any>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host::editor {

// Lines beginning with this character carry what a user does outside the command line.
inline constexpr char kDirectiveChar = '#';

// One directive line of a script, parsed.
struct Directive {
    enum class Kind { Comment, Dialog, MessageBox, File, Wait, Save, Drag, Escape };
    Kind kind = Kind::Comment;
    std::string name; // dialog name ("" = any), file, save path, drag point
    std::vector<std::pair<std::string, std::string>> controls; // dialog controls to set
    std::string button;                                        // dialog button to press
    int result = 0;                                            // message box answer
    unsigned long long ms = 0;                                 // wait
};

// Parses a line that begins with the directive character.
tvx::Result<Directive> parseDirective(std::string_view line);

class CommandLine {
public:
    CommandLine();

    // Queues a script's lines after whatever is already queued.
    void appendScript(const std::vector<std::string>& lines, std::string sourceName);
    // Text pasted onto the command line or sent to execute: it runs before the rest of the
    // script. "\r" and "\n" end an input; a trailing one is optional.
    void paste(std::string_view text);
    // Puts an input back in front of everything else but code's input: the next prompt reads it.
    void unread(std::string text);
    // After a command that was cancelled, failed or was unknown: the lines standing next that
    // answer it rather than start a command are passed over, each named with its line and
    // `why`; directives among them are applied as usual. `startsCommand` tells a line that
    // starts a command (or a LISP call, a variable) from an answer.
    void skipAnswers(const std::function<bool(std::string_view)>& startsCommand,
                     std::string_view why);
    // How many input lines prompts have taken so far.
    std::size_t linesRead() const { return m_linesRead; }

    // Input that code hands to a command it calls: read before anything else, and a prompt that
    // finds it used up does not fall through to the script.
    // A token may carry an object (an entity or a selection set) that a selection prompt takes.
    struct Token {
        std::string text;
        std::any payload;
        bool sample = false; // a cursor position while dragging ("#drag x,y"), not an answer
        bool escape = false; // the user pressed Escape at the prompt ("#esc")
    };
    void beginCodeInput(std::vector<Token> tokens);
    void endCodeInput();
    bool inCodeInput() const { return !m_codeInput.empty(); }

    // The next input line for a prompt, directives on the way applied. The prompt and the
    // answer are written to the transcript as one line. Nothing when the input is used up.
    // Escape at this prompt (the command prompt) does nothing: the next line is read.
    std::optional<std::string> nextInput(std::string_view prompt);
    // The same, with the object a token from code carries.
    std::optional<Token> nextToken(std::string_view prompt);
    bool hasInput() const;
    // While on, "#drag" lines come back from nextToken as samples; otherwise they are passed over.
    void setSampleMode(bool on) { m_sampleMode = on; }
    // Applies directive lines that stand next in the input (a dialog asking for its answer).
    // With `only` set, comments and directives of that kind are applied and the first other
    // line stops it: a message box must not run the answers of a dialog that comes later.
    void applyLeadingDirectives(std::optional<Directive::Kind> only = std::nullopt);

    // Output as acutPrintf writes it: partial lines are kept until their newline.
    void print(std::string_view text);
    void printLine(std::string_view line);
    void flush();
    const std::vector<std::string>& transcript() const { return m_transcript; }
    // A line saying that something failed: printed as any line, and handed to the error sink too.
    // It begins with the script line being run ("run.scr:12: ") when there is one.
    void printError(std::string_view line);
    // The same for what concerns the run as a whole, never a script line (the end of the run).
    void printRunError(std::string_view line);
    // Every finished line also goes here (standard output in cadhost).
    void setEcho(std::function<void(std::string_view)> echo) { m_echo = std::move(echo); }
    // Lines of failures also go here (standard error in cadhost, even when nothing is echoed).
    void setErrorSink(std::function<void(std::string_view)> sink) { m_errorSink = std::move(sink); }
    // Prompts and answers of commands called from code show only when this is on (CMDECHO).
    void setCodeEcho(bool on) { m_codeEcho = on; }

    // Where "#save" goes; returns the message to print on failure.
    void setSaveHandler(std::function<tvx::Status(const std::string&)> handler)
    {
        m_save = std::move(handler);
    }

    // Directives a library adds for what it shows outside the command line ("#desktop ...").
    // The handler gets the text after the word; a failure is printed and counted. Words are
    // matched without regard to case; the built-in directives cannot be replaced.
    using DirectiveHandler = std::function<tvx::Status(std::string_view rest)>;
    void registerDirective(const std::string& word, DirectiveHandler handler);
    void unregisterDirective(const std::string& word);

    // The script line the last input came from ("demo.scr:12"), for messages; empty when the
    // input came from no script line, or once the script has ended (endScript).
    std::string lastSource() const;
    // The script is used up: later lines of failures name no line of it.
    void endScript() { m_lastSource.clear(); }
    int failedDirectives() const { return m_failedDirectives; }

    void clear();

private:
    struct Line {
        std::string text;
        std::string source;
        int number = 0;
        std::any payload;
    };
    std::optional<Line> takeLine();
    bool applyDirective(const Line& line);
    // Remembers the line as the one being run, when it is a script line (or pasted by one).
    void noteSource(const Line& line);
    static std::string sourceOf(const Line& line);

    std::deque<Line> m_script;
    std::deque<Line> m_pasted;
    std::vector<std::deque<Line>> m_codeInput;
    std::vector<std::string> m_transcript;
    std::string m_partial;
    std::function<void(std::string_view)> m_echo;
    std::function<void(std::string_view)> m_errorSink;
    std::function<tvx::Status(const std::string&)> m_save;
    std::vector<std::pair<std::string, DirectiveHandler>> m_extraDirectives;
    bool m_codeEcho = true;
    bool m_sampleMode = false;
    std::string m_lastSource; // "name:line" of the script line being run; empty for none
    std::string m_lastSourceName;
    int m_lastSourceNumber = 0;
    int m_failedDirectives = 0;
    std::size_t m_linesRead = 0;
};

} // namespace host::editor
