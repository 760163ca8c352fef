// KREUZUNG: the crossing symbol where two pipes cross without being connected.
#pragma once

namespace plantools::drafting {

void kreuzungCommand(); // KREUZUNG

} // namespace plantools::drafting
