// The sprinkler catalogue tree read from the sprinkler catalogues, and its inherited lookups.
#include "plantools/equipment/SprinklerTree.h"

#include "plantools/app/ModuleGlobals.h"
#include "plantools/equipment/CatalogSelection.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/catalogkit/tvxCatalogManager.h"
#include "platform/matlib/MatData.h"
#include "platform/mfc/CWnd.h"
#include "platform/mfc/Controls.h"

namespace SPRASSIST {

// Builds the catalogue tree from material tables and answers questions about its entries.
// SPRINKLERCONTAINER loads a manufacturer per usable catalogue; the manufacturer finds its tables
// and folder, then SUBSELECTION::load descends recursively, reading an entry's row before its
// children. Parents own their children, while the pointers back to parents and to tables are not
// owning. Manufacturers have no parent although the container owns them, so their level is 0 and
// upward walks end at them. Values an entry lacks are looked up along that path.
SUBSELECTION::SUBSELECTION(SUBSELECTION* parent, const matlib::Table* table)
    : m_parent(parent), m_level(parent ? parent->m_level + 1 : 0), m_table(table)
{
}

SUBSELECTION::~SUBSELECTION()
{
    clear();
}

// Children go from the last to the first, each taking its own subtree along. Node pointers handed
// out earlier, such as those in a filled list, are invalid afterwards.
void SUBSELECTION::clear()
{
    while (!m_children.empty())
        m_children.pop_back();
    m_item.reset();
}

// The returned pointer stays valid while the child is owned here: a growing vector moves the
// owning pointers, not the nodes.
SUBSELECTION* SUBSELECTION::addChild(std::unique_ptr<SUBSELECTION> child)
{
    m_children.push_back(std::move(child));
    return m_children.back().get();
}

const SPRINKLERHERSTELLER* SUBSELECTION::manufacturer() const
{
    const SUBSELECTION* node = this;
    while (node->m_parent)
        node = node->m_parent;
    // Null when the topmost node is not a manufacturer, for example the container itself.
    return dynamic_cast<const SPRINKLERHERSTELLER*>(node);
}

// Reads the first row of the entry's own table: name, shown and default flags in columns 0 to 2,
// the TECHINFO row in 3, files and link in 4 to 8. The manufacturer's folder and TECHINFO table
// must already be set.
void SUBSELECTION::readRow()
{
    const SPRINKLERHERSTELLER* maker = manufacturer();
    if (!m_table || !maker)
        return;
    const matlib::Table& table = *m_table;
    const int row = matlib::firstRow(table);
    CString name;
    if (matlib::readText(table, row, 0, 0, name) == matlib::kOk)
        m_name = CatalogSelection::selectionDataText(name);
    (void)matlib::readInt(table, row, 0, 1, m_shown);
    (void)matlib::readInt(table, row, 0, 2, m_default);
    int infoRow = 0;
    // Without a TECHINFO row number the entry gets no item at all, and lookups pass on to its
    // parent.
    if (matlib::readInt(table, row, 0, 3, infoRow) != matlib::kOk)
        return;
    auto item = std::make_unique<ITEM>();
    CString text;
    if (maker->techInfo() &&
        matlib::readText(*maker->techInfo(), infoRow, 0, 0, text) == matlib::kOk)
        item->text = CatalogSelection::selectionDataText(text);
    const CString& folder = maker->dataFolder();
    CString value;
    if (matlib::readText(table, row, 0, 4, value) == matlib::kOk)
        item->dataSheet = CatalogSelection::selectionDataSheet(value, folder);
    (void)matlib::readText(table, row, 0, 5, item->link);
    // An empty name is not completed, so the field stays empty and the parent's picture applies.
    if (matlib::readText(table, row, 0, 6, value) == matlib::kOk && !value.IsEmpty())
        item->picture = matlib::completePictureName(value);
    if (matlib::readText(table, row, 0, 7, value) == matlib::kOk)
        item->drawing2d = CatalogSelection::selectionFile(value, folder, "2D/", ".dwg");
    if (matlib::readText(table, row, 0, 8, value) == matlib::kOk)
        item->drawing3d = CatalogSelection::selectionFile(value, folder, "3D/", ".dwg");
    (void)matlib::readInt(table, row, 0, 9, item->column9);
    (void)matlib::readInt(table, row, 0, 10, item->column10);
    m_item = std::move(item);
}

bool SUBSELECTION::load()
{
    if (m_parent)
        readRow();
    if (!m_table)
        return true;
    // The child is attached before it loads, and its result is handed back to loadSelectionLevel
    // so that nesting too deep can be reported upwards.
    return CatalogSelection::loadSelectionLevel(
        *m_table, m_level + 1, [this](const matlib::Table& t) {
            return addChild(std::make_unique<SUBSELECTION>(this, &t))->load();
        });
}

// Returns the nearest non-empty value on the way up: a level 3 head without a picture gets that of
// level 2, or else of level 1.
CString SUBSELECTION::inherited(CString ITEM::*field) const
{
    for (const SUBSELECTION* node = this; node; node = node->m_parent)
        if (node->m_item && !((*node->m_item).*field).IsEmpty())
            return (*node->m_item).*field;
    return {};
}

CString SUBSELECTION::text() const
{
    return inherited(&ITEM::text);
}

CString SUBSELECTION::dataSheet() const
{
    return inherited(&ITEM::dataSheet);
}

CString SUBSELECTION::link() const
{
    // Does not reach the manufacturer's own link, which is kept in a separate member and not in an
    // item.
    return inherited(&ITEM::link);
}

CString SUBSELECTION::picture() const
{
    return inherited(&ITEM::picture);
}

CString SUBSELECTION::drawing(int drawingType) const
{
    // There is no exchange between the kinds: an entry with just a 3D drawing does not offer it
    // for type 1.
    return inherited(drawingType == 1 ? &ITEM::drawing2d : &ITEM::drawing3d);
}

CString SUBSELECTION::drawing() const
{
    TARVEXVARS* store = plantools::app::settingsStore();
    return drawing(store ? store->getInt("FR3D_ZEICHNUNGSTYP", 2, 0) : 0);
}

void SUBSELECTION::fillList(CListModel& list, bool sorted) const
{
    list.ResetContent();
    // The list receives raw node pointers, so it must be refilled once the tree is loaded again.
    for (const auto& node : m_children)
        if (node->m_shown)
            CatalogSelection::addListEntry(list, node->m_name, node.get(), sorted);
}

SPRINKLERHERSTELLER::SPRINKLERHERSTELLER(const CString& materialDataPath,
                                         const matlib::Table& heads)
    : m_path(materialDataPath), m_heads(&heads)
{
}

// Missing tables are reported here and still return true, so the manufacturer stays in the tree
// without children; false is left for nesting too deep.
bool SPRINKLERHERSTELLER::load()
{
    const matlib::Table* logik = nullptr;
    if (matlib::findTable("LOGIK", m_heads, logik) != matlib::kOk || !logik) {
        AfxMessageBox("Fehler: Tabelle LOGIK unter Tabelle SPRINKLER fehlt!");
        return true;
    }
    // Set before SUBSELECTION::load, which would otherwise find no table and load no children.
    // TECHINFO is optional; without it the entries have no text.
    setTable(logik);
    (void)matlib::findTable("TECHINFO", m_heads, m_techInfo);
    m_dataFolder = matlib::dataFolder();
    setName(matlib::tableCaption(*logik));
    if (const matlib::Table* strings = nullptr;
        matlib::findTable("StringTable", nullptr, strings) == matlib::kOk) {
        const int row = matlib::stringTableRow("HERSTELLERLOGO");
        // A negative row keeps the default logo name, which is then completed like any other.
        if (row >= 0)
            m_logo = matlib::stringTableText(row);
        m_logo = matlib::completePictureName(m_logo);
    }
    const matlib::Table* first = nullptr;
    if (matlib::findTable("AUSWAHL1_1", logik, first) != matlib::kOk) {
        AfxMessageBox("Fehler: Tabelle Auswahl1_1 unter Tabelle LOGIK fehlt!");
        return true;
    }
    (void)matlib::readText(*logik, matlib::firstRow(*logik), 0, 0, m_link);
    // The qualified call runs the base version; an unqualified one would call this method again.
    return SUBSELECTION::load();
}

bool SPRINKLERCONTAINER::load()
{
    // Drops the earlier manufacturers, so loading twice does not double them.
    clear();
    tvxCatalogManager& catalogues = tvxCatalogManager::instance();
    std::vector<const tvxCatalogInfo*> list;
    catalogues.getCatalogList(list, nullptr, "RS_SPR");
    for (const tvxCatalogInfo* catalogue : list) {
        const CString name = catalogues.ensureMMDLoaded(*catalogue, "RS_SPR");
        // The catalogue has to be selected first, because the table lookups without a parent
        // table, here and in the manufacturer's load, do not name one.
        if (name.IsEmpty() || matlib::selectMatData(name) < 0)
            continue;
        const matlib::Table* sprinkler = nullptr;
        const matlib::Table* heads = nullptr;
        if (matlib::findTable("SPRINKLER", nullptr, sprinkler) != matlib::kOk ||
            matlib::findTable("HEADS", sprinkler, heads) != matlib::kOk)
            continue;
        const CString path =
            catalogkit::resolveCatalogPath(catalogue->getStrRootPath(), catalogue->getMmdFile());
        auto maker = std::make_unique<SPRINKLERHERSTELLER>(path, *heads);
        // A manufacturer whose load fails is never attached; it is freed with its partly read
        // subtree at the end of the pass, and the other catalogues still load.
        if (maker->load())
            addChild(std::move(maker));
        else
            CatalogSelection::reportTooDeep(path);
    }
    return true;
}

const SPRINKLERHERSTELLER* SPRINKLERCONTAINER::manufacturer(int i) const
{
    // The range is checked here because child() does not check its index.
    return i >= 0 && i < childCount() ? dynamic_cast<const SPRINKLERHERSTELLER*>(child(i))
                                      : nullptr;
}

} // namespace SPRASSIST
