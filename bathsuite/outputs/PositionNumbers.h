// Position numbers of the frame profiles: the record on each profile block reference, the
// renumbering of the whole drawing and the text of a number.
#pragma once

#include "platform/host/db/ObjectId.h"
#include "platform/mfc/CString.h"

#include <vector>

namespace bathsuite::outputs {

// The application of the position record: (1001 name) (1071 version 1) (1071 number).
inline constexpr const char* kPosNrApp = "TARVEX_POSNR";
// The application of the bubble links, only ever removed.
inline constexpr const char* kPosKreisApp = "TARVEX_POSKREIS";

// Prefix, number zero-padded to `digits` (0: no padding; a wider number is written whole) and
// postfix.
CString makePositionText(int number, const CString& prefix, const CString& postfix, int digits);

// The position text of a number with the drawing's settings (digits, prefix, postfix), read once.
class PositionTextFormat {
public:
    PositionTextFormat();
    CString operator()(int number) const;

private:
    CString m_prefix;
    CString m_postfix;
    int m_digits = 2;
};

// The numbers of profiles with these cut lengths (X scales), in order: one number per distinct
// value, from 1 in order of first occurrence; values are compared exactly.
std::vector<int> numbersOfScales(const std::vector<double>& scales);

// The position number the profile carries; 0 without a record.
int positionNumberOf(host::db::ObjectId profile);

// Removes position and bubble records from every block reference of the drawing and erases all
// position bubbles and labels. Returns 1.
int clearPositionData(int mode);
// Numbers every profile of the drawing anew. Profiles that do not open for write are named on
// the command line and left without a number; the others are numbered. 1 when at least one
// profile was numbered, 0 when the document could not be locked or there was no profile to
// number.
int renumberProfiles();
// Clearing, then renumbering: what every output that shows numbers runs first.
int positionComponent();

// The user's data folder of the module ("Labels/", templates and lists are found below it).
CString getUserDataFolder();

// The block file of the position label frame for the frame shape (`POSNR_RAHMEN`): 0 the
// circle "PosNrCircle.dwg", 1 the rectangle "PosNrRect.dwg", found in "Labels/" of the user data
// folder when the user keeps an own one there, else the one shipped in the standard data folder.
// Empty for any other shape.
CString positionFrameFile(int frameShape);

} // namespace bathsuite::outputs
