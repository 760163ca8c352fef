// Text, label and property commands: attribute moves, placed texts, attribute editing, letter
// labels in pipes, room numbers, and colour, layer, linetype and text style changed by criteria.
#include "plantools/drafting/commands/TextCommands.h"

#include "plantools/app/CApp.h"
#include "plantools/app/ModuleGlobals.h"
#include "plantools/app/ScopeGuards.h"
#include "plantools/connect/engine/PipeRuns.h"

#include "platform/basekit/CLocalizer.h"
#include "platform/cadkitarx/CTarvexInsert.h"
#include "platform/cadkitarx/GETSETVAR.h"
#include "platform/cadkitarx/InsertText.h"
#include "platform/cadkitarx/TvxKeyWordManager.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/cadkitdb/tvxLayerUtil.h"
#include "platform/frame3d/FrameworkHelpers.h"
#include "platform/frame3d/tvxLayerPartManagers.h"
#include "platform/host/db/Attribute.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/MText.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/Text.h"
#include "platform/host/db/TextStyleTableRecord.h"
#include "platform/host/dxf/BlockFile.h"
#include "platform/host/editor/AcEd.h"
#include "platform/host/editor/Editor.h"
#include "platform/host/editor/Selection.h"
#include "platform/host/editor/SelectionPrompt.h"
#include "platform/mfc/CWnd.h"
#include "platform/win/WinUi.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

using host::db::Entity;
using host::db::ObjectId;
using host::db::ObjectPtr;
using host::db::OpenMode;
using host::db::ResultBuffer;
using host::db::TypedValue;
using host::editor::Editor;
using host::editor::PromptStatus;
using host::geom::Point3d;

namespace plantools::drafting {
namespace {

using plantools::app::translate;

// Runs the drafting commands for texts, labels and properties: each asks its questions on the
// command line, then changes entities itself or hands the work to a command of the host. The two
// commands that change by criteria share one path: a keyword loop collects pairs of group code and
// value, a further question links them by and/or, propertyCriteriaFilter makes a selection filter
// of them, and the matches are changed after one confirmation. The two commands that place labels
// insert a block inside an undo group, which must be closed on every way out. The prompt helpers
// tell Enter from a cancel, since Enter mostly means "leave as it is" and a cancel ends the
// command.
constexpr double kTextCmdPi = 3.14159265358979323846;

// A typed answer for a host command. The second member stays empty here; the commands below fill
// it with an entity's id where a command asks for an object.
host::editor::CommandLine::Token textCmdToken(const std::string& text)
{
    return {text, {}};
}

TARVEXVARS* textCmdSettings()
{
    return plantools::app::settingsStore();
}

// DBL_MAX marks "no value": it is handed to the store as the default and also used when there is
// no store, and either way the caller's fallback comes back.
double textCmdSetting(const char* name, double fallback)
{
    TARVEXVARS* settings = textCmdSettings();
    const double value = settings ? settings->getDouble(name, 2, DBL_MAX) : DBL_MAX;
    return value == DBL_MAX ? fallback : value;
}

// The pattern must hold a single "%s" and no other placeholder, in its translations too. The
// buffer then always suffices: pattern and argument together with the closing zero are longer than
// the result, as the "%s" itself falls away.
std::string textCmdFormat(const CString& pattern, const char* argument)
{
    std::vector<char> buffer(pattern.GetLength() + std::string(argument).size() + 1);
    std::snprintf(buffer.data(), buffer.size(), pattern.GetString(), argument);
    return buffer.data();
}

// The keyword prompt's answer by its internal name; "" for Enter; nothing for a cancel.
struct TextCmdKeyword {
    // Cancel until a prompt has answered, so an unfilled result ends a command rather than going
    // on with it.
    PromptStatus status = PromptStatus::Cancel;
    CString internal;
};

// The text carries both the prompt and, after "|CMD|", the keywords. The user answers with a word
// of the prompt's language, and the callers compare the internal name it is mapped to, so
// translations do not touch their logic.
TextCmdKeyword textCmdAskKeyword(const CString& text)
{
    Editor& ed = host::editor::editor();
    TvxKeyWordManager keyWords;
    keyWords.init(text);
    // Has to come directly before getKword, as the keyword list holds for the next prompt only.
    ed.initGet(0, keyWords.getKeyWordList().str());
    auto answer = ed.getKword(keyWords.getPrompt().str());
    TextCmdKeyword result;
    result.status = answer.status;
    // A keyword may be reported by either status; both become Normal, so callers need a single
    // test. Other statuses pass unchanged with an empty name.
    if (answer.ok() || answer.status == PromptStatus::Keyword) {
        result.status = PromptStatus::Normal;
        result.internal = keyWords.getInternalKeyWord(CString(answer.value));
    }
    return result;
}

// What the criteria prompts leave: go on asking, stop asking, or end the command.
enum class CriterionStep { Next, Done, Abort };

// A name criterion: Enter returns to the first prompt; a name of 255 characters or more ends
// the command.
CriterionStep textCmdNameCriterion(const char* prompt, int code, ResultBuffer& criteria)
{
    auto name = host::editor::editor().getString(translate(prompt).str(), true);
    if (name.status == PromptStatus::Cancel)
        return CriterionStep::Abort;
    // An empty entry adds no criterion and does not end the command, so the user can go back from
    // a wrong choice.
    if (!name.ok() || name.value.empty())
        return CriterionStep::Next;
    if (name.value.size() >= 255)
        return CriterionStep::Abort;
    criteria.emplace_back(code, name.value);
    return CriterionStep::Next;
}

CriterionStep textCmdColourCriterion(ResultBuffer& criteria)
{
    auto colour =
        host::editor::editor().getInt(translate("\nFarbnummer (0=VonBlock, 256=VonLayer): ").str());
    if (colour.status == PromptStatus::None)
        return CriterionStep::Next;
    // 0 and 256 are allowed, as they are the values for "by block" and "by layer"; any other
    // number outside the range ends the whole command, not just this question.
    if (!colour.ok() || colour.value < 0 || colour.value > 256)
        return CriterionStep::Abort;
    criteria.emplace_back(62, colour.value);
    return CriterionStep::Next;
}

// A real criterion of at least 0 (`angle`: degrees, brought into one turn as radians).
CriterionStep textCmdRealCriterion(const char* prompt, int code, bool angle, ResultBuffer& criteria)
{
    auto value = host::editor::editor().getReal(translate(prompt).str());
    if (value.status == PromptStatus::None)
        return CriterionStep::Next;
    if (!value.ok())
        return CriterionStep::Abort;
    double v = value.value;
    if (angle) {
        v = v * kTextCmdPi / 180.0;
        // Takes off whole turns, and the floor makes negative angles positive: 450 degrees is 1.25
        // turns and becomes 90 degrees (1.5708), -90 degrees is -0.25 turns, floor -1, and becomes
        // 270 degrees (4.7124).
        v -= std::floor(v / (2 * kTextCmdPi)) * 2 * kTextCmdPi;
    } else if (v < 0.0) {
        return CriterionStep::Abort;
    }
    criteria.emplace_back(code, v);
    return CriterionStep::Next;
}

// "Und" (or Enter) links by and, "Oder" by or; nothing ends the command.
std::optional<bool> textCmdAskLink(std::size_t count)
{
    // With a single criterion both links select the same entities, so the question is left out.
    if (count < 2)
        return true;
    const TextCmdKeyword link = textCmdAskKeyword(
        translate("\nVerknüpfung der Kriterien Oder/<Und>: |CMD|<Und|Und><Oder|Oder>"));
    if (link.status == PromptStatus::None || link.internal == "Und")
        return true;
    if (link.status == PromptStatus::Normal && link.internal == "Oder")
        return false;
    return std::nullopt;
}

// The entities of the whole drawing the filter takes.
std::vector<ObjectId> textCmdMatching(const ResultBuffer& groups)
{
    host::db::Database* db = host::db::workingDatabase();
    auto filter = host::editor::SelectionFilter::fromGroups(groups);
    // Without a drawing, or when the groups make no filter, the result is empty and the callers
    // change nothing.
    if (!db || !filter)
        return {};
    return host::editor::selectEntities(*db, host::editor::SelectMode::All, {}, &*filter, 0.0);
}

// Asks even when nothing matched, so the user sees a count of 0. Anything but "yes" leaves the
// entities as they are.
bool textCmdConfirm(std::size_t count, UINT icon)
{
    CString text;
    text.Format(translate("%u passende Elemente werden geändert!").GetString(),
                static_cast<unsigned>(count));
    return AfxMessageBox(text, MB_YESNO | icon) == IDYES;
}

// The new colour: Enter leaves it (-1); a cancel or a number outside 0..256 ends the command
// (-2).
constexpr int kTextCmdKeepColour = -1;
// Both marks are negative so that they cannot be taken for a colour; 0 is a real answer and must
// not be used as "none".
constexpr int kTextCmdAbort = -2;

int textCmdNewColour()
{
    auto colour = host::editor::editor().getInt(translate("\nneue Farbnummer: ").str());
    if (colour.status == PromptStatus::None)
        return kTextCmdKeepColour;
    if (!colour.ok() || colour.value < 0 || colour.value > 256)
        return kTextCmdAbort;
    return colour.value;
}

// Nothing means the command is to end; an empty string means Enter, and the callers then leave the
// property unchanged.
std::optional<std::string> textCmdNewName(const char* prompt)
{
    auto name = host::editor::editor().getString(translate(prompt).str(), true);
    if (!name.ok() && name.status != PromptStatus::None)
        return std::nullopt;
    return name.ok() ? name.value : std::string();
}

// Four decimals in plain notation, as an answer to a command prompt: 2.5 becomes "2.5000", and
// 0.00004 becomes "0.0000".
std::string textCmdNumber(double value)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.4f", value);
    return buffer;
}

// A real of a style prompt: Enter gives 0.
std::optional<double> textCmdStyleReal(const char* prompt)
{
    auto value = host::editor::editor().getReal(translate(prompt).str());
    if (value.status == PromptStatus::None)
        return 0.0;
    if (!value.ok())
        return std::nullopt;
    return value.value;
}

// Empty when there is no application object; the callers then build a path without a folder in
// front.
CString textCmdDataFolder()
{
    plantools::app::CApp* app = plantools::app::application();
    return app ? app->getStandardDataFolder() : CString();
}

// The entity made last in model space; null when there is none.
ObjectId textCmdLastEntity(host::db::Database& db)
{
    ObjectPtr<host::db::BlockTableRecord> space(db.modelSpaceId());
    if (!space)
        return {};
    const std::vector<ObjectId> ids = space->entityIds();
    return ids.empty() ? ObjectId() : ids.back();
}

bool textCmdFileExists(const CString& path)
{
    return host::dxf::findBlockFile(path.str(), {}).has_value();
}

} // namespace

// Builds the nested filter groups. Linked by and, criteria of the same code form an "or" group of
// their own, because an entity cannot have two colours at once: colours 1 and 2 with layer A
// select what is on A and has colour 1 or 2. Linked by or, the same three select whatever meets
// one of them. The criteria must not be empty, or the "or" group would have no content; both
// callers return before that.
ResultBuffer propertyCriteriaFilter(const ResultBuffer& criteria, bool andLink, bool textsOnly)
{
    ResultBuffer filter;
    filter.emplace_back(-4, "<AND");
    // The type condition is a group beside the criteria, so it holds whichever way they are
    // linked.
    if (textsOnly) {
        filter.emplace_back(-4, "<OR");
        filter.emplace_back(0, "TEXT");
        filter.emplace_back(0, "MTEXT");
        filter.emplace_back(-4, "OR>");
    }
    if (andLink) {
        // The codes in the order of their first appearance, each once; every code then gives one
        // group.
        std::vector<int> codes;
        for (const TypedValue& c : criteria)
            if (std::find(codes.begin(), codes.end(), c.code()) == codes.end())
                codes.push_back(c.code());
        for (int code : codes) {
            filter.emplace_back(-4, "<OR");
            for (const TypedValue& c : criteria)
                if (c.code() == code)
                    filter.push_back(c);
            filter.emplace_back(-4, "OR>");
        }
        filter.emplace_back(-4, "AND>");
        return filter;
    }
    if (!textsOnly) {
        // Any criterion alone: one "or" group is the whole filter.
        filter.clear();
        // Starts anew because the "<AND" opened at the top would otherwise stay without its end.
        filter.emplace_back(-4, "<OR");
        filter.insert(filter.end(), criteria.begin(), criteria.end());
        filter.emplace_back(-4, "OR>");
        return filter;
    }
    // For texts the outer "and" must stay: with the types and criteria in one "or" group, every
    // text would match, and so would other entities that meet a criterion.
    filter.emplace_back(-4, "<OR");
    filter.insert(filter.end(), criteria.begin(), criteria.end());
    filter.emplace_back(-4, "OR>");
    filter.emplace_back(-4, "AND>");
    return filter;
}

// The size of the label block for these letters, measured on a temporary text that is not added to
// the drawing. It is the diagonal of the text's box plus twice the height: a box of 6 by 2.5 at
// height 2.5 gives 6.5 + 5 = 11.5. Without a box only twice the height is left.
double letterLabelScale(const std::string& letters, double height)
{
    host::db::Text text(Point3d::kOrigin, letters, height);
    double diagonal = 0.0;
    if (auto box = text.getGeomExtents())
        diagonal = box->maxPoint().distanceTo(box->minPoint());
    return diagonal + 2.0 * height;
}

// Plays the host's attribute editing with prepared answers. The first four empty ones accept the
// defaults for editing one by one and for block, tag and value; each backslash waits for the user:
// for the attributes, which the next empty answer closes, for the new position and for the new
// angle.
void attMoveCommand()
{
    GETSETVAR echo("CMDECHO", 5003);
    // Switched on so that the host command's own prompts are seen while it waits for the user.
    echo.set(1);
    (void)host::editor::editor().commandS(
        {textCmdToken("._ATTEDIT"), textCmdToken(""), textCmdToken(""), textCmdToken(""),
         textCmdToken(""), textCmdToken("\\"), textCmdToken(""), textCmdToken("_POS"),
         textCmdToken("\\"), textCmdToken("_ANG"), textCmdToken("\\")});
}

void tvxTextCommand()
{
    auto text = host::editor::editor().getString(translate("\nText: ").str(), true);
    if (!text.ok() || text.value.empty())
        return;
    // Longer input is cut, not refused.
    if (text.value.size() > 259)
        text.value.resize(259);
    (void)InsertText(CString(text.value));
}

void tvxDEditCommand()
{
    Editor& ed = host::editor::editor();
    host::db::Database* db = host::db::workingDatabase();
    if (!db)
        return;
    auto pick = host::editor::selectEntity(ed, *db, "Select object: ");
    if (!pick.ok())
        return;
    // The kind is read first and the entity pointer is gone after this statement, so the object is
    // not held open while the host command edits it. An entity that cannot be opened leaves the
    // kind empty, and nothing is started.
    std::string kind;
    if (ObjectPtr<Entity> e(pick.value.id); e)
        kind = e->dxfName();
    const ObjectId picked = pick.value.id;
    // A block goes to the attribute editor, both kinds of text to the text editor; any other
    // entity is passed over without a message.
    if (kind == "INSERT")
        (void)ed.commandS({textCmdToken("._DDATTE"), {"", picked}});
    else if (kind == "TEXT" || kind == "MTEXT")
        (void)ed.commandS({textCmdToken("._TEXTEDIT"), {"", picked}});
}

// Places letter labels one after the other until the user cancels the point or the angle. Each
// round inserts the block, breaks the pipes at it, takes over the layer reported for the pipe and
// writes the letters into the block's attribute.
void ltBuchstabeCommand()
{
    Editor& ed = host::editor::editor();
    host::db::Database* db = host::db::workingDatabase();
    TARVEXVARS* settings = textCmdSettings();
    if (!db || !settings)
        return;
    const double textHeight = textCmdSetting("TEXTHOEHE", 3.5);
    // The height in drawing units: a text height of 3.5 at scale 50 and unit 1 gives 175. Missing
    // settings count as 3.5, 1 and 1.
    const double h =
        textHeight * textCmdSetting("MASSSTAB", 1.0) * textCmdSetting("ZEICHNUNGSEINHEIT", 1.0);
    // The text height is a user's setting and may be any number: a weight beyond every offered
    // one (or no number) is left as the block has it, as the entity refuses it anyway.
    const double weight = std::round(textHeight * 10.0);
    // Tested as a floating-point number before the conversion, since converting one that does not
    // fit an int is undefined. A value that is no number fails both comparisons and counts as out
    // of range.
    const bool weighed = weight >= 0.0 && weight <= 10000.0;
    const int lineWeight = weighed ? static_cast<int>(weight) : 0;
    const CString last = settings->getString("LTKENNUNG", 2, CString());
    auto entered =
        ed.getString(textCmdFormat(translate("\nZeichenkette <%s>: "), last.GetString()), true);
    if (entered.status == PromptStatus::Cancel)
        return;
    // Enter takes the letters of the last call, which the prompt shows in brackets.
    const std::string letters = entered.ok() && !entered.value.empty() ? entered.value : last.str();
    // Stored before the first point is asked for, so the letters are offered next time even if no
    // label is placed.
    settings->make_set("LTKENNUNG", CString(letters), 3);
    const double s = letterLabelScale(letters, h);
    const CString block = CLocalizer::GetLocalizedFile(textCmdDataFolder() + "Tools/LtLetter.dwg");
    ObjectId style = db->textstyle();
    GETSETVAR osmode("OSMODE", 5003);
    for (;;) {
        // One group for each label, so that undo takes back a single label with its pipe breaks.
        // Both returns inside the loop have to close it first.
        plantools::app::beginUndoGroup();
        // Set again in each round, because it is put to 0 after every insertion.
        osmode.set(512);
        auto at = ed.getPoint(translate("\nEinfügepunkt: ").str());
        if (!at.ok()) {
            plantools::app::endUndoGroup();
            return;
        }
        auto angle = ed.getAngle(translate("\nDrehwinkel <0>: ").str(), at.value);
        if (angle.status == PromptStatus::Cancel) {
            plantools::app::endUndoGroup();
            return;
        }
        // Only a cancel ends the command; Enter means no rotation.
        const double rotation = angle.ok() ? angle.value : 0.0;
        // The prompt answers in the user's coordinate system, the insertion takes world
        // coordinates.
        const Point3d where = ed.ucsToWorld(at.value);
        CTarvexInsert inserter;
        const ObjectId label =
            inserter.insert(block, false, "0", &where, &rotation, host::geom::Scale3d{s, s, s});
        osmode.set(0);
        // When the insertion fails, the rest of the round is skipped, the group is closed and the
        // next point is asked for.
        if (!label.isNull()) {
            // Filled by the call below. If it stays empty, block and attribute keep the layers
            // they were inserted with.
            std::string pipeLayer;
            (void)breakPipesAtBlock(label, inserter.pipeId(), pipeLayer);
            std::vector<ObjectId> attributes;
            if (ObjectPtr<host::db::BlockReference> reference(label, OpenMode::ForWrite);
                reference) {
                if (!pipeLayer.empty())
                    (void)reference->setLayer(pipeLayer);
                // The ids are copied out so that the attributes are opened only after the block
                // reference has been let go.
                attributes = reference->attributeIds();
            }
            for (ObjectId id : attributes) {
                ObjectPtr<host::db::Attribute> attribute(id, OpenMode::ForWrite);
                // Only the attribute with this tag, in either case, receives the letters; others
                // in the block stay untouched.
                if (!attribute || CString(attribute->tag()).CompareNoCase("KE") != 0)
                    continue;
                // Set outright to the text height: the block's scale s also includes the length of
                // the letters and would not give this height.
                attribute->setHeight(h);
                attribute->setTextString(letters);
                attribute->setTextStyle(style);
                if (weighed)
                    (void)attribute->setLineWeight(lineWeight);
                if (!pipeLayer.empty())
                    (void)attribute->setLayer(pipeLayer);
            }
        }
        plantools::app::endUndoGroup();
    }
}

// Inserts the room number block through the host's own command and then opens the attribute editor
// on it. The user picks the point and the rotation.
void raumnummerCommand()
{
    Editor& ed = host::editor::editor();
    host::db::Database* db = host::db::workingDatabase();
    if (!db)
        return;
    const CString folder = textCmdDataFolder() + "Labels/";
    CString file;
    // A block made for the trade chosen at present comes first, named after its layer key.
    if (auto trade = frame3d::tvxGewerkeManager::instance().getActSelection(db);
        trade && !trade->layerKey.IsEmpty()) {
        CString name;
        name.Format("Raumnr_%s.dwg", trade->layerKey.GetString());
        file = CLocalizer::GetLocalizedFile(folder + name);
    }
    // The general block serves when no trade is chosen, the trade has no key or there is no file
    // for it.
    if (file.IsEmpty() || !textCmdFileExists(file))
        file = CLocalizer::GetLocalizedFile(folder + "Raumnr.dwg");
    if (!textCmdFileExists(file)) {
        AfxMessageBox(CString("Die Datei wurde nicht gefunden.\n") + file, MB_OK | MB_ICONSTOP);
        return;
    }
    const double scale = textCmdSetting("MASSSTAB", 1.0);
    // Opened only after the last early return, so the group is always closed at the end.
    plantools::app::beginUndoGroup();
    {
        GETSETVAR layer("CLAYER", 5005);
        const CString roomLayer =
            FrameworkHelpers::GetLayerNameFor(CString(), "RAUMNR", "$OHNE$", true, db);
        // Without a name for the room layer the block goes on the current layer.
        if (!roomLayer.IsEmpty())
            layer.set(roomLayer);
        GETSETVAR attReq("ATTREQ", 5003);
        // With 0 the insertion asks for no attribute values; they are filled in afterwards in the
        // attribute editor.
        attReq.set(0);
        const ObjectId lastBefore = textCmdLastEntity(*db);
        // The block is scaled in x and y by the drawing scale while z stays 1.0. The two
        // backslashes wait for the insertion point and the rotation.
        const PromptStatus status =
            ed.commandS({textCmdToken("._INSERT"), textCmdToken(file.str()), textCmdToken("_XS"),
                         textCmdToken(Editor::formatReal(scale)), textCmdToken("_YS"),
                         textCmdToken(Editor::formatReal(scale)), textCmdToken("_ZS"),
                         textCmdToken("1.0"), textCmdToken("\\"), textCmdToken("\\")});
        const ObjectId placed = textCmdLastEntity(*db);
        // A cancelled insertion leaves the last entity the same. Without this comparison the
        // editor would open on an older entity that has nothing to do with the command.
        if (status == PromptStatus::Normal && !placed.isNull() && placed != lastBefore)
            (void)ed.commandS({textCmdToken("._DDATTE"), {"", placed}});
    }
    plantools::app::endUndoGroup();
}

// Collects criteria, asks for the new colour, layer and linetype, and changes the matches only at
// the end, so that a cancel at any prompt leaves the drawing as it was.
void farbAendernCommand()
{
    Editor& ed = host::editor::editor();
    ResultBuffer criteria;
    static const char* const kTypes[] = {"POINT", "LINE",  "POLYLINE", "CIRCLE", "ARC",
                                         "TRACE", "SOLID", "TEXT",     "MTEXT"};
    // Belongs to kTypes by position: "Kreis" at index 3 selects "CIRCLE". Both arrays must keep
    // the same length and order, as the loop below runs over kTypes and reads this one with the
    // same index.
    static const char* const kTypeWords[] = {"Punkt", "Linie", "PLinie", "Kreis", "Bogen",
                                             "BAnd",  "Solid", "Text",   "MText"};
    for (;;) {
        const TextCmdKeyword choice = textCmdAskKeyword(
            translate("\nFarbe/Layer/LTyp/Elementtyp: |CMD|<Farbe|Farbe|Farbe><Layer|Layer|Layer>"
                      "<LTyp|LTyp|LTyp><Elementtyp|Elementtyp|Elementtyp>"));
        // Enter ends the collecting, a cancel the command. The same property may be chosen several
        // times; its values then count as alternatives.
        if (choice.status == PromptStatus::None)
            break;
        if (choice.status != PromptStatus::Normal)
            return;
        // Abort until a branch says otherwise, so a word that no branch knows ends the command.
        CriterionStep step = CriterionStep::Abort;
        if (choice.internal == "Farbe") {
            step = textCmdColourCriterion(criteria);
        } else if (choice.internal == "Layer") {
            step = textCmdNameCriterion("\nLayername: ", 8, criteria);
        } else if (choice.internal == "LTyp") {
            step = textCmdNameCriterion("\nLinientyp: ", 6, criteria);
        } else if (choice.internal == "Elementtyp") {
            const TextCmdKeyword type = textCmdAskKeyword(translate(
                "\nPunkt/Linie/PLinie/Kreis/Bogen/BAnd/Solid/Text/MText: "
                "|CMD|<Punkt|Punkt|Punkt><Linie|Linie|Linie><PLinie|PLinie|PLinie>"
                "<Kreis|Kreis|Kreis><Bogen|Bogen|Bogen><BAnd|BAnd|BAnd><Solid|Solid|Solid>"
                "<Text|Text|Text><MText|MText|MText>"));
            // Enter goes back to the first prompt without a criterion. An answered type counts as
            // Abort until the loop has found its word.
            step = type.status == PromptStatus::None ? CriterionStep::Next : CriterionStep::Abort;
            for (std::size_t k = 0; k < std::size(kTypes) && type.status == PromptStatus::Normal;
                 ++k)
                if (type.internal == kTypeWords[k]) {
                    criteria.emplace_back(0, kTypes[k]);
                    step = CriterionStep::Next;
                }
        }
        if (step == CriterionStep::Abort)
            return;
    }
    // Without a criterion there is nothing to select by, and the command ends before asking for
    // new values.
    if (criteria.empty())
        return;
    const std::optional<bool> andLink = textCmdAskLink(criteria.size());
    if (!andLink)
        return;
    const int colour = textCmdNewColour();
    if (colour == kTextCmdAbort)
        return;
    const auto layer = textCmdNewName("\nneuer Layername: ");
    if (!layer)
        return;
    const auto linetype = textCmdNewName("\nneuer Linientyp: ");
    if (!linetype)
        return;
    const std::vector<ObjectId> matching =
        textCmdMatching(propertyCriteriaFilter(criteria, *andLink, false));
    if (!textCmdConfirm(matching.size(), 0))
        return;
    (void)ed;
    for (ObjectId id : matching) {
        ObjectPtr<Entity> e(id, OpenMode::ForWrite);
        // An entity that cannot be opened for writing is left out and the others are still
        // changed.
        if (!e)
            continue;
        if (colour != kTextCmdKeepColour)
            (void)e->setColorIndex(colour);
        if (!layer->empty())
            (void)e->setLayer(*layer);
        if (!linetype->empty())
            (void)e->setLinetype(*linetype);
    }
}

// Gives the matching texts a text style defined in the same run. The order matters: the criteria
// are asked for first, then the style is made by the host's command, which also makes it the
// current one, and only then is it read back and applied.
void stilAendernCommand()
{
    Editor& ed = host::editor::editor();
    host::db::Database* db = host::db::workingDatabase();
    if (!db)
        return;
    ResultBuffer criteria;
    for (;;) {
        const TextCmdKeyword choice = textCmdAskKeyword(translate(
            "\nFarbe/Layer/Stil/Texthöhe/Breitenfaktor/Neigungswinkel/Drehwinkel: "
            "|CMD|<Farbe|Farbe|Farbe><Layer|Layer|Layer><Stil|Stil|Stil>"
            "<Texthöhe|Texthöhe|Texthöhe><Breitenfaktor|Breitenfaktor|Breitenfaktor>"
            "<Neigungswinkel|Neigungswinkel|Neigungswinkel><Drehwinkel|Drehwinkel|Drehwinkel>"));
        if (choice.status == PromptStatus::None)
            break;
        if (choice.status != PromptStatus::Normal)
            return;
        CriterionStep step = CriterionStep::Abort;
        if (choice.internal == "Farbe")
            step = textCmdColourCriterion(criteria);
        else if (choice.internal == "Layer")
            step = textCmdNameCriterion("\nLayername: ", 8, criteria);
        else if (choice.internal == "Stil")
            step = textCmdNameCriterion("\nStilname: ", 7, criteria);
        else if (choice.internal == "Texthöhe")
            step = textCmdRealCriterion("\nTexthöhe: ", 40, false, criteria);
        else if (choice.internal == "Breitenfaktor")
            step = textCmdRealCriterion("\nBreitenfaktor: ", 41, false, criteria);
        else if (choice.internal == "Neigungswinkel")
            step = textCmdRealCriterion("\nNeigungswinkel: ", 51, true, criteria);
        else if (choice.internal == "Drehwinkel")
            step = textCmdRealCriterion("\nDrehwinkel: ", 50, true, criteria);
        if (step == CriterionStep::Abort)
            return;
    }
    if (criteria.empty())
        return;
    const std::optional<bool> andLink = textCmdAskLink(criteria.size());
    if (!andLink)
        return;
    {
        // Lives only in this block, so the setting covers the style definition and not the prompts
        // and changes after it.
        GETSETVAR echo("CMDECHO", 5003);
        echo.set(1);
        host::editor::acutPrintf("%s", translate("\nAngaben zum neuen Textstil:\n").GetString());
        auto name = ed.getString(translate("\nName des Textstils: ").str(), true);
        if (!name.ok())
            return;
        auto font = ed.getString(
            translate("\nVollständigen Namen der Schrift oder der Schriftdatei angeben (TTF oder "
                      "SHX): ")
                .str(),
            true);
        // Enter is allowed and passed on as an empty answer, so the style command takes its own
        // default for the font.
        if (!font.ok() && font.status != PromptStatus::None)
            return;
        const auto height = textCmdStyleReal("\nTexthöhe angeben: ");
        if (!height)
            return;
        const auto width = textCmdStyleReal("\nBreitenfaktor angeben: ");
        if (!width)
            return;
        const auto oblique = textCmdStyleReal("\nNeigungswinkel angeben: ");
        if (!oblique)
            return;
        // The three empty answers at the end accept the defaults of the remaining questions. If
        // the command does not finish normally, no text is changed, since the current style would
        // then be another than the one described.
        if (ed.commandS({textCmdToken("._-STYLE"), textCmdToken(name.value),
                         textCmdToken(font.ok() ? font.value : std::string()),
                         textCmdToken(textCmdNumber(*height)), textCmdToken(textCmdNumber(*width)),
                         textCmdToken(textCmdNumber(*oblique)), textCmdToken(""), textCmdToken(""),
                         textCmdToken("")}) != PromptStatus::Normal)
            return;
    }
    const int colour = textCmdNewColour();
    if (colour == kTextCmdAbort)
        return;
    const auto layer = textCmdNewName("\nneuer Layername: ");
    if (!layer)
        return;
    // Added before the texts are put on it; without a name they stay on their layers.
    if (!layer->empty())
        (void)tvxLayerUtil::addLayer(CString(*layer), CString(), -3, 7, 0, 0, db);
    // Limited to texts and multiline texts, so a criterion such as a colour does not bring in
    // lines or circles.
    const std::vector<ObjectId> matching =
        textCmdMatching(propertyCriteriaFilter(criteria, *andLink, true));
    if (!textCmdConfirm(matching.size(), MB_ICONQUESTION))
        return;
    // The style defined above, as the style command has made it the current one.
    const ObjectId styleId = db->textstyle();
    // These values hold when the style cannot be opened: heights stay, slant becomes 0 and the
    // width factor 1.
    double styleHeight = 0.0, styleOblique = 0.0, styleWidth = 1.0;
    if (ObjectPtr<host::db::TextStyleTableRecord> style(styleId); style) {
        styleHeight = style->textSize();
        styleOblique = style->obliquingAngle();
        styleWidth = style->xScale();
    }
    for (ObjectId id : matching) {
        ObjectPtr<Entity> e(id, OpenMode::ForWrite);
        if (!e)
            continue;
        if (auto* text = dynamic_cast<host::db::Text*>(e.get())) {
            text->setTextStyle(styleId);
            // A style height of 0 means that the style fixes none, so each text keeps its own.
            if (styleHeight > 0.0)
                text->setHeight(styleHeight);
            text->setOblique(styleOblique);
            text->setWidthFactor(styleWidth);
        } else if (auto* mtext = dynamic_cast<host::db::MText*>(e.get())) {
            // A multiline text gets only style and height here; slant and width factor are set on
            // single-line texts alone.
            mtext->setTextStyle(styleId);
            if (styleHeight > 0.0)
                mtext->setTextHeight(styleHeight);
        } else {
            // Also skips layer and colour, so an entity of another class stays wholly unchanged.
            continue;
        }
        if (!layer->empty())
            (void)e->setLayer(*layer);
        if (colour != kTextCmdKeepColour)
            (void)e->setColorIndex(colour);
    }
}

} // namespace plantools::drafting
