// The manifold composition: sockets of stacked components on a manifold body, its type data,
// the layout of levels and sockets, the capacity check and the walk over a socket's segments.
#pragma once

#include "plantools/pipes2d/CPipeContext.h"
#include "platform/mfc/CString.h"

#include <array>
#include <cstdint>
#include <string>

inline constexpr int kVerteilerStutzen = 32;
inline constexpr int kStutzenLevels = 8;
inline constexpr int kVerteilerTypeRows = 60;

// The component kind codes of a slot.
enum : std::int32_t {
    kBauteilLeer = 1093,
    kBauteilRohr = 1094,
    kBauteilKlappe = 1097,
    kBauteilDoppelpumpe = 1105,
    kBauteilAnschlussLinksSeitlich = 1107,
    kBauteilAnschlussLinksHinten = 1108,
    kBauteilAnschlussRechtsHinten = 1109,
    kBauteilAnschlussRechtsSeitlich = 1110,
};

inline constexpr const char* kUnbenannt = "@neuer Rohrtabelleneintrag@Unbenannt";
inline constexpr const char* kVerteilerTitle = "Tarvex Desktop Verteilergenerierung";
inline constexpr const char* kVerteilerTypeFile = "2D-Rohr\\Verteiler.par";

// One component slot of a socket.
struct tStutzenBauteil {
    CString name;
    std::int32_t kind = kBauteilLeer;
    std::int32_t dn = 0;
    std::int32_t pn = 0;
    std::int32_t length = 0; // installation length, 0 to 2000
    std::int32_t reserved = 0;
    std::int32_t noFitting = 0; // no fitting piece down to the component below
    std::int32_t edited = 0;
    double centre = 0.0;
    double lower = 0.0;
    double upper = 0.0;
};

// One socket: a vertical stack of components, level 0 next to the body.
struct tVerteilerStutzen {
    std::array<tStutzenBauteil, kStutzenLevels> slots;
    CString name;
    double load = 0.0; // kW
    std::int32_t isReturn = 0;
    std::int32_t dn = 0;
    std::int32_t pn = 0;
    std::int32_t valid = 0;
};

// One loaded type row: compact rows width, height, largest socket DN, raster; round-pipe rows
// body DN and largest socket DN.
struct tVerteilerTypZeile {
    std::array<std::int32_t, 4> values{};
};

// One row of the component kinds table.
struct tVerteilerBauteilDaten {
    CString name;
    std::int32_t lengthList = -1; // 2 F1, 3 F4, 4 KL, -1 none
    std::int32_t kind = kBauteilLeer;
};

// The component kinds, filled (translated) the first time a slot is constructed.
const std::array<tVerteilerBauteilDaten, 18>& initVerteilerBauteile();

// One segment of a socket as the walk gives it.
struct tStutzenSegment {
    std::int32_t kind = 0; // 1 socket pipe, 2 flange piece, 3 top end, 1107 to 1110 connection
    std::int32_t lowerDn = 0, lowerPn = 0, upperDn = 0, upperPn = 0, neighbourDn = 0,
                 neighbourPn = 0;
    double length = 0.0, branchOffset = 0.0, horizontalLength = 0.0, start = 0.0, end = 0.0,
           branchHeight = 0.0, pipeDiameter = 0.0;
    std::int32_t top = 0;
};

struct tVerteilerAufbau {
    CPipeContext context;
    CString kindName;
    CString typeDataPath;
    std::int32_t kind = 1; // 0 round pipe, 1 compact, 2 compact with intermediate insulation
    std::int32_t typeRow = 0;
    std::int32_t bodyDn = 0;
    std::int32_t pn = 6;
    std::int32_t compactWidth = 100;
    std::int32_t compactHeight = 100;
    std::int32_t roundHeight = 0;
    std::int32_t bodyLength = 0;
    double spread = 20.0;
    double velocity = 1.0;
    double capacity = 0.0;
    double load = 0.0;
    double flowLs = 0.0;
    double flowM3h = 0.0;
    std::int32_t edgeDistance = 0;
    std::int32_t largestDn = 0;
    std::int32_t insulation = 0;
    std::int32_t fixedRaster = 0;
    std::int32_t raster = 0;
    std::int32_t consoleHeight = 400;
    double spindleHeight = 0.0;
    double totalHeight = 0.0;
    std::int32_t consoleCount = 2;
    std::array<double, 10> levelHeights{};
    std::array<std::int32_t, 34> distances{};
    std::int32_t insulationColor = 7;
    std::int32_t restHeight = 200;
    std::int32_t clearDistance = 150;
    std::int32_t edgeSetting = 100;
    double gasket = 2.0;
    double weldGap = 2.0;
    double unit = 1.0;
    double scale = 1.0;
    std::int32_t positionNumbers = 1;
    std::array<tVerteilerTypZeile, kVerteilerTypeRows> typeRows{};
    std::array<tVerteilerStutzen, kVerteilerStutzen> sockets;
    std::int32_t page = 0;
    std::int32_t lineCounter = 0;

    // Every field to its default, the sockets constructed, the type rows zeroed, then reset.
    void init();
};

void resetVerteilerAufbau(tVerteilerAufbau& aufbau);
void initStutzen(tVerteilerStutzen& socket);
void initStutzenBauteil(tStutzenBauteil& slot);
void clearStutzen(tVerteilerStutzen& socket);
void clearStutzenBauteil(tStutzenBauteil& slot);
void copyStutzen(tVerteilerStutzen& target, const tVerteilerStutzen& source);
void copyStutzenBauteil(tStutzenBauteil& target, const tStutzenBauteil& source);
// The translated name of a socket or slot without one.
CString unbenannt();

// A socket with its default name and nothing above level 0.
bool isStutzenFree(const tVerteilerStutzen& socket);
// The index of the first free socket (32 when none is).
int countUsedStutzen(const tVerteilerAufbau& aufbau);
// Fills the empty slots below `top` (-1: the highest filled level 1 to 7) with pipe pieces of
// the top slot's size; false when there is no top.
bool fillStutzenGaps(tVerteilerStutzen& socket, int top);
bool hasEditedComponents(const tVerteilerAufbau& aufbau);
int nextFilledLevel(const tVerteilerAufbau& aufbau, int socket, int level);
int prevFilledLevel(const tVerteilerAufbau& aufbau, int socket, int level);

// Flange lengths of both ends, the weld gap and, between two DNs, the reducer; 0 and the
// user told when a row is missing.
int fittingPieceLength(tVerteilerAufbau& aufbau, int dnLower, int pnLower, int dnUpper,
                       int pnUpper);
// Half of each flange's outer diameter plus the clear distance; 0 when a flange is missing.
int stutzenPitch(tVerteilerAufbau& aufbau, int dnLeft, int pnLeft, int dnRight, int pnRight);
// The pitch rounded up to the next 5 mm step: 232 -> 235, 237 -> 240, 231 -> 230.
int roundStutzenDistance(int pitch);
void placeStutzenBauteil(tStutzenBauteil& slot, double height, double gasket);
void computeVerteilerLayout(tVerteilerAufbau& aufbau);

// The segments of one socket, in order from the body upwards.
class StutzenWalker {
public:
    StutzenWalker(tVerteilerAufbau& aufbau, int socket) : m_aufbau(aufbau), m_socket(socket) {}
    // Fills the next segment; false after the top end (no segment follows).
    bool next(tStutzenSegment& segment);

private:
    tVerteilerAufbau& m_aufbau;
    int m_socket;
    bool m_first = true;
    int m_current = 0;
    int m_last = 0;
};

// The type data: false when the file cannot be read or does not begin with the title.
bool loadVerteilerTypes(tVerteilerAufbau& aufbau);
// Whether the loaded type rows hold any manifold type (a row whose first value is above 0): an
// empty type-data file passes the load and holds none.
bool hasVerteilerTypes(const tVerteilerAufbau& aufbau);
bool readKompaktTypeRow(tVerteilerAufbau& aufbau, int kind, int width, int height);
int readRundrohrTypeRow(tVerteilerAufbau& aufbau, int dn);

// The capacity check: loads and flows from the sockets, another type when the load exceeds the
// present one, the edge distances; false when no type could be selected.
bool checkVerteilerCapacity(tVerteilerAufbau& aufbau);
// Chooses the type of the composition's kind that carries its load (a round-pipe body never made
// smaller); the type row, -1 when none does. The type row of the composition is left to the
// caller.
int reselectVerteilerType(tVerteilerAufbau& aufbau);
int selectKompaktType(tVerteilerAufbau& aufbau, int kind, double load, int requiredDn);
int selectRundrohrType(tVerteilerAufbau& aufbau, double load, double velocity, double spread,
                       int requiredDn);
// The capacity of a round-pipe body of that DN.
double rundrohrCapacity(int dn, double velocity, double spread);
