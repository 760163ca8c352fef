// XData: extended entity data of one object read into and written from a result-buffer list.
#pragma once

#include "platform/host/db/ObjectId.h"
#include "platform/mfc/CString.h"

class RESBUFCLASS;
namespace basekit {
class CNode;
}

namespace XData {

// Writes the list (which begins with a 1001 application name) onto the object; the sections of
// the applications it names replace theirs, the others stay. False when the object does not open
// for write or an application is not registered in its drawing.
bool SetXData(host::db::ObjectId id, const RESBUFCLASS& data);
// The application's section of the object's extended data (1001 name first), cursor at its
// start; false, and `data` empty, when the object does not open or carries none of it.
bool GetXData(host::db::ObjectId id, const CString& application, RESBUFCLASS& data);

// The list stored under a node of a tree document: one leaf per item, named by its code and
// holding the value as text (numbers in the shortest exact form, points "x,y,z", binary as
// hex). Existing leaves of the node are replaced.
void SaveToNode(const RESBUFCLASS& data, basekit::CNode& node);
// Reads what SaveToNode wrote; false, and `data` empty, when a leaf is not an item of a list
// (a name that is no code or a value that does not convert).
bool LoadFromNode(const basekit::CNode& node, RESBUFCLASS& data);

} // namespace XData
