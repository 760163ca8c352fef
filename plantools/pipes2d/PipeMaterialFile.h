// Reading pipe-material files: bounded lines, ":" fields, the entry records and their keys.
#pragma once

#include "plantools/pipes2d/PipeMaterialRecords.h"

#include <istream>
#include <string>
#include <string_view>
#include <vector>

namespace plantools::pipes2d {

// The header text line 1 must hold within its first 259 characters.
inline constexpr std::string_view kMaterialFileHeader = "Tarvex - Rohrmaterialdatei";

// One line without its line end; at most 510 characters are kept, the rest of a longer line is
// skipped, so that a file without line ends cannot make a line of any size. False at the end.
bool readMaterialLine(std::istream& in, std::string& line);

// Whether a first line carries the header within its first 259 characters.
bool hasMaterialHeader(std::string_view firstLine);

// The ":" fields of a line; consecutive colons give empty fields and nothing follows a trailing
// colon.
std::vector<std::string> splitFields(std::string_view line);

// Field n (counted from 1) as a decimal integer (leading sign and digits, the rest ignored) or
// a decimal number with a point; 0 when the field is missing or holds no number.
int fieldInt(const std::vector<std::string>& fields, int n);
double fieldReal(const std::vector<std::string>& fields, int n);

// The largest magnitude a number of the file may have: millimetres, kilograms and counts far
// beyond any pipe, yet every one fits the drawing's whole numbers.
inline constexpr double kMaxMaterialValue = 1000000.0;

// The first number of a whole file (header line included, read from the stream's position)
// that the drawing could not use, as "Zeile N: ..."; empty when every field that is a number
// is finite and within kMaxMaterialValue. The comment section and "//" lines are text.
std::string materialFileProblem(std::istream& in);

// Whether a line starts a section of that name ("ROHRE"): the name and a colon, nothing else.
bool isSectionHeader(std::string_view line, std::string_view name);
// Whether a line ends a section: its first four characters are "ENDE".
bool isSectionEnd(std::string_view line);

// Whether a line is the entry of the keys: its first fields are exactly the given texts, so
// "100:3D" finds neither "100:3D5:" nor "1000:3D:". Lines beginning "//" never match.
bool matchesKey(std::string_view line, const std::vector<std::string>& key);

tRohrDaten toRohrDaten(const std::vector<std::string>& fields);
tBogenDaten toBogenDaten(const std::vector<std::string>& fields);
tFlanschDaten toFlanschDaten(const std::vector<std::string>& fields);
tKappenDaten toKappenDaten(const std::vector<std::string>& fields);
tReduzierungDaten toReduzierungDaten(const std::vector<std::string>& fields);
tTStueckDaten toTStueckDaten(const std::vector<std::string>& fields);

} // namespace plantools::pipes2d
