// CEwKonstruktion: the frame construction of a corner wall: the triangle's corners, angles and
// sides, the modules standing at each side, the module checks with the user, and the rails,
// verticals, horizontals, stiffeners and brackets computed step by step in drawing coordinates.
#pragma once

#include "bathsuite/construction/CIwBlocker.h"
#include "bathsuite/construction/CIwKonstruktion.h"

#include "platform/host/geom/Point3d.h"
#include "platform/host/geom/Vector3d.h"

#include <array>
#include <memory>
#include <vector>

namespace bathsuite::walls {
class CEcke;
}

namespace bathsuite::construction {

using BracketList = std::vector<std::unique_ptr<CIwKonsWinkel>>;

// The stiffening levels of a corner frame (absolute heights) for a wall top and storey
// elevation; `withTop` adds the level just under the top cladding.
std::vector<double> stiffeningLevels(double top, double elevation, bool withTop, double clad);

class CEwKonstruktion : public CIwKonstruktion {
public:
    explicit CEwKonstruktion(walls::CInstwand* wall);
    ~CEwKonstruktion() override;

    double getWeight() override;
    walls::CInstwand* getInstwand() override;
    bool isSimpleForm() override;
    void init(bool interactive) override;
    // Holds the modules of every side against the frame's rules with the user: false after a
    // module was moved in the drawing (initialise again), true when the rest are accepted.
    bool checkModules() override;
    bool calculate() override;
    void insert() override;

    // The side stands against nothing (its connection value is 0) and gets cladding.
    bool isSideFree(int side) const;
    // How far the side's rails stop short of its start (end 0) or end (end 1) corner.
    double getEndOffset(int side, int end) const;
    bool hasRoomForProfiles(int side) const;
    // The highest top (+20) of the side's modules that want a holding rail; a module of that kind
    // lower than 800 sets the spacing to 435. False when there is none.
    bool getBlockerTop(int side, double& top, double* spacing) const;
    // The checks of one side's modules; false when one was moved.
    bool checkSideModules(const host::geom::Point3d& origin, const host::geom::Vector3d& direction,
                          double from, double to, double maxTop, int side);

    static CIwKonsProfil* firstProfile(const ProfileList& list);
    static CIwKonsProfil* lastProfile(const ProfileList& list);
    static CIwBlocker* neighbourBlocker(std::vector<CIwBlocker>& blockers, int index,
                                        int direction);
    // The corner a side starts at: 2, 0, 1 for sides 0, 1, 2; -1 for any other.
    static int getSideStartCorner(int side);

    // The frame steps in their order.
    void calcFloor();
    void calcRoof();
    void calcSides();
    void calcElementProfiles();
    void calcIntermediateProfiles();
    void calcAussteifungTyp1();
    void calcAussteifungTyp2();
    void fillIntermediateVerticals(ProfileList& list, int side, double from, double to);
    void makeVProf(ProfileList& list, int side, bool mirrored, double position, int kind);
    void makeZwHProfile(ProfileList& list, int side, CIwKonsProfil* first, CIwKonsProfil* second,
                        double bottom, double top, double spacing);

    walls::CEcke* m_ecke = nullptr;
    std::array<host::geom::Point3d, 3> m_floorPt{};
    std::array<host::geom::Point3d, 3> m_topPt{};
    std::array<double, 3> m_angle{};
    std::array<host::geom::Vector3d, 3> m_sideDir{};
    std::array<host::geom::Vector3d, 3> m_sideNormal{};
    double m_storeyElevation = 0.0;
    std::array<std::vector<CIwBlocker>, 3> m_modules;
    std::array<ProfileList, 3> m_floor;
    std::array<ProfileList, 3> m_roof;
    BracketList m_winkel;
    std::array<std::unique_ptr<CIwKonsProfil>, 3> m_startProf;
    std::array<std::unique_ptr<CIwKonsProfil>, 3> m_endProf;
    std::array<ProfileList, 3> m_vProfs;
    std::array<ProfileList, 3> m_zwHProfs;
    ProfileList m_stiffeners1;
    ProfileList m_stiffeners2;
    ProfileList m_extraProfs;
    // The fifteen profile lists above: per side its floor, roof, verticals and horizontals, then
    // the two stiffener lists and the further members.
    std::vector<ProfileList*> m_profileArrays;

private:
    // Values of the wall the steps read.
    double clad() const;
    bool storeyHigh() const;
    bool isType5() const;
    bool isConnected(int side) const;
    host::geom::Point3d sideStart(int side, bool top = false) const;
    host::geom::Point3d sideEnd(int side, bool top = false) const;
    double sideLength(int side) const;
    void readModules();
    // A strut of the first stiffening kind from the front point F into the triangle at height z;
    // null when it would be 65 mm or shorter. `onP1Side` tells on which side of the height's
    // foot it stands.
    std::unique_ptr<CIwKonsProfil> frontStrut(const host::geom::Point3d& front, double z,
                                              bool onP1Side) const;
    // The two connectors of a front strut made with frontStrut.
    void addStrutConnectors(CIwKonsProfil& strut, bool onP1Side) const;
};

} // namespace bathsuite::construction
