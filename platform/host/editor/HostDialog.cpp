// The host's own dialogs, answered by the script.
#include "platform/host/editor/HostDialog.h"

#include "platform/host/app/UiDriver.h"
#include "platform/host/editor/internal/Text.h"

#include <cmath>
#include <cstdio>

namespace host::editor {

// The returned reference points into m_fields, so a further add() may reallocate the vector and
// leave it dangling. Finish setting up one field before adding the next.
HostDialogField& HostDialog::add(HostDialogField field)
{
    m_fields.push_back(std::move(field));
    return m_fields.back();
}

// Names are compared exactly here, while run() matches an answer's control names in either case.
// An unknown name yields a shared empty string. A reference to a field's value goes stale once
// run() replaces m_fields.
const std::string& HostDialog::value(const std::string& name) const
{
    static const std::string kNone;
    for (const HostDialogField& f : m_fields)
        if (f.name == name)
            return f.value;
    return kNone;
}

HostDialogField* HostDialog::find(const std::string& name)
{
    for (HostDialogField& f : m_fields)
        if (text::upper(f.name) == text::upper(name))
            return &f;
    return nullptr;
}

std::string HostDialog::describe() const
{
    std::string out = "Dialog \"" + m_name + "\" \"" + m_caption + "\"";
    for (const HostDialogField& f : m_fields) {
        out += "\n  " + f.name + " (" + f.label + ") = " + f.value;
        for (const auto& [value, meaning] : f.choices)
            if (value == f.value && !meaning.empty())
                out += " (" + meaning + ")";
    }
    return out;
}

std::optional<bool> HostDialog::run()
{
    auto& ui = host::app::uiDriver();
    // Each pass takes one answer, and only the button "-" leads to another pass, so a dialog can
    // be filled in over several answers.
    for (;;) {
        auto answer = ui.takeDialogAnswer(m_name);
        if (!answer) {
            ui.reportUnanswered("dialog \"" + m_name + "\"");
            return std::nullopt;
        }
        host::app::DialogAnswer named = *answer;
        named.dialog = m_name;
        auto refuse = [&](const std::string& why) -> std::optional<bool> {
            ui.reportBadAnswer(named, why, true);
            return std::nullopt;
        };
        // The values are taken only when every one fits: a refused answer changes nothing.
        std::vector<HostDialogField> fields = m_fields;
        for (const auto& [control, value] : answer->controls) {
            // describe() reads m_fields, so it prints the values as they stood before this answer,
            // not those set earlier in the same answer.
            if (control == "@describe") {
                ui.print(describe());
                continue;
            }
            HostDialogField* field = nullptr;
            for (HostDialogField& f : fields)
                if (text::upper(f.name) == text::upper(control))
                    field = &f;
            if (!field)
                return refuse("no control \"" + control + "\"");
            // A listed value must match exactly, case included. The names gathered on the way,
            // such as "0 (Off), 1 (On)", serve the refusal text.
            if (!field->choices.empty()) {
                bool listed = false;
                std::string names;
                for (const auto& [v, meaning] : field->choices) {
                    listed = listed || v == value;
                    names += (names.empty() ? "" : ", ") + v +
                             (meaning.empty() ? std::string() : " (" + meaning + ")");
                }
                if (!listed)
                    return refuse("control \"" + field->name + "\" has no item \"" + value +
                                  "\"; it lists " + names);
            }
            // The check runs after the list test, so a field that has both must satisfy both.
            if (field->check)
                if (auto why = field->check(value))
                    return refuse("control \"" + field->name + "\" cannot take \"" + value +
                                  "\": " + *why);
            field->value = value;
        }
        const std::string button = text::upper(answer->button);
        // "-" stores the values and keeps the dialog open for the next answer.
        if (button == "-") {
            m_fields = std::move(fields);
            continue;
        }
        if (button.empty() || button == "OK" || button == "IDOK") {
            m_fields = std::move(fields);
            return true;
        }
        // Cancel returns before the move into m_fields, so this answer's values go away with the
        // local copy.
        if (button == "CANCEL" || button == "IDCANCEL" || button == "ABBRECHEN")
            return false;
        return refuse("no button \"" + answer->button + "\"");
    }
}

std::function<std::optional<std::string>(const std::string&)> numberCheck(double lo, double hi,
                                                                          bool integer)
{
    // The limits are captured by value because the check is kept in a field and called long after
    // this function has returned.
    return [lo, hi, integer](const std::string& text) -> std::optional<std::string> {
        const auto v = text::parseDecimal(text::trim(text));
        // A whole number may be written with decimals: 3.0 equals its floor and passes, 2.5 has
        // the floor 2 and is refused.
        if (!v || (integer && std::floor(*v) != *v))
            return std::string(integer ? "an integer is required" : "a number is required");
        // Both limits are themselves accepted.
        if (*v < lo || *v > hi) {
            char buf[96];
            std::snprintf(buf, sizeof buf, "it must lie between %g and %g", lo, hi);
            return std::string(buf);
        }
        return std::nullopt;
    };
}

} // namespace host::editor
