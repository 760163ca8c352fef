// The batch composer's example: a structure workbook with its catalogues and two module drawings,
// shared by the generator of examples/kvrn and the composer's benchmark.
#pragma once

#include "platform/Result.h"

#include <filesystem>

namespace examples {

// Writes into the folder "Struktur.xlsx" (a structure sheet of `items` item rows, every fourth
// one not composed, a link sheet and two text-block sheets), "Bauteillisten A - Z.xlsx",
// "Textblöcke A - Z.xlsx" and the module drawings "Kessel.dxf" and "Speicher.dxf".
tvx::Status writeKvrnExample(const std::filesystem::path& folder, int items);

} // namespace examples
