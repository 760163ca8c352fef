// Selecting objects on the command line.
#include "platform/host/editor/SelectionPrompt.h"

#include "platform/host/db/Database.h"
#include "platform/host/db/Entity.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/editor/internal/Text.h"

#include <algorithm>
#include <cctype>
#include <unordered_set>

namespace host::editor {

using host::db::ObjectId;
using host::geom::Point3d;

// A single object serves the whole process: it is built on the first call and handed out by
// reference, so callers share it whatever editor or database they work with. selectObjects
// replaces `previous` at the end of a selection that holds something, and reads it back for the
// Previous option.
SelectionState& selectionState()
{
    static SelectionState state;
    return state;
}

namespace {

// An option as typed, without its global-name underscores.
std::string bareSelectionOption(std::string_view s)
{
    std::string u = text::upper(s);
    // Repeated underscores go as well: "_w" and "__W" both become "W". Text made of underscores
    // alone ends up empty, matches no option and is refused as an invalid selection.
    while (!u.empty() && u.front() == '_')
        u.erase(0, 1);
    return u;
}

void addUnique(std::vector<ObjectId>& to, const std::vector<ObjectId>& ids)
{
    // A set of what is there already keeps "ALL" over a large drawing linear.
    std::unordered_set<ObjectId> present(to.begin(), to.end());
    // The insert reports whether the id was new, so repeats within `ids` are dropped too and the
    // order of first appearance stays: {3, 5} given {5, 7, 7} becomes {3, 5, 7}.
    for (ObjectId id : ids)
        if (present.insert(id).second)
            to.push_back(id);
}

bool alive(ObjectId id)
{
    // Validity is tested first, so isErased is not asked of an id that refers to nothing.
    return id.isValid() && !id.isErased();
}

} // namespace

std::vector<ObjectId> selectUserRectangle(Editor& editor, host::db::Database& db, bool window,
                                          const Point3d& a, const Point3d& b,
                                          const SelectionFilter* filter, double tolerance)
{
    Point3d origin;
    host::geom::Vector3d x, y, z;
    editor.ucs().getCoordSystem(origin, x, y, z);
    // A box of two world corners describes the user's rectangle only while the user's axes lie
    // along the world's. X may lie along the world's X or Y, because a quarter turn swaps the
    // sides of the box but leaves its edges on the axes.
    const bool alongWorld = z.isParallelTo(host::geom::Vector3d::kZAxis) &&
                            (x.isParallelTo(host::geom::Vector3d::kXAxis) ||
                             x.isParallelTo(host::geom::Vector3d::kYAxis));
    if (alongWorld)
        return selectEntities(db, window ? SelectMode::Window : SelectMode::Crossing,
                              {editor.ucsToWorld(a), editor.ucsToWorld(b)}, filter, tolerance);
    // The two missing corners are built in user coordinates and converted afterwards. Taking them
    // from the converted a and b would give a rectangle along the world's axes instead of the
    // turned one. The order goes round the outline, so the polygon does not cross itself.
    const std::vector<Point3d> corners = {editor.ucsToWorld(a), editor.ucsToWorld({b.x, a.y, a.z}),
                                          editor.ucsToWorld(b), editor.ucsToWorld({a.x, b.y, a.z})};
    return selectEntities(db, window ? SelectMode::WindowPolygon : SelectMode::CrossingPolygon,
                          corners, filter, tolerance);
}

PromptResult<std::vector<ObjectId>> selectObjects(Editor& editor, host::db::Database& db,
                                                  std::string_view prompt,
                                                  const SelectionFilter* filter)
{
    PromptResult<std::vector<ObjectId>> result;
    // The picks gather directly in the result's value, so a cancelled selection may still carry
    // ids; a caller has to look at the status before using them.
    std::vector<ObjectId>& picked = result.value;
    auto& line = editor.commandLine();
    // Reports how far the set has grown since `before`, not how many objects the pick hit: picking
    // an object already in the set prints "0 found".
    auto found = [&](size_t before) {
        line.printLine(std::to_string(picked.size() - before) + " found");
    };
    auto readPoints = [&](std::string_view first, std::string_view next,
                          size_t minimum) -> std::optional<std::vector<Point3d>> {
        std::vector<Point3d> pts;
        for (;;) {
            auto r = editor.getPoint(pts.empty() ? first : next);
            // Enter ends the run only once `minimum` points are there. With fewer it falls through
            // to the test below and counts as a failure, since two points make no polygon and one
            // makes no fence.
            if (r.status == PromptStatus::None && pts.size() >= minimum)
                return pts;
            if (!r.ok()) {
                // getPoint may have failed because the editor is already cancelled; the message
                // about too few points is raised only when it is not, so it does not cover an
                // earlier reason.
                if (!editor.cancelled())
                    editor.cancel("too few points for the selection");
                return std::nullopt;
            }
            // The points are stored in world coordinates, so callers pass the list to
            // selectEntities without converting it again.
            pts.push_back(editor.ucsToWorld(r.value));
        }
    };
    const double tol = editor.pickTolerance();
    for (;;) {
        auto token = editor.nextToken(prompt);
        if (!token) {
            result.status = PromptStatus::Cancel;
            return result;
        }
        const size_t before = picked.size();
        // A payload is an answer handed over as a value instead of text: one id or a list of ids.
        // Dead ids are dropped and the filter is not applied. A payload of another type adds
        // nothing, reports "0 found" and the prompt comes again.
        if (token->payload.has_value()) {
            if (auto* id = std::any_cast<ObjectId>(&token->payload)) {
                if (alive(*id))
                    addUnique(picked, {*id});
            } else if (auto* ids = std::any_cast<std::vector<ObjectId>>(&token->payload)) {
                for (ObjectId i : *ids)
                    if (alive(i))
                        addUnique(picked, {i});
            }
            found(before);
            continue;
        }
        const std::string text = token->text;
        // Blank text is the Enter that ends the selection; the sets are settled after the loop.
        if (text.find_first_not_of(" \t") == std::string::npos)
            break;
        // Points are tried before options, so text that reads as a coordinate is taken as a pick
        // and never reaches the option names. A pick that hits nothing only reports "0 found" and
        // the loop goes on.
        if (auto p = Editor::parsePoint(text)) {
            auto ids = selectEntities(db, SelectMode::Point, {editor.ucsToWorld(*p)}, filter, tol);
            addUnique(picked, ids);
            found(before);
            continue;
        }
        const std::string option = bareSelectionOption(text);
        std::vector<ObjectId> ids;
        if (option == "W" || option == "WINDOW" || option == "C" || option == "CROSSING") {
            auto a = editor.getPoint("Specify first corner: ");
            // Failing at either corner cancels the whole selection, not just this option, and
            // leaves the previous set as it was.
            if (!a.ok()) {
                result.status = PromptStatus::Cancel;
                return result;
            }
            auto b = editor.getPoint("Specify opposite corner: ");
            if (!b.ok()) {
                result.status = PromptStatus::Cancel;
                return result;
            }
            // Only the four spellings tested above get here, so the first letter is enough to tell
            // a window from a crossing. The corners are passed in user coordinates, as
            // selectUserRectangle does the conversion.
            ids = selectUserRectangle(editor, db, option[0] == 'W', a.value, b.value, filter, tol);
        } else if (option == "WP" || option == "CP") {
            auto pts = readPoints("First polygon point: ", "Specify endpoint of line: ", 3);
            if (!pts) {
                result.status = PromptStatus::Cancel;
                return result;
            }
            ids = selectEntities(
                db, option == "WP" ? SelectMode::WindowPolygon : SelectMode::CrossingPolygon, *pts,
                filter, tol);
        } else if (option == "F" || option == "FENCE") {
            auto pts = readPoints("Specify first fence point: ", "Specify next fence point: ", 2);
            if (!pts) {
                result.status = PromptStatus::Cancel;
                return result;
            }
            ids = selectEntities(db, SelectMode::Fence, *pts, filter, tol);
        } else if (option == "L" || option == "LAST") {
            ids = selectEntities(db, SelectMode::Last, {}, filter, tol);
        } else if (option == "P" || option == "PREVIOUS") {
            // The remembered ids may have been erased since, and the filter may differ from the
            // one they were chosen with, so each is opened and tested again. The set comes from
            // the last completed selection, because the picks of this one are stored only at the
            // end.
            for (ObjectId id : selectionState().previous) {
                host::db::ObjectPtr<host::db::Entity> e(id);
                if (e && !e->isErased() && (!filter || filter->matches(*e)))
                    ids.push_back(id);
            }
        } else if (option == "ALL") {
            ids = selectEntities(db, SelectMode::All, {}, filter, tol);
        } else {
            line.printLine("Invalid selection: \"" + text +
                           "\". Expects a point or "
                           "Window/Crossing/WPolygon/CPolygon/Fence/Last/Previous/ALL.");
            // Unknown text is not asked for again: the editor is cancelled and the selection ends,
            // so the answers that follow are not read as picks.
            editor.cancel("the script's answer does not fit the prompt");
            result.status = PromptStatus::Cancel;
            return result;
        }
        addUnique(picked, ids);
        found(before);
    }
    // An empty selection returns before the assignment below, so pressing Enter at once does not
    // wipe the previous set.
    if (picked.empty()) {
        result.status = PromptStatus::None;
        return result;
    }
    selectionState().previous = picked;
    result.status = PromptStatus::Normal;
    return result;
}

std::vector<ObjectId> withoutLocked(Editor& editor, const std::vector<ObjectId>& ids)
{
    std::vector<ObjectId> kept;
    std::size_t locked = 0;
    for (ObjectId id : ids) {
        host::db::ObjectPtr<host::db::Entity> e(id);
        // Only an object that opens and lies on a locked layer is held back. An id that cannot be
        // opened is kept and not counted, so the caller still has to cope with it.
        if (e && onLockedLayer(*e))
            ++locked;
        else
            kept.push_back(id);
    }
    if (locked > 0)
        editor.commandLine().printLine(std::to_string(locked) + (locked == 1 ? " was" : " were") +
                                       " on a locked layer.");
    return kept;
}

PromptResult<EntityPick> selectEntity(Editor& editor, host::db::Database& db,
                                      std::string_view prompt,
                                      const std::function<bool(const host::db::Entity&)>& accept)
{
    PromptResult<EntityPick> result;
    for (;;) {
        auto token = editor.nextToken(prompt);
        if (!token) {
            result.status = PromptStatus::Cancel;
            return result;
        }
        // A keyword of initGet's list answers an entity prompt as it answers a point prompt.
        const std::optional<std::string> keyword =
            editor.takeKeyword(token->payload.has_value() ? std::string() : token->text);
        std::optional<ObjectId> id;
        Point3d point;
        if (auto* given = std::any_cast<ObjectId>(&token->payload)) {
            id = *given;
            // An id handed in brings no pick position, so the point starts as the world's origin
            // expressed in user coordinates.
            point = editor.worldToUcs(Point3d());
            if (auto* p = std::any_cast<Point3d>(&token->payload))
                point = *p;
        } else if (token->text.find_first_not_of(" \t") == std::string::npos) {
            // Blank text is tested before points and keywords, so Enter comes back as None and the
            // caller can apply its default.
            result.status = PromptStatus::None;
            return result;
        } else if (auto p = Editor::parsePoint(token->text)) {
            point = *p;
            // The typed point is in user coordinates and the search runs in world coordinates;
            // `point` keeps the user form because that is what the caller gets back. Unlike in
            // selectObjects, a pick that hits nothing cancels.
            id = entityAtPoint(db, editor.ucsToWorld(*p), editor.pickTolerance());
            if (!id) {
                editor.commandLine().printLine("Nothing selected at " + token->text + ".");
                editor.cancel("the script's pick found no object");
                result.status = PromptStatus::Cancel;
                return result;
            }
        } else if (keyword) {
            // Reached only when the text is no point, so a keyword that also reads as a coordinate
            // is taken as the point.
            result.status = PromptStatus::Keyword;
            result.keyword = *keyword;
            return result;
        } else {
            editor.commandLine().printLine("Invalid pick: \"" + token->text +
                                           "\". A point is required.");
            editor.cancel("the script's answer does not fit the prompt");
            result.status = PromptStatus::Cancel;
            return result;
        }
        host::db::ObjectPtr<host::db::Entity> e(*id);
        // An id handed in has not been tested yet, so it may name an object that no longer opens
        // or is erased. This must come before `accept`, which is given the opened entity.
        if (!e || e->isErased()) {
            editor.cancel("the object is gone");
            result.status = PromptStatus::Cancel;
            return result;
        }
        // An empty predicate, the default, lets any entity through.
        if (accept && !accept(*e)) {
            editor.commandLine().printLine("The object picked is of the wrong kind.");
            editor.cancel("the script's pick found an object of the wrong kind");
            result.status = PromptStatus::Cancel;
            return result;
        }
        result.status = PromptStatus::Normal;
        result.value = EntityPick{*id, point};
        return result;
    }
}

} // namespace host::editor
