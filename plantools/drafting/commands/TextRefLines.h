// TEXTLINIE: reference lines from labelling texts to the pipes they describe.
#pragma once

namespace plantools::drafting {

void textLinieCommand(); // TEXTLINIE

// The reference-line mode from the palette's settings: node dots win over slashes; "only at
// the end point" goes with either, and alone gives nothing.
int textRefLineMode(int nodes, int slashes, int endOnly);

} // namespace plantools::drafting
