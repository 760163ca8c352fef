// The host's settings commands: UNITS, PTYPE, OPTIONS and DSETTINGS (+OPTIONS and +DSETTINGS on
// a given tab).
#include "platform/host/editor/SettingsCommands.h"

#include "platform/host/app/ModuleManager.h"
#include "platform/host/db/Database.h"
#include "platform/host/editor/Editor.h"
#include "platform/host/editor/HostCommands.h"
#include "platform/host/editor/HostDialog.h"
#include "platform/host/editor/UnitsFormat.h"
#include "platform/host/editor/internal/Text.h"

#include <cmath>
#include <optional>
#include <string>

namespace host::editor {
namespace {

using Choices = std::vector<std::pair<std::string, std::string>>;

std::string currentSetting(Editor& ed, const char* name)
{
    // A variable that is not known yields empty text instead of an error, and the dialog field
    // then starts out empty.
    auto value = ed.sysVars().get(name);
    if (!value)
        return {};
    // Seventeen significant digits bring a double back exactly when the text is parsed, so opening
    // a dialog and confirming it does not round a stored value. 0.1 shows as 0.10000000000000001.
    // applyFields compares against this same text to find the fields that changed.
    if (const double* d = std::get_if<double>(&*value)) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.17g", *d);
        return buf;
    }
    return SysVars::format(*value);
}

// The meaning of a value among choices, or the value itself.
std::string meaningOf(const Choices& choices, const std::string& value)
{
    for (const auto& [v, meaning] : choices)
        if (v == value)
            return meaning;
    // A value outside the list is shown as it stands, so the closing message still says something
    // for a setting the table does not name.
    return value;
}

// Sets the variables of the dialog's fields that changed; a variable that refuses its value
// fails the command (the fields' checks let through only what the variables take).
bool applyFields(Editor& ed, const HostDialog& dialog, const std::vector<std::string>& names)
{
    // The variables are set in the order of `names`, and the first refusal stops the loop. Those
    // set before it keep their new values; nothing is rolled back.
    for (const std::string& name : names) {
        const std::string& text = dialog.value(name);
        // The comparison is between texts. Typing 0.1 over 0.10000000000000001 counts as a change,
        // but parses to the same number, so the variable ends up with the value it had.
        if (text == currentSetting(ed, name.c_str()))
            continue;
        auto parsed = ed.sysVars().parse(name, text);
        // A text that does not parse and a value the variable refuses end in the same status, so
        // both reach the user as one message with the variable's name in front.
        tvx::Status st = parsed ? ed.sysVars().set(name, *parsed) : tvx::Status(parsed.error());
        if (!st) {
            ed.failCommand(name + ": " + st.error().message);
            return false;
        }
    }
    return true;
}

// The first of each pair is the text of the variable's value and must match what currentSetting
// returns for it, since meaningOf compares the strings exactly; "02" would not find "Decimal".
const Choices kLengthUnits = {{"1", "Scientific"},
                              {"2", "Decimal"},
                              {"3", "Engineering"},
                              {"4", "Architectural"},
                              {"5", "Fractional"}};
const Choices kAngleUnits = {{"0", "Decimal Degrees"},
                             {"1", "Deg/Min/Sec"},
                             {"2", "Grads"},
                             {"3", "Radians"},
                             {"4", "Surveyor's Units"}};
// These keys are also read back with std::stoi when UNITS stores the choice, so each has to remain
// a plain whole number.
const Choices kInsertionUnits = {{"0", "Unitless"},
                                 {"1", "Inches"},
                                 {"2", "Feet"},
                                 {"3", "Miles"},
                                 {"4", "Millimeters"},
                                 {"5", "Centimeters"},
                                 {"6", "Meters"},
                                 {"7", "Kilometers"},
                                 {"8", "Microinches"},
                                 {"9", "Mils"},
                                 {"10", "Yards"},
                                 {"11", "Angstroms"},
                                 {"12", "Nanometers"},
                                 {"13", "Microns"},
                                 {"14", "Decimeters"},
                                 {"15", "Dekameters"},
                                 {"16", "Hectometers"},
                                 {"17", "Gigameters"},
                                 {"18", "Astronomical units"},
                                 {"19", "Light years"},
                                 {"20", "Parsecs"}};

// UNITS: the drawing units dialog, "Units".
void unitsCommand(Editor& ed)
{
    host::db::Database* db = commandDrawing(ed);
    if (!db)
        return;
    HostDialog dialog("Units", "Drawing Units");
    // Field names double as variable names: currentSetting fills a field by that name and
    // applyFields writes it back by the same one. A field added here also has to be listed in the
    // applyFields call to take effect.
    dialog.add({"LUNITS", "Length type", currentSetting(ed, "LUNITS"), kLengthUnits, {}});
    dialog.add(
        {"LUPREC", "Length precision", currentSetting(ed, "LUPREC"), {}, numberCheck(0, 8, true)});
    dialog.add({"AUNITS", "Angle type", currentSetting(ed, "AUNITS"), kAngleUnits, {}});
    dialog.add(
        {"AUPREC", "Angle precision", currentSetting(ed, "AUPREC"), {}, numberCheck(0, 8, true)});
    dialog.add({"ANGDIR",
                "Clockwise",
                currentSetting(ed, "ANGDIR"),
                {{"0", "counter-clockwise"}, {"1", "clockwise"}},
                {}});
    dialog.add({"ANGBASE",
                "Direction of angle 0 (radians)",
                currentSetting(ed, "ANGBASE"),
                {},
                numberCheck(-1e6, 1e6, false)});
    // The insertion unit is read from the drawing and not through the system variables, which is
    // why it is left out of the applyFields list and stored separately.
    dialog.add(
        {"INSUNITS", "Insertion scale", std::to_string(db->insunits()), kInsertionUnits, {}});
    auto ok = dialog.run();
    // The outer test is for a dialog that did not run through, the inner one for a dialog that was
    // cancelled. Either way nothing has been changed yet and no message is printed.
    if (!ok || !*ok)
        return;
    if (!applyFields(ed, dialog, {"LUNITS", "LUPREC", "AUNITS", "AUPREC", "ANGDIR", "ANGBASE"}))
        return;
    // Stored only after the variables were accepted, so a refused value leaves the drawing's
    // insertion unit alone.
    db->setInsunits(std::stoi(dialog.value("INSUNITS")));
    SysVars& vars = ed.sysVars();
    // The samples are formatted after the settings took effect and so show the new units and
    // precision. The angle is atan(1), a quarter of pi: 45 in decimal degrees, 50 in grads.
    ed.commandLine().printLine(
        "Units: lengths " + meaningOf(kLengthUnits, dialog.value("LUNITS")) + " (" +
        formatLength(vars, 1234.5678) + "), angles " +
        meaningOf(kAngleUnits, dialog.value("AUNITS")) + " (" + formatAngle(vars, std::atan(1.0)) +
        ")" + (vars.getInt("ANGDIR").value_or(0) ? ", clockwise" : "") + ", insertion in " +
        meaningOf(kInsertionUnits, dialog.value("INSUNITS")) + ".");
}

// PTYPE: the point style dialog, "PointStyle".
void ptypeCommand(Editor& ed)
{
    if (!commandDrawing(ed))
        return;
    Choices modes;
    static const char* const kFigures[] = {"dot", "nothing", "cross", "x", "tick"};
    static const char* const kFrames[] = {"", " in a circle", " in a square",
                                          " in a circle and a square"};
    // Each value is 32 times the frame plus the figure, which gives twenty modes: 0 to 4, 32 to
    // 36, 64 to 68 and 96 to 100. Mode 35 is 1 * 32 + 3, "x in a circle".
    for (int frame = 0; frame < 4; ++frame)
        for (int figure = 0; figure < 5; ++figure)
            modes.emplace_back(std::to_string(frame * 32 + figure),
                               std::string(kFigures[figure]) + kFrames[frame]);
    HostDialog dialog("PointStyle", "Point Style");
    dialog.add({"PDMODE", "Point figure", currentSetting(ed, "PDMODE"), modes, {}});
    dialog.add({"PDSIZE",
                "Point size (negative: percent of the screen)",
                currentSetting(ed, "PDSIZE"),
                {},
                numberCheck(-100.0, 1e9, false)});
    auto ok = dialog.run();
    if (!ok || !*ok)
        return;
    if (!applyFields(ed, dialog, {"PDMODE", "PDSIZE"}))
        return;
    // The sign carries the meaning: -8 is reported as 8 percent of the screen, 0 as the fixed 5
    // percent, and a positive size as a length in the drawing's current units. The value is read
    // back from the variable, so the message tells what was really stored.
    const double size = ed.sysVars().getReal("PDSIZE").value_or(0.0);
    ed.commandLine().printLine("Point style: " + meaningOf(modes, dialog.value("PDMODE")) +
                               ", size " +
                               (size < 0 ? formatLength(-size, kDecimal, 2) + " % of the screen"
                                : size == 0.0 ? std::string("5 % of the screen")
                                              : formatLength(ed.sysVars(), size) + " units") +
                               ".");
}

// The highest key here is repeated as the limit in optionsOnTabCommand; adding a tab means
// changing both, or the new tab cannot be asked for.
const Choices kOptionTabs = {{"0", "Files"},         {"1", "Display"},
                             {"2", "Open and Save"}, {"3", "Plot and Publish"},
                             {"4", "System"},        {"5", "User Preferences"},
                             {"6", "Drafting"},      {"7", "3D Modeling"},
                             {"8", "Selection"},     {"9", "Profiles"}};

// OPTIONS on a tab: the options a headless host has, in the dialog "Options". Modules add their
// pages when it initialises (a module's configuration dialog comes when an answer names it).
void runOptions(Editor& ed, int tab)
{
    // Sent before the dialog is built and run, each time the options open, so that modules can
    // respond while there is still time to add something. No drawing is asked for here, unlike in
    // the drafting settings.
    host::app::moduleManager().broadcast(host::app::AppMsg::InitDialog, nullptr);
    HostDialog dialog("Options", "Options");
    // The tab is a field of the dialog but no variable: it is not in the applyFields list, so
    // choosing another one is not remembered.
    dialog.add({"Tab", "Tab shown", std::to_string(tab), kOptionTabs, {}});
    const Choices onOff = {{"0", "off"}, {"1", "on"}};
    dialog.add(
        {"FILEDIA", "File dialogs (Open and Save)", currentSetting(ed, "FILEDIA"), onOff, {}});
    // The upper bound 32767 is 2^15 - 1, the number with the fifteen lowest bits set. The drafting
    // settings dialog edits the same variable with the same bounds, so the two have to be changed
    // together.
    dialog.add({"OSMODE",
                "Object snap modes (Drafting)",
                currentSetting(ed, "OSMODE"),
                {},
                numberCheck(0, 32767, true)});
    dialog.add({"APERTURE",
                "Snap target size in pixels (Drafting)",
                currentSetting(ed, "APERTURE"),
                {},
                numberCheck(1, 50, true)});
    dialog.add({"PICKBOX",
                "Pick box size in pixels (Selection)",
                currentSetting(ed, "PICKBOX"),
                {},
                numberCheck(0, 50, true)});
    dialog.add({"PICKFIRST",
                "Noun/verb selection (Selection)",
                currentSetting(ed, "PICKFIRST"),
                onOff,
                {}});
    // The values add up: 1 for groups and 2 for associative hatches make 3 for both.
    dialog.add({"PICKSTYLE",
                "Group and hatch selection (Selection)",
                currentSetting(ed, "PICKSTYLE"),
                {{"0", "neither"}, {"1", "groups"}, {"2", "associative hatches"}, {"3", "both"}},
                {}});
    dialog.add({"LWDEFAULT",
                "Default lineweight (User Preferences)",
                currentSetting(ed, "LWDEFAULT"),
                {},
                numberCheck(0, 211, true)});
    auto ok = dialog.run();
    if (!ok)
        return;
    // A cancelled dialog skips applyFields and is still reported as "Cancel" below, while a
    // refused value returns without a report because applyFields has already failed the command.
    if (*ok && !applyFields(ed, dialog,
                            {"FILEDIA", "OSMODE", "APERTURE", "PICKBOX", "PICKFIRST", "PICKSTYLE",
                             "LWDEFAULT"}))
        return;
    ed.commandLine().printLine(std::string("Options: ") + (*ok ? "OK" : "Cancel"));
}

void optionsCommand(Editor& ed)
{
    runOptions(ed, 0);
}

// The tab a "+" dialog command opens on: asked for, 0 on Enter; nothing when cancelled or when
// the dialog has no such tab (which fails the command).
std::optional<int> askTab(Editor& ed, int last)
{
    // Negative numbers are refused by the prompt itself, so only the upper limit is left to test
    // here.
    ed.initGet(kNoNegative, "");
    auto tab = ed.getInt("Tab index <0>: ");
    if (tab.status == PromptStatus::None)
        return 0;
    if (!tab.ok())
        return std::nullopt;
    // `last` is itself a valid index: with 9, the answer 9 opens the tenth tab and 10 fails the
    // command.
    if (tab.value > last) {
        ed.failCommand("Requires a tab index between 0 and " + std::to_string(last) + ".");
        return std::nullopt;
    }
    return tab.value;
}

// +OPTIONS: the options on the tab whose number it asks for (8 the selection tab).
void optionsOnTabCommand(Editor& ed)
{
    // The condition asks whether there is an index, not whether it is nonzero, so tab 0 opens as
    // well.
    if (const auto tab = askTab(ed, 9))
        runOptions(ed, *tab);
}

// Keys 0 to 6 go with the limit given to askTab in draftingSettingsOnTabCommand; both have to grow
// together.
const Choices kDraftingTabs = {{"0", "Snap and Grid"},    {"1", "Polar Tracking"},
                               {"2", "Object Snap"},      {"3", "3D Object Snap"},
                               {"4", "Dynamic Input"},    {"5", "Quick Properties"},
                               {"6", "Selection Cycling"}};

// DSETTINGS on a tab: the drafting settings a headless host has, in the dialog
// "DraftingSettings".
void runDraftingSettings(Editor& ed, int tab)
{
    // The drawing is looked for only here, so +DSETTINGS asks for its tab before it is known
    // whether there is a drawing.
    if (!commandDrawing(ed))
        return;
    HostDialog dialog("DraftingSettings", "Drafting Settings");
    dialog.add({"Tab", "Tab shown", std::to_string(tab), kDraftingTabs, {}});
    const Choices onOff = {{"0", "off"}, {"1", "on"}};
    dialog.add({"GRIDMODE", "Grid on (Snap and Grid)", currentSetting(ed, "GRIDMODE"), onOff, {}});
    dialog.add({"SNAPANG",
                "Snap angle in radians (Snap and Grid)",
                currentSetting(ed, "SNAPANG"),
                {},
                numberCheck(-1e6, 1e6, false)});
    dialog.add({"ORTHOMODE", "Ortho (Polar Tracking)", currentSetting(ed, "ORTHOMODE"), onOff, {}});
    dialog.add({"OSMODE",
                "Object snap modes (Object Snap)",
                currentSetting(ed, "OSMODE"),
                {},
                numberCheck(0, 32767, true)});
    auto ok = dialog.run();
    if (!ok)
        return;
    // As with the options, Cancel changes nothing but is reported, and a refused value suppresses
    // the report.
    if (*ok && !applyFields(ed, dialog, {"GRIDMODE", "SNAPANG", "ORTHOMODE", "OSMODE"}))
        return;
    ed.commandLine().printLine(std::string("Drafting Settings: ") + (*ok ? "OK" : "Cancel"));
}

void draftingSettingsCommand(Editor& ed)
{
    runDraftingSettings(ed, 0);
}

// +DSETTINGS: the drafting settings on the tab whose number it asks for.
void draftingSettingsOnTabCommand(Editor& ed)
{
    if (const auto tab = askTab(ed, 6))
        runDraftingSettings(ed, *tab);
}

} // namespace

void registerSettingsCommands(Editor& editor)
{
    // The handlers keep this pointer and run long after the function returns, so the editor has to
    // live as long as its commands can be called. The helper captures it by value together with
    // the handler, since its own parameters are gone by then.
    Editor* ed = &editor;
    auto add = [&](const char* name, void (*handler)(Editor&), int flags = 0) {
        editor.commandStack().addCommand(kHostCommandGroup, name, name, flags,
                                         [ed, handler] { handler(*ed); });
    };
    add("UNITS", unitsCommand, kCmdTransparent);
    add("PTYPE", ptypeCommand, kCmdTransparent);
    add("OPTIONS", optionsCommand, kCmdTransparent);
    add("+OPTIONS", optionsOnTabCommand, kCmdTransparent);
    add("DSETTINGS", draftingSettingsCommand, kCmdTransparent);
    add("+DSETTINGS", draftingSettingsOnTabCommand, kCmdTransparent);
}

} // namespace host::editor
