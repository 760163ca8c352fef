// Walls copied, mirrored or pasted by the host's own commands: each copy becomes a wall of its
// own with a new number, and the copied parts are linked to the copy they came with.
#pragma once

#include "platform/host/db/ObjectId.h"
#include "platform/mfc/CString.h"

namespace bathsuite::walls {

// A host command starts: the copying ones remember the drawing's last entity, after which
// their copies will follow.
void onHostCommandWillStart(const CString& globalName);
// A host command ended: copies made by COPY, MIRROR and PASTECLIP are numbered and relinked;
// LAYOUT_CONTROL regenerates the drawing when the installation-wall quick-layer file is in use.
void onHostCommandEnded(const CString& globalName);

// Numbers and relinks the walls copied since the remembered last entity from the bodies of the
// host's previous selection set.
void relinkCopiedWalls();

// A wall body that a mirror left with its outline the other way round gets its vertices (and the
// corners its openings name) renumbered into the order of a wall drawn as it stands; the body
// keeps its place and shape. False when the body needed nothing or could not be changed.
bool restoreMirroredBody(host::db::ObjectId body);

// The quick-layer file of installation walls.
inline constexpr const char* kQuickLayerFile = "QL_Vorwandtechnik.inf";

} // namespace bathsuite::walls
