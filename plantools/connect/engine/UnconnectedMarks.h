// The list of components whose connection points found no pipe, and their marks.
#pragma once

#include "platform/host/db/ObjectId.h"
#include "platform/host/geom/Point3d.h"

#include <cstddef>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

// Parallel lists, one entry per unconnected point of a component.
struct tUnconnectedList {
    using Colours = std::vector<std::pair<host::db::ObjectId, int>>;
    std::vector<host::db::ObjectId> components;
    std::vector<host::geom::Point3d> positions;
    std::vector<host::db::ObjectId> markers;
    // The colours of the component and of its attributes before the mark, so that taking the
    // mark away gives back what the planner had set rather than forcing the layer colour.
    std::vector<Colours> formerColours;
    // Per marked component: how many entries mark it and the colours from before its first
    // mark. A drawing with many unconnected components would otherwise search the whole list
    // at every mark taken or given.
    struct Marked {
        std::size_t entries = 0;
        Colours colours;
    };
    std::unordered_map<host::db::ObjectId, Marked> byComponent;
};

// The colour that shows an unconnected component.
inline constexpr int kUnconnectedColour = 4;

// Colours the component and its attributes with the unconnected colour and records it with
// the position and the marker placed there in the list; a component marked again keeps the
// colours from before its first mark. Returns 1, or 0 when the component
// cannot be opened for writing (nothing is recorded then).
int markUnconnected(tUnconnectedList& list, host::db::ObjectId component,
                    const host::geom::Point3d& position, host::db::ObjectId marker);

// Gives the component and its attributes back their colours from before the mark (once no
// other entry marks the component), erases the marker and removes the entry at the index from
// the lists: the last entry takes its place. Returns 0 for an index outside the list, else 1.
int unmarkUnconnected(tUnconnectedList& list, int index);
