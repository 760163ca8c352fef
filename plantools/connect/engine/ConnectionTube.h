// ConnectionTube: the hose that replaces the first bend of a connection.
#pragma once

#include "platform/host/db/ObjectId.h"

#include <string>

struct tPipeRun;

// The block name of a tube with the two leg lengths truncated to whole numbers.
std::string connectionTubeBlockName(double firstLeg, double secondLeg);

// Replaces the corner between the first two lines of the run by a tube: a reference of the block
// "S_TUBE_<o>_<t>" (defined once per name) in the plane of the corner. The first line and the
// lines, circles and fittings at the near ends go; the second line is shortened to the tube's
// end. Null when nothing was placed.
host::db::ObjectId insertConnectionTube(const tPipeRun& run);
