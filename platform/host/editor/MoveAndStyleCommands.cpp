// MOVE and -STYLE as the host has them; ATTEDIT, DDATTE and TEXTEDIT read their answers and log
// what they would edit, since no editor window is shown here.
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
#include "platform/host/editor/SelectionPrompt.h"

#include <cmath>
#include <memory>
#include <string>

namespace host::editor {
namespace {

using host::db::ObjectId;
using host::db::ObjectPtr;
using host::db::OpenMode;
using host::geom::Point3d;

void moveCommand(Editor& ed)
{
    host::db::Database* db = commandDrawing(ed);
    if (!db)
        return;
    auto ids = commandObjects(ed, *db);
    if (!ids)
        return;
    auto base = ed.getPoint("Specify base point or displacement: ");
    if (!base.ok())
        return;
    auto second =
        ed.getPoint("Specify second point or <use first point as displacement>: ", base.value);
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
    ed.initGet(angle ? 0 : kNoNegative, "");
    auto entered = ed.getReal(prompt + " <" + Editor::formatReal(value) + ">: ");
    if (entered.status == PromptStatus::None)
        return true;
    if (!entered.ok())
        return false;
    if (angle && std::abs(entered.value) > 85.0) {
        ed.failCommand("The obliquing angle must lie between -85 and 85 degrees.");
        return false;
    }
    value = entered.value;
    return true;
}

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

// -STYLE: makes or changes a text style from the answers and makes it the current one.
void styleCommand(Editor& ed)
{
    host::db::Database* db = commandDrawing(ed);
    if (!db)
        return;
    std::string current = "Standard";
    if (ObjectPtr<host::db::TextStyleTableRecord> style(db->textstyle()); style)
        current = style->name();
    auto name = ed.getString("Enter name of text style <" + current + ">: ", true);
    if (!name.ok())
        return;
    const std::string styleName = name.value.empty() ? current : name.value;
    if (styleName.find_first_of("<>/\\\":;?*|,=`") != std::string::npos) {
        ed.failCommand("Invalid text style name \"" + styleName + "\".");
        return;
    }
    ObjectId id = db->findTextStyle(styleName);
    std::string font = "txt";
    double height = 0.0, width = 1.0, oblique = 0.0;
    bool backwards = false, upsideDown = false, vertical = false;
    if (ObjectPtr<host::db::TextStyleTableRecord> style(id); style) {
        font = style->fileName();
        height = style->textSize();
        width = style->xScale();
        oblique = style->obliquingAngle() * 180.0 / 3.14159265358979323846;
        backwards = (style->generationFlags() & 2) != 0;
        upsideDown = (style->generationFlags() & 4) != 0;
    }
    auto file =
        ed.getString("Specify full font name or font filename (TTF or SHX) <" + font + ">: ", true);
    if (!file.ok())
        return;
    if (!file.value.empty())
        font = file.value;
    if (!styleReal(ed, "Specify height of text", height, false) ||
        !styleReal(ed, "Specify width factor", width, false) ||
        !styleReal(ed, "Specify obliquing angle", oblique, true) ||
        !styleYesNo(ed, "Display text backwards?", backwards) ||
        !styleYesNo(ed, "Display text upside-down?", upsideDown) ||
        !styleYesNo(ed, "Vertical?", vertical))
        return;
    if (width <= 0.0) {
        ed.failCommand("The width factor must be greater than 0.");
        return;
    }
    if (id.isNull()) {
        ObjectPtr<host::db::SymbolTable> styles(db->textStyleTableId(), OpenMode::ForWrite);
        auto added = styles
                         ? styles->add(std::make_unique<host::db::TextStyleTableRecord>(styleName))
                         : tvx::Result<ObjectId>::failure(1, "No text style table.");
        if (!added) {
            ed.failCommand("Cannot make the text style: " + added.error().message);
            return;
        }
        id = *added;
    }
    ObjectPtr<host::db::TextStyleTableRecord> style(id, OpenMode::ForWrite);
    if (!style) {
        ed.failCommand("Cannot change the text style " + styleName + ".");
        return;
    }
    style->setFileName(font);
    style->setTextSize(height);
    style->setXScale(width);
    style->setObliquingAngle(oblique * 3.14159265358979323846 / 180.0);
    style->setGenerationFlags((backwards ? 2 : 0) | (upsideDown ? 4 : 0));
    style.close();
    db->setTextstyle(id);
    ed.commandLine().printLine(styleName + " is now the current text style.");
}

// ATTEDIT: the answers of one-at-a-time editing are read; position and angle are only logged.
void attEditCommand(Editor& ed)
{
    host::db::Database* db = host::db::workingDatabase();
    if (!db)
        return;
    for (const char* prompt :
         {"Edit attributes one at a time? [Yes/No] <Y>: ", "Enter block name filter <*>: ",
          "Enter attribute tag filter <*>: ", "Enter attribute value filter <*>: "})
        if (!ed.getString(prompt, true).ok())
            return;
    auto picked = selectObjects(ed, *db, "Select attributes: ");
    if (!picked.ok())
        return;
    int attributes = 0;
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
    ObjectPtr<host::db::Entity> e(pick.value.id);
    if (!e)
        return;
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
    Editor* ed = &editor;
    CommandStack& stack = editor.commandStack();
    stack.addCommand(kHostCommandGroup, "MOVE", "MOVE", kCmdUsePickSet, [ed] { moveCommand(*ed); });
    stack.addCommand(kHostCommandGroup, "-STYLE", "-STYLE", kCmdModal, [ed] { styleCommand(*ed); });
    stack.addCommand(kHostCommandGroup, "ATTEDIT", "ATTEDIT", kCmdModal,
                     [ed] { attEditCommand(*ed); });
    stack.addCommand(kHostCommandGroup, "DDATTE", "DDATTE", kCmdModal,
                     [ed] { editorLogCommand(*ed, true); });
    stack.addCommand(kHostCommandGroup, "TEXTEDIT", "TEXTEDIT", kCmdModal,
                     [ed] { editorLogCommand(*ed, false); });
}

} // namespace host::editor
