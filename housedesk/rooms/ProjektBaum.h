// CProjektBaum: the project tree the load calculation receives for a captured building (project,
// building, sections, storeys, flats, rooms and their components, each with its values as
// ':'-separated leaves), the component table, and the memory that keeps the element keys of the
// calculation side stable from one capture to the next.
#pragma once

#include "platform/host/db/ObjectId.h"
#include "platform/mfc/CString.h"

#include <map>
#include <memory>
#include <set>
#include <vector>

namespace basekit {
class CLeaf;
class CNode;
} // namespace basekit

namespace housedesk::rooms {

struct tBauteilInfo;
struct tFlaecheInfo;
struct tGeschossInfo;
struct tRaumInfo;
struct tSubbauteilInfo;

using basekit::CLeaf;
using basekit::CNode;

class CProjektBaum {
public:
    CProjektBaum();
    ~CProjektBaum();
    CProjektBaum(const CProjektBaum&) = delete;
    CProjektBaum& operator=(const CProjektBaum&) = delete;

    // ---- value formats
    // "?" when `unknownIfNotPositive` and x ≤ 0, else x with two decimals.
    static CString number(double x, bool unknownIfNotPositive);
    // Drawing lengths, areas and volumes in metres, square and cubic metres.
    CString length(double x, bool unknownIfNotPositive) const;
    CString area(double x, bool unknownIfNotPositive) const;
    CString volume(double x, bool unknownIfNotPositive) const;
    // "#H#" and the name; "?" for none.
    static CString typeKey(const CString& name);
    // h = h · 33 + c over the bytes, in 32 bits.
    static unsigned hashName(const CString& name);
    // The two number texts of a room number ("12/3" → "12", "?"; "A12b" → "12", "A12b").
    static void roomNumberTexts(const CString& roomNumber, CString& first, CString& second);
    // The compass sector 1..8 of the north angle (radians, counter-clockwise from X); 0 for none.
    static int northIndex(double radians);

    // ---- the tree
    CNode* createRoot();
    CNode* addGebaeude(host::db::ObjectId record, CNode* parent);
    CNode* addBauabschnitt(host::db::ObjectId record, CNode* parent);
    CNode* addGeschoss(host::db::ObjectId record, CNode* parent, const tGeschossInfo& storey);
    CNode* addWohnung(host::db::ObjectId record, CNode* parent);
    CNode* addRaum(host::db::ObjectId record, CNode* parent, const tGeschossInfo& storey,
                   const tRaumInfo& room, host::db::ObjectId label);
    // Surfaces (floors, ceilings, roofs), walls and openings; null without a parent.
    CNode* addRaumbauteil(host::db::ObjectId record, CNode* parent, const tFlaecheInfo& surface);
    CNode* addRaumbauteil(host::db::ObjectId record, CNode* parent, const tBauteilInfo& wall);
    CNode* addRaumbauteil(host::db::ObjectId record, CNode* parent, const tSubbauteilInfo& opening);
    CNode* addAllgProdaten(CNode* parent, double groundArea, double perimeter,
                           double usedGroundArea);
    CNode* addBauteilTab();
    // Handed out: the builder no longer owns them.
    std::unique_ptr<CNode> takeBauteilTab();
    std::unique_ptr<CNode> takeRoot(bool withUpdates);
    CNode* root() const { return m_root.get(); }
    CNode* previousTree() const { return m_previous.get(); }

    // ---- memory
    void reset();
    void clear();
    // The tree last handed over (GM_PROJECT_DUMP) as the previous tree; a dump that does not
    // parse is emptied.
    void loadPreviousTree();
    void takeOverCad2DKeys();
    void storeDumps();
    void storeProjectTree();
    void storeHandleMap();
    void loadHandleMap();
    CString keyToHandle(const CString& key);
    CString handleToKey(const CString& handle);
    // The calculation side's element numbers mapped to element keys.
    void mapRequestTree(CNode* request, std::map<int, CString>& elementNumbers);

    // Level of a node name (0 project .. 6 room component); -1 for other names.
    static int levelOf(const CString& name);
    static bool sameProEl(const CLeaf& previous, const CLeaf& next, int level);
    static bool sameGD(const CLeaf& previous, const CLeaf& next, int level);

    const std::map<CString, CString>& handleMap() const { return m_handles; }

private:
    CNode* addNode(CNode* parent, const char* name);
    void addProEl(CNode* node, host::db::ObjectId record, const CString& first,
                  const CString& second);
    CLeaf* addGD(CNode* node, const std::vector<CString>& values);
    void addCad2D(CNode* node, host::db::ObjectId record);
    CNode* addComponent(host::db::ObjectId record, CNode* parent, const tFlaecheInfo& c,
                        const tBauteilInfo* wall, const tSubbauteilInfo* opening);
    void indexPreviousTree(CNode* node, CNode* parent);
    void takeOverKeys(CNode* previous, CNode* next);
    CNode* matchChild(CNode* child, CNode* next, CNode* previous);
    bool parentsMatch(CNode* previous, CNode* request) const;
    CNode* findMatch(int level, CNode* request, const char* leaf, bool byGD);
    void mapRequestNode(CNode* node, std::map<int, CString>& elementNumbers);

    double m_unit = 1.0;
    double m_lengthFactor = 0.001;
    double m_areaFactor = 1e-6;
    double m_volumeFactor = 1e-9;
    bool m_rus = false;
    bool m_tur = false;

    std::unique_ptr<CNode> m_root;
    std::unique_ptr<CNode> m_previous;
    std::unique_ptr<CNode> m_table;
    std::vector<CNode*> m_levels[7];
    std::map<const void*, CNode*> m_parents;
    std::map<CString, CString> m_handles;
    std::map<CString, host::db::ObjectId> m_wallTypes;
    std::set<CString> m_windowTypes;
    std::set<CString> m_doorTypes;
    std::set<CString> m_surfaceTypes;
    std::map<CNode*, CNode*> m_correspondence;
    std::vector<std::pair<CLeaf*, CLeaf*>> m_changedLeaves;
    std::map<CString, CNode*> m_previousRooms;
    std::map<CString, CNode*> m_newRooms;
    std::set<CNode*> m_used;
};

} // namespace housedesk::rooms
