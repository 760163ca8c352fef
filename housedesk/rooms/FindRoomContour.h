// The command FindRoomContour: the user clicks into rooms of an architecture drawing and gets a
// room contour along the enclosing walls' inner faces with its room label, one undo step a click.
#pragma once

namespace housedesk::rooms {

void cmdFindRoomContour();

} // namespace housedesk::rooms
