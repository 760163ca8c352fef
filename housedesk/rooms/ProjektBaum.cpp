// The project tree's nodes, their leaves value by value, and the component table.
#include "housedesk/rooms/ProjektBaum.h"

#include "housedesk/app/ModuleGlobals.h"
#include "housedesk/rooms/RoomAnalysis.h"

#include "platform/archlink/AecDbStyles.h"
#include "platform/archlink/AecDbWall.h"
#include "platform/basekit/CLeaf.h"
#include "platform/basekit/CLocalizer.h"
#include "platform/basekit/CNode.h"
#include "platform/buildrec/tvxGTecRecords.h"
#include "platform/cadkitdb/DbUtils.h"
#include "platform/cadkitdb/TARVEXVARS.h"

#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace housedesk::rooms {
namespace {

using host::db::ObjectId;

// Stands for a value that is not known. An empty text is a different thing in these leaves:
// several nodes write empty fields on purpose, so the two must not be swapped.
const CString kProjektUnknown("?");

// The format has to take exactly one double. The buffer bounds the result: snprintf cuts longer
// text at 63 characters.
CString projektFormat(const char* format, double value)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, value);
    return CString(buffer);
}

CString projektInt(int value)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%i", value);
    return CString(buffer);
}

// A field is known by its position, so an empty value still keeps its place: two empty values and
// "1A" give "::1A", and a single empty value gives an empty text.
CString projektJoin(const std::vector<CString>& values)
{
    std::string text;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0)
            text += ':';
        text += values[i].str();
    }
    return CString(text);
}

// n unknown values and then "0": an empty load node of a room that is not calculated.
void projektAddEmptyLoadNode(CNode* room, const char* node, const char* leaf, int n)
{
    // n counts the unknown fields without the closing "0", so n = 5 gives the six fields
    // "?:?:?:?:?:0". It must not be negative, because it is cast to an unsigned size.
    std::vector<CString> values(static_cast<std::size_t>(n), kProjektUnknown);
    values.emplace_back("0");
    room->AddChild(CString(node))->AddLeaf(CString(leaf), projektJoin(values));
}

} // namespace

CProjektBaum::CProjektBaum()
{
    TARVEXVARS* store = app::vars();
    const double unit = store ? store->getDouble("ZEICHNUNGSEINHEIT", 2, 1.0) : 1.0;
    // The length factor divides by the unit, so zero, negative, infinite and DBL_MAX values fall
    // back to 1.0. NaN fails both comparisons and ends there too.
    m_unit = unit > 0.0 && unit < DBL_MAX ? unit : 1.0;
    // Converts drawing units to metres, the unit being the number of drawing units in a
    // millimetre. With unit 1 a length of 2500 becomes 2.5; with unit 0.001 the factor is 1 and
    // the drawing is already in metres.
    m_lengthFactor = 0.001 / m_unit;
    m_areaFactor = m_lengthFactor * m_lengthFactor;
    m_volumeFactor = m_areaFactor * m_lengthFactor;
    // The region is read once per builder. It decides which extra leaves addComponent writes, so a
    // later change of region does not reach an existing object.
    const CString region = CLocalizer::GetMyRegionsToken();
    m_rus = region == "RUS";
    m_tur = region == "TUR";
}

// Defined here because the header only forward-declares CNode, and the unique_ptr members need the
// complete type to delete their trees.
CProjektBaum::~CProjektBaum() = default;

CString CProjektBaum::number(double x, bool unknownIfNotPositive)
{
    // The test sees the value before rounding, so 0.001 with the flag set gives "0.00" and not
    // "?".
    if (unknownIfNotPositive && x <= 0.0)
        return kProjektUnknown;
    return projektFormat("%.2f", x);
}

CString CProjektBaum::length(double x, bool u) const
{
    // The value is scaled before the test for unknown. The factor is positive, so the sign, and
    // with it the outcome of the test, stays the same apart from underflow.
    return number(x * m_lengthFactor, u);
}

CString CProjektBaum::area(double x, bool u) const
{
    return number(x * m_areaFactor, u);
}

CString CProjektBaum::volume(double x, bool u) const
{
    return number(x * m_volumeFactor, u);
}

CString CProjektBaum::typeKey(const CString& name)
{
    return name.IsEmpty() ? kProjektUnknown : CString("#H#" + name.str());
}

unsigned CProjektBaum::hashName(const CString& name)
{
    std::uint32_t h = 0;
    // The bytes are read as unsigned char so that letters beyond ASCII hash the same whether or
    // not char is signed. Overflow simply wraps: "AB" gives 65 · 33 + 66 = 2211.
    for (unsigned char c : name.str())
        h = h * 33u + c;
    return h;
}

void CProjektBaum::roomNumberTexts(const CString& roomNumber, CString& first, CString& second)
{
    const std::string full = roomNumber.str();
    std::string n = full;
    const std::size_t cut = full.find_first_of("/\\");
    // A separator in first place does not cut, as nothing would be left before it: "/3" stays
    // whole and gives "3" and "/3".
    if (cut != std::string::npos && cut > 0)
        n = full.substr(0, cut);
    // Plain means that the text survives the trip through an integer unchanged. "12" does; "012",
    // "A12" and an empty text do not, so "012" yields "012" in both texts.
    const bool plain = n == projektInt(std::atoi(n.c_str())).str();
    std::string digits;
    for (char c : n)
        if (std::isdigit(static_cast<unsigned char>(c)))
            digits += c;
    first = plain ? CString(n) : CString(digits);
    if (first.IsEmpty())
        first = kProjektUnknown;
    // Digits are looked for in the full number and not in the part before the separator. "A/3"
    // therefore gives "?" as first text but still "A/3" as second.
    bool anyDigit = false;
    for (char c : full)
        anyDigit |= std::isdigit(static_cast<unsigned char>(c)) != 0;
    second = !plain && anyDigit && !full.empty() ? CString(full) : kProjektUnknown;
}

int CProjektBaum::northIndex(double radians)
{
    // addBauabschnitt passes DBL_MAX when no north angle is stored; this turns it into 0.
    if (!std::isfinite(radians) || std::fabs(radians) >= DBL_MAX)
        return 0;
    // fmod keeps the sign of its first operand, so a negative angle needs the extra turn: -30°
    // becomes 330° and falls into sector 4.
    double a = std::fmod(radians * 180.0 / std::numbers::pi, 360.0);
    if (a < 0.0)
        a += 360.0;
    // The sectors are 45° wide, centred on multiples of 45° and numbered clockwise from 90°: 90°
    // is 1, 45° is 2, 0° is 3. A lower bound belongs to its sector, an upper bound to the next.
    if (a >= 67.5 && a < 112.5)
        return 1;
    if (a >= 22.5 && a < 67.5)
        return 2;
    // This sector spans the jump from 360° to 0°, hence the "or".
    if (a >= 337.5 || a < 22.5)
        return 3;
    // From here the tests run downwards and check the lower bound alone, relying on the larger
    // angles having returned already. Their order must not change.
    if (a >= 292.5)
        return 4;
    if (a >= 247.5)
        return 5;
    if (a >= 202.5)
        return 6;
    if (a >= 157.5)
        return 7;
    // What remains is 112.5° up to 157.5°.
    return 8;
}

CNode* CProjektBaum::addNode(CNode* parent, const char* name)
{
    // A null parent is passed on as a null node, and the callers return before they write leaves.
    // A whole branch can thus be skipped without checks at the call.
    if (parent == nullptr)
        return nullptr;
    CNode* node = parent->AddChild(CString(name));
    // Parents are recorded by address in one map for nodes and leaves alike; addGD enters its leaf
    // the same way.
    m_parents[node] = parent;
    return node;
}

void CProjektBaum::addProEl(CNode* node, ObjectId record, const CString& first,
                            const CString& second)
{
    tvxGTecKind kind;
    // The record is opened just for its name. If its kind is not recognised or it cannot be
    // opened, the node gets no ProEl leaf, while the caller goes on with its other leaves.
    if (!tvxGTecKindOf(record, kind))
        return;
    std::unique_ptr<tvxGTecBaseRecord> opened = tvxGTecMakeRecord(kind);
    if (!opened || !opened->open(record))
        return;
    node->AddLeaf("ProEl", projektJoin({first.IsEmpty() ? kProjektUnknown : first, kProjektUnknown,
                                        second.IsEmpty() ? kProjektUnknown : second,
                                        opened->getName(), kProjektUnknown}));
}

CLeaf* CProjektBaum::addGD(CNode* node, const std::vector<CString>& values)
{
    // The leaf is returned so that a caller can still change it, as addComponent does for region
    // TUR.
    CLeaf* leaf = node->AddLeaf("GD", projektJoin(values));
    m_parents[leaf] = node;
    return leaf;
}

void CProjektBaum::addCad2D(CNode* node, ObjectId record)
{
    // The record's handle takes the first of three fields, giving a text such as "1A::".
    node->AddLeaf("Cad2D", projektJoin({handleStringFromObjId(record), CString(), CString()}));
}

CNode* CProjektBaum::createRoot()
{
    // The member owns the root and the caller gets a plain pointer. Another call destroys the
    // earlier root. Unlike the nodes below it, the root has no entry in m_parents.
    m_root = std::make_unique<CNode>(CString("HTPROJEKT8"));
    return m_root.get();
}

CNode* CProjektBaum::addGebaeude(ObjectId record, CNode* parent)
{
    CNode* node = addNode(parent, "GEBAEUDE");
    if (node == nullptr)
        return nullptr;
    addProEl(node, record, CString(), CString());
    // One empty field joins to an empty text, so the GD leaf exists but carries no value.
    addGD(node, {CString()});
    addCad2D(node, record);
    return node;
}

CNode* CProjektBaum::addBauabschnitt(ObjectId record, CNode* parent)
{
    CNode* node = addNode(parent, "BAUABSCHNITT");
    if (node == nullptr)
        return nullptr;
    addProEl(node, record, CString(), CString());
    TARVEXVARS* store = app::vars();
    const double ground = store ? store->getDouble("ERDGESCHOSSHOEHE", 2, DBL_MAX) : DBL_MAX;
    const double north = store ? store->getDouble("NORDWINKEL", 2, DBL_MAX) : DBL_MAX;
    // length divides by the unit again, so multiplying by it here cancels it out: the stored
    // height counts as millimetres whatever the drawing unit, and 3000 gives "3.00".
    addGD(node, {length(ground * m_unit, false), projektInt(northIndex(north))});
    addCad2D(node, record);
    return node;
}

CNode* CProjektBaum::addGeschoss(ObjectId record, CNode* parent, const tGeschossInfo& storey)
{
    CNode* node = addNode(parent, "GESCHOSS");
    if (node == nullptr)
        return nullptr;
    addProEl(node, record, projektInt(storey.level), CString());
    // The storey height is written even when it is zero or negative, whereas slab thickness and
    // sill height then turn into "?".
    addGD(node, {length(storey.storeyHeight, false), length(storey.slabThickness, true),
                 length(storey.sillHeight, true)});
    addCad2D(node, record);
    return node;
}

CNode* CProjektBaum::addWohnung(ObjectId record, CNode* parent)
{
    CNode* node = addNode(parent, "WOHNUNG");
    if (node == nullptr)
        return nullptr;
    addProEl(node, record, CString(), CString());
    addGD(node, {CString()});
    addCad2D(node, record);
    return node;
}

CNode* CProjektBaum::addRaum(ObjectId record, CNode* parent, const tGeschossInfo& storey,
                             const tRaumInfo& room, ObjectId label)
{
    CNode* node = addNode(parent, "RAUM");
    if (node == nullptr)
        return nullptr;
    const building::CRoomData& data = room.roomData;
    CString first;
    CString second;
    roomNumberTexts(data.m_roomNumber, first, second);
    addProEl(node, record, first, second);

    // The area is converted to square metres first, so the loads below are per square metre: with
    // unit 1, 20,000,000 becomes 20, and a heating load of 1000 gives "50.00". Without an area the
    // quotient is set to 0, which is written as "?".
    const double floorArea = room.netFloorArea * m_areaFactor;
    const double heatingPerArea = floorArea > 0.0 ? data.m_heatingLoad / floorArea : 0.0;
    const double coolingPerArea = floorArea > 0.0 ? data.m_coolingLoad / floorArea : 0.0;
    const CString u = kProjektUnknown;
    // Twenty fields with fixed places. The unknown ones hold the places of the values after them,
    // so a field must not be dropped or inserted.
    addGD(node, {number(data.m_heatingTemp, true),
                 u,
                 u,
                 length(storey.storeyHeight, false),
                 u,
                 u,
                 length(storey.thirdLength + storey.slabThickness, false),
                 area(room.netFloorArea, true),
                 volume(room.netVolume, true),
                 u,
                 u,
                 area(room.grossFloorArea, true),
                 volume(room.grossVolume, true),
                 number(data.m_coolingTemp, true),
                 number(data.m_heatingLoad, true),
                 u,
                 number(heatingPerArea, true),
                 projektInt(data.m_roomTypeCode),
                 number(data.m_coolingLoad, true),
                 number(coolingPerArea, true)});

    const CString labelHandle = handleStringFromObjId(label);
    m_newRooms[labelHandle] = node;
    // A room is paired with its predecessor through the handle of its label. An empty handle
    // identifies nothing and is left out of the pairing.
    if (const auto previous = m_previousRooms.find(labelHandle);
        !labelHandle.IsEmpty() && previous != m_previousRooms.end()) {
        // Entered in both directions, so that the partner can be looked up from the new node as
        // well as from the previous one.
        m_correspondence[node] = previous->second;
        m_correspondence[previous->second] = node;
    }
    node->AddLeaf("Cad3D", projektJoin({CString(), CString(), labelHandle}));
    addCad2D(node, record);

    if (data.m_coolingTemp > 0.0)
        node->AddChild(CString("CL_RAUM"))
            ->AddLeaf("CL_RAUM_TEMP", number(data.m_coolingTemp, false));
    // Either condition is enough: a room of type code 8 gets the empty load nodes even when its
    // flag is 0.
    if (data.m_roomTypeCode == 8 || data.m_notInLoadCalculation != 0) {
        projektAddEmptyLoadNode(node, "raumHeizlast", "HLRaumdaten", 53);
        projektAddEmptyLoadNode(node, "RaumHeizlastSNIP", "HLRaumdatenSNIP", 11);
        projektAddEmptyLoadNode(node, "KlRaumDat", "KL_Raum_Kopfdaten", 10);
        projektAddEmptyLoadNode(node, "CL_RAUM", "CL_RAUM", 1);
        projektAddEmptyLoadNode(node, "HKARD", "HKARD", 5);
    }
    return node;
}

CNode* CProjektBaum::addRaumbauteil(ObjectId record, CNode* parent, const tFlaecheInfo& surface)
{
    return addComponent(record, parent, surface, nullptr, nullptr);
}

CNode* CProjektBaum::addRaumbauteil(ObjectId record, CNode* parent, const tBauteilInfo& wall)
{
    // The wall goes in twice: as the surface it derives from, for the common values, and as a
    // pointer, for its own. The opening overload works alike, and addComponent has fallbacks for a
    // null pointer.
    return addComponent(record, parent, wall, &wall, nullptr);
}

CNode* CProjektBaum::addRaumbauteil(ObjectId record, CNode* parent, const tSubbauteilInfo& opening)
{
    return addComponent(record, parent, opening, nullptr, &opening);
}

CNode* CProjektBaum::addComponent(ObjectId record, CNode* parent, const tFlaecheInfo& c,
                                  const tBauteilInfo* wall, const tSubbauteilInfo* opening)
{
    CNode* node = addNode(parent, "Raumbauteil");
    if (node == nullptr)
        return nullptr;
    // The kind, not the overload called, selects the layout. A wall kind that arrives as a plain
    // surface has no length or height and is described by its area.
    const int kind = c.kind;
    const bool isOpening =
        kind == 1 || kind == 2 || kind == 5 || kind == 6 || kind == 12 || kind == 13;
    const bool isWall = kind == 3 || kind == 7;
    const bool isSurface = kind == 4 || kind == 8 || kind == 9 || kind == 14;
    // A node of another kind stays in the tree without leaves. Past this point one of the three
    // groups applies, so gd is set in whichever branch runs.
    if (!isOpening && !isWall && !isSurface)
        return node;

    CString code;
    CString typeName;
    const CString name = c.name;
    switch (kind) {
    case 1:
    case 5:
        code = kind == 1 ? "AF" : "IF";
        typeName = name;
        // Generic style names are replaced by a translated default name that differs for outside
        // and inside. The same name goes into the GD leaf and the table's set, so the two agree.
        if (name == "Standard" || name == "Transparent")
            typeName =
                app::translate(kind == 1 ? "@generischer ADT-Stilname@Standard-Außenfenster"
                                         : "@generischer ADT-Stilname@Standard-Innenfenster");
        m_windowTypes.insert(typeName);
        break;
    case 2:
    case 6:
        code = kind == 2 ? "AT" : "IT";
        typeName = name;
        if (name == "Standard" || name == "StandardDoubleDoor")
            typeName = app::translate(kind == 2 ? "@generischer ADT-Stilname@Standard-Außentür"
                                                : "@generischer ADT-Stilname@Standard-Innentür");
        m_doorTypes.insert(typeName);
        break;
    // The code stays empty here, and the name enters neither the window set nor the door set.
    case 12:
        typeName = name;
        break;
    // No type name is set, so typeKey writes "?" for it.
    case 13:
        code = "ABF";
        break;
    case 3:
    case 7:
        code = kind == 3 ? "AW" : "IW";
        typeName = name;
        break;
    // Surfaces take their type name from the kind and ignore the component's own name, so those of
    // one kind share a table entry.
    case 4:
        code = "DA";
        typeName = app::translate("Dach");
        break;
    case 8:
    case 9:
        code = kind == 8 ? "FB" : "DE";
        typeName = app::translate("Geschossdecke");
        break;
    // Kind 14 is the one left for this branch, since unlisted kinds have returned above. It shares
    // the code "FB" with kind 8 but has its own type name.
    default:
        code = "FB";
        typeName = app::translate("Fußboden gegen Erdreich");
        break;
    }

    const CString u = kProjektUnknown;
    const CString orientation = projektInt(c.orientation);
    // The adjacency stands in the sixteenth place in the layouts of openings, walls and surfaces
    // alike; keep that when fields are added.
    const CString adjacency = projektInt(c.adjacency);
    CLeaf* gd = nullptr;
    if (isOpening) {
        const double width = opening ? opening->width : 0.0;
        const double height = opening ? opening->height : 0.0;
        std::vector<CString> v{code, orientation, "1"};
        // Either both dimensions or the area is given, in three fields both ways, so that later
        // places hold. With unit 1, 1200 by 1500 gives "1.20:1.50:"; without dimensions an area of
        // 1,800,000 gives "::1.80".
        if (width * height > 0.0)
            v.insert(v.end(), {length(width, false), length(height, false), CString()});
        else
            v.insert(v.end(), {CString(), CString(), area(c.area, false)});
        v.insert(v.end(), {u, typeKey(typeName), "90.0",
                           projektFormat("%f", opening ? opening->glazing : 1.0), u, u, u, "1.0", u,
                           adjacency, projektInt(opening ? opening->noOpeningBelow : 0)});
        v.insert(v.end(), 6, u);
        v.push_back(length(opening ? opening->sillHeight : 0.0, false));
        gd = addGD(node, v);
    } else if (isWall) {
        const double wallLength = wall ? wall->length : 0.0;
        const double wallHeight = wall ? wall->height : 0.0;
        std::vector<CString> v{code, orientation, "1"};
        // The height serves this test alone; the field after the length carries the top elevation.
        if (wallLength * wallHeight > 0.0)
            v.insert(v.end(), {length(wallLength, false),
                               length(wall ? wall->topElevation : 0.0, false), CString()});
        else
            v.insert(v.end(), {CString(), CString(), area(c.area, false)});
        v.insert(v.end(), {u, typeKey(typeName), "90.0"});
        v.insert(v.end(), 6, u);
        v.push_back(adjacency);
        v.insert(v.end(), 4, u);
        // Radians to degrees with the sign reversed: 0.1 becomes "-5.73".
        v.push_back(number(c.sectorRemainder * -180.0 / std::numbers::pi, false));
        gd = addGD(node, v);
    } else {
        double inclination = 0.0;
        // An angle is worked out for kind 4 alone. Other surfaces, and a normal with z = 0, keep
        // "0.00".
        if (kind == 4) {
            const host::geom::Vector3d z(0, 0, 1);
            if (c.normal.z > 0.0)
                inclination = 90.0 - c.normal.angleTo(z) * 180.0 / std::numbers::pi;
            else if (c.normal.z < 0.0)
                inclination = c.normal.angleTo(-z) * 180.0 / std::numbers::pi;
        }
        std::vector<CString> v{code,      orientation,       "1",
                               CString(), CString(),         area(c.area, false),
                               u,         typeKey(typeName), number(inclination, false)};
        v.insert(v.end(), 6, u);
        v.push_back(adjacency);
        v.push_back(u);
        gd = addGD(node, v);
        // The net area goes into a leaf of its own in the seventeenth place; the GD leaf above
        // carries the component's area.
        std::vector<CString> fkh(16, u);
        fkh.push_back(area(c.netArea, false));
        node->AddLeaf("rbFKH", projektJoin(fkh));
        m_surfaceTypes.insert(typeName);
    }

    // Zero means that no neighbour temperature is given, so a neighbour at exactly 0 degrees
    // cannot be told apart from none.
    const double t = c.neighbourHeatingTemp;
    if (m_rus) {
        if (t != 0.0)
            node->AddLeaf("HLRaumbauteilDatenSNIP", number(t, false));
    } else if (!isOpening || t != 0.0) {
        // Walls and surfaces get this leaf even without a temperature, openings only with one.
        // Region RUS has its own leaf above and does not come here.
        std::vector<CString> extra{u, u, u, t != 0.0 ? number(t, false) : u};
        // Without a temperature, adjacency 1 adds three more fields: a surface ends up with
        // "?:?:?:?:?:?:0.8", a wall with "0.1" in the last place.
        if (!isOpening && c.adjacency == 1 && t == 0.0)
            extra.insert(extra.end(), {u, u, isSurface ? CString("0.8") : CString("0.1")});
        // For region TUR the list is replaced as a whole, including a given temperature and the
        // fields added just above, so this has to come after them.
        if (m_tur && c.adjacency == 1) {
            extra = {u, u, u, "10"};
        } else if (m_tur && c.adjacency == 8) {
            gd->SetIntLeafValue(16, 1);
            extra = {u, u, u, "15"};
        }
        node->AddLeaf("HLRbtZusatzdaten", projektJoin(extra));
    }
    if (c.neighbourCoolingTemp != 0.0) {
        node->AddLeaf("RBTKLDaten", projektJoin({u, number(c.neighbourCoolingTemp, false)}));
        node->AddLeaf("CL_BT_DATEN_TEMP", number(c.neighbourCoolingTemp, false));
    }
    addCad2D(node, record);

    // The wall is opened to learn its style, and just until one wall of that name has supplied it.
    // If opening fails nothing is stored, and the next wall of the same name tries again.
    if (isWall && wall != nullptr && !m_wallTypes.contains(name)) {
        AecDbWall hostWall;
        if (hostWall.open(wall->wallId))
            m_wallTypes[name] = hostWall.styleId();
    }
    return node;
}

CNode* CProjektBaum::addAllgProdaten(CNode* parent, double groundArea, double perimeter,
                                     double usedGroundArea)
{
    CNode* node = addNode(parent, "AllgProdaten");
    if (node == nullptr)
        return nullptr;
    const CString u = kProjektUnknown;
    // Twelve fields with fixed places: the ground area is fifth, the used ground area eleventh and
    // the perimeter last.
    node->AddLeaf("GebDaten", projektJoin({u, u, u, u, area(groundArea, true), u, u, u, u, u,
                                           area(usedGroundArea, true), length(perimeter, true)}));
    return node;
}

CNode* CProjektBaum::addBauteilTab()
{
    // Built from the type names gathered by addComponent, so the components have to be added
    // first. Another call replaces a table that has not been taken.
    m_table = std::make_unique<CNode>(CString("BAUTEILTAB"));
    const CString u = kProjektUnknown;
    const auto group = [&](const char* name) {
        CNode* g = m_table->AddChild(CString("BauteilGruppe"));
        g->AddLeaf("ProEl", projektJoin({u, u, u, app::translate(name), u}));
        return g;
    };
    // Makes the outer "bsch" node that holds the layers; the layers are child nodes of the same
    // name, told apart by the last GD field, "4" here and "0" there.
    const auto layers = [&](CNode* parent) {
        CNode* bsch = parent->AddChild(CString("bsch"));
        bsch->AddLeaf("GD", projektJoin({u, u, u, u, u, u, u, "4"}));
        return bsch;
    };

    CNode* walls = group("ADT-Wände");
    for (const auto& [name, styleId] : m_wallTypes) {
        AecDbWallStyle style;
        // A style that cannot be opened or has no components gets no entry, although components in
        // the tree may still name it.
        if (!style.open(styleId) || style.components().empty())
            continue;
        CNode* entry = walls->AddChild(CString("BauteilB"));
        entry->AddLeaf("ProEl", projektJoin({u, u, "B$NR2", name, u}));
        entry->AddLeaf("GD", projektJoin({u, u, u, u, "1", u, u}));
        char hash[16];
        // The name's hash fills the place where tree nodes carry a handle, so the same name gives
        // the same text in every capture. Ten digits are the longest 32-bit value, which fits.
        std::snprintf(hash, sizeof hash, "%u", hashName(name));
        entry->AddLeaf("Cad2D", CString(hash));
        CNode* bsch = layers(entry);
        for (const AecWallStyleComponent& component : style.components()) {
            // Layers of negative or practically zero width are left out. The limit is in drawing
            // units, before conversion to metres.
            if (component.width < 0.0 || std::fabs(component.width) < 1e-10)
                continue;
            // The width keeps six decimals, as two would be too coarse for layers in metres: 175
            // with unit 1 gives "0.175000".
            bsch->AddChild(CString("bsch"))
                ->AddLeaf("GD", projektJoin({"0", u, component.name,
                                             projektFormat("%f", component.width * m_lengthFactor),
                                             u, u, u, "0"}));
        }
    }
    CNode* windows = group("ADT-Fenster");
    // Windows and doors are listed by name without layers. The sets hold a name once, however many
    // components use it.
    for (const CString& name : m_windowTypes)
        windows->AddChild(CString("BauteilBV"))
            ->AddLeaf("ProEl", projektJoin({u, u, "F$NR2", name, u}));
    CNode* doors = group("ADT-Türen");
    for (const CString& name : m_doorTypes)
        doors->AddChild(CString("BauteilBV"))
            ->AddLeaf("ProEl", projektJoin({u, u, "B$NR2", name, u}));
    CNode* surfaces = group("ADT Böden & Decken");
    for (const CString& name : m_surfaceTypes) {
        CNode* entry = surfaces->AddChild(CString("BauteilBV"));
        entry->AddLeaf("ProEl", projektJoin({u, u, "B$NR2", name, u}));
        // Surfaces have no style to read layers from, so a single layer "standard" with unknown
        // thickness stands in.
        layers(entry)
            ->AddChild(CString("bsch"))
            ->AddLeaf("GD", projektJoin({"0", u, "standard", u, u, u, u, "0"}));
    }
    // The builder still owns the table; the pointer is for reading or adding until takeBauteilTab
    // moves it out.
    return m_table.get();
}

std::unique_ptr<CNode> CProjektBaum::takeBauteilTab()
{
    // Leaves m_table null, so a second call returns null until addBauteilTab has run again.
    return std::move(m_table);
}

} // namespace housedesk::rooms
