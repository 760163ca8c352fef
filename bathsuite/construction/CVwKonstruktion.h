// CVwKonstruktion: the frame construction of a pre-wall: its data and record lists, the reading
// of the wall with its openings, modules and neighbours, the order of the calculation steps, the
// insertion and weight of the frame and the queries its steps ask.
#pragma once

#include "bathsuite/construction/CIwBlocker.h"
#include "bathsuite/construction/CIwKonstruktion.h"

#include "platform/host/db/ObjectId.h"
#include "platform/host/geom/Point3d.h"

#include <array>
#include <map>
#include <memory>
#include <vector>

namespace bathsuite::walls {
class CVorwand;
}

namespace bathsuite::construction {

class CVwKonstruktion : public CIwKonstruktion {
public:
    explicit CVwKonstruktion(walls::CInstwand* wall);
    ~CVwKonstruktion() override;

    double getWeight() override;
    walls::CInstwand* getInstwand() override;
    bool isSimpleForm() override { return true; }
    void init(bool interactive) override;
    // Holds the modules against the frame's rules with the user: false after a module was moved
    // in the drawing (initialise again), true when the remaining modules are accepted (some may
    // have been left out).
    bool checkModules() override;
    bool calculate() override;
    void insert() override;

    void addParallelverbinder(std::unique_ptr<CIwKonsDoubleConnector> connector, int line);
    void addWinkel(std::unique_ptr<CIwKonsWinkel> bracket, int line);

    bool needsLeftEndProfile() const;
    bool needsRightEndProfile() const;
    // 0 the left end, 1 the right end; any other false.
    bool needsEndProfile(int end) const;
    // A frame module of the product line; mode 1 also wants the article to end in '1' or '3'.
    static bool isFrameModuleArticle(const CString& article, int mode, int montaroMode);
    bool isFrameModuleArticle(const CString& article, int mode) const;
    bool isTopBoundAt(double x) const;

    // The first module of the side around x (1 mm tolerance) that carries no holding rail and is
    // not the excluded one.
    CIwBlocker* findModuleAt(int side, double x, const CIwBlocker* excluded);
    CIwBlocker* findModuleNear(const host::geom::Point3d& point, double tolerance);
    CIwBlocker* findOpeningAt(const host::geom::Point3d& point);
    // Moves a stiffener position off the front verticals near the ends; false when the position
    // is out of range or collides with a module at the top.
    bool shiftOffVProfs(const host::geom::Point3d& point, double& x, bool towardsLeft, double lo,
                        double hi);
    bool fitStiffenerPosition(const host::geom::Point3d& point, double& x, double shift);

    // How far a rail on the side (0 front, 1 back) stops short of the wall end (0 start, 1 end),
    // mm along the wall; mode 1 for the front roof rail of a wall of type 0 or 3, 0 for the front
    // floor rail, -1 for all others.
    double floorEndOffset(int side, int end, int mode) const;
    // The height of the underside of the top rail at x and the rail's slope there (0 where the
    // top is level); z is left alone for a side other than 0 or 1 and for walls without roof.
    void roofRailHeightAt(double x, int side, double& z, double& angle) const;
    // One vertical with its end connectors, cut around openings in the Stavik line. End code 1
    // puts it left of x (facing +x), 0 right of x (facing -x). A start override above the
    // smallest positive double replaces the start height. Null when a vertical already stands
    // within 1 mm.
    CIwKonsProfil* makeVProf(ProfileList& list, int side, int endCode, double x, int kind,
                             double startOverride);
    // Fills the stretch from `from` to `to` with verticals no further apart than `maxSpacing`,
    // keeping clear of modules.
    void distributeVProfs(ProfileList& list, int side, double from, double to, double maxSpacing);
    // The intermediate horizontal rails of the bay between the verticals a and b (Montaro).
    void makeZwHProfile(ProfileList& list, int side, CIwKonsProfil* a, CIwKonsProfil* b,
                        bool lastBay, double zB, double zT, double spacing);

    // A cross profile from the front plane towards the back at x and height z, facing `side`;
    // with the back clearance (when checked) it stops before the back face and is connected
    // there, the end variant connecting it from above.
    std::unique_ptr<CIwKonsProfil> makeCrossProfile(double x, double z,
                                                    const host::geom::Vector3d& side,
                                                    bool endVariant, bool checkBack);
    // The stiffener across the floor at a wall end (0 left, 1 right); null without a floor rail
    // or end profile there. A shallow pre-assembled wall also files a second one (m_zwaPending).
    std::unique_ptr<CIwKonsProfil> makeZwaFloorSideProf(int end);
    // The stiffener under the top at a wall end; a pre-assembled wall of small inner depth files
    // its profiles itself and gets null.
    std::unique_ptr<CIwKonsProfil> makeZwaRoofSideProf(int end);
    // The cross profiles above and below a vertical profile, into the list.
    void makeZwasOnVProfs(ProfileList& target, CIwKonsProfil* vertical);
    // A rail just above, or just below the top of, another wall standing against a face (side 0
    // front, 1 back); end code -1 at this wall's start, 1 at its end, 0 between. Null where the
    // rail would be too short or the other wall's end is not square.
    std::unique_ptr<CIwKonsProfil> makeRailOverConnectingWall(const CIwBlocker& wall, int side,
                                                              int endCode);
    std::unique_ptr<CIwKonsProfil> makeRailUnderConnectingWallTop(const CIwBlocker& wall, int side,
                                                                  int endCode);

    // The later calculation steps, open so that each can be run on lists set up by hand.
    void calcConnectingWallProfiles();
    void calcZwAussteifung();
    void calcVorfertigung();
    void calcSondermassnahmen();
    void trimAtAdjoiningWalls();

    walls::CVorwand* m_vorwand = nullptr;
    std::array<host::geom::Point3d, 4> m_bottom{};
    std::array<host::geom::Point3d, 8> m_top{};
    double m_startOffset = 0.0;
    double m_endOffset = 0.0;
    double m_innerDepth = 0.0;
    double m_halfInnerDepth = 0.0;
    double m_distMassiv = 0.0;
    double m_distBoden = 0.0;
    double m_distInstwand = 0.0;
    int m_barrierefrei = 0;
    int m_sondermassnahme = 0;
    std::vector<CIwBlocker> m_openings;
    std::array<std::vector<CIwBlocker>, 2> m_elements;
    std::map<host::db::ObjectId, host::db::ObjectId> m_idMap;
    std::array<std::unique_ptr<CIwBlocker>, 4> m_faceWalls;
    std::unique_ptr<CIwBlocker> m_startNeighbour;
    std::unique_ptr<CIwBlocker> m_endNeighbour;
    std::unique_ptr<CIwBlocker> m_startUnlinked;
    std::unique_ptr<CIwBlocker> m_endUnlinked;
    std::vector<CIwBlocker> m_frontWalls;
    std::vector<CIwBlocker> m_backWalls;
    std::array<std::array<ProfileList, 2>, 2> m_rails;
    std::array<std::array<std::unique_ptr<CIwKonsProfil>, 2>, 2> m_endProfiles;
    std::array<ProfileList, 2> m_vProfs;
    std::array<ProfileList, 2> m_zwHProfs;
    std::array<ProfileList, 2> m_elementHProfs;
    std::array<std::array<ProfileList, 2>, 2> m_openingFill;
    std::array<ProfileList, 2> m_openingBack;
    std::array<ProfileList, 2> m_openingBackRail;
    std::array<std::unique_ptr<CIwKonsProfil>, 2> m_zwaFloorSide;
    ProfileList m_zwaOnVProfs;
    ProfileList m_zwaRoofSide;
    std::array<ProfileList, 2> m_zwaEnds;
    ProfileList m_zwaProfs;
    ProfileList m_zwProfs;
    std::vector<std::unique_ptr<CIwKonsDoubleConnector>> m_doubleConnectors;
    std::vector<std::unique_ptr<CIwKonsWinkel>> m_winkel;
    CIwKonsProfil* m_zwaPending = nullptr;
    // The profile lists in the order insertion and weight walk them.
    std::vector<ProfileList*> m_profileArrays;

private:
    void readCorners();
    void readOpenings();
    void readModules();
    void readNeighbours();
    // A record of another wall's end that touches this wall; null when it touches by neither.
    std::unique_ptr<CIwBlocker> wallEndRecord(const walls::CVorwand& other, int row) const;
    // The elements in insertion order, null ones included.
    template <typename Visit> void forEachElement(Visit visit);

    // The axis of the front plane's rails and of the back plane's rails.
    double frontAxisY() const;
    double backAxisY() const;
    // The floor offset of rails and verticals: a pre-assembled wall keeps a gap to the floor.
    double floorOffset() const;
    // How far the roof rail of a top segment lies below the top line.
    double topOffset(int segment) const;
    // Cuts openings out of a rail, each from the piece left by the previous cut: every opening,
    // or those reaching the floor (minTop -DBL_MAX), or those whose top reaches minTop.
    void cutOpeningsFromRail(ProfileList& list, CIwKonsProfil* rail, bool everyOpening,
                             double minTop, const char* routine, int line);
    // The floor rail of a side between the end offsets, cut at the openings.
    void layFloorRail(int side, double e0, double e1, const char* routine);
    void addBackRoofConnectors(CIwKonsProfil& rail, double r0, double r1);
    std::unique_ptr<CIwKonsConnector> topConnector(const CIwKonsProfil& profile, int endCode,
                                                   double angle, bool montaro) const;
    CIwKonsProfil* makeOneZwHRail(ProfileList& list, int side, CIwKonsProfil* a, CIwKonsProfil* b,
                                  bool lastBay, const host::geom::Point3d& s,
                                  const host::geom::Point3d& e, double z, double angleA,
                                  double angleB, const char* routine);
    static bool isZeroDepth(const CIwBlocker& opening);
    // Fits the holding profiles of the modules in the bay from x0 to x1 to its rails.
    void fitHoldingProfiles(int side, CIwKonsProfil* a, const std::vector<CIwKonsProfil*>& rails,
                            double x0, double x1, double angleA, double angleB);
    // The band's lower bound for a module standing above another one in the bay.
    double lowerBandBelow(int side, const CIwBlocker& m, const std::vector<CIwKonsProfil*>& rails,
                          double lo, double hi);
    // Tells the user when a sloped connector at a holding profile's top lies too close to the
    // wall's end profile on that side.
    void warnIfTooCloseToEnd(int side, int k, const host::geom::Point3d& at) const;
    // Lintel and sill of an opening on the front (0) or the back of a partition wall (1).
    void frameOpeningStavik(const CIwBlocker& opening, int side);

    // Module checks: a marker at the module, moves along the wall (always with its group) and
    // up or down.
    void markModule(const CIwBlocker& record, int side) const;
    void moveAlongWall(const CIwBlocker& record, double distance) const;
    void moveUp(const CIwBlocker& record, double distance, bool withGroup) const;
    // The rules for the frame elements of the Montaro system on one side; false after a move.
    bool checkMontaroElements(int side, std::size_t startCount);

    // A "Winkel2" bracket of the stiffeners.
    void addBracket2(const host::geom::Point3d& at, const host::geom::Vector3d& direction,
                     const host::geom::Vector3d& normal, int line);
    // Where a cross profile ends at the back: before the back cladding of a partition wall,
    // 40 mm before the back face with the back clearance, else at the back face.
    double crossBackY(bool back) const;
    // The span of a rail along a connecting wall on a face, and its axis height.
    bool connectingRailSpan(const CIwBlocker& wall, int side, int endCode, double& xs, double& xe,
                            double& y) const;
    // Intermediate stiffening, by product line.
    void stiffenEndsStavik(const std::array<CIwKonsProfil*, 2>& floorExtra,
                           const std::array<CIwKonsProfil*, 2>& roofExtra, double& lastSpacing);
    void stiffenEndsMontaro(const std::array<bool, 2>& marked);
    // The levels along the wall; false when the wall takes no back stiffening (top stiffening
    // is then left out too).
    bool stiffenLevelsStavik(double spacing, double lastSpacing, bool backFlag);
    void stiffenRailsAndModulesMontaro();
    void stiffenModulesMontaro(int side);
    void stiffenTop();
    // A parallel connector of the stiffening: clamp offset and distance on the two frame planes
    // unless given.
    void addStiffeningConnector(const host::geom::Point3d& at,
                                const host::geom::Vector3d& direction,
                                const host::geom::Vector3d& normal, int line,
                                double clampOffset = -1.0, double distance = -1.0);

    // The calculation steps in their fixed order.
    void calcFrontFloor();
    void calcBackFloor();
    void calcRoofs();
    void calcEndProfiles();
    void calcOpeningProfiles();
    void calcElementProfiles();
    void calcInsides();
};

// Attaches a straight connector to the profile.
void attachConnector(CIwKonsProfil& profile, int line, const host::geom::Point3d& at,
                     const host::geom::Vector3d& direction, const host::geom::Vector3d& normal);
// Lays the profile anew from one point to another, keeping its normal.
void relayProfile(CIwKonsProfil& profile, const host::geom::Point3d& from,
                  const host::geom::Point3d& to);

// The holding flags of a module record from the five speciality values; a back module sees its
// left and right from the back.
int holdingProfileBits(const std::array<bool, 5>& values, bool backModule);

} // namespace bathsuite::construction
