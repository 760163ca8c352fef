// Reading heating projects: the radiator and manifold nodes, the valve settings, whole files.
#include "plantools/equipment/HeatingProject.h"

#include "plantools/app/ModuleGlobals.h"
#include "platform/basekit/CNode.h"
#include "platform/basekit/TreeItems.h"
#include "platform/mfc/CWnd.h"
#include "platform/namedvalues/CQxRnHeizung2.h"
#include "platform/namedvalues/NamedValueStore.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>

namespace {

// Reads a leaf's values in order. A value that fails to read leaves its target as it was, but
// still counts, so later positions stay where the file has them.
class Values {
public:
    // The leaf may be null. Test the reader with operator bool before the first read, since next()
    // uses the leaf unchecked.
    explicit Values(CLeaf* leaf) : m_leaf(leaf) {}
    explicit operator bool() const { return m_leaf != nullptr; }

    void text(CString& target) { next(target, true); }
    void integer(std::int32_t& target, bool strict = true)
    {
        // Reads into a local int and copies it back only on success, so a failed read cannot
        // disturb the target. `strict` matters from the second value on; the first read ignores
        // it.
        int value = target;
        if (next(value, strict))
            target = value;
    }
    void real(double& target) { next(target, true); }
    void skip(int count = 1)
    {
        CString ignored;
        for (int i = 0; i < count; ++i)
            next(ignored, true);
    }

private:
    // The first call starts the leaf with ':' as separator and later calls continue from there.
    // Copying a reader copies m_first but shares the leaf, so hand a fresh reader to a function
    // that takes one by value.
    template <typename T> bool next(T& target, [[maybe_unused]] bool strict)
    {
        if (m_first) {
            m_first = false;
            return m_leaf->GetFirstValue(target, ':');
        }
        return m_leaf->GetNextValue(target, strict);
    }
    CLeaf* m_leaf;
    bool m_first = true;
};

struct KeptArmatures {
    // A copy: the tree read may be released before the settings are handed on.
    std::unique_ptr<basekit::CNode> node;
    CString valve;
    CString returnValve;
};

// Holds the settings between readProGlobalArmatures, which fills them, and
// passProGlobalArmaturesToHeating, which hands them on.
KeptArmatures& keptArmatures()
{
    static KeptArmatures kept;
    return kept;
}

// Reads the "GD" leaf strictly by position, so each skip count matters. Counting from 1, `count`
// is value 4, gd13 is value 13 and gd61 is value 61; a wrong skip would shift everything after it.
void readRadiatorGeometry(Values v, CHeizkoerper& r)
{
    v.skip(3);
    v.integer(r.count);
    v.integer(r.height);
    v.integer(r.length);
    v.integer(r.depth);
    v.skip(4);
    v.real(r.waterVolume);
    v.real(r.gd13);
    v.real(r.gd14);
    v.integer(r.sectionWidth);
    v.skip(2);
    // Value 18 is added to the length from value 6; it stays 0 when it does not read.
    std::int32_t extraLength = 0;
    v.integer(extraLength);
    // Both come from the file: a sum beyond the whole numbers is kept at their end, where the
    // import's size check refuses it.
    const std::int64_t length = static_cast<std::int64_t>(r.length) + extraLength;
    r.length = static_cast<std::int32_t>(
        std::clamp<std::int64_t>(length, std::numeric_limits<std::int32_t>::min(),
                                 std::numeric_limits<std::int32_t>::max()));
    v.skip();
    CString type;
    v.text(type);
    // A type already read from the "Exp" leaf wins over the one here.
    if (r.type.IsEmpty())
        r.type = type;
    v.text(r.gd21);
    v.text(r.waterVolumeUnit);
    v.skip(2);
    v.text(r.connectionCode);
    v.text(r.gd26);
    v.integer(r.gd27);
    v.text(r.gd28);
    v.integer(r.gd29);
    v.skip(2);
    v.real(r.massFlow);
    v.integer(r.heatOutput);
    v.skip(24);
    // Value 58 replaces the summed length when it reads; otherwise the sum stays.
    v.integer(r.length, false);
    v.skip(2);
    v.real(r.gd61);
    v.real(r.gd62);
    v.real(r.gd63);

    // Set only strictly between 0 and 1: 0.5 gives 1, while 0 and 1 both give 0.
    r.gd61Fraction = r.gd61 > 0 && r.gd61 < 1 ? 1 : 0;
    // Needs the final length, so it follows the last read of it. It overwrites the specific volume
    // with the total, so running it twice on one radiator would multiply twice.
    r.waterVolume = computeWaterVolume(r);
    // Ensures at least three characters: "AB" becomes "ABU", and an empty or one-letter code is
    // replaced by "ABU".
    if (r.connectionCode.GetLength() == 2)
        r.connectionCode += "U";
    if (r.connectionCode.GetLength() < 3)
        r.connectionCode = "ABU";
}

void readCoolingValues(Values v, CHeizkoerper& r)
{
    v.real(r.cooling1);
    v.real(r.cooling2);
    v.integer(r.cooling3);
    v.real(r.cooling4);
    v.real(r.cooling5);
    v.integer(r.cooling6);
    v.real(r.cooling7);
    v.real(r.cooling8);
    v.real(r.cooling9);
    CString code;
    v.text(code);
    setRadiatorText(r.coolingCode, 5, code);
}

} // namespace

// Each leaf is optional, and a missing one leaves its fields as they were.
void readHeizkoerperFromPro(const basekit::CNode& node, CHeizkoerper& r)
{
    if (Values v{node.GetLeaf("ProEl")}) {
        v.skip();
        v.integer(r.elementNumber);
    }
    if (Values v{node.GetLeaf("Exp")}) {
        v.text(r.manufacturer);
        v.text(r.model);
        v.text(r.type);
        v.real(r.waterVolume);
        v.integer(r.sections);
    }
    // Must follow "Exp": the geometry keeps a type found there, but puts its own water volume over
    // the one from "Exp" when it has one.
    if (Values v{node.GetLeaf("GD")})
        readRadiatorGeometry(v, r);
    if (Values v{node.GetLeaf("zetaDp")}) {
        v.real(r.zeta);
        v.real(r.dp);
        v.integer(r.zetaDpMode);
    }
    if (Values v{node.GetLeaf("Kuehlwerte")})
        readCoolingValues(v, r);
    if (Values v{node.GetLeaf("AnbSet")})
        v.text(r.connectionSet);
    // Takes the leaf's value as one text instead of splitting it by position.
    if (const CLeaf* leaf = node.GetLeaf("hkVentil"))
        r.valveText = leaf->GetValue();
    if (const CLeaf* leaf = node.GetLeaf("hkRlv"))
        r.returnValveText = leaf->GetValue();
    if (Values v{node.GetLeaf("Room")}) {
        v.text(r.roomNumber);
        v.text(r.roomName);
        v.integer(r.roomTemperature);
    }
}

void readFbhVerteilerFromPro(const basekit::CNode& node, CFBHVerteiler& r)
{
    if (Values v{node.GetLeaf("ProEl")}) {
        v.integer(r.number);
        v.integer(r.elementNumber);
        v.skip();
        v.text(r.name);
    }
    if (Values v{node.GetLeaf("GD2")})
        v.real(r.flowTemperature);
    if (Values v{node.GetLeaf("Exp")}) {
        v.real(r.massFlow);
        v.real(r.pressureLoss);
        v.integer(r.circuits);
        v.real(r.heatOutput);
        v.skip(3);
        v.real(r.waterVolume);
        // The file holds mbar.
        r.pressureLoss *= 100;
    }
}

// Unit "M" counts per 1000 of length: length 1500 with volume 4 gives 6. Unit "S" counts per
// section, and the integer division drops a partial one: length 1050 with section width 100 makes
// 10 sections, so volume 0.5 gives 5. With any other unit the volume is already the total.
double computeWaterVolume(const CHeizkoerper& r)
{
    if (r.waterVolumeUnit == "M")
        return r.length * r.waterVolume / 1000;
    if (r.waterVolumeUnit == "S")
        // Without a section width there are no sections to count.
        return r.sectionWidth > 0 ? (r.length / r.sectionWidth) * r.waterVolume : 0.0;
    return r.waterVolume;
}

// Section, storey and flat numbers are not carried over, nor is the count. The water content is
// the stored volume as it stands, with no unit applied here.
void CHeizkoerper::toRadiatorData(tRadiatorData& block) const
{
    setRadiatorText(block.roomNumber, 16, roomNumber);
    setRadiatorText(block.roomName, 64, roomName);
    block.roomTemperature = roomTemperature;
    block.heatOutput = heatOutput;
    setRadiatorText(block.manufacturer, 64, manufacturer);
    setRadiatorText(block.model, 64, model);
    setRadiatorText(block.type, 64, type);
    block.height = height;
    block.depth = depth;
    block.length = length;
    block.sections = sections;
    setRadiatorText(block.connectionCode, 5, connectionCode);
    block.massFlow = massFlow;
    block.waterContent = waterVolume;
}

bool readProGlobalArmatures(const basekit::CNode& building)
{
    KeptArmatures& kept = keptArmatures();
    // Clears what an earlier project left, so a building without settings keeps none.
    kept = KeptArmatures();
    const basekit::CNode* design = building.GetChild("HKAUSLEGUNG");
    if (!design)
        return false;
    // A "GlobalArmatures" node takes precedence, and the two single texts are then not read. The
    // node is kept even without children, though the result is then false.
    if (const basekit::CNode* node = design->GetChild("GlobalArmatures")) {
        kept.node = std::make_unique<basekit::CNode>(*node);
        return node->GetChildCount() > 0;
    }
    if (const CLeaf* leaf = design->GetLeaf("hkVentil"))
        kept.valve = leaf->GetValue();
    if (const CLeaf* leaf = design->GetLeaf("hkRlv"))
        kept.returnValve = leaf->GetValue();
    return !kept.valve.IsEmpty() || !kept.returnValve.IsEmpty();
}

void passProGlobalArmaturesToHeating()
{
    KeptArmatures& kept = keptArmatures();
    // With nothing kept, the module's present valve settings are left alone instead of being
    // reset.
    if (!kept.node && kept.valve.IsEmpty() && kept.returnValve.IsEmpty())
        return;
    void* pointer = NamedValueStore::instance().getPointer("QXRNHEIZUNG2_PTR");
    auto* module =
        pointer ? dynamic_cast<CQxRnHeizung2*>(static_cast<CQxRnModuleExports*>(pointer)) : nullptr;
    if (module) {
        // The reset comes first so that no earlier setting mixes with the new ones.
        module->resetValveSettings();
        if (kept.node)
            module->setGlobalArmatures(*kept.node);
        else
            module->setValveTexts(kept.valve, kept.returnValve);
    }
    // The copied node is dropped even when no module took it; the two texts stay until the next
    // readProGlobalArmatures.
    kept.node.reset();
}

// One list for the whole run. Adding records can move the existing ones, so do not hold pointers
// to elements while a project is being read.
std::vector<CHeizkoerper>& projectRadiators()
{
    static std::vector<CHeizkoerper> radiators;
    return radiators;
}

std::vector<CFBHVerteiler>& projectManifolds()
{
    static std::vector<CFBHVerteiler> manifolds;
    return manifolds;
}

// readProFile calls this first. readProTree does not, so calling it directly adds to what the
// lists already hold.
void clearProjectLists()
{
    projectRadiators().clear();
    projectManifolds().clear();
}

namespace {

// Finds direct children only, in tree order. The pointers lead into the tree, which must outlive
// the result.
std::vector<const basekit::CNode*> childrenNamed(const basekit::CNode& node, const char* name)
{
    std::vector<const basekit::CNode*> out;
    for (int i = 0; i < node.GetChildCount(); ++i)
        if (const basekit::CNode* child = node.GetChild(i); child && child->GetName() == name)
            out.push_back(child);
    return out;
}

// Empty when the leaf is missing or its first value does not read.
CString firstValue(const basekit::CNode& node, const char* leaf)
{
    CString value;
    if (Values v{node.GetLeaf(leaf)})
        v.text(value);
    return value;
}

void readManifoldsOfStrands(const basekit::CNode& owner)
{
    for (const basekit::CNode* strand : childrenNamed(owner, "STRANG"))
        for (const basekit::CNode* node : childrenNamed(*strand, "FBHVERTEILER")) {
            // A new record for each node, so values missing in one manifold are not inherited from
            // the one before.
            CFBHVerteiler manifold;
            readFbhVerteilerFromPro(*node, manifold);
            projectManifolds().push_back(manifold);
        }
}

// A count from the file would otherwise make as many records as it says, billions of them.
bool refuseTooManyRadiators()
{
    clearProjectLists();
    AfxMessageBox(
        plantools::app::translate("Das Projekt hat mehr als 100000 Heizkörper.").GetString(), 16);
    return false;
}

} // namespace

// False only when there are too many radiators. A tree without "GEBAEUDE" still has its boilers
// read and returns true.
bool readProTree(const basekit::CNode& root)
{
    const basekit::CNode* building = root.GetChild("GEBAEUDE");
    if (building) {
        // The settings reach the heating module before the radiators are read, so a later refusal
        // does not take them back.
        readProGlobalArmatures(*building);
        passProGlobalArmaturesToHeating();
        for (const basekit::CNode* section : childrenNamed(*building, "BAUABSCHNITT")) {
            const CString sectionNumber = firstValue(*section, "Exp");
            for (const basekit::CNode* storey : childrenNamed(*section, "GESCHOSS")) {
                const CString storeyNumber = firstValue(*storey, "Exp");
                for (const basekit::CNode* flat : childrenNamed(*storey, "WOHNUNG")) {
                    const CString flatNumber = firstValue(*flat, "Exp");
                    // A room without its own values keeps the temperature of the room before.
                    std::int32_t roomTemperature = 0;
                    for (const basekit::CNode* room : childrenNamed(*flat, "RAUM")) {
                        CString roomName;
                        CString roomNumber;
                        if (Values v{room->GetLeaf("ProEl")}) {
                            v.skip(3);
                            v.text(roomName);
                        }
                        if (Values v{room->GetLeaf("Exp")}) {
                            v.text(roomNumber);
                            v.integer(roomTemperature);
                        }
                        for (const basekit::CNode* surface : childrenNamed(*room, "HEIZFLAECHE")) {
                            CHeizkoerper radiator;
                            readHeizkoerperFromPro(*surface, radiator);
                            // Assigned after readHeizkoerperFromPro on purpose: the values of the
                            // enclosing room replace those the surface read from its own "Room"
                            // leaf.
                            radiator.sectionNumber = sectionNumber;
                            radiator.storeyNumber = storeyNumber;
                            radiator.flatNumber = flatNumber;
                            radiator.roomNumber = roomNumber;
                            radiator.roomName = roomName;
                            radiator.roomTemperature = roomTemperature;
                            // A surface with count 3 becomes three records of count 1. A count of
                            // 0 or less adds none.
                            const std::int32_t count = radiator.count;
                            radiator.count = 1;
                            // Checked before any record is added, and in long long so that a huge
                            // count cannot overflow the sum. Reaching the limit exactly is still
                            // allowed.
                            if (count > 0 &&
                                static_cast<long long>(projectRadiators().size()) + count >
                                    kMaxProjectRadiators)
                                return refuseTooManyRadiators();
                            for (std::int32_t n = 0; n < count; ++n)
                                projectRadiators().push_back(radiator);
                        }
                    }
                }
            }
        }
        if (const basekit::CNode* rootWarm = building->GetChild("RootWarm"))
            readManifoldsOfStrands(*rootWarm);
    }
    // Boilers hang directly under the root, so their manifolds are read apart from the building's.
    for (const basekit::CNode* boiler : childrenNamed(root, "KESSEL"))
        readManifoldsOfStrands(*boiler);
    return true;
}

bool readProFile(const CString& path)
{
    // Clearing before the read means that a file that cannot be read, or is refused below, leaves
    // both lists empty.
    clearProjectLists();
    basekit::CNode* read = nullptr;
    if (!basekit::TreeItems::ReadFromFile(path, read, 0) || !read)
        return false;
    // Takes ownership of the tree, which is freed on every return below. This is why the lists and
    // the kept valve settings hold copies and not pointers into it.
    const std::unique_ptr<basekit::CNode> tree(read);
    if (tree->GetIntLeafValue(nullptr, "VERSION", 0, ':', 0) < 5) {
        AfxMessageBox(plantools::app::translate(
                          "Unbekanntes Dateiformat!\nPRO-Dateien werden ab Version 4.0 erkannt.")
                          .GetString(),
                      16);
        return false;
    }
    return readProTree(*tree);
}
