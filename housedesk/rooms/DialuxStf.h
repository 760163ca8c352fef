// The luminaire exchange file of the light-planning program (STF): its records in memory, the
// writer of rooms with their windows and doors, and the reader of rooms with luminaires.
#pragma once

#include "platform/host/geom/Point3d.h"
#include "platform/mfc/CString.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace housedesk::rooms {

// The filter of the file dialogs that choose an exchange file.
inline constexpr const char* kStfFileFilter = "DIALux-Datei (*.STF)|*.STF|Alle Dateien (*.*)|*.*||";

struct DialuxSTFFurniture {
    CString name;                 // "win", "door" or "skylight"
    host::geom::Point3d position; // drawing units
    host::geom::Point3d rotation; // written as it is
    host::geom::Point3d size;     // drawing units
};

struct DialuxSTFLuminaireType {
    CString sectionName;
    CString name;
    CString manufacturer;
    CString orderNumber;
    CString picture;
    CString model;
    CString description;
    host::geom::Point3d box; // length, width, height in metres
    int shape = -1;
    double load = 0.0;
    double flux = 0.0;
    double third = 0.0; // never read; goes into the luminaire's extended data
    int lamps = 0;
    int mountingType = 0;
};

struct DialuxSTFLuminaireSingleRef {
    CString type;
    host::geom::Point3d position; // metres
    host::geom::Point3d rotation; // degrees
};

struct DialuxSTFLuminaireStructRef {
    CString definition;
    host::geom::Point3d position; // metres
    host::geom::Point3d rotation; // degrees
};

struct DialuxSTFLuminaireStructDef {
    CString sectionName;
    CString type;
    int kind = 0; // 1 field, 2 line, 3 circle
    host::geom::Point3d luminaireRotation;
    double sectorStart = 0.0;
    double sectorEnd = 360.0;
    host::geom::Point3d extent; // metres
    int count1 = 0;
    int count2 = 0;
};

struct DialuxSTFRoom {
    CString name;
    CString description; // the room's record path: rooms are found again by it
    std::vector<host::geom::Point3d> points;
    double height = 0.0; // drawing units
    double specificConnectedLoad = 0.0;
    bool selected = false;
    std::vector<std::unique_ptr<DialuxSTFFurniture>> furniture;
    std::vector<std::unique_ptr<DialuxSTFLuminaireSingleRef>> singles;
    std::vector<std::unique_ptr<DialuxSTFLuminaireStructRef>> structures;
    std::vector<std::unique_ptr<DialuxSTFLuminaireStructDef>> definitions;
};

struct DialuxSTFDocument {
    CString file; // the path it was read from; messages about its content name it
    CString name;
    std::vector<std::unique_ptr<DialuxSTFRoom>> rooms;
    std::vector<std::unique_ptr<DialuxSTFLuminaireStructDef>> definitions;
    std::vector<std::unique_ptr<DialuxSTFLuminaireType>> types;
};

// The module's one document: DialuxIn fills it, DialuxDraw draws from it, DialuxIn and DialuxOut
// empty it.
DialuxSTFDocument& stfDocument();

// The two factors between the file's metres and the drawing's units; 1 until set.
struct StfUnitFactors {
    double toMetres = 1.0;
    double fromMetres = 1.0;
};
StfUnitFactors& stfUnitFactors();
// Sets them from ZEICHNUNGSEINHEIT (drawing units per millimetre).
void setStfUnitFactors();
void setStfUnitFactors(double unit);

void clearStfDocument(DialuxSTFDocument& document);

// What the writer takes from outside the document: the project's lines, the date, the drawing's
// name and whether rooms are named by their record path (more than one section, storey or flat).
struct StfWriteContext {
    CString projectName; // PR_1 + " " + PR_2
    CString date;        // "%Y-%m-%d"
    CString planer;      // PL_1~~PL_2~~PL_STR~~PL_PLZ PL_ORT
    CString description; // PR_BEM1~~PR_BEM2~~"Zeichnung: <DWGNAME>"
    CString operatorName;
    bool namesByPath = false;
};
// The context of the current drawing from its settings and the building records.
StfWriteContext currentStfWriteContext();

// The file text (UTF-8 inside; the file itself is written in Windows-1252).
std::string writeStfDocument(const DialuxSTFDocument& document, const StfWriteContext& context,
                             bool luminaires, bool furniture);
std::string writeStfRoom(const DialuxSTFRoom& room, int index, const StfWriteContext& context,
                         bool luminaires, bool furniture);
std::string writeStfFurniture(const DialuxSTFFurniture& item, int index, const CString& roomKey);
bool saveStfFile(const DialuxSTFDocument& document, const StfWriteContext& context,
                 const std::string& path);

// What the reader shows and asks, and the drawing name a file must have been written from.
struct StfReadContext {
    CString drawingName;
    std::function<void(const CString&)> show;
    std::function<bool(const CString&)> ask; // Yes: true
};
// The context of the current drawing: DWGNAME, translated message boxes.
StfReadContext currentStfReadContext();

// Reads the file (Windows-1252) into the document; false when it cannot be read or the reader
// refuses it (what was read up to there stays). A file beyond kStfMaxFileBytes is refused with
// a message naming it.
inline constexpr std::uintmax_t kStfMaxFileBytes = 64u << 20;
bool loadStfFile(DialuxSTFDocument& document, const std::string& path,
                 const StfReadContext& context);
bool parseStfDocument(DialuxSTFDocument& document, std::string_view text,
                      const StfReadContext& context);

DialuxSTFRoom* findStfRoom(const DialuxSTFDocument& document, const CString& description);
DialuxSTFLuminaireType* findStfLuminaireType(const DialuxSTFDocument& document,
                                             const CString& sectionName);
int countStfPlacements(const DialuxSTFDocument& document);

// The value after the first "=" of a line: -1 when the line has none, else 0. A point holds up
// to three numbers parted by spaces (one gives (x, 0, 0)); numbers that do not read are 0.
int stfValueText(std::string_view line, CString& value);
int stfValueInt(std::string_view line, int& value);
int stfValueDouble(std::string_view line, double& value);
int stfValuePoint(std::string_view line, host::geom::Point3d& value);

// Windows-1252 and UTF-8, both ways; characters 1252 lacks are written as "?".
std::string stfToCp1252(std::string_view utf8);
std::string stfFromCp1252(std::string_view raw);

} // namespace housedesk::rooms
