// CIwKonstruktion: the frame construction of one installation wall: the factory that drives a
// construction through initialisation, module checks, calculation and insertion, the erasing of a
// wall's previous frame, the insertion of one element and the bookkeeping of added profiles.
#pragma once

#include "bathsuite/construction/CIwKonsGeo.h"

#include "platform/host/db/ObjectId.h"
#include "platform/host/geom/Matrix3d.h"
#include "platform/host/geom/Vector3d.h"
#include "platform/mfc/CString.h"

#include <array>
#include <memory>
#include <utility>
#include <vector>

namespace bathsuite::walls {
class CInstwand;
}

namespace bathsuite::construction {

class CVwKonstruktion;

using ProfileList = std::vector<std::unique_ptr<CIwKonsProfil>>;

// How often the factory initialises a wall again after its module check changed something, before
// it gives the wall up: a check whose changes never settle must not hold the user forever.
inline constexpr int kMaxModuleCheckRounds = 20;

// The largest measure, in millimetres, of a wall whose frame is built: its length, heights,
// depth and cladding, its openings and its floor build-up. The frame's rows, verticals and
// connectors are counted from these measures over fixed spacings; a wall read from a drawing
// may claim any size, and one of a hundred metres already lies far beyond any room.
inline constexpr double kMaxFrameMeasure = 100000.0;

// Why the wall's frame is not built: the first measure that is no number or lies beyond
// kMaxFrameMeasure either way, named with its value and the limit. Empty when every measure
// is within.
CString frameSizeRefusal(walls::CInstwand& wall, double floorBuildUp);

class CIwKonstruktion {
public:
    virtual ~CIwKonstruktion();
    CIwKonstruktion(const CIwKonstruktion&) = delete;
    CIwKonstruktion& operator=(const CIwKonstruktion&) = delete;

    // The frame and modules, kg.
    virtual double getWeight() = 0;
    virtual walls::CInstwand* getInstwand() = 0;
    virtual bool isSimpleForm() = 0;
    // Reads the wall; interactively it first erases the wall's previous frame.
    virtual void init(bool interactive);
    // True when the modules can be built as they stand; false when something changed and the
    // construction must be initialised again.
    virtual bool checkModules() = 0;
    virtual bool calculate() = 0;
    virtual void insert() = 0;

    // The construction of the wall, run through its fixed sequence (interactively with checks
    // and insertion); null for a wall of no known kind, or (with a message) when its modules
    // never settle.
    // Null too, with a message and before anything changes, for a wall with a measure beyond
    // kMaxFrameMeasure (`frameSizeRefusal`).
    static std::unique_ptr<CIwKonstruktion> create(walls::CInstwand* wall, bool interactive);
    // The fixed sequence on a construction: init, (checkModules, init)* when interactive,
    // calculate, and insert when interactive. False (with a message, nothing calculated) when
    // the module check does not settle: its corrections bring the modules back to where an
    // earlier round had them, or it has not settled after kMaxModuleCheckRounds repeats. Then
    // every module it moved goes back to where it stood, and the walls hear of it
    // (`walls::frameModulesUnsettled`).
    static bool run(CIwKonstruktion& construction, bool interactive);

    // Transforms the element to the drawing, inserts it with the wall's link data and brings it
    // back; `id` gets the reference's id, null for a null element.
    void insertElement(host::db::ObjectId& id, CIwKonsGeo* element);
    CVwKonstruktion* asVwKonstruktion();
    bool isVorfertigung() const { return m_prefabricated; }
    // The construction keeps the wall it was built for alive (a wall built from an entity).
    void adoptWall(std::unique_ptr<walls::CInstwand> wall);

    host::geom::Matrix3d m_toWall;
    host::geom::Matrix3d m_toWorld;
    double m_floorBuildUp = 0.0;
    bool m_prefabricated = false;

protected:
    CIwKonstruktion() = default;
    // Erases the block references of frame elements that are linked to the wall.
    void eraseOldFrame();
    // A module check's correction: moves the module (with `withGroup` the members of its groups
    // too) and notes the move, so that corrections that never settle can be taken back.
    void moveModule(host::db::ObjectId module, const host::geom::Vector3d& offset,
                    bool withGroup) const;

private:
    struct ModuleMove {
        host::db::ObjectId module;
        host::geom::Vector3d offset;
        bool withGroup = false;
    };
    // Where the check's moves have taken the modules so far: each moved module with the sum of
    // its moves, rounded to a hundredth of a millimetre.
    std::vector<std::pair<host::db::ObjectId, std::array<long long, 3>>> moduleArrangement() const;
    void undoModuleMoves();

    std::unique_ptr<walls::CInstwand> m_ownedWall;
    mutable std::vector<ModuleMove> m_moduleMoves;
};

// Appends the profile to the list, noting the step that made it in its origin (nothing for a
// null profile).
void addProfile(std::unique_ptr<CIwKonsProfil> profile, ProfileList& list, const char* routine,
                int line);

// The construction of the wall an entity belongs to; it owns that wall. Null when the entity
// belongs to no wall.
std::unique_ptr<CIwKonstruktion> getKonstruktionOfEntity(host::db::ObjectId entity,
                                                         bool interactive);
// Builds the frame of the wall an entity belongs to; interactively the frame is replaced.
void constructWallOfEntity(host::db::ObjectId entity, bool interactive);

// The command BP_Construct: picks a wall and replaces its frame; the weight goes to the command
// line.
void constructCommand();

} // namespace bathsuite::construction
