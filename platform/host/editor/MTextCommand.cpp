// The host's MTEXT command as a script or the command line meets it: the text's box, its options
// and its lines, each asked on a line of its own.
#include "platform/host/editor/MTextCommand.h"

#include "platform/host/db/Database.h"
#include "platform/host/db/MText.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/TextStyleTableRecord.h"
#include "platform/host/editor/CommandStack.h"
#include "platform/host/editor/Editor.h"
#include "platform/host/editor/HostCommands.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace host::editor {
namespace {

using host::db::MText;
using host::db::ObjectId;
using host::db::ObjectPtr;
using host::geom::Point3d;
using host::geom::Vector3d;

constexpr double kMTextDefaultHeight = 2.5;

// The justifications in the order of the attachment numbers 1 to 9.
constexpr std::array<const char*, 9> kJustifications = {"TL", "TC", "TR", "ML", "MC",
                                                        "MR", "BL", "BC", "BR"};

// A typed line as the text's contents hold it: backslashes and braces are formatting codes
// there, so the characters themselves are escaped.
std::string mtextLine(const std::string& line)
{
    std::string out;
    out.reserve(line.size());
    for (char c : line) {
        if (c == '\\' || c == '{' || c == '}')
            out += '\\';
        out += c;
    }
    return out;
}

std::string nameOfStyle(ObjectId style)
{
    ObjectPtr<host::db::TextStyleTableRecord> record(style);
    return record ? record->name() : std::string("Standard");
}

// The style's own height when it has one, else TEXTSIZE; a height that is no size gives the
// host's default.
double mtextHeightOf(Editor& ed, ObjectId style)
{
    if (ObjectPtr<host::db::TextStyleTableRecord> record(style); record && record->textSize() > 0)
        return record->textSize();
    const double size = ed.sysVars().getReal("TEXTSIZE").value_or(kMTextDefaultHeight);
    return size > 0 && std::isfinite(size) ? size : kMTextDefaultHeight;
}

struct MTextBox {
    ObjectId style;
    double height = kMTextDefaultHeight;
    double rotation = 0.0;
    int attachment = 1; // top left
    std::optional<double> width;
};

// Where the text stands for its attachment in the box the two corners span, in the text's own
// directions (x along the rotation, y across it), and how wide the box is.
void placeInBox(const Point3d& first, const Point3d& second, const MTextBox& box, Point3d& location,
                double& width)
{
    const Vector3d x(std::cos(box.rotation), std::sin(box.rotation), 0.0);
    const Vector3d y(-x.y, x.x, 0.0);
    const Vector3d diagonal = second - first;
    const double dx = diagonal.dotProduct(x);
    const double dy = diagonal.dotProduct(y);
    const Point3d left = first + x * std::min(0.0, dx);
    const double top = std::max(0.0, dy);
    const double bottom = std::min(0.0, dy);
    width = std::fabs(dx);
    const int column = (box.attachment - 1) % 3; // left, centre, right
    const int row = (box.attachment - 1) / 3;    // top, middle, bottom
    const double along = width * column / 2.0;
    const double across = row == 0 ? top : row == 1 ? (top + bottom) / 2.0 : bottom;
    location = left + x * along + y * across;
}

// The options of the second prompt; false when the command ends.
bool askOption(Editor& ed, const std::string& option, const Point3d& first, MTextBox& box)
{
    host::db::Database* db = host::db::workingDatabase();
    if (option == "Height") {
        ed.initGet(kNoZero | kNoNegative, "");
        auto h = ed.getDist("Specify height <" + Editor::formatReal(box.height) + ">: ", first);
        if (h.ok()) {
            box.height = h.value;
            (void)ed.sysVars().set("TEXTSIZE", h.value);
        }
        return h.ok() || h.status == PromptStatus::None;
    }
    if (option == "Justify") {
        ed.initGet(0, "TL TC TR ML MC MR BL BC BR");
        auto j = ed.getKword(std::string("Enter justification [TL/TC/TR/ML/MC/MR/BL/BC/BR] <") +
                             kJustifications[static_cast<std::size_t>(box.attachment - 1)] + ">: ");
        if (j.ok())
            for (std::size_t i = 0; i < kJustifications.size(); ++i)
                if (j.value == kJustifications[i])
                    box.attachment = static_cast<int>(i) + 1;
        return j.ok() || j.status == PromptStatus::None;
    }
    if (option == "Rotation") {
        auto a = ed.getAngle("Specify rotation angle <" +
                                 Editor::formatReal(box.rotation * 180.0 / 3.14159265358979323846) +
                                 ">: ",
                             first);
        if (a.ok())
            box.rotation = a.value;
        return a.ok() || a.status == PromptStatus::None;
    }
    if (option == "Style") {
        auto s = ed.getString("Enter style name <" + nameOfStyle(box.style) + ">: ", true);
        if (!s.ok())
            return false;
        if (s.value.empty())
            return true;
        const ObjectId found = db ? db->findTextStyle(s.value) : ObjectId();
        if (found.isNull()) {
            ed.commandLine().printLine("Cannot find text style \"" + s.value + "\".");
            return true;
        }
        box.style = found;
        if (ObjectPtr<host::db::TextStyleTableRecord> record(found);
            record && record->textSize() > 0)
            box.height = record->textSize();
        return true;
    }
    // Width: the box is as wide as given, from the first corner.
    ed.initGet(kNoNegative, "");
    auto w = ed.getDist("Specify width: ", first);
    if (!w.ok())
        return false;
    box.width = w.value;
    return true;
}

void mtextCommand(Editor& ed)
{
    host::db::Database* db = commandDrawing(ed);
    if (!db)
        return;
    MTextBox box;
    box.style = db->textstyle();
    box.height = mtextHeightOf(ed, box.style);
    ed.commandLine().printLine("Current text style:  \"" + nameOfStyle(box.style) +
                               "\"  Text height:  " + Editor::formatReal(box.height));
    auto first = ed.getPoint("Specify first corner: ");
    if (!first.ok())
        return;
    Point3d second;
    for (;;) {
        ed.initGet(0, "Height Justify Rotation Style Width");
        auto corner = ed.getCorner(
            "Specify opposite corner or [Height/Justify/Rotation/Style/Width]: ", first.value);
        if (corner.ok()) {
            second = corner.value;
            break;
        }
        if (corner.status != PromptStatus::Keyword)
            return;
        if (!askOption(ed, corner.keyword, first.value, box))
            return;
        if (box.width)
            break;
    }

    // The lines typed, one a prompt, until an empty one.
    std::vector<std::string> lines;
    for (;;) {
        auto line = ed.getString("MText: ", true);
        if (!line.ok())
            return;
        if (line.value.empty())
            break;
        lines.push_back(mtextLine(line.value));
    }
    if (lines.empty())
        return;
    std::string contents;
    for (const std::string& line : lines)
        contents += (contents.empty() ? "" : "\\P") + line;

    Point3d location = first.value;
    double width = box.width.value_or(0.0);
    if (!box.width)
        placeInBox(first.value, second, box, location, width);
    Point3d origin;
    Vector3d ux, uy, uz;
    ed.ucs().getCoordSystem(origin, ux, uy, uz);
    auto text = std::make_unique<MText>();
    text->setLocation(ed.ucsToWorld(location));
    text->setNormal(uz);
    text->setDirection(ux * std::cos(box.rotation) + uy * std::sin(box.rotation));
    text->setTextHeight(box.height);
    text->setWidth(width);
    text->setAttachment(static_cast<MText::Attachment>(box.attachment));
    text->setTextStyle(box.style);
    text->setContents(contents);
    (void)addEntityAsCurrent(ed, *db, std::move(text));
}

} // namespace

void registerMTextCommand(Editor& editor)
{
    Editor* ed = &editor;
    editor.commandStack().addCommand(kHostCommandGroup, "MTEXT", "MTEXT", kCmdModal,
                                     [ed] { mtextCommand(*ed); });
}

} // namespace host::editor
