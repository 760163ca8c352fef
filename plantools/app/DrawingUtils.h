// Drawing-side operations the tools share: medium check, missing-file box, arrow marker,
// coordinates, handles, selection ids, line weights and the host's release.
#pragma once

#include "platform/host/db/Ads.h"
#include "platform/host/db/ObjectId.h"
#include "platform/mfc/CString.h"
#include "shared/CArrayEx.h"

#include <string>
#include <vector>

namespace basekit {
class CTranslationModule;
}

namespace plantools::app {

using IdArray = CArrayEx<host::db::ObjectId>;

// 1 when the drawing's active medium is a real one; for the placeholder medium "$OHNE$" a
// warning box asks for a fitting medium and the answer is 0. The message passes through the
// translation module when one is given.
int checkMediumAllowed(const basekit::CTranslationModule* translation = nullptr);

// A path as a message names it: the way it stands on disk, with "/" between its parts, and a
// block drawing asked for as ".dwg" named as the ".dxf" that is read in its place.
std::string pathAsOnDisk(const std::string& path);

// The system's text for a file not found (STG_E_FILENOTFOUND), translated, with the path put in
// as on disk, in an error box.
void showFileNotFound(const std::string& path);

// Draws an arrow marker pointing at the point as temporary vectors, count times, with a
// 100 ms pause after each pass when it is drawn more than once. Its size follows the view.
void drawTempArrow(const host::db::ads_point point, int count, int colour);

// Converts the point in place between world and current user coordinates; the host status.
int wcsToUcs(host::db::ads_point point);
int ucsToWcs(host::db::ads_point point);

CString getHandleString(host::db::ObjectId id);
// The handles of the ids, in order, as one ':'-separated list.
void idsToHandleList(const IdArray& ids, CString& text);
// Appends the object of each handle of a ':'-separated list in the working drawing; handles
// without an object are skipped.
void idsFromHandleList(const CString& text, IdArray& ids);

// The smallest standard line weight (hundredths of a millimetre) not below the width given in
// tenths of a millimetre; 0 when the width is above the largest.
int roundUpToLineWeight(double width);

// The object id of a host entity name; null when the name leads to none.
host::db::ObjectId getObjectIdFromName(const host::db::ads_name name);

// The ids of a selection set, in set order, or in the order of an index list ended by -1.
// Places whose entity cannot be taken stay null.
IdArray& collectSelectionIds(IdArray& ids, const host::db::ads_name selection,
                             const int* indexList = nullptr);
IdArray getSelectionIds(const host::db::ads_name selection, const int* indexList = nullptr);
// Asks for a selection in the mode (null: the user picks) through the filter, which is released
// here; the ids chosen, in set order, without the places whose entity cannot be taken.
std::vector<host::db::ObjectId> selectObjectIds(const char* mode, host::db::resbuf* filter);

// The host's release as major version times 10 plus minor version.
int getHostReleaseNumber();

} // namespace plantools::app
