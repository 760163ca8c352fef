// The fixed-width radiator records: the radiator data block that radiator tools, drawings, the
// scheme and the heating calculation exchange byte for byte, and the hydraulic and cooling blocks
// that travel with it; and the binary payload of a drawn radiator's extended data.
#pragma once

#include "platform/host/db/TypedValue.h"
#include "platform/mfc/CString.h"

#include <cstdint>
#include <vector>

// The radiator data block: 626 bytes, little-endian; texts as zero-terminated UTF-16 units in
// fields of fixed width. Every holder zero-fills it before use.
#pragma pack(push, 1)
struct tRadiatorData {
    char16_t roomNumber[16];
    char16_t roomName[64];
    std::int32_t roomTemperature;
    std::int32_t heatOutput;
    char16_t manufacturer[64];
    char16_t type[64];
    char16_t model[64];
    std::int32_t height;
    std::int32_t depth;
    std::int32_t length;
    std::int32_t sections;
    double massFlow;
    double waterContent;
    char16_t connectionCode[5];
    char16_t extraText[16];
};

// The hydraulic values of a radiator, carried unchanged between the heating calculation, heating
// projects and drawings; only the input mode has a meaning here.
struct tRadiatorHydraulics {
    double gdLast;
    double gdSecondLast;
    double zetaDpSecond;
    double zetaDpFirst;
    std::int32_t inputMode;
    std::uint8_t gdFraction; // 1 when gdThirdLast lies strictly between 0 and 1
    std::uint8_t unused37[3];
    double gdThirdLast;
};

// The cooling values of a radiator in the order a heating project lists them.
struct tRadiatorCooling {
    double value1;
    double value2;
    double value4;
    std::int32_t value3;
    std::uint8_t unused28[4];
    double value5;
    std::int32_t value6;
    std::uint8_t unused44[4];
    double value7;
    double value8;
    double value9;
    char16_t connectionCode[5];
    std::uint8_t unused82[6];
};
#pragma pack(pop)
static_assert(sizeof(tRadiatorData) == 626, "the radiator block is exchanged byte for byte");
static_assert(sizeof(tRadiatorHydraulics) == 48, "the hydraulic block is exchanged byte for byte");
static_assert(sizeof(tRadiatorCooling) == 88, "the cooling block is exchanged byte for byte");

// Between UTF-8 text and a fixed UTF-16 field; the text is cut to the field's width less one.
CString radiatorText(const char16_t* field, int width);
void setRadiatorText(char16_t* field, int width, const CString& text);

// Fills the radiator data block from the binary payload of the "TARVEX" record in `groups`: the
// native layout and the two older 8-bit layouts of earlier drawings. False, and the block
// unchanged, when the record is missing, its size is unknown or a group is short.
bool readRadiatorPayload(const host::db::ResultBuffer& groups, tRadiatorData& data);
// The block as the 1004 groups the payload is written in: four of 127 bytes and one of 118.
std::vector<host::db::TypedValue> radiatorPayloadGroups(const tRadiatorData& data);

// A design temperature as the radiator tools keep it: rounded to one decimal, halves up.
double roundDesignTemperature(double value);
