// MOVE, STYLE and -STYLE as the host has them; ATTEDIT, DDATTE and TEXTEDIT read their answers and
// log what they would edit, since no editor window is shown here.
#include "platform/host/editor/MoveAndStyleCommands.h"

#include "platform/host/db/BlockReference.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Entity.h"
#include "platform/host/db/MText.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/SymbolTable.h"
#include "platform/host/db/Text.h"
#include "platform/host/db/TextStyleTableRecord.h"
#include "platform/host/editor/Editor.h"
#include "platform/host/editor/HostCommands.h"
#include "platform/host/editor/HostDialog.h"
#include "platform/host/editor/SelectionPrompt.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

namespace host::editor {
namespace {

using host::db::ObjectId;
using host::db::ObjectPtr;
using host::db::OpenMode;
using host::geom::Point3d;

// Runs each command as a chain of prompts in which a failed or cancelled answer returns at once. A
// change is made only after the last answer is in, so a command given up halfway leaves the
// drawing as it was. STYLE and -STYLE collect their answers in a local StyleValues, filled first
// from the named style, and both end in writeTextStyle, which alone touches the style table. The
// two attribute commands and the text one only print. The registration at the end ties the
// handlers to their names on the editor's command stack.
void moveCommand(Editor& ed)
{
    host::db::Database* db = commandDrawing(ed);
    if (!db)
        return;
    auto ids = commandObjectsToEdit(ed, *db);
    if (!ids)
        return;
    auto base = ed.getPoint("Specify base point or displacement: ");
    if (!base.ok())
        return;
    auto second =
        ed.getPoint("Specify second point or <use first point as displacement>: ", base.value);
    // Points are converted to world coordinates before they are subtracted. When the second prompt
    // is answered with Enter, the base point itself is the displacement, so the converted origin
    // is taken off again to leave out the shift of the user's coordinate system. With that
    // system's origin at world (10,0,0), unrotated, a base of (3,4,0) becomes (13,4,0) - (10,0,0)
    // = (3,4,0).
    host::geom::Vector3d offset;
    if (second.status == PromptStatus::None)
        offset = ed.ucsToWorld(base.value) - ed.ucsToWorld(Point3d::kOrigin);
    else if (second.ok())
        offset = ed.ucsToWorld(second.value) - ed.ucsToWorld(base.value);
    else
        return;
    transformCommandObjects(ed, *ids, host::geom::Matrix3d::translation(offset), "move");
}

// A real typed at a style prompt; Enter keeps the value shown.
bool styleReal(Editor& ed, const std::string& prompt, double& value, bool angle)
{
    // Heights and width factors may not be negative, while an angle may lean either way. That the
    // width is greater than 0 is checked later, in writeTextStyle.
    ed.initGet(angle ? 0 : kNoNegative, "");
    auto entered = ed.getReal(prompt + " <" + Editor::formatReal(value) + ">: ");
    if (entered.status == PromptStatus::None)
        return true;
    if (!entered.ok())
        return false;
    // The bounds themselves are allowed: 85 and -85 pass, 85.5 is refused. The caller's value is
    // untouched when this fails.
    if (angle && std::abs(entered.value) > 85.0) {
        ed.failCommand("The obliquing angle must lie between -85 and 85 degrees.");
        return false;
    }
    value = entered.value;
    return true;
}

// Works as styleReal does: true means go on, with the value either kept by Enter or replaced, and
// false means the command must stop. The default shown in the prompt follows the value passed in.
bool styleYesNo(Editor& ed, const std::string& prompt, bool& value)
{
    ed.initGet(0, "Yes No");
    auto entered = ed.getKword(prompt + (value ? " [Yes/No] <Yes>: " : " [Yes/No] <No>: "));
    if (entered.status == PromptStatus::None)
        return true;
    if (!entered.ok())
        return false;
    value = entered.value == "Yes";
    return true;
}

// What a text style is made of, as the style commands ask for it.
struct StyleValues {
    std::string font = "txt";
    // A height of 0 leaves the height to each text, as the label in the STYLE dialog says.
    double height = 0.0;
    double width = 1.0;
    double oblique = 0.0; // degrees
    bool backwards = false;
    bool upsideDown = false;
};

// The fallback name need not exist in the drawing: styleValuesOf then gives the defaults, and
// writeTextStyle adds the style.
std::string currentStyleName(host::db::Database& db)
{
    if (ObjectPtr<host::db::TextStyleTableRecord> style(db.textstyle()); style)
        return style->name();
    return "Standard";
}

// The values of the named style; the defaults for a style the drawing has not.
StyleValues styleValuesOf(host::db::Database& db, const std::string& name)
{
    StyleValues values;
    if (ObjectPtr<host::db::TextStyleTableRecord> style(db.findTextStyle(name)); style) {
        values.font = style->fileName();
        values.height = style->textSize();
        values.width = style->xScale();
        // The record keeps radians, while StyleValues and both commands work in degrees;
        // writeTextStyle converts back. A stored 0.2618 is shown as about 15.
        values.oblique = style->obliquingAngle() * 180.0 / 3.14159265358979323846;
        // Bit 2 means backwards and bit 4 upside down, in step with what writeTextStyle sets.
        values.backwards = (style->generationFlags() & 2) != 0;
        values.upsideDown = (style->generationFlags() & 4) != 0;
    }
    return values;
}

// Both commands call this before anything is written. It reports the refusal itself, so callers
// only return. An empty name can come from the dialog; -STYLE has by then put the current name in
// its place.
bool validStyleName(Editor& ed, const std::string& name)
{
    if (name.empty() || name.find_first_of("<>/\\\":;?*|,=`") != std::string::npos) {
        ed.failCommand("Invalid text style name \"" + name + "\".");
        return false;
    }
    return true;
}

// Makes or changes the style and makes it the current one.
void writeTextStyle(Editor& ed, host::db::Database& db, const std::string& name,
                    const StyleValues& values)
{
    // Checked before the style is looked up, so that a refused width neither adds a new record nor
    // half changes an old one.
    if (values.width <= 0.0) {
        ed.failCommand("The width factor must be greater than 0.");
        return;
    }
    ObjectId id = db.findTextStyle(name);
    if (id.isNull()) {
        // The table is held open for writing only within this block, so its pointer is gone before
        // the record itself is opened below.
        ObjectPtr<host::db::SymbolTable> styles(db.textStyleTableId(), OpenMode::ForWrite);
        // A table that cannot be opened is turned into a failed result, so that both ways of
        // failing go through the one message below.
        auto added = styles ? styles->add(std::make_unique<host::db::TextStyleTableRecord>(name))
                            : tvx::Result<ObjectId>::failure(1, "No text style table.");
        if (!added) {
            ed.failCommand("Cannot make the text style: " + added.error().message);
            return;
        }
        id = *added;
    }
    ObjectPtr<host::db::TextStyleTableRecord> style(id, OpenMode::ForWrite);
    if (!style) {
        ed.failCommand("Cannot change the text style " + name + ".");
        return;
    }
    style->setFileName(values.font);
    style->setTextSize(values.height);
    style->setXScale(values.width);
    style->setObliquingAngle(values.oblique * 3.14159265358979323846 / 180.0);
    // Written whole from the two switches: backwards alone gives 2, both together give 6.
    style->setGenerationFlags((values.backwards ? 2 : 0) | (values.upsideDown ? 4 : 0));
    // Closed by hand rather than at the end of the function, so that the record is no longer open
    // for writing when the database makes it current.
    style.close();
    db.setTextstyle(id);
    ed.commandLine().printLine(name + " is now the current text style.");
}

// -STYLE: makes or changes a text style from the answers and makes it the current one.
void styleCommand(Editor& ed)
{
    host::db::Database* db = commandDrawing(ed);
    if (!db)
        return;
    const std::string current = currentStyleName(*db);
    auto name = ed.getString("Enter name of text style <" + current + ">: ", true);
    if (!name.ok())
        return;
    // Enter gives an empty answer, which stands for the current style.
    const std::string styleName = name.value.empty() ? current : name.value;
    if (!validStyleName(ed, styleName))
        return;
    // Each later prompt offers one of these values, so Enter throughout writes back what an
    // existing style already had.
    StyleValues values = styleValuesOf(*db, styleName);
    bool vertical = false;
    auto file = ed.getString(
        "Specify full font name or font filename (TTF or SHX) <" + values.font + ">: ", true);
    if (!file.ok())
        return;
    if (!file.value.empty())
        values.font = file.value;
    // The chain asks in this order and stops at the first helper that returns false. The answers
    // so far are only in the local copy, so stopping here changes no style.
    if (!styleReal(ed, "Specify height of text", values.height, false) ||
        !styleReal(ed, "Specify width factor", values.width, false) ||
        !styleReal(ed, "Specify obliquing angle", values.oblique, true) ||
        !styleYesNo(ed, "Display text backwards?", values.backwards) ||
        !styleYesNo(ed, "Display text upside-down?", values.upsideDown) ||
        !styleYesNo(ed, "Vertical?", vertical))
        return;
    writeTextStyle(ed, *db, styleName, values);
}

// STYLE: the text style dialog, "TextStyle". A field left as the dialog showed it keeps the
// value the named style has, so that naming another style changes only what was typed.
void styleDialogCommand(Editor& ed)
{
    host::db::Database* db = commandDrawing(ed);
    if (!db)
        return;
    const std::string current = currentStyleName(*db);
    // Kept unchanged as the record of what the dialog displayed; the comparisons below use it to
    // tell which fields were typed in.
    const StyleValues shown = styleValuesOf(*db, current);
    // Seventeen significant digits bring any double back exactly, so a number loses nothing by
    // passing through the dialog as text. The price is that 0.1 is shown as 0.10000000000000001.
    const auto real = [](double v) {
        char text[64];
        std::snprintf(text, sizeof text, "%.17g", v);
        return std::string(text);
    };
    HostDialog dialog("TextStyle", "Text Style");
    dialog.add({"Style", "Style name", current, {}, {}});
    dialog.add({"Font", "Font name", shown.font, {}, {}});
    dialog.add({"Height",
                "Height (0: asked for by each text)",
                real(shown.height),
                {},
                numberCheck(0.0, 1e9, false)});
    dialog.add(
        {"WidthFactor", "Width factor", real(shown.width), {}, numberCheck(0.01, 100.0, false)});
    dialog.add({"ObliqueAngle",
                "Oblique angle (degrees)",
                real(shown.oblique),
                {},
                numberCheck(-85.0, 85.0, false)});
    auto ok = dialog.run();
    if (!ok || !*ok)
        return;
    const std::string name = dialog.value("Style");
    if (!validStyleName(ed, name))
        return;
    // Starts from the style named in the dialog, not from the one it was opened with. If A is
    // current with height 2.5 and the user types name B and width 0.8, B gets the width 0.8 and
    // keeps its own font, height and angle.
    StyleValues values = styleValuesOf(*db, name);
    if (dialog.value("Font") != shown.font)
        values.font = dialog.value("Font");
    // Read with the parser the dialog checked them with: a value it took (one too small for a
    // normal double among them) is never refused here by a stricter conversion.
    const struct {
        const char* field;
        const char* what;
        std::string shown;
        double* into;
    } numbers[] = {{"Height", "height", real(shown.height), &values.height},
                   {"WidthFactor", "width factor", real(shown.width), &values.width},
                   {"ObliqueAngle", "oblique angle", real(shown.oblique), &values.oblique}};
    for (const auto& n : numbers) {
        const std::string typed = dialog.value(n.field);
        // Compared as text: a field that reads exactly as shown counts as untouched, while 2.50
        // typed over 2.5 is parsed and stored.
        if (typed == n.shown)
            continue;
        const std::optional<double> v = Editor::parseReal(typed);
        // Returning here skips writeTextStyle. Fields already taken over went into the local
        // values only, so the style does stay unchanged.
        if (!v || !std::isfinite(*v)) {
            ed.commandLine().printError("The " + std::string(n.what) + " \"" + typed +
                                        "\" is no number; the style is unchanged.");
            return;
        }
        *n.into = *v;
    }
    writeTextStyle(ed, *db, name, values);
}

// ATTEDIT: the answers of one-at-a-time editing are read; position and angle are only logged.
void attEditCommand(Editor& ed)
{
    host::db::Database* db = host::db::workingDatabase();
    if (!db)
        return;
    // Only a failed prompt matters here; the answers are dropped, and the filters do not narrow
    // the selection that follows.
    for (const char* prompt :
         {"Edit attributes one at a time? [Yes/No] <Y>: ", "Enter block name filter <*>: ",
          "Enter attribute tag filter <*>: ", "Enter attribute value filter <*>: "})
        if (!ed.getString(prompt, true).ok())
            return;
    auto picked = selectObjects(ed, *db, "Select attributes: ");
    if (!picked.ok())
        return;
    int attributes = 0;
    // Picked objects that do not open as block references add nothing: two references with 3 and 1
    // attributes and a line give 4.
    for (ObjectId id : picked.value)
        if (ObjectPtr<host::db::BlockReference> ref(id); ref)
            attributes += static_cast<int>(ref->attributeIds().size());
    ed.commandLine().printLine(std::to_string(attributes) + " attribute(s) found.");
    for (;;) {
        ed.initGet(0, "Value Position Height Angle Style Layer Color Next");
        auto option = ed.getKword("Enter an option "
                                  "[Value/Position/Height/Angle/Style/Layer/Color/Next] <N>: ");
        if (!option.ok() || option.value == "Next")
            return;
        // Position and Angle have prompts of their own kind. Value, Height, Style, Layer and Color
        // share the last branch, which reads one string and goes round again.
        if (option.value == "Position") {
            auto at = ed.getPoint("Specify new text insertion point <no change>: ");
            if (!at.ok())
                return;
            ed.commandLine().printLine("Attribute position: " + Editor::formatPoint(at.value));
        } else if (option.value == "Angle") {
            auto angle = ed.getAngle("Specify new rotation angle <0>: ");
            if (!angle.ok())
                return;
            ed.commandLine().printLine("Attribute angle: " + Editor::formatReal(angle.value));
        } else if (!ed.getString("Enter new value: ", true).ok()) {
            return;
        }
    }
}

// DDATTE and TEXTEDIT: the object is picked; the editor window is only named on the log.
void editorLogCommand(Editor& ed, bool attributes)
{
    host::db::Database* db = host::db::workingDatabase();
    if (!db)
        return;
    auto pick = selectEntity(
        ed, *db, attributes ? "Select block reference: " : "Select an annotation object: ");
    if (!pick.ok())
        return;
    // Opened as a plain entity because the pick may be of any type; the casts below sort out which
    // one it is.
    ObjectPtr<host::db::Entity> e(pick.value.id);
    if (!e)
        return;
    // The flag sets what is accepted: a block reference alone for DDATTE, a Text or else an MText
    // for TEXTEDIT. Anything else gets a line of explanation, and the command ends without being
    // failed.
    if (attributes) {
        auto* ref = dynamic_cast<const host::db::BlockReference*>(e.get());
        if (!ref) {
            ed.commandLine().printLine("That object is not a block reference.");
            return;
        }
        ed.commandLine().printLine("Edit attributes of " + ref->blockName() + ": " +
                                   std::to_string(ref->attributeIds().size()) + " attribute(s).");
    } else if (auto* text = dynamic_cast<const host::db::Text*>(e.get())) {
        ed.commandLine().printLine("Edit text: " + text->textString());
    } else if (auto* mtext = dynamic_cast<const host::db::MText*>(e.get())) {
        ed.commandLine().printLine("Edit text: " + mtext->contents());
    } else {
        ed.commandLine().printLine("That object is not a text.");
    }
}

} // namespace

void registerMoveAndStyleCommands(Editor& editor)
{
    // The handlers hold a copy of this plain pointer, so the editor must outlive their entries on
    // the stack.
    Editor* ed = &editor;
    CommandStack& stack = editor.commandStack();
    // The pick-set flag lets MOVE work on objects selected before it was started.
    stack.addCommand(kHostCommandGroup, "MOVE", "MOVE", kCmdUsePickSet, [ed] { moveCommand(*ed); });
    stack.addCommand(kHostCommandGroup, "-STYLE", "-STYLE", kCmdModal, [ed] { styleCommand(*ed); });
    // Transparent, so the dialog can be opened while another command is running.
    stack.addCommand(kHostCommandGroup, "STYLE", "STYLE", kCmdTransparent,
                     [ed] { styleDialogCommand(*ed); });
    stack.addCommand(kHostCommandGroup, "ATTEDIT", "ATTEDIT", kCmdModal,
                     [ed] { attEditCommand(*ed); });
    stack.addCommand(kHostCommandGroup, "DDATTE", "DDATTE", kCmdModal,
                     [ed] { editorLogCommand(*ed, true); });
    stack.addCommand(kHostCommandGroup, "TEXTEDIT", "TEXTEDIT", kCmdModal,
                     [ed] { editorLogCommand(*ed, false); });
}

} // namespace host::editor
