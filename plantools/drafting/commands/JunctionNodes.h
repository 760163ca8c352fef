// KNOTEN: filled dots marking pipe junctions, at the node diameter of the drawing's scale.
#pragma once

namespace plantools::drafting {

void knotenCommand(); // KNOTEN

} // namespace plantools::drafting
