// CPipeContext: the 2D pipe drawing context, its pipe-material file and its drawing state.
#pragma once

#include "plantools/pipes2d/PipeMaterialRecords.h"
#include "platform/cadkitarx/ADS_BASECLASS.h"
#include "platform/host/geom/Point3d.h"
#include "platform/mfc/CString.h"

#include <array>
#include <fstream>
#include <memory>

namespace plantools::pipes2d {
struct BlockGeometry;
struct BlockPrimitive;
} // namespace plantools::pipes2d

// The messages the drawing tools show when a lookup fails.
inline constexpr const char* kBendDataError = "Fehler beim Lesen der Bogendaten!";
inline constexpr const char* kFlangeDataError = "Fehler beim Lesen der Flanschdaten!";
inline constexpr const char* kCapDataError = "Fehler beim Lesen der Kappendaten!";
inline constexpr const char* kReducerDataError = "Fehler beim Lesen der Reduzierungsdaten!";
inline constexpr const char* kPipeDataError = "Fehler beim Lesen der Rohrdaten!";
inline constexpr const char* kInstallLengthsError = "Fehler beim Lesen der Höhe-/Abstandsdaten!";
inline constexpr const char* kMaterialFileError = "Fehler beim Lesen der Rohrmaterialdatei '%s'!";
inline constexpr const char* kBendDoesNotFit = "Bogen paßt nicht!";
inline constexpr const char* kFlangeDoesNotFit = "Flansch paßt nicht!";
inline constexpr const char* kReducerTooLong =
    "Länge für Reduzierung nicht ausreichend.\nMindestlänge: %d mm!";
inline constexpr const char* kNoAxisForBranch = "Keine Rohrachse für Anschluss gefunden!";
inline constexpr const char* kHeaderTooShort = "Länge für Verteiler mit Kappen unzureichend!";
inline constexpr const char* kSpoolTooShort = "Länge für Flanschenpaßstück unzureichend!";

class CPipeContext {
public:
    static constexpr int kRows = 5;
    static constexpr int kColumns = 41;
    static constexpr int kBendTypes = 10;
    static constexpr int kInstallPairs = 20;

    // Builds the drawing state from the settings (initDrawingState) and clears the run flag.
    CPipeContext();
    ~CPipeContext();
    CPipeContext(const CPipeContext&) = delete;
    CPipeContext& operator=(const CPipeContext&) = delete;

    // --- the pipe-material file ------------------------------------------------------------
    // 1 when a file with a valid header is open and its contents are loaded.
    int openMaterialFile();
    // 1 when the user picked a file with a valid header, which is then the context's file.
    int chooseMaterialFile();
    // Re-reads title, DN/PN table and bend types; 1 when a line after "BOGENTYPEN:" was read.
    int loadMaterialContents();
    // Appends the "KOMMENTAR:" section, lines ended by CR LF, trailing line ends removed.
    void readComment(CString& text);
    // Keyed lookups: 1 when the entry was found and filled.
    int readPipeData(int dn, tRohrDaten& data);
    // The type must equal the entry's type: "3D" does not find "3D5".
    int readBendData(int dn, const CString& type, tBogenDaten& data);
    // A missing PN 10 entry is looked up once more as PN 16.
    int readFlangeData(int dn, int pn, tFlanschDaten& data);
    int readCapData(int dn, tKappenDaten& data);
    // The argument order does not matter: the larger DN is the key's first part.
    int readReducerData(int dn1, int dn2, tReduzierungDaten& data);
    int readTeeData(int mainDn, int branchDn, tTStueckDaten& data);
    // The DN of the first pipe whose outer diameter + 1.0 reaches width / drawing unit.
    int findDnForDiameter(double width, int& dn);
    // "F1:", "F4:" or "KL:"; an error box when the block is missing or unended.
    int readInstallLengths(const CString& name);
    // Tells the user that the configured file could not be read (after openMaterialFile
    // failed), naming the value of ROHRMATERIALDATEN.
    void reportMaterialFileError();
    // That message, for a command that fails on it.
    std::string materialFileErrorText() const;

    // --- the drawing state ------------------------------------------------------------------
    // Every member but the run flag, from the settings store and the drawing.
    void initDrawingState();
    // Reads the fill settings; until it ran no drawing step makes a hatch.
    void prepareFill();

    // Kind 4 a corner bend between a-b and b-c (out: its exit point); kinds 3 (down) and 5 (up)
    // a bend leaving the plan at a with b the run's neighbouring point (out: a). 1 when drawn.
    int drawBend(const host::geom::Point3d& a, const host::geom::Point3d& b,
                 const host::geom::Point3d& c, const tBogenDaten& bend, int kind,
                 host::geom::Point3d& out);
    // The straight p-q: value > 0 is the saddle diameter of a nozzle, value <= 0 the negative of
    // its flags (0x20 break at p, 0x10 break at q, 0x1/0x2 end line at q/p only a fill bound).
    int drawPipeBody(const host::geom::Point3d& p, const host::geom::Point3d& q,
                     const tRohrDaten& pipe, double value);

    // --- the pipe run and its ends ----------------------------------------------------------
    // The ROHR command's loop: points and keywords until the user ends the run. The material
    // file must be open.
    void drawPipeRun();
    // The treatment of a run's first point a towards the second point b (drawRunStart), or of
    // its last point a with b where the last straight begins (drawRunEnd): kinds 0 to 13 of
    // the run. `out` is where the straight begins or ends. 1 when drawn, 0 when refused (the
    // user was told). An eccentric reducer moves a (and at the start b) sideways; a T-piece
    // moves a onto the pipe it branches from.
    int drawRunStart(int kind, host::geom::Point3d& a, host::geom::Point3d& b,
                     const tRohrDaten& pipe, host::geom::Point3d& out);
    int drawRunEnd(int kind, host::geom::Point3d& a, host::geom::Point3d& b, const tRohrDaten& pipe,
                   host::geom::Point3d& out);
    // A cap with its apex at a, its axis from b to a, while the run flag is 1; otherwise at a
    // prompted point and angle. `base` is where the pipe meets it. 1 when drawn.
    int drawCap(const host::geom::Point3d& a, const host::geom::Point3d& b,
                host::geom::Point3d& base);
    // A reducer (kind 12 concentric, 13 eccentric) from a towards b, at the run's start
    // (place 1) or end (place 2); `out` is its other end. 1 when drawn.
    int drawReducer(int kind, host::geom::Point3d& a, host::geom::Point3d& b,
                    host::geom::Point3d& out, int place);
    // The header pipe of a manifold: a straight between two caps, by two points or a length
    // and an angle. 1 when drawn.
    int drawHeaderPipe();
    // A T-piece where the run at a (on an existing pipe's axis, moved onto it) leaves towards
    // b: type 5 outlet up, 4 in the plan, 3 down. `out` is where the run's straight goes on.
    // 1 when drawn, 0 when there is no line at a, its edge is not known or (types 3 and 5) the
    // branch meets no edge line.
    int drawBranchTee(host::geom::Point3d& a, const host::geom::Point3d& b, int type,
                      host::geom::Point3d& out);

    // The fitting block builders: 1 when the definition exists or was made.
    int defineFlangeSideBlock(const CString& name, const tFlanschDaten& flange, int flat);
    int defineFlangeBackBlock(const CString& name, const tFlanschDaten& flange);
    int defineFlangeFrontBlock(const CString& name, const tFlanschDaten& flange);
    int defineCapBlock(const CString& name, const tKappenDaten& cap);
    int defineReducerBlock(const CString& name, const tReduzierungDaten& reducer, int kind);
    // Inserts a fitting block at the point (x scale -1 mirrors it, rotation in degrees) with its
    // regions filled, as one pipe group; the insert's id, null when it could not be inserted.
    host::db::ObjectId insertFittingBlock(const CString& name, const host::geom::Point3d& point,
                                          double xScale, double rotationDegrees);

    // --- the one-shot tools of the pipe run -------------------------------------------------
    // A straight between two prompted points with a flange at each end; 1 when drawn.
    int drawFlangedSpool();
    // Flange, straight and reducer of the larger DN, flange of the smaller; 1 when drawn.
    int drawReducingSpool();
    // A flanged stub set onto a pipe with its saddle line: 1 when drawn, 0 when a later prompt
    // was not answered, RTERROR when the first one was not.
    int drawNozzle();
    // DN, PN and medium of a picked fitting block or pipe axis into the settings and palettes;
    // 1 when something was picked and taken.
    int takeOverFromDrawing();
    // DN labels of picked pipes, one after the other, until a prompt is not answered; 0.
    int labelPipes();

    // --- inline parts ------------------------------------------------------------------------
    // The part of kind 2 to 13 for DN, PN and length (mm) at the point, rotated (radians); its
    // block is built once per kind, size, length and medium. 1 when inserted, 0 for another
    // kind, a missing flange entry or a block that could not be built.
    int insertInlinePart(int kind, int dn, int pn, int length, const host::geom::Point3d& point,
                         double rotation);
    // A flange block at a and at b (weld-neck, or flat with `flat`), facing outwards from the
    // pair with `facing`, else towards each other. With `cut` the pipe lines between the
    // flanges' outer faces are cut out and their groups filled again. a and b take the
    // elevation of the pipe (0 without a cut). 1 when placed, 0 when a flange entry is missing.
    int drawFlangePair(host::geom::Point3d& a, host::geom::Point3d& b, int dnA, int pnA, int dnB,
                       int pnB, const void* unused, int facing, int flat, int cut);

    // --- material members -------------------------------------------------------------------
    std::array<std::array<int, kColumns>, kRows> m_dnPn{};
    std::array<std::array<CString, kColumns>, kRows> m_dnLabels;
    std::array<CString, kBendTypes> m_bendTypes;
    CString m_bendType;
    // --- insulation wrappers
    ADS_LINECLASS m_isoLine;
    ADS_ARCCLASS m_isoArc;
    ADS_CIRCLECLASS m_isoCircle;
    // --- installation lengths F1, F4, KL: (DN, length) pairs and their counts
    std::array<std::array<std::array<int, 2>, kInstallPairs>, 3> m_installLengths{};
    std::array<int, 3> m_installCounts{};
    // --- drawing settings
    int m_axisColor = 7;
    int m_hiddenColor = 7;
    int m_axisOvershoot = 5;
    double m_insulation = 0.0;
    CString m_hiddenLinetype;
    CString m_axisLinetype;
    int m_axisLineWeight = 25;
    int m_hiddenLineWeight = 18;
    double m_unit = 1.0;
    double m_scale = 1.0;
    double m_ucsAngle = 0.0;
    // --- current sizes
    int m_dnIn = 0;
    int m_pnIn = 0;
    int m_dnOut = 0;
    int m_pnOut = 0;
    host::geom::Point3d m_bendEntry;
    CString m_path;
    CString m_title;
    int m_loaded = 0;
    // Why the last file opened was refused for its numbers (file, line, value); empty when not.
    std::string m_fileProblem;
    // --- fill
    int m_colorSwitch = 0;
    int m_fillSwitch = 0;
    int m_fillColor = 256;
    CString m_hatchLayer;
    CString m_hatchPattern = "SOLID";
    double m_hatchScale = 1.0;
    double m_hatchAngle = 0.0;
    int m_runFlag = 0;

private:
    // Rewinds the open file to the line after the section's header; false without one.
    bool seekSection(const char* name);
    // The first entry of the section whose first fields are the key; false when none.
    bool findEntry(const char* section, const std::vector<std::string>& key,
                   std::vector<std::string>& fields);
    int drawRunTreatment(int kind, host::geom::Point3d& a, host::geom::Point3d& b,
                         const tRohrDaten& pipe, host::geom::Point3d& out, bool atEnd);
    // One entity of a block's geometry on layer "0" in the style it asks for; its id.
    host::db::ObjectId makeBlockPrimitive(const plantools::pipes2d::BlockPrimitive& e);
    int defineBlock(const CString& name, const plantools::pipes2d::BlockGeometry& geometry,
                    bool worldOsnapOff);

    // Inserts a flange block as one filled pipe group, or plainly while a part block is being
    // built (its entities then move into the part's definition).
    void placeFlange(const CString& name, const host::geom::Point3d& point, double rotation);
    // Cuts the pipe lines between the outer faces of the flange pair; a and b take their
    // elevation. False when no line was examined.
    bool cutFlangePairGap(host::geom::Point3d& a, host::geom::Point3d& b, const tFlanschDaten& fa,
                          const tFlanschDaten& fb);

    std::unique_ptr<std::ifstream> m_file;
    bool m_buildingPart = false;
};
