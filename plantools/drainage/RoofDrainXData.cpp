// The roof-drainage lists and the binary drain record of drawn roof drains.
#include "plantools/drainage/RoofDrainXData.h"

#include "plantools/app/BinaryChunks.h"
#include "plantools/drainage/DgModel.h"
#include "platform/cadkitdb/XData.h"
#include "platform/host/db/Ads.h"
#include "platform/host/db/DbObject.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/dxf/TextCodec.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace DG {
namespace {

// Field offsets and sizes of the record.
constexpr std::size_t kRecManufacturer = 22;
constexpr std::size_t kRecInstallation = 32;
constexpr std::size_t kRecRaising = 132;
constexpr std::size_t kRecCurve1 = 232;
constexpr std::size_t kRecCurve2 = 488;
constexpr std::size_t kRecLast = 744;

// UTF-8 to code page 1252; a character the code page lacks becomes '?'.
std::string drainRecordToCp1252(const std::string& utf8)
{
    std::string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        char32_t cp = c;
        std::size_t len = 1;
        if (c >= 0xF0) {
            len = 4;
            cp = c & 0x07u;
        } else if (c >= 0xE0) {
            len = 3;
            cp = c & 0x0Fu;
        } else if (c >= 0xC0) {
            len = 2;
            cp = c & 0x1Fu;
        }
        bool valid = c < 0x80 || (c >= 0xC0 && i + len <= utf8.size());
        for (std::size_t k = 1; valid && k < len; ++k) {
            const auto t = static_cast<unsigned char>(utf8[i + k]);
            valid = (t & 0xC0u) == 0x80u;
            cp = (cp << 6) | (t & 0x3Fu);
        }
        if (!valid) {
            out += '?';
            i += 1;
            continue;
        }
        i += len;
        if (cp < 0x80) {
            out += static_cast<char>(cp);
            continue;
        }
        char byte = '?';
        for (int b = 0x80; b <= 0xFF; ++b)
            if (host::dxf::cp1252ToUnicode(static_cast<unsigned char>(b)) == cp) {
                byte = static_cast<char>(b);
                break;
            }
        out += byte;
    }
    return out;
}

std::string drainRecordFromCp1252(const std::uint8_t* bytes, std::size_t size)
{
    std::string out;
    for (std::size_t i = 0; i < size && bytes[i] != 0; ++i)
        host::dxf::appendUtf8(out, host::dxf::cp1252ToUnicode(bytes[i]));
    return out;
}

void drainRecordPut32(std::uint8_t* at, std::uint32_t v)
{
    for (int k = 0; k < 4; ++k)
        at[k] = static_cast<std::uint8_t>(v >> (8 * k));
}

std::uint32_t drainRecordGet32(const std::uint8_t* at)
{
    std::uint32_t v = 0;
    for (int k = 0; k < 4; ++k)
        v |= static_cast<std::uint32_t>(at[k]) << (8 * k);
    return v;
}

void drainRecordPutFloat(std::uint8_t* at, float f)
{
    std::uint32_t bits = 0;
    std::memcpy(&bits, &f, sizeof bits);
    drainRecordPut32(at, bits);
}

float drainRecordGetFloat(const std::uint8_t* at)
{
    const std::uint32_t bits = drainRecordGet32(at);
    float f = 0.0f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// The text cut to the field, the field's last byte left 0.
void drainRecordPutText(std::uint8_t* at, std::size_t field, const CString& text)
{
    const std::string bytes = drainRecordToCp1252(text.str());
    std::memcpy(at, bytes.data(), std::min(bytes.size(), field - 1));
}

// The list's item (from 0) when it has the code, else null.
const cadkitdb::ResbufItem* drainListItem(const RESBUFCLASS& list, int index, int code)
{
    const auto& items = list.Items();
    if (index < 0 || index >= static_cast<int>(items.size()) ||
        items[static_cast<std::size_t>(index)].code != code)
        return nullptr;
    return &items[static_cast<std::size_t>(index)];
}

CString drainListText(const RESBUFCLASS& list, int index)
{
    const cadkitdb::ResbufItem* item = drainListItem(list, index, 1000);
    const auto* text = item ? std::get_if<std::string>(&item->value) : nullptr;
    return text ? CString(*text) : CString();
}

double drainListReal(const RESBUFCLASS& list, int index)
{
    const cadkitdb::ResbufItem* item = drainListItem(list, index, 1040);
    const auto* value = item ? std::get_if<double>(&item->value) : nullptr;
    return value ? *value : 0.0;
}

int drainListInt(const RESBUFCLASS& list, int index)
{
    const cadkitdb::ResbufItem* item = drainListItem(list, index, 1071);
    const auto* value = item ? std::get_if<int>(&item->value) : nullptr;
    return value ? *value : 0;
}

bool drainPointInOutline(const PointList& outline, const Point2d& p)
{
    bool inside = false;
    for (std::size_t i = 0, j = outline.size() - 1; i < outline.size(); j = i++) {
        const Point2d& a = outline[i];
        const Point2d& b = outline[j];
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
            inside = !inside;
    }
    return inside;
}

// The roof a drain lies on: the one the net analysis gave it, else the first whose outline holds
// it, else the first roof.
const tRoof* drainRoof(const CDgFiler& doc, const tSymbol& drain)
{
    if (const auto* draw = dynamic_cast<const tSymbol::tDraw*>(drain.draw.get());
        draw && draw->roof)
        return draw->roof;
    for (const tRoof& roof : doc.roofs)
        if (roof.coord.size() >= 3 && drainPointInOutline(roof.coord, drain.pos))
            return &roof;
    return doc.roofs.empty() ? nullptr : &doc.roofs.front();
}

} // namespace

RESBUFCLASS makeRoofDrainList(const RoofDrainListValues& v)
{
    RESBUFCLASS list;
    list.Add(1001, kDreApp);
    list.Add(1000, v.emergency ? "NOTDACHABLAUF" : "DACHABLAUF");
    list.Add(1040, v.qmax);
    list.Add(1040, v.value3);
    list.Add(1000, v.manufacturer.str());
    list.Add(1000, v.installation.str());
    list.Add(1071, v.value7);
    list.Add(1000, v.raising.IsEmpty() ? std::string("0") : v.raising.str());
    list.Add(1000, v.curveKey1.str());
    list.Add(1000, v.curveKey2.str());
    return list;
}

RESBUFCLASS makeFlatRoofList(const FlatRoofListValues& v)
{
    RESBUFCLASS list;
    list.Add(1001, kDreApp);
    list.Add(1000, "FLACHDACH");
    list.Add(1000, v.name.str());
    list.Add(1040, v.area);
    list.Add(1040, v.coefficient);
    list.Add(1040, v.overflowHeight);
    list.Add(1040, 0.0);
    list.Add(1040, v.maxBackwater);
    list.Add(1040, v.facadeArea);
    list.Add(1071, 1);
    list.Add(1071, 0);
    list.Add(1005, "");
    return list;
}

RESBUFCLASS makeBoxGutterList(const BoxGutterListValues& v)
{
    RESBUFCLASS list;
    list.Add(1001, kDreApp);
    list.Add(1000, "KASTENRINNE");
    list.Add(1000, v.name.str());
    list.Add(1040, v.area);
    list.Add(1040, v.coefficient);
    list.Add(1040, 55.0);
    list.Add(1040, 0.0);
    list.Add(1040, v.length);
    list.Add(1040, v.width);
    list.Add(1040, v.height);
    list.Add(1040, v.wallAngle);
    list.Add(1040, v.constant);
    list.Add(1040, v.slope);
    list.Add(1040, v.facadeArea);
    list.Add(1071, 1);
    list.Add(1071, 0);
    list.Add(1005, "");
    return list;
}

void fillDrainRecord(const RESBUFCLASS& list, DrainRecord& r)
{
    const float area = r.area;
    const float flow = r.volumeFlow;
    const std::int32_t emergency = r.emergency;
    r = DrainRecord();
    r.area = area;
    r.volumeFlow = flow;
    r.emergency = emergency;
    const cadkitdb::ResbufItem* head = drainListItem(list, 0, 1001);
    const auto* app = head ? std::get_if<std::string>(&head->value) : nullptr;
    if (!app || *app != kDreApp)
        return;
    r.capacity = static_cast<float>(drainListReal(list, 2));
    r.value3 = static_cast<float>(drainListReal(list, 3));
    r.manufacturer = drainListText(list, 4);
    r.installation = drainListText(list, 5);
    r.value7 = static_cast<std::int16_t>(static_cast<std::uint16_t>(drainListInt(list, 6)));
    r.raising = drainListText(list, 7);
    r.curveKey1 = drainListText(list, 8);
    r.curveKey2 = drainListText(list, 9);
}

std::array<std::uint8_t, kDrainRecordBytes> encodeDrainRecord(const DrainRecord& r)
{
    std::array<std::uint8_t, kDrainRecordBytes> out{};
    drainRecordPutFloat(&out[0], r.area);
    drainRecordPutFloat(&out[4], r.volumeFlow);
    drainRecordPutFloat(&out[8], r.capacity);
    drainRecordPutFloat(&out[12], r.value3);
    const auto v7 = static_cast<std::uint16_t>(r.value7);
    out[16] = static_cast<std::uint8_t>(v7 & 0xFFu);
    out[17] = static_cast<std::uint8_t>(v7 >> 8);
    drainRecordPut32(&out[18], static_cast<std::uint32_t>(r.emergency));
    drainRecordPutText(&out[kRecManufacturer], 10, r.manufacturer);
    drainRecordPutText(&out[kRecInstallation], 100, r.installation);
    drainRecordPutText(&out[kRecRaising], 100, r.raising);
    drainRecordPutText(&out[kRecCurve1], 256, r.curveKey1);
    drainRecordPutText(&out[kRecCurve2], 256, r.curveKey2);
    drainRecordPut32(&out[kRecLast], 1);
    return out;
}

bool decodeDrainRecord(const std::uint8_t* bytes, std::size_t size, DrainRecord& r,
                       CString& message)
{
    if (!bytes || size != kDrainRecordBytes) {
        message.Format("Der Datensatz des Dachablaufs ist unvollständig (%zu statt %d Bytes).",
                       bytes ? size : 0, kDrainRecordBytes);
        return false;
    }
    struct Field {
        std::size_t at;
        std::size_t size;
        CString DrainRecord::*text;
    };
    const Field fields[] = {{kRecManufacturer, 10, &DrainRecord::manufacturer},
                            {kRecInstallation, 100, &DrainRecord::installation},
                            {kRecRaising, 100, &DrainRecord::raising},
                            {kRecCurve1, 256, &DrainRecord::curveKey1},
                            {kRecCurve2, 256, &DrainRecord::curveKey2}};
    const std::uint32_t emergency = drainRecordGet32(bytes + 18);
    bool sound = drainRecordGet32(bytes + kRecLast) == 1 && emergency <= 1;
    for (std::size_t at : {0u, 4u, 8u, 12u})
        sound = sound && std::isfinite(drainRecordGetFloat(bytes + at));
    for (const Field& f : fields)
        sound = sound && bytes[f.at + f.size - 1] == 0;
    if (!sound) {
        message = "Der Datensatz des Dachablaufs ist beschädigt.";
        return false;
    }
    DrainRecord out;
    out.area = drainRecordGetFloat(bytes);
    out.volumeFlow = drainRecordGetFloat(bytes + 4);
    out.capacity = drainRecordGetFloat(bytes + 8);
    out.value3 = drainRecordGetFloat(bytes + 12);
    out.value7 = static_cast<std::int16_t>(static_cast<std::uint16_t>(bytes[16]) |
                                           static_cast<std::uint16_t>(bytes[17] << 8));
    out.emergency = static_cast<std::int32_t>(emergency);
    for (const Field& f : fields)
        out.*(f.text) = CString(drainRecordFromCp1252(bytes + f.at, f.size));
    r = out;
    return true;
}

bool writeDrainRecordList(RESBUFCLASS& list, const DrainRecord& record)
{
    if (list.IsEmpty()) {
        list.Add(-3, 1);
        list.Add(1001, "TARVEX");
        list.Add(1002, "{");
        list.Add(1000, "");
        list.Add(1000, "");
        list.Add(1000, "");
        list.Add(1002, "}");
        list.Add(1005, "");
        list.Add(1070, 0);
        list.Add(1011, host::geom::Point3d(0.0, 0.0, 0.0));
        list.Add(1001, kDrainRecordApp);
    }
    const auto bytes = encodeDrainRecord(record);
    // The marker group has no place in the drawing's group list: it is kept aside.
    std::vector<cadkitdb::ResbufItem> items = list.Items();
    const bool marked = !items.empty() && items.front().code == -3;
    if (marked)
        items.erase(items.begin());
    RESBUFCLASS groups;
    groups.SetItems(items);
    host::db::resbuf* chain = host::db::resultBufferToResbuf(groups.ToResultBuffer());
    const bool done = plantools::app::xdataWriteBinary(chain, kDrainRecordBytes, bytes.data()) ==
                      host::db::RTNORM;
    if (done) {
        groups.FromResultBuffer(host::db::resbufToResultBuffer(chain));
        items = groups.Items();
        if (marked)
            items.insert(items.begin(), list.Items().front());
        list.SetItems(std::move(items));
    }
    host::db::acutRelRb(chain);
    return done;
}

bool readDrainRecord(const host::db::ResultBuffer& xdata, DrainRecord& record, CString& message)
{
    host::db::resbuf* chain = host::db::resultBufferToResbuf(xdata);
    const int size = plantools::app::xdataBinarySize(chain, kDrainRecordApp);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    bool ok = false;
    if (size <= 0)
        message = "Der Dachablauf trägt keinen Datensatz.";
    else if (plantools::app::xdataReadBinary(chain, size, bytes.data(), kDrainRecordApp, 1) != 1)
        message = "Der Datensatz des Dachablaufs ist beschädigt.";
    else
        ok = decodeDrainRecord(bytes.data(), bytes.size(), record, message);
    host::db::acutRelRb(chain);
    return ok;
}

bool readDrainRecord(host::db::ObjectId drain, DrainRecord& record, CString& message)
{
    host::db::ObjectPtr<host::db::DbObject> object(drain, host::db::OpenMode::ForRead);
    if (!object) {
        message = "Der Dachablauf kann nicht gelesen werden.";
        return false;
    }
    return readDrainRecord(object->xData(kDrainRecordApp), record, message);
}

std::vector<DrainRecordOfSymbol> netDrainRecords(const CDgFiler& doc, const tNet& net,
                                                 bool emergencyNet)
{
    std::vector<DrainRecordOfSymbol> out;
    if (doc.roofs.empty())
        return out;
    const double r = emergencyNet ? doc.settings.jahrhundertregen : doc.settings.regenspende;
    double sum = 0.0;
    for (const auto& e : net.entities) {
        const auto* s = dynamic_cast<const tSymbol*>(e.get());
        const auto* drain = s && s->symbolType == kRoofDrainSymbol
                                ? dynamic_cast<const tRoofDrain*>(s->data.get())
                                : nullptr;
        if (!drain)
            continue;
        sum += drain->volumenstrom;
        DrainRecordOfSymbol entry;
        entry.symbol = s;
        entry.record.volumeFlow = static_cast<float>(drain->volumenstrom);
        entry.record.emergency = emergencyNet ? 1 : 0;
        fillDrainRecord(drain->xData, entry.record);
        // Each drain drains its own roof: its share of the area follows that roof's coefficient.
        const tRoof* roof = drainRoof(doc, *s);
        const double c = roof && roof->abflussbeiwert > 0.0 ? roof->abflussbeiwert : 1.0;
        entry.record.area = static_cast<float>(drain->volumenstrom / (r * c) * 10000.0);
        out.push_back(std::move(entry));
    }
    if (sum == 0.0 || !(r > 0.0))
        out.clear();
    return out;
}

} // namespace DG
