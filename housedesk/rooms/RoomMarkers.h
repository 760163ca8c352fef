// The list operations of the room components that need no capture context: surfaces split at a
// touching edge, adjacent and largest surfaces of a room, and the order of flat names.
#pragma once

#include "housedesk/rooms/RoomAnalysis.h"

#include <vector>

namespace housedesk::rooms {

// Splits piece `k` where an edge of `cut` runs along two of its edges (a narrow neck): a strip
// `tol` wide on both sides of that edge is taken out; the piece with more points stays at `k`
// (the second on a tie), the other is appended. True when the piece was split.
bool splitAtTouchingEdge(std::vector<tvxFlaecheMitPunkten>& pieces, std::size_t k,
                         const tvxFlaecheMitPunkten& cut, double tol);

// From `start` downwards, the first surface other than `index` that has a neighbour room and
// is adjacent to surface `index`; -1 if none.
int findAdjacentSurface(const tRaList<tFlaecheInfo>& surfaces, int index, int start);

// The largest surface whose neighbour room is not flagged not in load calculation; -1 if none.
int largestNeighbourSurface(const tRaList<tFlaecheInfo>& surfaces, const tRaList<tRaumInfo>& rooms);

// Flat names that both begin with a digit compare by their leading number, others as text;
// true when `a` goes before `b`.
bool compareFlatNames(const CString& a, const CString& b);

} // namespace housedesk::rooms
