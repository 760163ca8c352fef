// The manifold drawn as a 2D front view: body and stand consoles, sockets with their flanges,
// fitting and reducing pieces, inline parts and branches, position numbers, and its label.
#pragma once

#include "plantools/pipes2d/VerteilerAufbau.h"
#include "platform/host/geom/Point3d.h"

#include <vector>

// The body length: socket distances 0 to n+1, and the two caps of a round-pipe body.
double verteilerBodyLength(const tVerteilerAufbau& aufbau, int used, int capHeight);
// The x of each used socket's axis, from x0 (the body's left end inside its caps).
std::vector<double> stutzenAxes(const tVerteilerAufbau& aufbau, int used, double x0);
// The centres of the stand consoles from the body's left end; whole millimetres for round
// bodies.
std::vector<double> consoleCentres(double bodyLength, int count, bool wholeMillimetres);

// False, after telling the user, when a used socket has no DN.
bool checkStutzenDimensions(const tVerteilerAufbau& aufbau);
// Makes the framework layer of the component (and medium, when given) current.
void selectLayerParts(const char* component, const char* medium);

void drawKompaktBody(tVerteilerAufbau& aufbau, const host::geom::Point3d& p);
void drawRundrohrBody(tVerteilerAufbau& aufbau, const host::geom::Point3d& p,
                      const tKappenDaten& cap, const tRohrDaten& pipe);
void drawStutzenInlineParts(tVerteilerAufbau& aufbau, const host::geom::Point3d& base, int socket);
bool drawFlangedPipe(tVerteilerAufbau& aufbau, int dn, int pn, const host::geom::Point3d& from,
                     const host::geom::Point3d& to, double endStyle);
bool drawFlangePiece(tVerteilerAufbau& aufbau, int dnLower, int pnLower, int dnUpper, int pnUpper,
                     const host::geom::Point3d& lower, const host::geom::Point3d& upper);
bool drawConnectionPiece(tVerteilerAufbau& aufbau, int dnUpper, int dnLower, int pnLower,
                         const host::geom::Point3d& upper, const host::geom::Point3d& lower,
                         double endStyle);
void drawBackConnection(tVerteilerAufbau& aufbau, int dn, const host::geom::Point3d& nearPoint,
                        const host::geom::Point3d& farPoint, double socketDiameter);

// The composed and laid-out manifold with its body's lower left corner at p; false when the
// body's rows are missing (the user was told) and nothing was drawn.
bool drawVerteiler(tVerteilerAufbau& aufbau, const host::geom::Point3d& p);
// The label text block from the start point along the angle (radians); false when a round-pipe
// body's cap row is missing.
bool labelVerteiler(tVerteilerAufbau& aufbau, const host::geom::Point3d& start, double angle);
