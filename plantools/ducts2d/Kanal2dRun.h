// The state of the 2D duct tools: the run record of one duct command with its element routines,
// the run end kept in the drawing, and the connection data another application keeps on objects.
#pragma once

#include "platform/cadkitdb/RESBUFCLASS.h"
#include "platform/cadkitdb/TarvexVarsContainer.h"
#include "platform/host/db/Ads.h"
#include "platform/host/db/ObjectId.h"
#include "platform/host/geom/Point3d.h"
#include "platform/mfc/CString.h"

#include <array>
#include <string>
#include <vector>

namespace Kanal2d {

// The coordinate every axis of a point that is not set holds.
inline constexpr double kUnsetCoordinate = 1.7976931348623157e308;
inline constexpr const char* kDrawingStateKey = "KANAL2D_DRAWING";

inline host::geom::Point3d unsetPoint()
{
    return {kUnsetCoordinate, kUnsetCoordinate, kUnsetCoordinate};
}
inline bool isSetPoint(const host::geom::Point3d& p)
{
    return !(p.x == kUnsetCoordinate && p.y == kUnsetCoordinate && p.z == kUnsetCoordinate);
}

// Where the last duct run ended, its direction, the corners of the arrow shown there and the
// trade and medium it was drawn in; kept under KANAL2D_DRAWING (save type 0).
struct tDrawing : public TarvexVarsContainer {
    tDrawing();
    ~tDrawing() override = default;

    host::geom::Point3d lastPoint; // current user coordinates; unset: no run end stored
    double heading = 0.0;          // radians
    int active = 0;                // 1 while the arrow is on the screen
    std::array<host::geom::Point3d, 4> marker{};
    CString tradeKey;
    CString mediumKey;

    void reset();
    // Takes the arrow off the screen and forgets the run when the arrow is shown; nothing
    // otherwise.
    void finishRun();
    // The nine items in the stored order. A list of any other shape leaves the state reset
    // and answers false: the store may hold what an older or foreign writer left.
    bool readFromResbuf(RESBUFCLASS& list);
    bool writeToResbuf(RESBUFCLASS& list);
    // The arrow at the run end as temporary vectors; the one shown before goes first.
    void showDirection();

    int fromResbuf(RESBUFCLASS& list) override { return readFromResbuf(list) ? 1 : 0; }
    int toResbuf(RESBUFCLASS& list) override { return writeToResbuf(list) ? 1 : 0; }
};

// Reads the stored run end into the state; when nothing is stored the state stays as it was.
void loadDrawingState(tDrawing& drawing);
// Defines and sets KANAL2D_DRAWING from the state; the store's result.
int saveDrawingState(tDrawing& drawing);

// Erases an element: every member of the group, then the group (or the one object given).
// 1 when done, 0 when the object cannot be opened.
int eraseElement(host::db::ObjectId group);

// Element codes of the end lines.
enum EElementCode : int {
    kStraightLong = 150,
    kStraightShort = 152,
    kBendEqual = 154,
    kBendDifferent = 155,
    kElbow = 156,
    kElbowDifferent = 157,
    kTransitionCentred = 158,
    kTransition = 159,
    kOffsetEqual = 162,
    kOffsetDifferent = 163,
    kBreeches = 166,
    kRoundStraight = 250,
    kFlexEnd = 252,
    kRoundBend = 254,
    kRoundElbow = 256,
    kRoundTransitionCentred = 258,
    kRoundTransition = 259,
    kRoundOffset = 262,
    kTee = 164,
    kTeeOther = 165,
    kInlinePart = 199,
    kRoundTee = 264,
    kRoundInlinePart = 299,
};

// Orientations of a fitting as the fitting dialog returns them.
enum EFittingOrientation : int {
    kOrientLeft = 0,
    kOrientUp = 1,
    kOrientDown = 2,
    kOrientRight = 3,
    kOrientCounter = 4 // the run arrives through the branch of a T-piece
};

// How far the penetration mark of a round branch of `branchDiameter` reaches into a main duct of
// half diameter `t` (the depth of the saddle the branch cuts): t when the branch is as wide as the
// main duct or wider, else t - sqrt(t^2 - (b/2)^2).
double teePenetration(double t, double branchDiameter);
// The orientation of a T-piece inserted into a straight duct from the angle (radians, counter-
// clockwise) from the duct's direction to the direction the user shows: within 45 degrees of
// ahead up, to 135 left, to 225 down, to 315 right.
int teeOrientationForAngle(double angle);
// The spacing of the corrugation symbols along a flexible duct: the pitch in drawing units,
// doubled as long as more than 1000 symbols would fit the path. 0 when the pitch is none.
double flexSymbolSpacing(double pathLength, double pitch, double unitFactor);
// The corrugation symbol "flex_<D>" of four lines through (0, d/2), (d/15, d/4), (0, 0),
// (-d/15, -d/4), (0, -d/2) on layer "0" in the colour and lineweight; true when it was defined
// now, false when the drawing has the block already.
bool makeFlexBlock(const CString& name, double size, int colour, int lineweight);
// A direction transformed from world to user coordinates in place; the host's status.
int displacementWcsToUcs(double& x, double& y, double& z);
// Whether the distance to an inserted T-piece is measured to its branch's middle ("Mittig", 1)
// or to the branch's near side ("Seitlich", 0); kept for the process.
int& teeReferenceCentred();

// The extra lead on the inner side of an offset's bends that keeps the slanted part as wide as
// the duct: from the length, the widths, the offset and the lead (drawing units).
double offsetSlantCorrection(double length, double width1, double width2, double offset,
                             double lead);
// Whether a transition's side that moves by `offset` keeps the duct centred (1 mm tolerance).
bool isCentredTransition(double width1, double width2, double offset);

// Why the sizes of an inline part make no outline, as the message the user is shown (untranslated),
// with the index of the dialog field to correct; null when the outline can be drawn. The part is
// `length` long and `width` wide (round: the duct's diameter). A round part whose housing
// `housing` differs from the diameter steps out to it behind reduced ends of `reducedEnds` at
// both ends, which must leave the housing a length of its own. Fields: rectangular "l:a:b",
// round "l:d:l1:d1".
struct InlinePartFault {
    const char* message = nullptr;
    int field = -1;
};
InlinePartFault inlinePartFault(bool round, double length, double width, double reducedEnds,
                                double housing);

// The run record: a snapshot of the duct settings taken when a duct command starts, the sizes of
// the element being drawn and, as its own list, the run's points (group code 5009). Lengths are
// millimetres; `unitFactor` turns them into drawing units.
class tRun : public RESBUFCLASS {
public:
    // Reads the settings, loads the linetypes and the stored run end, the document locked.
    tRun();
    ~tRun() override = default;
    tRun(const tRun&) = delete;
    tRun& operator=(const tRun&) = delete;

    int isRound = 0;
    int curvedBends = 1;
    int teeOption = 0;
    int labelled = 1;
    int partOption2 = 0;
    int partOrientation = 0;
    int pickedPart = 0;
    double partLength = 0.0;
    double width1 = 500.0;
    double width2 = 500.0;
    double height1 = 300.0;
    double height2 = 300.0;
    double branchWidth = 0.0;
    double branchHeight = 0.0;
    double leadIn = 50.0;
    double leadOut = 50.0;
    double leadBranch = 50.0;
    double offset1 = 0.0;
    double offset2 = 0.0;
    double pieceLength = 0.0;
    double transitionLength = 500.0;
    double flangeWidth = 20.0;
    double bendRadiusFactor = 100.0;
    double innerRadius = 100.0;
    double bendAngle = 0.0;
    double flexPitch = 50.0;
    std::array<double, 3> teeOffsets{};
    double textHeight = 0.0;
    int textColour = 7;
    int axisColour = 7;
    int partColour = 254;
    int axisLineweight = 25;
    CString axisLinetype;
    int hiddenColour = 7;
    int hiddenLineweight = 25;
    CString hiddenLinetype;
    int fill = 0;
    CString hatchPattern;
    CString hatchLayer;
    CString textLayer;
    CString partBlockPath;
    double hatchScale = 1.0;
    double hatchAngle = 0.0;
    double scale = 1.0;
    double unitFactor = 1.0;
    int layerManagement = 1;
    int currentColour = 256;
    CString currentLinetype;
    int currentLineweight = -1;
    double axisOffset = 0.0;
    tDrawing drawing;

    // One straight duct from `from` to `to` (on the picked line), cut into pieces of at most
    // `pieceLength`; with `advanceRun` the run end moves to `to`. The group's id, null when the
    // duct has no length.
    host::db::ObjectId& drawStraight(host::db::ObjectId& group, const host::geom::Point3d& from,
                                     const host::geom::Point3d& to, int advanceRun);
    // The bend or elbow at the corner of two legs; the points where the shortened legs end and
    // begin again, on the picked line. Null, with nothing drawn and the outputs untouched, for
    // parallel legs.
    host::db::ObjectId&
    drawCornerBend(host::db::ObjectId& group, const host::geom::Point3d& previous,
                   const host::geom::Point3d& corner, const host::geom::Point3d& next,
                   host::geom::Point3d& bendStart, host::geom::Point3d& bendEnd);

    // A bend or elbow of `bendAngle` at the run end: to the left or right as a corner bend, up
    // or down as its plan view, after which the run is finished.
    host::db::ObjectId& drawBend(host::db::ObjectId& group, const host::geom::Point3d& start,
                                 const host::geom::Point3d& direction, int orientation);
    // A transition between sizes of one shape; rectangular up or down is a plan symbol that the
    // user turns into place.
    host::db::ObjectId& drawTransition(host::db::ObjectId& group, const host::geom::Point3d& start,
                                       const host::geom::Point3d& direction, int orientation);
    // The transition between a rectangular and a round duct; `fromRound` when the run so far is
    // round. Orientations 0 and 3 only.
    host::db::ObjectId& drawShapeTransition(host::db::ObjectId& group,
                                            const host::geom::Point3d& start,
                                            const host::geom::Point3d& direction, int orientation,
                                            int fromRound);
    // An offset piece sideways, or for rectangular ducts up or down.
    host::db::ObjectId& drawOffset(host::db::ObjectId& group, const host::geom::Point3d& start,
                                   const host::geom::Point3d& direction, int orientation);
    // A rectangular breeches piece splitting the duct into two outlets; the run is finished.
    host::db::ObjectId& drawBreeches(host::db::ObjectId& group, const host::geom::Point3d& start,
                                     const host::geom::Point3d& direction, int orientation);

    // A T-piece at the run end: the main duct of `partLength` from `width1` to `width2` with one
    // rectangular branch (`branchWidth`) or up to two round ones (`branchWidth` left,
    // `branchHeight` right), to the side, up or down (orientation 0 to 3), or a counter T-piece
    // (4) entered through its branch. Inserted into a duct (KANAL2D_EINBAUEN) the run goes on
    // along the branch.
    host::db::ObjectId& drawTee(host::db::ObjectId& group, const host::geom::Point3d& start,
                                const host::geom::Point3d& direction, int orientation);
    // Asks for a straight duct, the distance and the branch's direction, and puts the T-piece
    // into the duct there; the run goes on along the branch. The duct stays as it was when the
    // T-piece does not fit or the user cancels. The orientation is the user's to show.
    void insertTee(int orientation);
    // A flexible duct of diameter `width1` along a path the user picks, with its ends open, from
    // or to above or below; the group, null when the user cancels or gives fewer than two points
    // (nothing is then left in the drawing). The run end stays.
    host::db::ObjectId& drawFlex(host::db::ObjectId& group);

    // The inline part of `partLength`, `width1`, `height1` (a round part: the length of its
    // reduced ends) and `height2` (a round part: its housing diameter) from the start along the
    // direction, with its block symbol in the middle. In insert mode (KANAL2D_EINBAUEN) the run
    // is finished afterwards, else it goes on from the part's end. Sizes that make no outline
    // (inlinePartFault) draw nothing and leave the run as it was.
    host::db::ObjectId& drawInlinePart(host::db::ObjectId& group, const host::geom::Point3d& start,
                                       const host::geom::Point3d& direction);
    // The part's block placed and turned by the user, again and again until the user cancels;
    // each copy is an undo step of its own.
    void insertPartBlock();
    // Whether the current inline part's sizes make no outline; the reason is then printed on the
    // command line.
    bool refusesInlinePart() const;

    // One labelling pick: the size of the picked element written at its nearest end line. False
    // when nothing was picked or the pick has no duct element.
    bool labelElement();
    // Asks for an inline part or straight duct and removes the part, closing the straight duct.
    void pickAndRemovePart();
    // Removes the picked inline part (or joins a picked straight duct with its straight
    // neighbours) and draws one straight duct in its place: that duct's group, null when the
    // pick is no straight duct or part (then nothing changes).
    host::db::ObjectId removePart(const host::geom::Point3d& picked, host::db::ObjectId entity);
    // Asks for a straight duct and inserts the current part into it.
    void pickAndInsertPart();
    // Inserts the current part into the picked straight duct; `position` unset: the user gives
    // the distance. Nothing changes when the part does not fit or the user cancels.
    void insertPart(const host::geom::Point3d& picked, host::db::ObjectId entity,
                    const host::geom::Point3d& position);
    // The straight duct run through the picked element, walked outwards over straight
    // neighbours in line (and over transitions when a part was picked): its ends, the widths
    // and heights (diameters) there. 1 rectangular, 2 round, -1 when the pick has no accepted
    // end line. The groups it went through are kept in `scannedGroups`; nothing is erased
    // here, so that a refused or cancelled insertion leaves the drawing as it was.
    int scanStraightDuct(host::db::ObjectId entity, host::geom::Point3d& end1,
                         host::geom::Point3d& end2, double& width1At, double& width2At,
                         double& size1At, double& size2At);
    // Erases the groups of the last scan, with their entities.
    void eraseScannedDuct();
    // The outline of a straight duct with a part, as temporary vectors; colour -1 highlights.
    void previewStraight(const host::geom::Point3d& end1, const host::geom::Point3d& end2,
                         double width1At, double width2At, int colour);
    // The inline part of the picked element: its block file ("name.dwg"), element code, length
    // and size of its first end line, and the middles of its first two end lines. Sets
    // KANAL2D_BLOCKNAMEEINBAUTEIL to the part's catalogue name. False when the element has no
    // part block or there is no catalogue. A round silencer, drawn without a block, is named by
    // the catalogue's round silencer. Of a round part also its reduced ends ("l1") and housing
    // ("d1") as its outline shows them.
    bool readPart(host::db::ObjectId entity, std::string& blockFile, int& code, double& length,
                  double& size, host::geom::Point3d& point1, host::geom::Point3d& point2,
                  double* reducedLength = nullptr, double* housing = nullptr);

    std::vector<host::db::ObjectId> scannedGroups;
};

// The element of an entity found next to a straight duct: the code of its last accepted end
// line (straights; transitions too with `acceptTransitions`), or 0 when it holds another element
// or has no two ends; its ends farthest apart with their widths and sizes, and its group.
int scanNeighbour(tRun& run, host::db::ObjectId entity, bool acceptTransitions,
                  host::geom::Point3d& endA, host::geom::Point3d& endB, double& widthA,
                  double& widthB, double& sizeA, double& sizeB, host::db::ObjectId* group);
// The layer of the object; empty when it cannot be opened.
CString layerOfObject(host::db::ObjectId id);
// The medium key the layer name encodes; the active medium's when the name is none of the
// framework's.
CString mediumOfLayer(const CString& layer);
// Moves the group's texts above its hatch in the draw order.
void textsAboveFill(host::db::ObjectId group);
// Whether the distance to an inserted part is measured to its middle ("Mittig", 1) or to its
// near edge ("Seitlich", 0); kept for the process.
int& partReferenceCentred();

// The connection data another application stores on a drawing object under "LKNANS" (save
// type 4): shape (0 round, 1 and 2 rectangular) and sizes in millimetres. Read only.
class CNetzbauteil : public TarvexVarsContainer {
public:
    explicit CNetzbauteil(const host::db::ads_name entity);

    host::db::ads_name entityName{};
    host::db::ObjectId objectId;
    short form = 0;
    int code1 = 0;
    float size1 = 0.0f;
    int code2 = 0;
    float size2 = 0.0f;
    int code3 = 0;
    float size3 = 0.0f;
    float size4 = 0.0f;
    int readMode = 2;

    // Non-zero when the object carries the key.
    int load();
    bool readFromResbuf(RESBUFCLASS& list);
    int fromResbuf(RESBUFCLASS& list) override { return readFromResbuf(list) ? 1 : 0; }
    // Nothing is written back: the data belong to the application that wrote them.
    int toResbuf(RESBUFCLASS&) override { return 1; }
};

} // namespace Kanal2d
