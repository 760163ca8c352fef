// The design data that roof drains, flat roofs and box gutters carry as extended data: the lists
// under "TARVEX_DRE" and the 748-byte drain record under "TARVEX_12056" that a drawn net's roof
// drains get.
#pragma once

#include "platform/cadkitdb/RESBUFCLASS.h"
#include "platform/host/db/ObjectId.h"
#include "platform/mfc/CString.h"

#include <array>
#include <cstdint>
#include <vector>

class CDgFiler;

namespace DG {

struct tNet;

inline constexpr const char* kDreApp = "TARVEX_DRE";
inline constexpr const char* kDrainRecordApp = "TARVEX_12056";
inline constexpr int kDrainRecordBytes = 748;

// The roof drain list: kind ("NOTDACHABLAUF" for the emergency kinds, else "DACHABLAUF"),
// nominal capacity, catalogue value 3, manufacturer key, installation type, catalogue value 7,
// raising element ("0" without one) and the two performance-curve keys.
struct RoofDrainListValues {
    bool emergency = false;
    double qmax = 0.0;
    double value3 = 0.0;
    CString manufacturer;
    CString installation;
    int value7 = 0;
    CString raising;
    CString curveKey1;
    CString curveKey2;
};
RESBUFCLASS makeRoofDrainList(const RoofDrainListValues& v);

struct FlatRoofListValues {
    CString name;
    double area = 0.0;
    double coefficient = 1.0;
    double overflowHeight = 0.0;
    double maxBackwater = 0.0;
    double facadeArea = 0.0;
};
RESBUFCLASS makeFlatRoofList(const FlatRoofListValues& v);

struct BoxGutterListValues {
    CString name;
    double area = 0.0;
    double coefficient = 1.0;
    double length = 0.0;
    double width = 0.0;
    double height = 0.0;
    double wallAngle = 0.0;
    double slope = 0.0;
    double facadeArea = 0.0;
    double constant = 5.0;
};
RESBUFCLASS makeBoxGutterList(const BoxGutterListValues& v);

// The drain record. Texts are UTF-8 here and code page 1252 in the record; each is cut to its
// field (manufacturer 9, installation type and raising element 99, curve keys 255 bytes).
struct DrainRecord {
    float area = 0.0f;
    float volumeFlow = 0.0f;
    float capacity = 0.0f;
    float value3 = 0.0f;
    std::int16_t value7 = 0;
    std::int32_t emergency = 0;
    CString manufacturer;
    CString installation;
    CString raising;
    CString curveKey1;
    CString curveKey2;

    bool operator==(const DrainRecord&) const = default;
};

// Area, flow and emergency flag stay; the rest is taken from a roof drain list that starts with
// "TARVEX_DRE" (a list of another kind, or a short one, leaves those fields zero).
void fillDrainRecord(const RESBUFCLASS& roofDrainList, DrainRecord& record);
std::array<std::uint8_t, kDrainRecordBytes> encodeDrainRecord(const DrainRecord& record);
// False, with the reason in `message`, for a record of another length or a damaged one (a number
// that is not finite, a text field without its closing zero byte, an emergency flag other than 0
// or 1, a last field other than 1).
bool decodeDrainRecord(const std::uint8_t* bytes, std::size_t size, DrainRecord& record,
                       CString& message);

// Fills `list` with the drain record list (marker group, the "TARVEX" braces, "TARVEX_12056" and
// the record in six binary groups). A list filled before keeps its binary groups, which are
// refilled.
bool writeDrainRecordList(RESBUFCLASS& list, const DrainRecord& record);
// The record in a drain's extended data (the "TARVEX_12056" section), or false with a message.
bool readDrainRecord(const host::db::ResultBuffer& xdata, DrainRecord& record, CString& message);
bool readDrainRecord(host::db::ObjectId drain, DrainRecord& record, CString& message);

// The records of a net's roof drains: for each roof drain with a payload its volume flow and
// the area it drains, Q ÷ (r × C) × 10000 m² with r the document's rainfall intensity of the
// net type and C the runoff coefficient of the roof the drain lies on. Empty when the flows add
// up to 0 or the document has no roof. `symbols` receives the drains in the records' order.
struct DrainRecordOfSymbol {
    const struct tSymbol* symbol = nullptr;
    DrainRecord record;
};
std::vector<DrainRecordOfSymbol> netDrainRecords(const CDgFiler& doc, const tNet& net,
                                                 bool emergencyNet);

} // namespace DG
