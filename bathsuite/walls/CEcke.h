// CEcke: the corner wall, forms 5 and 6 of an installation wall: a vertical triangular prism
// standing in a room corner, with its checks, drawing, neighbours and placement.
#pragma once

#include "bathsuite/walls/CInstwand.h"

#include "platform/host/geom/Point3d.h"
#include "platform/host/geom/Vector3d.h"

#include <array>
#include <string>

namespace bathsuite::walls {

// How the open sides of a corner triangle were settled.
enum class TriangleSolution {
    Solved,     // the open values are computed (or none was open where that is allowed)
    Missing,    // a value the rule needs is not positive, or nothing was open in form 5
    Impossible, // the sine rule gives no triangle; the message says so
};

// Fills in the sides of a corner triangle that hold -4 ("auto") from the other sides and the
// apex angle g (radians) between a and b. `form5` makes "nothing open" a failure (the corner
// of form 5 has its angle from the walls, so one side must follow from it). On Impossible,
// `message` holds the untranslated text to show.
TriangleSolution solveCornerSides(double& a, double& b, double& c, double g, bool form5,
                                  std::string& message);

// The inner angles of a triangle by the law of cosines: opposite a, opposite b, opposite c.
std::array<double, 3> triangleAngles(double a, double b, double c);

class CEcke : public CInstwand {
public:
    CEcke();
    ~CEcke() override;

    bool getSideAngle(const host::geom::Point3d& point, double& angle) override;
    bool getSideAxesAt(const host::geom::Point3d& point, host::geom::Vector3d& direction,
                       host::geom::Vector3d& normal, host::geom::Vector3d& up) override;
    double getDepth() override { return 600.0; }
    double getHeightAt(const host::geom::Point3d& point, double size) override;
    bool hasFlatTop() override { return true; }
    // Takes the new height when the wall still passes its checks, then redraws the body.
    bool setHeight(double newHeight) override;
    bool createLayout(host::db::ObjectId& layout) override;
    bool getFromDialog(CVorwandDlg* dialog) override;
    bool setToDialog(CVorwandDlg* dialog) override;
    bool load(int withNeighbours) override;
    // The rules of the rail system for the triangle and its height; the last rule broken is
    // shown and the result is false.
    bool check() override;
    bool draw() override;
    // Records what each side rests against: a building wall, a light wall or another
    // installation wall.
    bool connectNeighbours() override;

    // The message of the last rule broken (untranslated, formatted); empty when check passed.
    // check shows it; tests read it.
    std::string checkMessage() const;

    // Side 0 (a), 1 (b) or 2 (front): its base direction, the normal up x direction (into the
    // triangle) and the up direction of its vertical edge.
    bool getSideAxes(int side, host::geom::Vector3d& direction, host::geom::Vector3d& normal,
                     host::geom::Vector3d& up) const;
    // Opposite a, opposite b, opposite c (radians).
    void getAngles(double angles[3]) const;
    // Whether the height is the current storey's room height.
    bool hasStoreyHeight() const;
    // With fromSides the body's vertices from the corner point, dirB and the sides; then, always,
    // the sides, directions and angle from the vertices. False when the net has no triangle.
    bool computeGeometry(bool fromSides);
    // With mode 1 or 2 (AUTO_KOMPLETT) builds the frame and tells the wall's weight.
    void reportWeight(int mode);

    // Draws a new wall from the dialog (null `existing`) or changes the wall of that body; `out`
    // is the body afterwards, or `existing` when nothing was drawn.
    void applyDialog(host::db::ObjectId& out, CVorwandDlg* dialog, host::db::ObjectId existing);
    // Asks on the command line for what the dialog left open and computes the triangle; false
    // when the user cancels, a value is missing or no triangle results.
    bool placeInteractively();

    // The index of the side nearest to the point in plan (0 a, 1 b, 2 front).
    int nearestSide(const host::geom::Point3d& point) const;
    bool isPlaced() const;

    int sideConditions[3] = {0, 0, 0};
    int atStoreyHeight = 0;
    double height = 0.0;
    double gamma = 0.0;
    double a = 0.0;
    double b = 0.0;
    double c = 0.0;
    host::geom::Point3d cornerPoint;
    host::geom::Vector3d dirB;
    host::geom::Vector3d dirA;
    host::geom::Vector3d dirBBack;
    host::geom::Vector3d dirC;

private:
    bool placeForm5();
    bool placeForm6();
    std::string m_checkMessage;
};

} // namespace bathsuite::walls
