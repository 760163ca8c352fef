// The flat station: the command Wohnungsstation that draws a station chosen in the planning
// library's dialog and connects it to the pipes the user picks, removes a placed one again, or
// loads a placed one's data back into the dialog.
#pragma once

#include "plantools/connect/engine/ConnTypes.h"
#include "platform/host/db/ObjectId.h"
#include "platform/mfc/CString.h"

#include <functional>
#include <memory>
#include <vector>

namespace basekit {
class CNode;
}

namespace FlatStation {

// The parameters the station dialog starts from: "Param" with the catalogue filter typed after
// the command ("CatFilter", left out for "NoFilter") and the drawing type ("ZTyp").
std::unique_ptr<basekit::CNode> makeStationParam(const CString& filter, int drawingType);

// The block file of the station for the drawing (3D or not). A mirrored station whose file is
// the left-hand one ("_L.dwg") is drawn from the right-hand file instead and then is no longer
// mirrored: `mirrored` says whether the insertion still has to mirror it.
CString stationBlockFile(const basekit::CNode& station, bool threeD, bool& mirrored);

// The pipe entries for the station's media, in the order the user is asked for them: heating
// flow and return, cold and hot water, circulation.
std::vector<ConnTypes::EPipeType> stationPipeMedia(int mask);

// Asks for the pipe of every entry in order. Declining the heating flow skips the return;
// declining the cold water skips hot water and circulation. The entries whose pipe was chosen
// are kept, in order. -1 when the user cancelled (no entry kept), else their number.
using PipeQuestion = std::function<int(ConnTypes::tPipeData&)>;
int askStationPipes(std::vector<ConnTypes::tPipeData>& entries, const PipeQuestion& ask);

// Places the station of the node, connects it and stores its data; the node loses the parts
// that are stored apart. The station's id; null when nothing was placed or the user cancelled.
host::db::ObjectId drawFlatStation(basekit::CNode& station);

// Asks for a placed station and removes it with everything its placement made.
void removeFlatStation();

// Joins two pieces of one split pipe: the end of the first nearest to the second is moved to the
// far end of the second, which is erased. 1 when changed; 0 when either is no line or they do
// not run the same way.
int rejoinSplitPipe(host::db::ObjectId first, host::db::ObjectId second);

void wohnungsstationCommand();

} // namespace FlatStation
