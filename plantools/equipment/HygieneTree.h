// The hygiene assistant's selection tree: the manufacturers of the drinking-water catalogues with
// their stations in up to three levels of choices, the sensor and cable sets, and the choice of
// cable pieces for a cable length.
#pragma once

#include "platform/mfc/CString.h"

#include <map>
#include <memory>
#include <vector>

class CListModel;

namespace matlib {
struct Table;
}

namespace HA {

// The details a node's catalogue row gives.
struct DETAILDATA {
    CString infoText;
    CString dataSheet;
    CString link;
    CString picture;
    CString drawing2d;
    CString drawing3d;
    int column10 = 0;
    int sensorSetKey = 0; // SENSOR row; 0 none
};

// One sensor of a set.
struct SENSORDATA {
    enum Flags : int { kAsksLength = 1, kMandatory = 2, kDoubled = 4 };

    CString name;
    CString drawing;
    int kind = 2;
    int flags = 0;
    int number = -1;
    float fixedPart = 0.0F; // metres
    float minLength = 0.0F;
    float maxLength = 1000.0F;
    int cableSetKey = 0;

    bool asksLength() const { return (flags & kAsksLength) != 0; }
    bool mandatory() const { return (flags & kMandatory) != 0; }
    bool doubled() const { return (flags & kDoubled) != 0; }
};
using SENSORDATAS = std::vector<SENSORDATA>;

// One cable piece: its material key and length in metres.
struct CABLEDATA {
    int materialKey = 0;
    float length = 0.0F;
};

// The cable pieces of one set, in catalogue order.
class CABLEDATAS : public std::vector<CABLEDATA> {
public:
    // Appends the pieces that cover the length (metres): the longest piece that fits, as often as
    // it fits, the rest with the first piece. Pieces shorter than half a centimetre are never
    // taken. The number of entries of the result.
    int chooseCables(double length, std::vector<CABLEDATA>& result) const;
};

class HYGIENEHERSTELLER;

// One entry of the tree; owns its children and details.
class SUBSELECTION {
public:
    explicit SUBSELECTION(SUBSELECTION* parent = nullptr, const matlib::Table* table = nullptr);
    virtual ~SUBSELECTION();
    SUBSELECTION(const SUBSELECTION&) = delete;
    SUBSELECTION& operator=(const SUBSELECTION&) = delete;

    // Reads the node's row (not for a root) and loads its children, depth first.
    // False when the selections nest deeper than a catalogue may (nothing is reported here).
    virtual bool load();

    SUBSELECTION* parent() const { return m_parent; }
    int level() const { return m_level; }
    const CString& name() const { return m_name; }
    int visible() const { return m_visible; }
    int isDefault() const { return m_default; }
    const DETAILDATA* details() const { return m_details.get(); }
    const matlib::Table* table() const { return m_table; }
    int childCount() const { return static_cast<int>(m_children.size()); }
    SUBSELECTION* child(int i) const { return m_children[static_cast<std::size_t>(i)].get(); }

    // The value of the node's details when not empty, else the parent's; empty at the top.
    CString getInfoText() const;
    CString getDataSheet() const;
    CString getLink() const;
    CString getPicture() const;
    // The 2D drawing in a drawing of type 1, else the 3D drawing.
    CString getDrawing(int drawingType) const;
    CString getDrawing() const;
    bool hasDataSheet() const { return !getDataSheet().IsEmpty(); }
    // The sensor set of the node's own key (null when the manufacturer has none of it), else
    // the parent's; null at the top.
    const SENSORDATAS* getSensors() const;
    const CABLEDATAS* getCables(int key) const;
    const SUBSELECTION* getRoot() const;
    // The manufacturer the node belongs to; null for a node outside one.
    const HYGIENEHERSTELLER* manufacturer() const;

    // The visible children, name and node.
    void fillComboBox(CListModel& list) const;
    void fillListBox(CListModel& list) const;

protected:
    SUBSELECTION* addChild(std::unique_ptr<SUBSELECTION> child);
    void clear();
    void setName(const CString& name) { m_name = name; }
    void setTable(const matlib::Table* table) { m_table = table; }

private:
    CString inherited(CString DETAILDATA::*field) const;
    void readRow();

    SUBSELECTION* m_parent = nullptr;
    int m_level = 0;
    CString m_name;
    int m_visible = 1;
    int m_default = 0;
    std::unique_ptr<DETAILDATA> m_details;
    const matlib::Table* m_table = nullptr;
    std::vector<std::unique_ptr<SUBSELECTION>> m_children;
};

// One manufacturer: the root of its stations.
class HYGIENEHERSTELLER : public SUBSELECTION {
public:
    HYGIENEHERSTELLER(const CString& catalogueName, const matlib::Table& hygiene);
    // Its tables, logo, link, sensor and cable sets, then its stations; the catalogue's
    // material data must be selected.
    bool load() override;

    const CString& catalogueName() const { return m_catalogueName; }
    const CString& dataFolder() const { return m_dataFolder; }
    const CString& logo() const { return m_logo; }
    const CString& link() const { return m_link; }
    const SENSORDATAS* sensorSet(int key) const;
    const CABLEDATAS* cableSet(int key) const;
    const matlib::Table* techInfo() const { return m_techInfo; }

private:
    void loadSensorSets();
    void loadCableSets();

    CString m_catalogueName;
    CString m_dataFolder;
    CString m_logo;
    CString m_link;
    const matlib::Table* m_hygiene = nullptr;
    const matlib::Table* m_sensor = nullptr;
    const matlib::Table* m_kabel = nullptr;
    const matlib::Table* m_techInfo = nullptr;
    std::map<unsigned long, SENSORDATAS> m_sensorSets;
    std::map<unsigned long, CABLEDATAS> m_cableSets;
};

// The root held by the assistant: its children are the manufacturers.
class HYGIENECONTAINER : public SUBSELECTION {
public:
    // Rebuilds the manufacturers from the drinking-water catalogues; with a filter only the
    // catalogue of that name.
    virtual void loadManufacturers(const CString& filter);
    const HYGIENEHERSTELLER* manufacturer(int i) const;
};

} // namespace HA
