// The host's own dialogs (drawing units, point style, options) as a headless host has them:
// named fields that the script's answer sets, then OK or Cancel.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace host::editor {

struct HostDialogField {
    std::string name;  // the control's name in a "#dialog" answer
    std::string label; // what the dialog calls it
    std::string value;
    // The values the field takes with what each means, in the order shown; empty: any text the
    // check takes.
    std::vector<std::pair<std::string, std::string>> choices;
    // Says why a typed value is refused; nothing when it is taken.
    std::function<std::optional<std::string>(const std::string&)> check;
};

class HostDialog {
public:
    HostDialog(std::string name, std::string caption)
        : m_name(std::move(name)), m_caption(std::move(caption))
    {
    }

    HostDialogField& add(HostDialogField field);
    const std::string& value(const std::string& name) const;
    const std::string& name() const { return m_name; }

    // Runs the dialog modally on the script's answers ("#dialog NAME | FIELD=value | OK"):
    // true when OK was pressed, false for Cancel. Without an answer, or with one naming a field
    // the dialog lacks, a value it refuses or a button it has not, the running command is
    // cancelled with a line naming the answer's script line, and nothing comes back.
    std::optional<bool> run();

    // What the dialog shows, one field a line ("@describe" in an answer).
    std::string describe() const;

private:
    HostDialogField* find(const std::string& name);

    std::string m_name;
    std::string m_caption;
    std::vector<HostDialogField> m_fields;
};

// A check for a number between lo and hi (integers only when `integer`).
std::function<std::optional<std::string>(const std::string&)> numberCheck(double lo, double hi,
                                                                          bool integer);

} // namespace host::editor
