// The editor's C interface over the editor, selection, snaps and LISP functions.
#include "platform/host/editor/AcEd.h"

#include "platform/host/app/ModuleManager.h"
#include "platform/host/db/BlockExpansion.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Entity.h"
#include "platform/host/db/LayoutManager.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/editor/Editor.h"
#include "platform/host/editor/EntityGeometry.h"
#include "platform/host/editor/SelectionPrompt.h"
#include "platform/host/editor/TempGraphics.h"
#include "platform/host/editor/internal/Text.h"
#include "platform/host/geom/Length.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

namespace host::editor {

using host::db::ObjectId;
using host::db::RTCAN;
using host::db::RTERROR;
using host::db::RTNONE;
using host::db::RTNORM;
using host::geom::Matrix3d;
using host::geom::Point3d;
using host::geom::Vector3d;

namespace {

// acedGetString returns this when the typed answer does not fit the caller's buffer.
constexpr int RTREJ = -5003;
// Selection sets are named by this tag and a number; entity names carry a database's serial.
constexpr std::int64_t kSelectionSetTag = 0x5E1EC7;

// Takes the three numbers as they stand. No coordinate system is applied, so a caller that needs
// world coordinates must still pass the result through ucsToWorld.
Point3d toPoint(const ads_point p)
{
    return Point3d(p[0], p[1], p[2]);
}

void fromPoint(const Point3d& p, ads_point out)
{
    out[0] = p.x;
    out[1] = p.y;
    out[2] = p.z;
}

// The numbers behind PromptStatus reach the caller unchanged through this cast, so renumbering the
// enumeration changes what the prompt functions return.
int code(PromptStatus status)
{
    return static_cast<int>(status);
}

// Cuts the text to what fits and ends it with a zero: "LINE" into a buffer of 4 becomes "LIN". A
// null or empty buffer is left alone, so callers need not test for it.
void copyText(const std::string& text, char* out, size_t len)
{
    if (!out || len == 0)
        return;
    const size_t n = std::min(text.size(), len - 1);
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
}

// The copy comes from malloc, so whoever ends up with it must release it with free, not delete.
// Null when the memory could not be had.
char* dupText(const std::string& text)
{
    char* s = static_cast<char*>(std::malloc(text.size() + 1));
    if (s)
        std::memcpy(s, text.c_str(), text.size() + 1);
    return s;
}

// The registry behind the selection set names, made on first use. Adding or erasing other sets in
// a std::map does not move an entry, so a pointer from setOf stays good until its own set is
// erased.
std::map<std::int64_t, std::vector<ObjectId>>& selectionSets()
{
    static std::map<std::int64_t, std::vector<ObjectId>> sets;
    return sets;
}

// Numbers start at 1 and are not given out again, so the name of a freed set does not come to mean
// a later one.
std::int64_t newSet(std::vector<ObjectId> ids)
{
    static std::int64_t next = 1;
    selectionSets()[next] = std::move(ids);
    return next++;
}

// Null for a null name, for a name with another tag (an entity's) and for a set already freed. The
// pointer leads to the stored vector itself: changing it changes the set for everyone who holds
// its name.
std::vector<ObjectId>* setOf(const ads_name ss)
{
    if (!ss || ss[0] != kSelectionSetTag)
        return nullptr;
    auto it = selectionSets().find(ss[1]);
    return it == selectionSets().end() ? nullptr : &it->second;
}

// Checks the name and the id it gives, without opening the entity. Callers that need the object
// open it themselves and test the result.
std::optional<ObjectId> entityOf(const ads_name name)
{
    ObjectId id;
    if (!name || host::db::acdbGetObjectId(id, name) != 0 || !id.isValid())
        return std::nullopt;
    return id;
}

// The answer of a prompt: value on Normal, the keyword kept for acedGetInput on Keyword.
template <typename T, typename Out> int answer(const PromptResult<T>& r, Out&& store)
{
    // The caller's variable is written on a normal answer only; after a cancel, an empty answer or
    // a keyword it keeps what it held.
    if (r.status == PromptStatus::Normal)
        store(r.value);
    return code(r.status);
}

// A null base is allowed and means that the prompt has no base point. acedGetCorner cannot do
// without one and tests for it before.
std::optional<Point3d> basePoint(const ads_point base)
{
    if (!base)
        return std::nullopt;
    return toPoint(base);
}

// No filter becomes an empty group list, so acedSSGet can build a SelectionFilter in either case
// and need not treat null apart.
host::db::ResultBuffer groupsOf(const resbuf* filter)
{
    return filter ? host::db::resbufToResultBuffer(filter) : host::db::ResultBuffer{};
}

// Reads the untyped argument as a resbuf chain, which is what the polygon and fence modes of
// acedSSGet are given. Nodes other than points are passed over, and a 2D point gets a height of 0.
std::vector<Point3d> pointList(const void* pt1)
{
    std::vector<Point3d> pts;
    for (auto* rb = static_cast<const resbuf*>(pt1); rb; rb = rb->rbnext)
        if (rb->restype == host::db::RTPOINT || rb->restype == host::db::RT3DPOINT)
            pts.push_back(Point3d(rb->resval.rpoint[0], rb->resval.rpoint[1],
                                  rb->restype == host::db::RTPOINT ? 0.0 : rb->resval.rpoint[2]));
    return pts;
}

} // namespace

// Formats into a buffer on the stack first and uses the heap only for long texts. For 1500
// characters the first pass reports 1500, so the string grows to 1501, is formatted again and is
// trimmed to 1500. When the formatting fails, an empty text is printed and the negative count is
// returned.
int acutPrintf(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    char small[1024];
    va_list copy;
    // The first pass uses up the list it is given, so it gets a copy; the second pass still needs
    // the original from its start.
    va_copy(copy, args);
    int n = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    std::string text;
    // The count leaves out the closing zero: 1023 characters fit into the buffer, 1024 do not.
    if (n >= 0 && static_cast<size_t>(n) < sizeof small) {
        text.assign(small, static_cast<size_t>(n));
    } else if (n >= 0) {
        // One more than the text needs, for the zero that vsnprintf writes; the last resize takes
        // it off again.
        text.resize(static_cast<size_t>(n) + 1);
        std::vsnprintf(text.data(), text.size(), format, args);
        text.resize(static_cast<size_t>(n));
    }
    va_end(args);
    editor().commandLine().print(text);
    return n;
}

// Turns pairs of a type code and a value, ended by RTNONE or 0, into command line tokens. A token
// carries either text or entity ids with empty text. The command is started after the whole list
// has been read, so a bad pair anywhere means that none of it runs.
int acedCommandS(int rtype, ...)
{
    std::vector<CommandLine::Token> tokens;
    va_list args;
    va_start(args, rtype);
    bool bad = false;
    for (int type = rtype; type != RTNONE && type != 0 && !bad; type = va_arg(args, int)) {
        switch (type) {
        case host::db::RTSTR: {
            // Each va_arg below must name the type the caller really passed, since nothing in the
            // list tells. A null string is taken as an empty token.
            const char* s = va_arg(args, const char*);
            tokens.push_back({s ? s : "", {}});
            break;
        }
        case host::db::RTPOINT:
        case host::db::RT3DPOINT: {
            // For RTPOINT just two numbers are read, so the caller may pass an array of two.
            const double* p = va_arg(args, const double*);
            Point3d pt(p[0], p[1], type == host::db::RTPOINT ? 0.0 : p[2]);
            tokens.push_back({Editor::formatPoint(pt), {}});
            break;
        }
        case host::db::RTREAL:
            tokens.push_back({Editor::formatReal(va_arg(args, double)), {}});
            break;
        case host::db::RTANG:
            // Angles go to the command line in degrees.
            tokens.push_back(
                {Editor::formatReal(va_arg(args, double) * 180.0 / 3.14159265358979323846), {}});
            break;
        case host::db::RTSHORT:
        case host::db::RTLONG:
            // Both kinds are read as int. A short becomes an int when it is passed in a variable
            // argument list, and an RTLONG value has to be passed as an int too.
            tokens.push_back({std::to_string(va_arg(args, int)), {}});
            break;
        case host::db::RTENAME: {
            const std::int64_t* n = va_arg(args, const std::int64_t*);
            auto id = entityOf(n);
            if (!id) {
                bad = true;
                break;
            }
            tokens.push_back({"", *id});
            break;
        }
        case host::db::RTPICKS: {
            const std::int64_t* n = va_arg(args, const std::int64_t*);
            // The members are copied into the token, so the command works on the set as it was at
            // the time of the call.
            auto* set = setOf(n);
            if (!set) {
                bad = true;
                break;
            }
            tokens.push_back({"", *set});
            break;
        }
        default:
            bad = true;
        }
    }
    va_end(args);
    // A list without tokens is an error here, not an empty command.
    if (bad || tokens.empty())
        return RTERROR;
    PromptStatus st = editor().commandS(std::move(tokens));
    // Success and cancel are told apart; every other status becomes RTERROR.
    return st == PromptStatus::Normal ? RTNORM : st == PromptStatus::Cancel ? RTCAN : RTERROR;
}

// Does the work of acedCommandS for a resbuf chain. Here the values have types, so nothing depends
// on the order of reading and a bad node can return at once, before any command has started.
// Angles (RTANG) are not among the types taken; they end in the default case. A null chain is an
// error.
int acedCmdS(const resbuf* rb)
{
    std::vector<CommandLine::Token> tokens;
    for (; rb; rb = rb->rbnext) {
        switch (rb->restype) {
        case host::db::RTSTR:
            tokens.push_back({rb->resval.rstring ? rb->resval.rstring : "", {}});
            break;
        case host::db::RTPOINT:
            tokens.push_back(
                {Editor::formatPoint(Point3d(rb->resval.rpoint[0], rb->resval.rpoint[1], 0)), {}});
            break;
        case host::db::RT3DPOINT:
            tokens.push_back({Editor::formatPoint(toPoint(rb->resval.rpoint)), {}});
            break;
        case host::db::RTREAL:
            tokens.push_back({Editor::formatReal(rb->resval.rreal), {}});
            break;
        case host::db::RTSHORT:
            tokens.push_back({std::to_string(rb->resval.rint), {}});
            break;
        case host::db::RTLONG:
            tokens.push_back({std::to_string(rb->resval.rlong), {}});
            break;
        case host::db::RTENAME: {
            auto id = entityOf(rb->resval.rlname);
            if (!id)
                return RTERROR;
            tokens.push_back({"", *id});
            break;
        }
        case host::db::RTPICKS: {
            auto* set = setOf(rb->resval.rlname);
            if (!set)
                return RTERROR;
            tokens.push_back({"", *set});
            break;
        }
        default:
            return RTERROR;
        }
    }
    if (tokens.empty())
        return RTERROR;
    PromptStatus st = editor().commandS(std::move(tokens));
    return st == PromptStatus::Normal ? RTNORM : st == PromptStatus::Cancel ? RTCAN : RTERROR;
}

// --- prompts ------------------------------------------------------------------------------------

int acedInitGet(int val, const char* kwl)
{
    // A null keyword list counts as an empty one, so a caller can set the bits alone.
    editor().initGet(val, kwl ? kwl : "");
    return RTNORM;
}

int acedGetPoint(const ads_point base, const char* prompt, ads_point result)
{
    return answer(editor().getPoint(prompt ? prompt : "", basePoint(base)),
                  [&](const Point3d& p) { fromPoint(p, result); });
}

int acedGetCorner(const ads_point base, const char* prompt, ads_point result)
{
    // Tested before the prompt, so the user is not asked for a corner that has nothing to lie
    // opposite to.
    if (!base)
        return RTERROR;
    return answer(editor().getCorner(prompt ? prompt : "", toPoint(base)),
                  [&](const Point3d& p) { fromPoint(p, result); });
}

int acedGetDist(const ads_point base, const char* prompt, ads_real* result)
{
    return answer(editor().getDist(prompt ? prompt : "", basePoint(base)),
                  [&](double d) { *result = d; });
}

int acedGetAngle(const ads_point base, const char* prompt, ads_real* result)
{
    return answer(editor().getAngle(prompt ? prompt : "", basePoint(base)),
                  [&](double a) { *result = a; });
}

int acedGetReal(const char* prompt, ads_real* result)
{
    return answer(editor().getReal(prompt ? prompt : ""), [&](double d) { *result = d; });
}

int acedGetInt(const char* prompt, int* result)
{
    return answer(editor().getInt(prompt ? prompt : ""), [&](int i) { *result = i; });
}

int acedGetString(int cronly, const char* prompt, char* result, size_t bufLen)
{
    auto r = editor().getString(prompt ? prompt : "", cronly != 0);
    if (r.status != PromptStatus::Normal)
        return code(r.status);
    // Equal length is too long as well, since the closing zero needs a place: a buffer of 8 takes
    // 7 characters. On refusal the buffer is not touched.
    if (r.value.size() >= bufLen) {
        // The host refuses an answer longer than the buffer rather than cutting it.
        editor().commandLine().printLine("The answer is too long.");
        return RTREJ;
    }
    copyText(r.value, result, bufLen);
    return RTNORM;
}

// Unlike the number and point prompts, this one empties the buffer when there is no normal answer,
// so an old keyword is not mistaken for a new one.
int acedGetKword(const char* prompt, char* result, size_t bufLen)
{
    auto r = editor().getKword(prompt ? prompt : "");
    if (r.status == PromptStatus::Normal)
        copyText(r.value, result, bufLen);
    else if (result && bufLen)
        result[0] = '\0';
    return r.status == PromptStatus::Normal ? RTNORM : code(r.status);
}

// Gives the text the editor kept from the last input, such as the keyword typed at a prompt for a
// point. A text too long for the buffer is cut, not refused as in acedGetString.
int acedGetInput(char* result, size_t bufLen)
{
    copyText(editor().lastInput(), result, bufLen);
    return RTNORM;
}

// --- selection ----------------------------------------------------------------------------------

int acedEntSel(const char* prompt, ads_name entity, ads_point point)
{
    // Without a working database there is nothing to pick from, so the user is not prompted at
    // all.
    host::db::Database* db = host::db::workingDatabase();
    if (!db)
        return RTERROR;
    auto r = selectEntity(editor(), *db, prompt ? prompt : "Select object: ");
    if (r.status != PromptStatus::Normal)
        return code(r.status);
    // Name and point are written after a successful pick only. The point stays in user
    // coordinates; acedNEntSelP converts the same value before it measures.
    host::db::acdbGetAdsName(entity, r.value.id);
    fromPoint(r.value.point, point);
    return RTNORM;
}

int acedNEntSelP(const char* prompt, ads_name entity, ads_point point, int pickflag,
                 ads_matrix xform, resbuf** refstkres)
{
    (void)pickflag;
    host::db::Database* db = host::db::workingDatabase();
    if (!db)
        return RTERROR;
    // Cleared before the prompt, so the caller finds null after a cancel and for an entity that
    // lies in no block.
    if (refstkres)
        *refstkres = nullptr;
    auto r = selectEntity(editor(), *db, prompt ? prompt : "Select object: ");
    if (r.status != PromptStatus::Normal)
        return code(r.status);
    fromPoint(r.value.point, point);
    // These three move together: the entity found so far, the matrix that takes its block's
    // coordinates to the world, and the references around it. For an entity outside any block they
    // stay at the pick, the identity and an empty list.
    ObjectId found = r.value.id;
    Matrix3d toWorld;
    std::vector<ObjectId> containers;
    // The parts are compared in world coordinates, so the pick has to be brought there as well.
    const Point3d pickWorld = editor().ucsToWorld(r.value.point);
    // Walk into block references down to the part nearest to the pick; the parts' chains take
    // from the command's share of the expansion bound.
    host::db::WalkExpansion expansion;
    // The bound ends the descent for blocks nested very deeply or in a circle. The usual end is
    // the break below, when what was found is no block reference.
    for (int depth = 0; depth < 16; ++depth) {
        host::db::ObjectPtr<host::db::BlockReference> ref(found);
        if (!ref)
            break;
        // The right factor acts first: a part is placed by its own block, then by the blocks
        // around it. With an inner reference moved by 5 along X and an outer one by 10, a part at
        // X 1 comes to 6 and then to 16.
        const Matrix3d m = toWorld * ref->blockTransform();
        host::db::ObjectPtr<host::db::BlockTableRecord> block(ref->blockTableRecord());
        if (!block)
            break;
        ObjectId best;
        double bestDistance = 1e300;
        for (ObjectId part : block->entityIds()) {
            host::db::ObjectPtr<host::db::Entity> e(part);
            if (!e)
                continue;
            // A transformed copy is measured, so the part stored in the block definition stays as
            // it is. Parts that cannot be transformed are not candidates.
            auto moved = e->getTransformedCopy(m);
            if (!moved)
                continue;
            // The distance is measured in plan; a part high above the pick is as near as one at
            // its level. The budget is shared by all parts at all depths.
            const double d =
                chainsDistance2d(entityChains(**moved, &expansion.budget()), pickWorld);
            // With equal distances the part that comes first in the block wins.
            if (d < bestDistance) {
                bestDistance = d;
                best = part;
            }
        }
        // An empty block, or one without a measurable part, leaves the reference itself as the
        // answer, with the matrix of the level above.
        if (best.isNull())
            break;
        // The newest reference goes to the front, so the list runs from the innermost block
        // outwards. Matrix and list change only once a part has been found, which keeps them in
        // step with the entity.
        containers.insert(containers.begin(), found);
        toWorld = m;
        found = best;
    }
    host::db::acdbGetAdsName(entity, found);
    if (xform)
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                xform[i][j] = toWorld(i, j);
    if (refstkres && !containers.empty()) {
        resbuf* head = nullptr;
        // Points at the link to fill next, first the head and then each node's rbnext, so the
        // first node needs no case of its own. The finished chain belongs to the caller.
        resbuf** tail = &head;
        for (ObjectId c : containers) {
            resbuf* rb = host::db::acutNewRb(host::db::RTENAME);
            host::db::acdbGetAdsName(rb->resval.rlname, c);
            *tail = rb;
            tail = &rb->rbnext;
        }
        *refstkres = head;
    }
    return RTNORM;
}

// The mode string decides how the entities are found; what is found becomes a new numbered set. An
// empty result is reported as RTERROR, and the caller's name is written on success only, so no
// name of an empty set comes from here.
int acedSSGet(const char* str, const void* pt1, const void* pt2, const resbuf* filter, ads_name ss)
{
    host::db::Database* db = host::db::workingDatabase();
    if (!db)
        return RTERROR;
    // The filter is built before anything is asked, so a bad one is reported without making the
    // user select first.
    auto filterResult = SelectionFilter::fromGroups(groupsOf(filter));
    if (!filterResult) {
        editor().commandLine().printLine(filterResult.error().message);
        return RTERROR;
    }
    const SelectionFilter* f = &*filterResult;
    Editor& ed = editor();
    std::string mode = text::upper(str ? str : "");
    // Takes off the prefixes of command names, in any order and number: "_.x" is read as "X".
    while (!mode.empty() && (mode.front() == '_' || mode.front() == '.'))
        mode.erase(0, 1);
    const double tol = ed.pickTolerance();
    // For modes that pass one point as an array of numbers in user coordinates.
    auto world = [&](const void* p) {
        return ed.ucsToWorld(toPoint(static_cast<const double*>(p)));
    };
    std::vector<ObjectId> ids;
    if (mode.empty() && pt1) {
        ids = selectEntities(*db, SelectMode::Point, {world(pt1)}, f, tol);
    } else if (mode.empty() || mode == ":S") {
        // Only a cancel leaves here. For other endings the objects gathered so far are taken, and
        // when there are none the test for an empty result below answers.
        auto r = selectObjects(ed, *db, "Select objects: ", f);
        if (r.status == PromptStatus::Cancel)
            return RTCAN;
        ids = r.value;
    } else if (mode == "X" || mode == "A") {
        ids = selectEntities(*db, SelectMode::All, {}, f, tol);
    } else if (mode == "I") {
        // The ids were kept from an earlier moment: entities may have been erased since, and the
        // filter is new, so each one is opened and tested again.
        for (ObjectId id : selectionState().pickFirst) {
            host::db::ObjectPtr<host::db::Entity> e(id);
            if (e && !e->isErased() && f->matches(*e))
                ids.push_back(id);
        }
    } else if (mode == "L") {
        ids = selectEntities(*db, SelectMode::Last, {}, f, tol);
    } else if (mode == "P") {
        for (ObjectId id : selectionState().previous) {
            host::db::ObjectPtr<host::db::Entity> e(id);
            if (e && !e->isErased() && f->matches(*e))
                ids.push_back(id);
        }
    } else if (mode == "W" || mode == "C") {
        if (!pt1 || !pt2)
            return RTERROR;
        // The corners go in as user coordinates together with the editor: a rectangle along the
        // user's axes need not lie along the world's.
        ids = selectUserRectangle(ed, *db, mode == "W", toPoint(static_cast<const double*>(pt1)),
                                  toPoint(static_cast<const double*>(pt2)), f, tol);
    } else if (mode == "CP" || mode == "WP" || mode == "F") {
        // In these modes the first argument is a resbuf chain, not an array of numbers as in the
        // others, and the second is not used.
        std::vector<Point3d> pts;
        for (const Point3d& p : pointList(pt1))
            pts.push_back(ed.ucsToWorld(p));
        ids = selectEntities(*db,
                             mode == "F"    ? SelectMode::Fence
                             : mode == "CP" ? SelectMode::CrossingPolygon
                                            : SelectMode::WindowPolygon,
                             pts, f, tol);
    } else {
        return RTERROR;
    }
    if (ids.empty())
        return RTERROR;
    // Selecting the previous set does not replace it. If it holds 10 entities and a filter lets 3
    // through, the caller gets 3 while the next "P" starts from the 10 again. The copy has to be
    // made before the ids are moved away below.
    if (mode != "P")
        selectionState().previous = ids;
    ss[0] = kSelectionSetTag;
    ss[1] = newSet(std::move(ids));
    return RTNORM;
}

// Counts the stored ids. A set is not updated when entities are erased, so these still count.
int acedSSLength(const ads_name ss, int* length)
{
    auto* set = setOf(ss);
    if (!set || !length)
        return RTERROR;
    *length = static_cast<int>(set->size());
    return RTNORM;
}

int acedSSName(const ads_name ss, int index, ads_name entity)
{
    auto* set = setOf(ss);
    // Indexes start at 0; a set of 3 takes 0 to 2. The negative test must come before the cast,
    // which would turn -1 into a huge number.
    if (!set || index < 0 || static_cast<size_t>(index) >= set->size())
        return RTERROR;
    return host::db::acdbGetAdsName(entity, (*set)[index]) == 0 ? RTNORM : RTERROR;
}

// Builds the new content in a copy and then decides where it goes: back into the given set when
// the result names that set, else into a new one, with the given set unchanged. With both names
// null the result is a new empty set; with an entity alone, a set of one.
int acedSSAdd(const ads_name entity, const ads_name ss, ads_name result)
{
    std::vector<ObjectId> ids;
    if (ss) {
        auto* set = setOf(ss);
        if (!set)
            return RTERROR;
        ids = *set;
    }
    if (entity) {
        auto id = entityOf(entity);
        if (!id)
            return RTERROR;
        // Adding a member again is no error and does not change its place.
        if (std::find(ids.begin(), ids.end(), *id) == ids.end())
            ids.push_back(*id);
    }
    if (ss && result == ss) {
        *setOf(ss) = std::move(ids);
        return RTNORM;
    }
    // The result may also be another array holding the same name, as when the caller copied it.
    // Tag and number tell, and the set is then changed in place too.
    if (ss)
        if (auto* set = setOf(ss); set && result && result[0] == ss[0] && result[1] == ss[1]) {
            *set = std::move(ids);
            return RTNORM;
        }
    result[0] = kSelectionSetTag;
    result[1] = newSet(std::move(ids));
    return RTNORM;
}

int acedSSDel(const ads_name entity, const ads_name ss)
{
    auto* set = setOf(ss);
    auto id = entityOf(entity);
    if (!set || !id)
        return RTERROR;
    // The order of the others is kept and those behind move down by one, so a loop over indexes
    // must stay at the same index after a deletion. An entity that is not a member is an error.
    auto it = std::find(set->begin(), set->end(), *id);
    if (it == set->end())
        return RTERROR;
    set->erase(it);
    return RTNORM;
}

int acedSSMemb(const ads_name entity, const ads_name ss)
{
    auto* set = setOf(ss);
    auto id = entityOf(entity);
    if (!set || !id)
        return RTERROR;
    // RTERROR stands both for "not a member" and for a name that could not be resolved.
    return std::find(set->begin(), set->end(), *id) != set->end() ? RTNORM : RTERROR;
}

int acedSSFree(const ads_name ss)
{
    if (!ss || ss[0] != kSelectionSetTag)
        return RTERROR;
    // A second call for the same set finds no entry and returns RTERROR. The entities themselves
    // are not touched.
    return selectionSets().erase(ss[1]) ? RTNORM : RTERROR;
}

// Null clears the pick-first selection; the second set is accepted but not used. The ids are
// copied, so changing or freeing the set afterwards leaves the selection as it is.
int acedSSSetFirst(const ads_name pset, const ads_name)
{
    if (!pset) {
        selectionState().pickFirst.clear();
        return RTNORM;
    }
    auto* set = setOf(pset);
    if (!set)
        return RTERROR;
    selectionState().pickFirst = *set;
    return RTNORM;
}

// The first list is given back as null in every case. The second is one RTPICKS node naming a set
// newly registered for this call, which stays registered until acedSSFree; it is null when nothing
// is selected.
int acedSSGetFirst(resbuf** gset, resbuf** pset)
{
    if (gset)
        *gset = nullptr;
    if (!pset)
        return RTNORM;
    *pset = nullptr;
    std::vector<ObjectId> ids;
    // Entities may have been erased since they were selected; the caller gets the remaining ones.
    for (ObjectId id : selectionState().pickFirst)
        if (id.isValid() && !id.isErased())
            ids.push_back(id);
    if (ids.empty())
        return RTNORM;
    resbuf* rb = host::db::acutNewRb(host::db::RTPICKS);
    rb->resval.rlname[0] = kSelectionSetTag;
    rb->resval.rlname[1] = newSet(std::move(ids));
    *pset = rb;
    return RTNORM;
}

// --- coordinates --------------------------------------------------------------------------------

int acedOsnap(const ads_point point, const char* mode, ads_point result)
{
    // The mode is a list with commas, each word read by its first three letters: "_endp,mid" asks
    // for end and middle points together. Unknown words add nothing; it is an error when no word
    // is known.
    const std::string m = text::upper(mode ? mode : "");
    int bits = 0;
    size_t start = 0;
    // Equality lets the empty word after a closing comma, or of an empty mode, go through once;
    // the missing next comma then ends the loop.
    while (start <= m.size()) {
        size_t comma = m.find(',', start);
        std::string word =
            m.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        while (!word.empty() && word.front() == '_')
            word.erase(0, 1);
        word = word.substr(0, 3);
        bits |= word == "END"   ? kOsnapEnd
                : word == "MID" ? kOsnapMid
                : word == "CEN" ? kOsnapCen
                : word == "INS" ? kOsnapIns
                : word == "PER" ? kOsnapPer
                : word == "NEA" ? kOsnapNea
                : word == "INT" ? kOsnapInt
                                : 0;
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    if (!bits)
        return RTERROR;
    auto snapped = editor().osnap(toPoint(point), bits);
    if (!snapped)
        return RTERROR;
    fromPoint(*snapped, result);
    return RTNORM;
}

namespace {

// The matrix from a coordinate system given as a resbuf to the world; nothing when unknown.
std::optional<Matrix3d> systemToWorld(const resbuf* rb)
{
    if (!rb)
        return std::nullopt;
    if (rb->restype == host::db::RTSHORT) {
        switch (rb->resval.rint) {
        case 0:
            return Matrix3d();
        case 1:
        // The codes 1 to 3 all stand for the current user system here.
        case 2:
        case 3:
            return editor().ucs();
        default:
            return std::nullopt;
        }
    }
    // The three numbers are a plane's normal, not a position.
    if (rb->restype == host::db::RT3DPOINT)
        return Matrix3d::planeToWorld(
            Vector3d(rb->resval.rpoint[0], rb->resval.rpoint[1], rb->resval.rpoint[2]));
    if (rb->restype == host::db::RTENAME) {
        auto id = entityOf(rb->resval.rlname);
        if (!id)
            return std::nullopt;
        host::db::ObjectPtr<host::db::Entity> e(*id);
        if (!e)
            return std::nullopt;
        // An entity's own system follows its normal; entities without one use the world.
        Vector3d normal = Vector3d::kZAxis;
        // The normal is read from block references; for every other entity the Z axis set above
        // stays.
        if (auto* r = dynamic_cast<const host::db::BlockReference*>(e.get()))
            normal = r->normal();
        return Matrix3d::planeToWorld(normal);
    }
    return std::nullopt;
}

} // namespace

// Goes from one system to the other by way of the world. With a user system whose origin is at
// (10,0,0), the point (1,2,0) becomes (11,2,0) in the world.
int acedTrans(const ads_point point, const resbuf* from, const resbuf* to, int disp,
              ads_point result)
{
    auto fromWorld = systemToWorld(from);
    auto toWorld = systemToWorld(to);
    if (!fromWorld || !toWorld)
        return RTERROR;
    auto worldToTarget = toWorld->inverse();
    if (!worldToTarget)
        return RTERROR;
    // The right factor acts first: out of the source system into the world, then into the target.
    const Matrix3d m = *worldToTarget * *fromWorld;
    if (disp) {
        // A displacement has direction and length but no place, so it is transformed as a vector
        // and the origins of the two systems do not shift it.
        Vector3d v(point[0], point[1], point[2]);
        v.transformBy(m);
        result[0] = v.x;
        result[1] = v.y;
        result[2] = v.z;
        return RTNORM;
    }
    fromPoint(toPoint(point).transformedBy(m), result);
    return RTNORM;
}

void acutPolar(const ads_point point, ads_real angle, ads_real dist, ads_point result)
{
    // Both values are computed before the result is written, so the point and the result may be
    // the same array. From (1,1,5) with an angle of a quarter turn and a distance of 2 this gives
    // about (1,3,5); the height is passed on.
    const double x = point[0] + dist * std::cos(angle);
    const double y = point[1] + dist * std::sin(angle);
    result[0] = x;
    result[1] = y;
    result[2] = point[2];
}

ads_real acutAngle(const ads_point p1, const ads_point p2)
{
    // The angle is taken in plan. atan2 answers between minus and plus half a turn, so negative
    // angles get a full turn added: straight down comes as -90 degrees and is returned as 270, in
    // radians.
    double a = std::atan2(p2[1] - p1[1], p2[0] - p1[0]);
    return a < 0.0 ? a + 2.0 * 3.14159265358979323846 : a;
}

ads_real acutDistance(const ads_point p1, const ads_point p2)
{
    return host::geom::lengthOf(p2[0] - p1[0], p2[1] - p1[1], p2[2] - p1[2]);
}

int acdbInters(const ads_point from1, const ads_point to1, const ads_point from2,
               const ads_point to2, int teston, ads_point result)
{
    // RTNONE says that there is no intersection, which is not an error; the result is then left
    // alone.
    auto x = segmentIntersection2d(toPoint(from1), toPoint(to1), toPoint(from2), toPoint(to2),
                                   teston != 0);
    if (!x)
        return RTNONE;
    fromPoint(*x, result);
    return RTNORM;
}

// --- system variables ---------------------------------------------------------------------------

host::db::ObjectId acedGetCurViewportObjectId()
{
    host::db::Database* db = host::db::workingDatabase();
    return db ? host::db::currentViewport(*db) : host::db::ObjectId();
}

// The kind of the stored value decides the type of the node. The node belongs to the caller and is
// filled in place; whatever it held is overwritten, not released.
int acedGetVar(const char* name, resbuf* result)
{
    if (!name || !result)
        return RTERROR;
    SysVars& vars = editor().sysVars();
    auto value = vars.get(name);
    if (!value)
        return RTERROR;
    if (const int* i = std::get_if<int>(&*value)) {
        result->restype = host::db::RTSHORT;
        result->resval.rint = static_cast<short>(*i);
    } else if (const double* d = std::get_if<double>(&*value)) {
        result->restype = host::db::RTREAL;
        result->resval.rreal = *d;
    } else if (const std::string* s = std::get_if<std::string>(&*value)) {
        result->restype = host::db::RTSTR;
        // The text is a copy of its own, made with malloc, and goes to the caller with the node.
        result->resval.rstring = dupText(*s);
    } else {
        const Point3d& p = std::get<Point3d>(*value);
        // The name was found just above, so its definition is used without a test. A 2D variable
        // differs in the type code; all three numbers are copied.
        result->restype = vars.definition(name)->twoD ? host::db::RTPOINT : host::db::RT3DPOINT;
        fromPoint(p, result->resval.rpoint);
    }
    return RTNORM;
}

int acedSetVar(const char* name, const resbuf* value)
{
    if (!name || !value)
        return RTERROR;
    // The node is turned into the variable's value type, with short and long integers both as int.
    // Whether that suits the variable is for set to say, whose message goes to the command line.
    SysVarValue v;
    switch (value->restype) {
    case host::db::RTSHORT:
        v = static_cast<int>(value->resval.rint);
        break;
    case host::db::RTLONG:
        v = static_cast<int>(value->resval.rlong);
        break;
    case host::db::RTREAL:
    case host::db::RTANG:
        v = value->resval.rreal;
        break;
    case host::db::RTSTR:
        v = std::string(value->resval.rstring ? value->resval.rstring : "");
        break;
    case host::db::RTPOINT:
        v = Point3d(value->resval.rpoint[0], value->resval.rpoint[1], 0.0);
        break;
    case host::db::RT3DPOINT:
        v = toPoint(value->resval.rpoint);
        break;
    default:
        return RTERROR;
    }
    tvx::Status st = editor().sysVars().set(name, v);
    if (!st) {
        editor().commandLine().printLine(st.error().message);
        return RTERROR;
    }
    return RTNORM;
}

// --- LISP ---------------------------------------------------------------------------------------

int acedDefun(const char* name, int code)
{
    // The function is recorded under the module that is current now, so the call fails when none
    // is.
    const host::app::LoadedModule* module = host::app::moduleManager().currentModule();
    if (!name || !module)
        return RTERROR;
    return editor().lispFunctions().define(name, code, module->handle) ? RTNORM : RTERROR;
}

int acedUndef(const char* name, int code)
{
    LispFunctions& lisp = editor().lispFunctions();
    const auto* def = name ? lisp.find(name) : nullptr;
    // The code must match as well as the name: a name defined anew with another code is not
    // removed by a call meant for the old one.
    if (!def || def->code != code)
        return RTERROR;
    return lisp.undefine(name) ? RTNORM : RTERROR;
}

int acedGetFunCode()
{
    return editor().lispFunctions().currentCode();
}

// Hands the arguments of the current call over as a new chain that the caller owns; null when
// there are none. Lists are laid flat between brackets: 5 and (1 2) become RTSHORT, RTLB, RTSHORT,
// RTSHORT, RTLE.
resbuf* acedGetArgs()
{
    resbuf* head = nullptr;
    resbuf** tail = &head;
    for (const LispAtom& a : editor().lispFunctions().args()) {
        resbuf* rb = nullptr;
        switch (a.kind) {
        case LispAtom::Kind::Nil:
            rb = host::db::acutNewRb(host::db::RTNIL);
            break;
        case LispAtom::Kind::T:
            rb = host::db::acutNewRb(host::db::RTT);
            break;
        case LispAtom::Kind::Int:
            // What fits into 16 bits goes as RTSHORT, the rest as RTLONG: 32767 is short, 40000
            // long. The caller has to expect both.
            if (a.integer >= -32768 && a.integer <= 32767) {
                rb = host::db::acutNewRb(host::db::RTSHORT);
                rb->resval.rint = static_cast<short>(a.integer);
            } else {
                rb = host::db::acutNewRb(host::db::RTLONG);
                rb->resval.rlong = static_cast<std::int32_t>(a.integer);
            }
            break;
        case LispAtom::Kind::Real:
            rb = host::db::acutNewRb(host::db::RTREAL);
            rb->resval.rreal = a.real;
            break;
        case LispAtom::Kind::String:
            rb = host::db::acutNewRb(host::db::RTSTR);
            rb->resval.rstring = dupText(a.text);
            break;
        case LispAtom::Kind::Point:
            rb = host::db::acutNewRb(host::db::RT3DPOINT);
            fromPoint(a.point, rb->resval.rpoint);
            break;
        case LispAtom::Kind::ListBegin:
            rb = host::db::acutNewRb(host::db::RTLB);
            break;
        case LispAtom::Kind::ListEnd:
            rb = host::db::acutNewRb(host::db::RTLE);
            break;
        }
        *tail = rb;
        // The node is used without a test, so a new kind of atom needs a case above that makes
        // one.
        tail = &rb->rbnext;
    }
    return head;
}

int acedRetInt(int value)
{
    editor().lispFunctions().setResult({LispAtom::ofInt(value)});
    return RTNORM;
}

int acedRetReal(ads_real value)
{
    editor().lispFunctions().setResult({LispAtom::ofReal(value)});
    return RTNORM;
}

int acedRetStr(const char* value)
{
    editor().lispFunctions().setResult({LispAtom::ofString(value ? value : "")});
    return RTNORM;
}

int acedRetPoint(const ads_point value)
{
    editor().lispFunctions().setResult({LispAtom::ofPoint(toPoint(value))});
    return RTNORM;
}

int acedRetNil()
{
    // Nil is set as a result without atoms. acedRetVoid sets the same, so the two cannot be told
    // apart afterwards.
    editor().lispFunctions().setResult({});
    return RTNORM;
}

int acedRetT()
{
    editor().lispFunctions().setResult({LispAtom::t()});
    return RTNORM;
}

int acedRetVoid()
{
    editor().lispFunctions().setResult({});
    return RTNORM;
}

// Collects the atoms first and sets the result at the end, so a chain with an unknown type returns
// RTERROR and leaves the earlier result in place. A null chain gives an empty pair of brackets.
int acedRetList(const resbuf* list)
{
    LispList out;
    for (const resbuf* rb = list; rb; rb = rb->rbnext) {
        switch (rb->restype) {
        case host::db::RTSHORT:
            out.push_back(LispAtom::ofInt(rb->resval.rint));
            break;
        case host::db::RTLONG:
            out.push_back(LispAtom::ofInt(rb->resval.rlong));
            break;
        case host::db::RTREAL:
            out.push_back(LispAtom::ofReal(rb->resval.rreal));
            break;
        case host::db::RTSTR:
            out.push_back(LispAtom::ofString(rb->resval.rstring ? rb->resval.rstring : ""));
            break;
        case host::db::RTPOINT:
            out.push_back(
                LispAtom::ofPoint(Point3d(rb->resval.rpoint[0], rb->resval.rpoint[1], 0.0)));
            break;
        case host::db::RT3DPOINT:
            out.push_back(LispAtom::ofPoint(toPoint(rb->resval.rpoint)));
            break;
        case host::db::RTNIL:
            out.push_back(LispAtom::nil());
            break;
        case host::db::RTT:
            out.push_back(LispAtom::t());
            break;
        case host::db::RTLB:
            out.push_back(LispAtom::of(LispAtom::Kind::ListBegin));
            break;
        case host::db::RTLE:
            out.push_back(LispAtom::of(LispAtom::Kind::ListEnd));
            break;
        default:
            return RTERROR;
        }
    }
    // A list result prints in brackets.
    out.insert(out.begin(), LispAtom::of(LispAtom::Kind::ListBegin));
    out.push_back(LispAtom::of(LispAtom::Kind::ListEnd));
    editor().lispFunctions().setResult(std::move(out));
    return RTNORM;
}

// --- temporary graphics -------------------------------------------------------------------------

int acedGrDraw(const ads_point from, const ads_point to, int color, int highlight)
{
    // The vector is kept with the coordinates as given and stays until acedRedraw clears the whole
    // screen.
    temporaryGraphics().push_back(TempVector{toPoint(from), toPoint(to), color, highlight != 0});
    return RTNORM;
}

int acedGrText(int box, const char* text, int /*highlight*/)
{
    if (!text)
        return RTERROR;
    // Text for any other box is accepted and dropped, with RTNORM all the same.
    if (box == -2)
        statusAreaText() = text;
    return RTNORM;
}

int acedRedraw(const ads_name entity, int mode)
{
    // Every call is logged, also one for a single entity, which has no further effect here.
    redrawLog().push_back(mode);
    // A redraw of the whole screen clears what was drawn temporarily.
    if (!entity && (mode == 0 || mode == 1))
        temporaryGraphics().clear();
    return RTNORM;
}

} // namespace host::editor
