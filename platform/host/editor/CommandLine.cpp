// The command line: input stream, directives, transcript.
#include "platform/host/editor/CommandLine.h"

#include "platform/host/app/EventLoop.h"
#include "platform/host/app/UiDriver.h"
#include "platform/host/editor/internal/Text.h"

#include <cctype>
#include <charconv>

namespace host::editor {

using text::trim;
using text::upper;

namespace {

// Supplies commands and prompts with lines from three queues, code input first, then pasted text,
// then the script, and keeps a transcript of what is printed. A line starting with the directive
// character is acted on instead of being handed over as an answer, while a doubled character marks
// ordinary text. nextToken is the main path: takeLine picks the queue and notes where the line
// came from, directives are applied, and the first ordinary line is echoed and returned. Errors
// are prefixed with the noted source, so it has to be noted before a directive runs.
std::vector<std::string_view> splitBars(std::string_view s)
{
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (;;) {
        size_t bar = s.find('|', start);
        // Even an empty string yields one part, which is why parseDirective can read the first
        // part without a check. Neighbouring bars yield an empty part between them.
        parts.push_back(trim(s.substr(start, bar == std::string_view::npos ? bar : bar - start)));
        if (bar == std::string_view::npos)
            break;
        start = bar + 1;
    }
    return parts;
}

// Takes a button's name in either case or a positive number: "yes" gives kIdYes and "6" gives 6,
// while "0", "-1" and "6x" give nothing. A number is not compared with the named values.
std::optional<int> messageBoxResult(std::string_view word)
{
    static const std::pair<const char*, int> kNames[] = {
        {"OK", host::app::kIdOk},
        {"CANCEL", host::app::kIdCancel},
        {"ABORT", host::app::kIdAbort},
        {"RETRY", host::app::kIdRetry},
        {"IGNORE", host::app::kIdIgnore},
        {"YES", host::app::kIdYes},
        {"NO", host::app::kIdNo},
        {"TRYAGAIN", host::app::kIdTryAgain},
        {"CONTINUE", host::app::kIdContinue},
    };
    const std::string u = upper(word);
    for (const auto& [name, value] : kNames)
        if (u == name)
            return value;
    int value = 0;
    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (ec == std::errc() && end == word.data() + word.size() && value > 0)
        return value;
    return std::nullopt;
}

} // namespace

// Only parses; applyDirective does the work. Failure code 1 means the line is no directive, code 2
// that it is one but cannot be used.
tvx::Result<Directive> parseDirective(std::string_view line)
{
    using Fail = tvx::Result<Directive>;
    if (line.empty() || line.front() != kDirectiveChar)
        return Fail::failure(1, "not a directive");
    line.remove_prefix(1);
    // Tested before the line is split, so no name, control value or button taken from it can hold
    // a NUL.
    if (line.find('\0') != std::string_view::npos)
        return Fail::failure(2, "the line holds a NUL byte");
    Directive d;
    if (line.empty() || std::isspace(static_cast<unsigned char>(line.front()))) {
        d.kind = Directive::Kind::Comment;
        return d;
    }
    size_t space = line.find_first_of(" \t");
    const std::string word = upper(line.substr(0, space));
    std::string_view rest =
        space == std::string_view::npos ? std::string_view() : trim(line.substr(space));
    if (word == "DIALOG") {
        d.kind = Directive::Kind::Dialog;
        auto parts = splitBars(rest);
        // "*" and an omitted name both end up as the empty name.
        d.name = std::string(parts[0] == "*" ? std::string_view() : parts[0]);
        d.button = "OK";
        for (size_t i = 1; i < parts.size(); ++i) {
            size_t eq = parts[i].find('=');
            if (eq == std::string_view::npos) {
                // Only the last part may lack an equals sign. "Name | A=1 | Cancel" sets control A
                // and presses Cancel; "Name | Cancel | A=1" is refused. Without such a part the
                // button stays OK.
                if (i + 1 != parts.size())
                    return Fail::failure(2, "the button must come last: \"" +
                                                std::string(parts[i]) + "\"");
                if (parts[i].empty())
                    return Fail::failure(2, "empty button name");
                d.button = std::string(parts[i]);
            } else {
                // The split is at the first equals sign, so "A=x=y" gives A the value "x=y". An
                // empty value is accepted, an empty control name is not.
                std::string_view control = trim(parts[i].substr(0, eq));
                if (control.empty())
                    return Fail::failure(2, "a control without a name");
                d.controls.emplace_back(std::string(control),
                                        std::string(trim(parts[i].substr(eq + 1))));
            }
        }
        return d;
    }
    if (word == "MSGBOX") {
        d.kind = Directive::Kind::MessageBox;
        auto result = messageBoxResult(rest);
        if (!result)
            return Fail::failure(2, "unknown message box answer \"" + std::string(rest) + "\"");
        d.result = *result;
        return d;
    }
    if (word == "FILE") {
        d.kind = Directive::Kind::File;
        if (rest.empty())
            return Fail::failure(2, "#file needs a file name");
        d.name = std::string(rest);
        return d;
    }
    if (word == "WAIT") {
        d.kind = Directive::Kind::Wait;
        auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), d.ms);
        // The number must fill the whole text: "250" is accepted, "250ms" is not.
        if (rest.empty() || ec != std::errc() || end != rest.data() + rest.size())
            return Fail::failure(2, "#wait needs milliseconds, not \"" + std::string(rest) + "\"");
        return d;
    }
    if (word == "DRAG") {
        d.kind = Directive::Kind::Drag;
        if (rest.empty())
            return Fail::failure(2, "#drag needs a point");
        d.name = std::string(rest);
        return d;
    }
    if (word == "ESC") {
        d.kind = Directive::Kind::Escape;
        if (!rest.empty())
            return Fail::failure(2, "#esc takes nothing after it");
        return d;
    }
    if (word == "SAVE") {
        d.kind = Directive::Kind::Save;
        d.name = std::string(rest);
        return d;
    }
    // Words added with registerDirective also end here; applyDirective looks them up after this
    // failure.
    return Fail::failure(2, "unknown directive \"" + std::string(1, kDirectiveChar) + word + "\"");
}

CommandLine::CommandLine() = default;

// Numbers start at 1 for each call and count blank lines too, so they match the source's own
// lines. Blank lines are queued, because an empty line is an answer (Enter).
void CommandLine::appendScript(const std::vector<std::string>& lines, std::string sourceName)
{
    int number = 0;
    for (const std::string& text : lines) {
        ++number;
        std::string t = text;
        if (!t.empty() && t.back() == '\r')
            t.pop_back();
        m_script.push_back(Line{std::move(t), sourceName, number, {}});
    }
}

void CommandLine::paste(std::string_view text)
{
    // Pasted by what a script line did (a palette's button pressed): its failures name that line.
    const Line origin{{},
                      m_lastSourceName.empty() ? "pasted" : m_lastSourceName,
                      m_lastSourceName.empty() ? 0 : m_lastSourceNumber,
                      {}};
    std::string current;
    for (char c : text) {
        if (c == '\r' || c == '\n') {
            m_pasted.push_back(Line{current, origin.source, origin.number, {}});
            current.clear();
        } else {
            current += c;
        }
    }
    // Text after the last break still becomes a line, but a closing break adds none: "a\n" queues
    // just "a".
    if (!current.empty())
        m_pasted.push_back(Line{current, origin.source, origin.number, {}});
}

// Goes to the front of the pasted lines, so it is read before the remaining pasted text and the
// script, though after code input. Of several lines put back, the last one is read first.
void CommandLine::unread(std::string text)
{
    m_pasted.push_front(Line{std::move(text),
                             m_lastSourceName.empty() ? "pasted" : m_lastSourceName,
                             m_lastSourceName.empty() ? 0 : m_lastSourceNumber,
                             {}});
}

std::string CommandLine::sourceOf(const Line& line)
{
    return line.number > 0 ? line.source + ":" + std::to_string(line.number) : std::string();
}

void CommandLine::noteSource(const Line& line)
{
    // Lines without a number leave the noted source alone, so an error raised while code feeds
    // input still names the script line read before it.
    if (line.number <= 0)
        return;
    m_lastSourceName = line.source;
    m_lastSourceNumber = line.number;
    m_lastSource = sourceOf(line);
}

// Discards answers left over from a command that has ended, up to the first line startsCommand
// accepts, which stays queued. Directives on the way are still applied, and each dropped answer is
// reported with its source.
void CommandLine::skipAnswers(const std::function<bool(std::string_view)>& startsCommand,
                              std::string_view why)
{
    for (;;) {
        if (!m_codeInput.empty())
            return;
        // The queue is chosen anew each round, since an applied directive can change what is
        // waiting.
        std::deque<Line>& source = !m_pasted.empty() ? m_pasted : m_script;
        if (source.empty())
            return;
        const std::string& text = source.front().text;
        const bool directive = !text.empty() && text.front() == kDirectiveChar &&
                               !(text.size() > 1 && text[1] == kDirectiveChar);
        if (directive) {
            Line line = std::move(source.front());
            source.pop_front();
            noteSource(line);
            // A line that does not parse is passed on as well: it may be a registered word, and
            // otherwise applyDirective reports it.
            auto parsed = parseDirective(line.text);
            // Escape for a prompt of the command that is gone: nothing is left to press it at.
            if (!parsed || parsed->kind != Directive::Kind::Escape)
                applyDirective(line);
            continue;
        }
        if (startsCommand(text))
            return;
        // `text` refers to the queued line, so it must not be used from here on.
        Line line = std::move(source.front());
        source.pop_front();
        ++m_linesRead;
        noteSource(line);
        const std::string where = sourceOf(line);
        const std::string shown =
            line.text.empty() ? std::string("the empty line (Enter)") : "\"" + line.text + "\"";
        printLine((where.empty() ? std::string() : where + ": ") + shown + " skipped (" +
                  std::string(why) + ").");
    }
}

// Each call stacks its own queue, so nested code reads its own tokens and the outer ones wait.
// Every call needs a matching endCodeInput, or the script stays hidden behind the leftover queue.
// Number 0 keeps these lines from replacing the noted source.
void CommandLine::beginCodeInput(std::vector<Token> tokens)
{
    std::deque<Line> lines;
    for (auto& t : tokens)
        lines.push_back(Line{std::move(t.text), "code", 0, std::move(t.payload)});
    m_codeInput.push_back(std::move(lines));
}

void CommandLine::endCodeInput()
{
    if (!m_codeInput.empty())
        m_codeInput.pop_back();
}

bool CommandLine::hasInput() const
{
    // Only the innermost code queue counts while one exists: when it is empty the answer is false,
    // even if script lines are waiting.
    if (!m_codeInput.empty())
        return !m_codeInput.back().empty();
    return !m_pasted.empty() || !m_script.empty();
}

std::optional<CommandLine::Line> CommandLine::takeLine()
{
    // Waiting for the user: what the script did in a window while a modal dialog stood in front
    // of it happens now, if nothing stands there any more. Code's own input is no such moment.
    if (m_codeInput.empty())
        host::app::uiDriver().deliverWaitingAnswers();
    // An exhausted code queue does not fall through to pasted text or the script; the caller gets
    // nothing instead.
    std::deque<Line>* source = nullptr;
    if (!m_codeInput.empty())
        source = &m_codeInput.back();
    else if (!m_pasted.empty())
        source = &m_pasted;
    else
        source = &m_script;
    if (source->empty())
        return std::nullopt;
    // A single backslash from code is the host's pause: this answer comes from the user.
    if (source != &m_pasted && source != &m_script && source->front().text == "\\" &&
        !source->front().payload.has_value()) {
        // The pause is used up even when no pasted or script line is there to answer it. A
        // backslash that carries a payload is a value and is not treated as a pause.
        source->pop_front();
        source = !m_pasted.empty() ? &m_pasted : &m_script;
        if (source->empty())
            return std::nullopt;
    }
    Line line = std::move(source->front());
    source->pop_front();
    ++m_linesRead;
    noteSource(line);
    return line;
}

void CommandLine::registerDirective(const std::string& word, DirectiveHandler handler)
{
    // Registering a word again replaces its handler, and an empty handler just removes it.
    unregisterDirective(word);
    if (handler)
        m_extraDirectives.emplace_back(upper(word), std::move(handler));
}

void CommandLine::unregisterDirective(const std::string& word)
{
    const std::string key = upper(word);
    std::erase_if(m_extraDirectives, [&](const auto& entry) { return entry.first == key; });
}

bool CommandLine::applyDirective(const Line& line)
{
    auto parsed = parseDirective(line.text);
    // Registered words are tried only after parseDirective has failed, so they cannot take over a
    // built-in directive that parses.
    if (!parsed && line.text.size() > 1) {
        std::string_view rest = std::string_view(line.text).substr(1);
        const size_t space = rest.find_first_of(" \t");
        const std::string word = upper(rest.substr(0, space));
        rest = space == std::string_view::npos ? std::string_view() : trim(rest.substr(space));
        for (const auto& [key, handler] : m_extraDirectives) {
            if (key != word)
                continue;
            if (tvx::Status st = handler(rest); !st) {
                printError(st.error().message);
                ++m_failedDirectives;
                return false;
            }
            return true;
        }
    }
    if (!parsed) {
        printError(parsed.error().message);
        ++m_failedDirectives;
        return false;
    }
    const Directive& d = *parsed;
    auto& ui = host::app::uiDriver();
    switch (d.kind) {
    case Directive::Kind::Comment:
        break;
    case Directive::Kind::Dialog:
        // The answer waits in the UI driver until a dialog asks for it, and carries its script
        // position along.
        ui.queueDialogAnswer({d.name, d.controls, d.button, sourceOf(line)});
        break;
    case Directive::Kind::MessageBox:
        ui.queueMessageBoxAnswer(d.result, sourceOf(line));
        break;
    case Directive::Kind::File:
        ui.queueFileAnswer(d.name, sourceOf(line));
        break;
    case Directive::Kind::Wait:
        // A wait cut short is reported but not counted as a failed directive.
        if (!host::app::eventLoop().advance(d.ms))
            printLine("A timer kept firing; the wait was cut short.");
        break;
    case Directive::Kind::Drag:
        // A drag gets here when nobody is sampling; in sample mode nextToken returns the point
        // itself.
        printLine("(cursor at " + d.name + ", nothing is being dragged)");
        break;
    case Directive::Kind::Escape:
        // Read where no prompt waits for it: Escape there changes nothing.
        break;
    case Directive::Kind::Save: {
        tvx::Status st = m_save ? m_save(d.name) : tvx::Status::failure(1, "no drawing to save");
        if (!st) {
            printError("Save failed: " + st.error().message);
            ++m_failedDirectives;
        }
        break;
    }
    }
    return true;
}

// Applies the directives at the head of the current queue and stops, without taking it, at the
// first ordinary line. `only` limits this to one kind, plus comments.
void CommandLine::applyLeadingDirectives(std::optional<Directive::Kind> only)
{
    for (;;) {
        std::deque<Line>* source = !m_codeInput.empty() ? &m_codeInput.back()
                                   : !m_pasted.empty()  ? &m_pasted
                                                        : &m_script;
        if (source->empty())
            return;
        const std::string& text = source->front().text;
        if (text.empty() || text.front() != kDirectiveChar ||
            (text.size() > 1 && text[1] == kDirectiveChar))
            return;
        auto parsed = parseDirective(text);
        // Escape belongs to the prompt that reads it next.
        if (parsed && parsed->kind == Directive::Kind::Escape)
            return;
        // With `only` set, a line that does not parse stays queued too, registered words included;
        // without it, such a line goes to applyDirective.
        if (only &&
            (!parsed || (parsed->kind != *only && parsed->kind != Directive::Kind::Comment)))
            return;
        Line line = std::move(source->front());
        source->pop_front();
        noteSource(line);
        applyDirective(line);
    }
}

// For callers that want text alone: Escape is passed over and reading goes on, and a token's
// payload is dropped.
std::optional<std::string> CommandLine::nextInput(std::string_view prompt)
{
    for (;;) {
        auto token = nextToken(prompt);
        if (!token)
            return std::nullopt;
        if (!token->escape)
            return std::move(token->text);
    }
}

std::optional<CommandLine::Token> CommandLine::nextToken(std::string_view prompt)
{
    for (;;) {
        auto line = takeLine();
        if (!line)
            return std::nullopt;
        if (!line->text.empty() && line->text.front() == kDirectiveChar) {
            if (line->text.size() > 1 && line->text[1] == kDirectiveChar) {
                // One of the two characters is removed, and the rest is echoed and returned like
                // any other answer.
                line->text.erase(0, 1);
            } else {
                auto d = parseDirective(line->text);
                // While sampling, a drag point is the caller's to handle, so it is returned as a
                // token marked as a drag.
                if (m_sampleMode && d && d->kind == Directive::Kind::Drag) {
                    if (m_codeEcho || line->source != "code")
                        printLine(std::string(prompt) + "(drag " + d->name + ")");
                    return Token{d->name, {}, true};
                }
                if (d && d->kind == Directive::Kind::Escape) {
                    flush();
                    printLine(std::string(prompt) + "*Cancel*");
                    return Token{{}, {}, false, true};
                }
                applyDirective(*line);
                continue;
            }
        }
        if (line->source != "code" || m_codeEcho) {
            // Pending partial text goes out first; otherwise it would land in the transcript after
            // this answer.
            flush();
            printLine(std::string(prompt) +
                      (line->payload.has_value() && line->text.empty() ? "<object>" : line->text));
        }
        return Token{std::move(line->text), std::move(line->payload), false};
    }
}

// Text is held back until its newline arrives: "ab\ncd" prints "ab" and keeps "cd" for the next
// newline or flush. Carriage returns are dropped.
void CommandLine::print(std::string_view text)
{
    for (char c : text) {
        if (c == '\n') {
            std::string done = std::move(m_partial);
            // A moved-from string has no guaranteed content, so it is cleared, and before
            // printLine, whose echo callback could print again.
            m_partial.clear();
            printLine(done);
        } else if (c != '\r') {
            m_partial += c;
        }
    }
}

void CommandLine::printLine(std::string_view line)
{
    // Lines echo what scripts, drawings and modules hand over: control bytes are shown, not sent.
    m_transcript.push_back(text::escapeControls(line));
    if (m_echo)
        m_echo(m_transcript.back());
}

void CommandLine::printError(std::string_view line)
{
    // A line naming a line of the script already (a directive's error, an answer's) is not
    // named twice.
    const std::string script = m_lastSourceName + ":";
    // With the source "a.scr", a message starting "a.scr:7" is left as it is, while "a.scr: bad"
    // still gets the prefix because no digit follows the colon.
    const bool named = line.size() > script.size() && line.starts_with(script) &&
                       std::isdigit(static_cast<unsigned char>(line[script.size()]));
    if (!m_lastSource.empty() && !named) {
        printRunError(m_lastSource + ": " + std::string(line));
        return;
    }
    printRunError(line);
}

void CommandLine::printRunError(std::string_view line)
{
    printLine(line);
    // The sink gets the line just stored in the transcript, with its control characters already
    // escaped.
    if (m_errorSink)
        m_errorSink(m_transcript.back());
}

void CommandLine::flush()
{
    if (!m_partial.empty()) {
        std::string done = std::move(m_partial);
        m_partial.clear();
        printLine(done);
    }
}

std::string CommandLine::lastSource() const
{
    return m_lastSource;
}

// Empties queues, transcript, counters and the noted source, but keeps registered directives and
// callbacks. An endCodeInput that comes after this finds no queue and does nothing.
void CommandLine::clear()
{
    m_script.clear();
    m_pasted.clear();
    m_codeInput.clear();
    m_transcript.clear();
    m_partial.clear();
    m_failedDirectives = 0;
    m_lastSource.clear();
    m_lastSourceName.clear();
    m_lastSourceNumber = 0;
    m_linesRead = 0;
}

} // namespace host::editor
