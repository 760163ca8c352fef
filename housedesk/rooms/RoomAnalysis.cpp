// The room-capture context: its records' append operations and the run's reports.
#include "housedesk/rooms/RoomAnalysis.h"

#include "housedesk/app/ModuleGlobals.h"
#include "housedesk/rooms/ProjektBaum.h"

#include "platform/frame3d/TvxReportDict.h"
#include "platform/host/db/Database.h"

namespace housedesk::rooms {

namespace {

// The returned reference points into the vector, so it holds only until the next append to the
// same list. With `always` set, even a grow length of 0 is stored; otherwise only one above 0
// replaces the old.
template <typename T> T& roomAnalysisAppend(tRaList<T>& list, int growLength, bool always)
{
    if (always || growLength > 0)
        list.growLength = growLength;
    // Each append copies one default record, built once.
    static const T kDefault{};
    list.items.push_back(kDefault);
    return list.items.back();
}

} // namespace

tFlaecheInfo& tRaumInfo::appendFlaeche(int which, int growLength)
{
    // Any value other than 0 selects the ceilings.
    return roomAnalysisAppend(which == 0 ? floors : ceilings, growLength, false);
}

tBauteilInfo& tRaumInfo::appendBauteil(int growLength)
{
    return roomAnalysisAppend(walls, growLength, true);
}

tSubbauteilInfo& tBauteilInfo::appendSubbauteil(int growLength)
{
    return roomAnalysisAppend(openings, growLength, true);
}

tUmrissInfo& tGeschossInfo::appendOutline(int growLength)
{
    return roomAnalysisAppend(outlines, growLength, false);
}

bool tGeschossInfo::hasRefPoint() const
{
    // The point (-1, -1, -1) is the member's initial value and stands for "not set", so a real
    // reference point there would count as missing.
    return !(refPoint == host::geom::Point3d(-1, -1, -1));
}

CRoomAnalysis::CRoomAnalysis()
    : reportCategory(app::translate("Automatische Erfassung")),
      m_projectTree(std::make_unique<CProjektBaum>())
{
    walls.growLength = 8;
}

// Without a working database or dictionary the text is dropped, but the flags are still set. Types
// other than 0 and 1 set no flag.
void CRoomAnalysis::report(const CString& text, int type, host::db::ObjectId id,
                           const host::geom::Point3d& point)
{
    if (host::db::workingDatabase()) {
        if (auto dict = TvxReportDict::getInstance(host::db::workingDatabase(), true))
            dict->addReport(reportCategory, text, type, id, host::db::ObjectId(), point);
    }
    if (type == 0)
        errorFlag = 1;
    else if (type == 1)
        warningFlag = 1;
}

} // namespace housedesk::rooms
