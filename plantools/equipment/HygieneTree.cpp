// The hygiene selection tree read from the drinking-water catalogues, its inherited queries and
// the choice of cable pieces.
#include "plantools/equipment/HygieneTree.h"

#include "plantools/app/ModuleGlobals.h"
#include "plantools/equipment/CatalogSelection.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/catalogkit/tvxCatalogManager.h"
#include "platform/frame3d/CHmWrapper.h"
#include "platform/host/dxf/BlockFile.h"
#include "platform/matlib/MatData.h"
#include "platform/mfc/CWnd.h"
#include "platform/mfc/Controls.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace HA {
namespace {

// Builds a selection tree from catalogue tables and answers queries on it. HYGIENECONTAINER goes
// through the catalogues and adds a HYGIENEHERSTELLER for each one that qualifies; that object
// finds its tables, loads sensor and cable sets into maps keyed by table row, and then lets
// SUBSELECTION::load build the nodes below it recursively. Nodes keep only what their own row
// says. Getters climb the parent links for missing values, and set keys are looked up in the maker
// at the root, so the maker must outlive every pointer handed out.
int hygDrawingTypeSetting()
{
    TARVEXVARS* store = plantools::app::settingsStore();
    return store ? store->getInt("FR3D_ZEICHNUNGSTYP", 2, 0) : 0;
}

// A key cell's value as a row number; 0 when it holds none.
int hygKeyNumber(const CString& key)
{
    // strtol sets errno only on overflow and never clears it, so an old error would otherwise make
    // a good key look bad.
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(key.GetString(), &end, 10);
    // The whole cell must be a number: "12" gives 12, while "12x", "-3" and an empty cell give 0.
    // The upper bound keeps the cast to int below from changing the value.
    if (key.IsEmpty() || *end != '\0' || errno != 0 || value < 0 || value > INT32_MAX)
        return 0;
    return static_cast<int>(value);
}

// Centimetres of a length in metres, rounded.
long hygCentimetres(double metres)
{
    // The lengths come from the drawing's pipes as stored: one that is no number is no length,
    // one beyond any building's reach the farthest one.
    if (std::isnan(metres))
        return 0;
    // Adding 0.5 before floor rounds to the nearest centimetre: 1.234 m becomes 123.4, then 123.9,
    // then 123. Whole centimetres keep the subtraction in chooseCables free of rounding drift.
    return static_cast<long>(std::floor(std::clamp(100.0 * metres, -1e15, 1e15) + 0.5));
}

} // namespace

int CABLEDATAS::chooseCables(double length, std::vector<CABLEDATA>& result) const
{
    // The first piece of a usable length stands in when no longer one fits; a piece that
    // rounds to no centimetre would never lessen the rest.
    int first = -1;
    for (std::size_t i = 0; i < size() && first < 0; ++i)
        if (hygCentimetres((*this)[i].length) > 0)
            first = static_cast<int>(i);
    // Without a usable piece the loop below could never lower the rest and would not end.
    if (first < 0)
        return static_cast<int>(result.size());
    long rest = hygCentimetres(length);
    while (rest > 0) {
        for (int i = static_cast<int>(size()) - 1; i >= first; --i) {
            const CABLEDATA& piece = (*this)[static_cast<std::size_t>(i)];
            const long cm = hygCentimetres(piece.length);
            if (cm <= 0)
                continue;
            // The first usable piece is taken even when it is longer than the rest, so each pass
            // takes exactly one piece and the rest keeps shrinking.
            if (cm <= rest || i == first) {
                result.push_back(piece);
                rest -= cm;
                break;
            }
        }
    }
    return static_cast<int>(result.size());
}

// The level follows from the parent, with 0 for a root. Parent and table are held as plain
// pointers, so both must outlive the node.
SUBSELECTION::SUBSELECTION(SUBSELECTION* parent, const matlib::Table* table)
    : m_parent(parent), m_level(parent ? parent->m_level + 1 : 0), m_table(table)
{
}

SUBSELECTION::~SUBSELECTION()
{
    clear();
}

// Drops the whole subtree, as each child's destructor clears its own children in turn. Name, table
// and parent stay, so the node itself can be loaded again.
void SUBSELECTION::clear()
{
    while (!m_children.empty())
        m_children.pop_back();
    m_details.reset();
}

// Takes ownership and returns the address, which stays valid when further children are added. The
// parent link is not set here; the child must have been constructed with it.
SUBSELECTION* SUBSELECTION::addChild(std::unique_ptr<SUBSELECTION> child)
{
    m_children.push_back(std::move(child));
    return m_children.back().get();
}

const SUBSELECTION* SUBSELECTION::getRoot() const
{
    const SUBSELECTION* node = this;
    while (node->m_parent)
        node = node->m_parent;
    return node;
}

// Null when the root is a plain node, which callers have to check.
const HYGIENEHERSTELLER* SUBSELECTION::manufacturer() const
{
    return dynamic_cast<const HYGIENEHERSTELLER*>(getRoot());
}

// Fills the node from the first row of its own table. Name and the two flags are set before the
// details, so a node whose info key can't be read still has a name but no details, and its getters
// go on to the parent.
void SUBSELECTION::readRow()
{
    const HYGIENEHERSTELLER* maker = manufacturer();
    if (!m_table || !maker)
        return;
    const matlib::Table& table = *m_table;
    const int row = matlib::firstRow(table);
    CString name;
    if (matlib::readText(table, row, 0, 0, name) == matlib::kOk)
        m_name = CatalogSelection::selectionDataText(name);
    (void)matlib::readInt(table, row, 0, 1, m_visible);
    (void)matlib::readInt(table, row, 0, 2, m_default);
    CString infoKey;
    // An empty key is accepted and only means there is no info text; any other failure ends the
    // reading here.
    const int keyRead = matlib::readKey(table, row, 0, 3, infoKey);
    if (keyRead != matlib::kOk && keyRead != matlib::kEmptyKey)
        return;
    auto details = std::make_unique<DETAILDATA>();
    CString info;
    if (keyRead == matlib::kOk && maker->techInfo() &&
        matlib::readText(*maker->techInfo(), hygKeyNumber(infoKey), 0, 0, info) == matlib::kOk)
        details->infoText = CatalogSelection::selectionDataText(info);
    (void)matlib::readText(table, row, 0, 4, details->dataSheet);
    (void)matlib::readText(table, row, 0, 5, details->link);
    (void)matlib::readText(table, row, 0, 6, details->picture);
    (void)matlib::readText(table, row, 0, 7, details->drawing2d);
    (void)matlib::readText(table, row, 0, 8, details->drawing3d);
    CString sensorKey;
    if (matlib::readKey(table, row, 0, 9, sensorKey) == matlib::kOk)
        details->sensorSetKey = hygKeyNumber(sensorKey);
    (void)matlib::readInt(table, row, 0, 10, details->column10);

    const CString& folder = maker->dataFolder();
    details->drawing2d = CatalogSelection::selectionFile(details->drawing2d, folder, "2D/", ".dwg");
    details->drawing3d = CatalogSelection::selectionFile(details->drawing3d, folder, "3D/", ".dwg");
    details->dataSheet = CatalogSelection::selectionDataSheet(details->dataSheet, folder);
    // An empty picture name is left empty, because inherited() takes emptiness as the sign to ask
    // the parent.
    if (!details->picture.IsEmpty())
        details->picture = matlib::completePictureName(details->picture);
    m_details = std::move(details);
}

bool SUBSELECTION::load()
{
    // A root is skipped, since a maker takes its name from the table caption instead. It therefore
    // has no details, and an inherited query that reaches it ends empty.
    if (getRoot() != this)
        readRow();
    if (!m_table)
        return true;
    return CatalogSelection::loadSelectionLevel(
        *m_table, m_level + 1, [this](const matlib::Table& t) {
            // The child keeps the address of the table it is given, so the table must live on in
            // the catalogue data. The child is added before it loads, and its result goes back to
            // the level walk.
            return addChild(std::make_unique<SUBSELECTION>(this, &t))->load();
        });
}

// The nearest node with a non-empty value wins, starting with this one. If a leaf has no link but
// its parent has one, the parent's is returned.
CString SUBSELECTION::inherited(CString DETAILDATA::*field) const
{
    for (const SUBSELECTION* node = this; node; node = node->m_parent)
        if (node->m_details && !((*node->m_details).*field).IsEmpty())
            return (*node->m_details).*field;
    return {};
}

CString SUBSELECTION::getInfoText() const
{
    return inherited(&DETAILDATA::infoText);
}

CString SUBSELECTION::getDataSheet() const
{
    return inherited(&DETAILDATA::dataSheet);
}

CString SUBSELECTION::getLink() const
{
    return inherited(&DETAILDATA::link);
}

CString SUBSELECTION::getPicture() const
{
    return inherited(&DETAILDATA::picture);
}

// Only type 1 selects the 2D drawing; every other value, including the 0 used when there is no
// settings store, selects the 3D one.
CString SUBSELECTION::getDrawing(int drawingType) const
{
    return inherited(drawingType == 1 ? &DETAILDATA::drawing2d : &DETAILDATA::drawing3d);
}

CString SUBSELECTION::getDrawing() const
{
    return getDrawing(hygDrawingTypeSetting());
}

// The nearest node with a sensor key decides. If its key names no loaded set the result is null,
// and the parents are not asked further.
const SENSORDATAS* SUBSELECTION::getSensors() const
{
    if (m_details && m_details->sensorSetKey != 0) {
        const HYGIENEHERSTELLER* maker = manufacturer();
        return maker ? maker->sensorSet(m_details->sensorSetKey) : nullptr;
    }
    return m_parent ? m_parent->getSensors() : nullptr;
}

const CABLEDATAS* SUBSELECTION::getCables(int key) const
{
    const HYGIENEHERSTELLER* maker = manufacturer();
    return maker ? maker->cableSet(key) : nullptr;
}

void SUBSELECTION::fillComboBox(CListModel& list) const
{
    // Hidden children are left out, so a position in the list need not be the child's index.
    // Entries are given the node's address, so the list has to be refilled after the tree is
    // cleared.
    list.ResetContent();
    for (const auto& node : m_children)
        if (node->m_visible)
            CatalogSelection::addListEntry(list, node->m_name, node.get(), false);
}

void SUBSELECTION::fillListBox(CListModel& list) const
{
    fillComboBox(list);
}

HYGIENEHERSTELLER::HYGIENEHERSTELLER(const CString& catalogueName, const matlib::Table& hygiene)
    : m_catalogueName(catalogueName), m_hygiene(&hygiene)
{
}

// Finds the tables, then loads the sets, then the tree. A missing table is reported to the user
// but still returns true, so the maker is kept without children; false comes only from the tree
// walk.
bool HYGIENEHERSTELLER::load()
{
    const matlib::Table* logik = nullptr;
    if (matlib::findTable("LOGIK", m_hygiene, logik) != matlib::kOk || !logik) {
        AfxMessageBox("Fehler: Tabelle LOGIK unter Tabelle HYGIENE fehlt!");
        return true;
    }
    // SUBSELECTION::load walks this table, so it must be set first. The tech info table and data
    // folder are also needed before then, as readRow() of the children uses them.
    setTable(logik);
    (void)matlib::findTable("SENSOR", m_hygiene, m_sensor);
    (void)matlib::findTable("KABEL", m_hygiene, m_kabel);
    (void)matlib::findTable("TECHINFO", m_hygiene, m_techInfo);
    m_dataFolder = matlib::dataFolder();
    setName(matlib::tableCaption(*logik));
    const matlib::Table* first = nullptr;
    // Only the presence of the first selection level is tested here; the tree walk finds the table
    // again itself.
    if (matlib::findTable("AUSWAHL1_1", logik, first) != matlib::kOk) {
        AfxMessageBox("Fehler: Tabelle Auswahl1_1 unter Tabelle LOGIK fehlt!");
        return true;
    }
    const int row = matlib::firstRow(*logik);
    (void)matlib::readText(*logik, row, 0, 0, m_link);
    (void)matlib::readText(*logik, row, 1, 1, m_logo);
    if (!m_logo.IsEmpty()) {
        m_logo = matlib::completePictureName(m_logo);
    } else if (const matlib::Table* strings = nullptr;
               matlib::findTable("StringTable", nullptr, strings) == matlib::kOk) {
        const int logoRow = matlib::stringTableRow("HERSTELLERLOGO");
        if (logoRow >= 0)
            m_logo = matlib::stringTableText(logoRow);
        m_logo = matlib::completePictureName(m_logo);
    }
    loadSensorSets();
    loadCableSets();
    return SUBSELECTION::load();
}

void HYGIENEHERSTELLER::loadSensorSets()
{
    m_sensorSets.clear();
    if (!m_sensor)
        return;
    const matlib::Table& table = *m_sensor;
    // The folder is fixed when the sets are loaded, whereas getDrawing() reads the setting at each
    // call. After a change of drawing type the sets need loading again.
    const char* sub = hygDrawingTypeSetting() == 1 ? "2D/" : "3D/";
    for (int row = matlib::firstRow(table); row >= 0; row = matlib::nextRow(table, row)) {
        SENSORDATAS set;
        for (int i = 0;; ++i) {
            SENSORDATA sensor;
            // The first group without a readable name ends the row's list. A missing drawing cell
            // further down skips just that sensor.
            if (matlib::readText(table, row, i, 0, sensor.name) != matlib::kOk)
                break;
            if (matlib::readText(table, row, i, 1, sensor.drawing) != matlib::kOk)
                continue;
            (void)matlib::readInt(table, row, i, 2, sensor.kind);
            (void)matlib::readInt(table, row, i, 3, sensor.flags);
            double value = 0.0;
            if (matlib::readReal(table, row, i, 4, value) == matlib::kOk)
                sensor.fixedPart = static_cast<float>(value);
            CString cableKey;
            if (matlib::readKey(table, row, i, 5, cableKey) == matlib::kOk)
                sensor.cableSetKey = hygKeyNumber(cableKey);
            if (matlib::readReal(table, row, i, 6, value) == matlib::kOk)
                sensor.minLength = static_cast<float>(value);
            if (matlib::readReal(table, row, i, 7, value) == matlib::kOk)
                sensor.maxLength = static_cast<float>(value);
            if (!sensor.drawing.IsEmpty()) {
                sensor.drawing =
                    CatalogSelection::selectionFile(sensor.drawing, m_dataFolder, sub, ".dwg");
                // Block files are kept as DXF beside their ".dwg" names.
                if (std::string(sub) == "3D/" &&
                    !host::dxf::findBlockFile(sensor.drawing.str(), {})) {
                    // Only the file name is kept and the folder exchanged, so "x.dwg" under "3D/"
                    // becomes "2D/x.dwg" in the data folder.
                    const std::filesystem::path file(sensor.drawing.str());
                    sensor.drawing = m_dataFolder + "2D/" + CString(file.filename().string());
                }
            }
            set.push_back(sensor);
        }
        // The row number is the map key, matching what hygKeyNumber() reads from a sensor key
        // cell. Rows without sensors get no entry, so their lookup gives null.
        if (!set.empty())
            m_sensorSets[static_cast<unsigned long>(row)] = std::move(set);
    }
}

void HYGIENEHERSTELLER::loadCableSets()
{
    m_cableSets.clear();
    if (!m_kabel)
        return;
    const matlib::Table& table = *m_kabel;
    for (int row = matlib::firstRow(table); row >= 0; row = matlib::nextRow(table, row)) {
        CABLEDATAS set;
        CString key;
        // Pieces keep the order of the table, which matters because chooseCables() tries the last
        // one first. A piece without a readable length is left out.
        for (int i = 0; matlib::readKey(table, row, i, 0, key) == matlib::kOk; ++i) {
            double length = 0.0;
            if (matlib::readReal(table, row, i, 1, length) == matlib::kOk)
                set.push_back({hygKeyNumber(key), static_cast<float>(length)});
        }
        if (!set.empty())
            m_cableSets[static_cast<unsigned long>(row)] = std::move(set);
    }
}

const SENSORDATAS* HYGIENEHERSTELLER::sensorSet(int key) const
{
    // A negative key turns into a huge unsigned number that no stored row has, so it finds
    // nothing.
    const auto found = m_sensorSets.find(static_cast<unsigned long>(key));
    return found == m_sensorSets.end() ? nullptr : &found->second;
}

const CABLEDATAS* HYGIENEHERSTELLER::cableSet(int key) const
{
    const auto found = m_cableSets.find(static_cast<unsigned long>(key));
    return found == m_cableSets.end() ? nullptr : &found->second;
}

// Rebuilds the list from nothing, which invalidates every node pointer taken earlier. With a
// filter, at most the one catalogue of that name is loaded.
void HYGIENECONTAINER::loadManufacturers(const CString& filter)
{
    clear();
    tvxCatalogManager& catalogues = tvxCatalogManager::instance();
    std::vector<const tvxCatalogInfo*> list;
    catalogues.getCatalogList(list, nullptr, "RS_TW");
    const bool onlyTalv = HmVersionIs(5) || HmVersionIs(6);
    for (const tvxCatalogInfo* catalogue : list) {
        const CString name = catalogues.ensureMMDLoaded(*catalogue, "RS_TW");
        // The catalogue has to be selected before the table lookups below, which do not name one
        // themselves.
        if (name.IsEmpty() || matlib::selectMatData(name) < 0)
            continue;
        const matlib::Table* din = nullptr;
        const matlib::Table* hygiene = nullptr;
        if (matlib::findTable("DIN1988", nullptr, din) != matlib::kOk ||
            matlib::findTable("HYGIENE", din, hygiene) != matlib::kOk)
            continue;
        if (onlyTalv && name != "TALV")
            continue;
        if (!filter.IsEmpty() && name != filter)
            continue;
        auto maker = std::make_unique<HYGIENEHERSTELLER>(name, *hygiene);
        // A maker that fails to load is reported and destroyed at the end of the pass, while the
        // other catalogues are still tried.
        if (maker->load())
            addChild(std::move(maker));
        else
            CatalogSelection::reportTooDeep(catalogkit::resolveCatalogPath(
                catalogue->getStrRootPath(), catalogue->getMmdFile()));
        if (!filter.IsEmpty())
            break;
    }
}

const HYGIENEHERSTELLER* HYGIENECONTAINER::manufacturer(int i) const
{
    // An index out of range gives null instead of reaching past the children.
    return i >= 0 && i < childCount() ? dynamic_cast<const HYGIENEHERSTELLER*>(child(i)) : nullptr;
}

} // namespace HA
