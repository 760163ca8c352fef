// A drawing with every entity kind, blocks with attributes, extended data, groups, xrecords and
// an extension dictionary; for round-trip tests here and end-to-end tests elsewhere.
#pragma once

#include "platform/host/db/Database.h"

#include <memory>

namespace host::dxf::sample {

// Texts and names the drawing holds, for checks after a round trip.
inline constexpr const char* kSampleText = "Größe Ø50";
inline constexpr const char* kSampleLayer = "PIPES";
inline constexpr const char* kSampleBlock = "VALVE";
inline constexpr const char* kSampleApp = "TESTAPP";
inline constexpr const char* kSampleGroup = "PIPEGROUP";
inline constexpr const char* kSampleRecordKey = "TVX_SETTINGS";

std::unique_ptr<host::db::Database> buildSampleDrawing();

} // namespace host::dxf::sample
