// The "#grip" directive of command scripts.
#include "platform/buildrec/GripDirective.h"

#include "platform/buildrec/tvxDbBaseObject.h"
#include "platform/buildrec/tvxDbContourArea.h"
#include "platform/host/db/Ads.h"
#include "platform/host/db/Database.h"
#include "platform/host/editor/AcEd.h"
#include "platform/host/editor/CommandUndo.h"
#include "platform/host/editor/Editor.h"
#include "platform/win/WinInput.h"

#include <cctype>
#include <cstdio>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace buildrec {
namespace {

using host::db::ObjectId;
using host::geom::Point3d;

// Splits at white space; runs of it, or blanks at either end, give no empty words.
std::vector<std::string> words(std::string_view text)
{
    std::istringstream in{std::string(text)};
    std::vector<std::string> out;
    for (std::string word; in >> word;)
        out.push_back(word);
    return out;
}

// Only `a` is put into lower case, so `b` must be given in lower case already.
bool sameLetters(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != b[i])
            return false;
    return true;
}

// Code 2 stands for arguments that cannot be understood and 3 for a point where no object or grip
// is found; a refused drag passes on the provider's own status.
tvx::Status bad(int code, const std::string& why)
{
    return tvx::Status::failure(code, "#grip " + why);
}

// The class whose grip providers answer for the entity.
const char* gripClassOf(ObjectId id)
{
    // Opening the entity as a class serves as the test of its type. Null for anything else, which
    // getGripPoints answers with eNotApplicable, so the entity is passed over.
    if (tvxDbContourArea().open(id))
        return tvxDbContourArea::kClassName;
    if (tvxDbMarkerArea().open(id))
        return tvxDbMarkerArea::kClassName;
    return nullptr;
}

// The grip together with the entity and class it came from, all of which the move needs once the
// search is over.
struct Candidate {
    ObjectId entity;
    const char* className = nullptr;
    tvxGripData grip;
};

// Notes whether the drawing changed while the grip was dragged.
struct ChangeWatch : host::db::DatabaseReactor {
    // Set by an object appended, modified or erased anywhere in the database, not just by the
    // dragged one, and not reset.
    bool changed = false;
    void objectAppended(const host::db::Database&, const host::db::DbObject&) override
    {
        changed = true;
    }
    void objectModified(const host::db::Database&, const host::db::DbObject&) override
    {
        changed = true;
    }
    void objectErased(const host::db::Database&, const host::db::DbObject&, bool) override
    {
        changed = true;
    }
};

// Gives x and y only, with the six significant digits of %g: 1234567 shows as 1.23457e+06.
std::string pointText(const Point3d& p)
{
    char text[96];
    std::snprintf(text, sizeof text, "%g,%g", p.x, p.y);
    return text;
}

} // namespace

// Reads the arguments, finds the nearest grip among the objects at the first point, then drags it
// with the key state and undo step set up around the move. Nothing is changed before a grip has
// been found.
tvx::Status gripFromScript(std::string_view rest)
{
    using namespace host::editor;
    std::vector<std::string> parts = words(rest);
    bool ctrl = false;
    if (parts.size() == 3) {
        if (!sameLetters(parts[2], "ctrl"))
            return bad(2, "takes only \"ctrl\" after the two points, not \"" + parts[2] + "\"");
        ctrl = true;
        parts.pop_back();
    }
    if (parts.size() != 2)
        return bad(2, "needs the grip's point and the point to drag it to (\"x,y x,y [ctrl]\")");
    const auto pick = Editor::parsePoint(parts[0]);
    const auto target = Editor::parsePoint(parts[1]);
    if (!pick || !target)
        return bad(2, "has a point it cannot read");

    const double at[3] = {pick->x, pick->y, pick->z};
    host::db::ads_name set{0, 0};
    if (acedSSGet(nullptr, at, nullptr, nullptr, set) != RTNORM)
        return bad(3, "finds no object at " + parts[0]);
    int length = 0;
    acedSSLength(set, &length);
    std::optional<Candidate> best;
    double bestDistance = std::numeric_limits<double>::infinity();
    // Kept for the error message only: the status of the last entity asked, or eNotApplicable when
    // none was. Status 0 there means that a provider answered but gave no grips.
    int lastStatus = tvxDbBaseObject::eNotApplicable;
    for (int i = 0; i < length; ++i) {
        host::db::ads_name name{0, 0};
        ObjectId entity;
        if (acedSSName(set, i, name) != RTNORM || host::db::acdbGetObjectId(entity, name) != 0)
            continue;
        const char* className = gripClassOf(entity);
        std::vector<tvxGripData> grips;
        lastStatus = tvxDbBaseObject::getGripPoints(className, entity, grips);
        if (lastStatus != tvxDbBaseObject::eOk)
            continue;
        for (const tvxGripData& grip : grips) {
            // The grip takes the height of the picked point, so the distance is measured in plan:
            // a grip at 3,4 and height 10 is 5 away from a pick at 0,0, whatever the heights.
            const Point3d flat(grip.point.x, grip.point.y, pick->z);
            const double distance = flat.distanceTo(*pick);
            // At equal distance the grip found first stays.
            if (distance < bestDistance) {
                bestDistance = distance;
                best = Candidate{entity, className, grip};
            }
        }
    }
    // Freed before the result is looked at, so the returns below need not do it.
    acedSSFree(set);
    if (!best)
        return bad(3, "finds no grips at " + parts[0] + " (status " + std::to_string(lastStatus) +
                          ")");

    CommandLine& line = editor().commandLine();
    line.printLine("Grip \"" + std::string(best->grip.tooltipText().GetString()) + "\" at " +
                   pointText(best->grip.point) + (ctrl ? " with Ctrl" : ""));
    host::db::Database* db = host::db::workingDatabase();
    ChangeWatch watch;
    // The watch lives on this function's stack, so it has to be removed again before any return
    // below.
    if (db)
        db->addReactor(&watch);
    // The key state is noted, set to what the script asks for and put back after the move. Without
    // "ctrl" the key counts as up during the drag even if it was down before.
    const bool ctrlWasDown = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
    win::setKeyDown(VK_CONTROL, ctrl);
    commandUndo().beginCommand();
    // The offset runs from the grip, not from the picked point, so that the grip itself lands on
    // the target: with the grip at 10,0, the pick at 9,0 and the target at 20,0 it is 10, not 11.
    std::vector<tvxGripData> hot{best->grip};
    const int status = tvxDbBaseObject::moveGripPointsAt(best->className, best->entity, hot,
                                                         *target - best->grip.point);
    // Ends the undo step before the status is looked at, so a refused drag does not leave it open.
    commandUndo().endCommand();
    win::setKeyDown(VK_CONTROL, ctrlWasDown);
    if (db)
        db->removeReactor(&watch);
    if (status != tvxDbBaseObject::eOk)
        return bad(status, "was refused with status " + std::to_string(status));
    // The provider reported eOk, yet no object changed. This is told to the user but counts as
    // success.
    if (!watch.changed) {
        line.printLine("Grip not moved: the object refuses the point " + parts[1]);
        return tvx::success();
    }
    line.printLine("Grip moved to " + pointText(*target));
    return tvx::success();
}

namespace {

// The directive is there while the library is loaded. The editor is made before the
// registration, so it is still there when the registration ends.
struct GripDirectiveRegistration {
    GripDirectiveRegistration()
    {
        host::editor::editor().commandLine().registerDirective("grip", &gripFromScript);
    }
    ~GripDirectiveRegistration()
    {
        host::editor::editor().commandLine().unregisterDirective("grip");
    }
};

// Runs when the library is loaded. The static object registers the directive through its
// constructor, and its destructor takes it away again at the end.
__attribute__((constructor)) void registerGripDirective()
{
    static GripDirectiveRegistration registration;
}

} // namespace

} // namespace buildrec
