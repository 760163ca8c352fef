// tvxCatalogManager: the product catalogues of the suite, their items and products, and which
// product class a catalogue's nodes are read into, as the modules that own the catalogues
// register them.
#pragma once

#include "platform/mfc/CString.h"

#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace basekit {
class CNode;
}

namespace catalogkit {

class tvxCatalogInfo;

// One entry of a catalogue tree: the catalogue root, a group or a product.
class tvxCatalogItem {
public:
    virtual ~tvxCatalogItem() = default;

    const CString& getName() const { return m_name; }
    void setName(const CString& name) { m_name = name; }
    // The catalogue key of the catalogue the item belongs to.
    const CString& getKey() const { return m_key; }
    void setKey(const CString& key) { m_key = key; }
    // The catalogue's folder (ends in "/").
    const CString& getFolder() const { return m_folder; }
    void setFolder(const CString& folder) { m_folder = folder; }
    // True for a catalogue whose products were found by scanning a folder of drawings.
    bool isScanned() const { return m_scanned; }
    void setScanned(bool scanned) { m_scanned = scanned; }

    tvxCatalogItem* getParent() const { return m_parent; }
    void setParent(tvxCatalogItem* parent) { m_parent = parent; }
    // The catalogue's root item: the item without a parent above this one.
    const tvxCatalogItem* getRootItem() const;
    // The catalogue the item was read into; null for an item made outside a catalogue.
    const tvxCatalogInfo* getCatalog() const { return m_catalog; }
    void setCatalog(const tvxCatalogInfo* catalog) { m_catalog = catalog; }

private:
    const tvxCatalogInfo* m_catalog = nullptr;
    CString m_name;
    CString m_key;
    CString m_folder;
    tvxCatalogItem* m_parent = nullptr;
    bool m_scanned = false;
};

// The base of catalogue products; a module's product class derives from it and may read more
// of the product's node or file.
class tvxCatalogProduct : public tvxCatalogItem {
public:
    // Reads article number ("ARTNR"), block name ("BLOCKNAME"), short and long texts ("KTEXT",
    // "LTEXT") and picture ("BMP") of a "PRODUKT" node; 0 when the node is no product.
    virtual int setFromNode(const basekit::CNode* node, const CString& folder);
    // A product found as a drawing file: the file's base name is article and block name.
    virtual int setFromFile(const CString& path);
    // Picture, short and long text of the product's current article number: a product of the
    // same catalogue listed under that number answers for it, so that a product whose number
    // was cut to a base article shows that article's texts.
    virtual CString getBmpPathName() const;
    virtual CString getKtext() const;
    virtual CString getLtext() const;
    virtual int hasObenDwg() const { return 0; }
    // The supplier's short name for order files ("LIEFERANT" of the product, else of its
    // catalogue); empty when neither names one.
    CString getSupplierShortName() const;

    const CString& getArtNr() const { return m_artNr; }
    void setArtNr(const CString& artNr) { m_artNr = artNr; }
    const CString& getBlockName() const { return m_blockName; }
    void setBlockName(const CString& name) { m_blockName = name; }
    const CString& getDrawingText() const { return m_drawingText; }
    void setDrawingText(const CString& text) { m_drawingText = text; }

private:
    CString m_artNr;
    CString m_blockName;
    CString m_ktext;
    CString m_ltext;
    CString m_supplier;
    CString m_bmp;
    CString m_drawingText;
};

// The file under a catalogue folder named by a relative path ("Mmd\ExtData.prd"; either
// separator): each part is matched without regard to case, as on the system the catalogues come
// from. The path as written when no file matches.
CString resolveCatalogPath(const CString& folder, const CString& relative);

// A product class as the catalogue creates it by run time: its name and a factory.
struct CatalogRuntimeClass {
    const char* className;
    tvxCatalogProduct* (*create)();
};

// One catalogue: its key, type, name, root folder and its tree of items.
class tvxCatalogInfo {
public:
    const CString& getKey() const { return m_key; }
    const CString& getType() const { return m_type; }
    // The catalogue's string id: its key.
    const CString& getStrID() const { return m_key; }
    // The catalogue's material-data file, relative to its folder; empty when it has none.
    const CString& getMmdFile() const { return m_mmdFile; }
    // The supplier's short name of the catalogue's products ("LIEFERANT"); may be empty.
    const CString& getSupplierShortName() const { return m_supplier; }
    // The catalogue's folder, ending in "/".
    const CString& getStrRootPath() const { return m_rootPath; }
    const tvxCatalogItem& getRootItem() const { return m_root; }
    // Products in the order the catalogue lists them.
    const std::vector<std::unique_ptr<tvxCatalogProduct>>& products() const { return m_products; }
    // The product of that article number (or block name); null when the catalogue has none.
    tvxCatalogProduct* findProduct(const CString& article) const;

private:
    friend class tvxCatalogManager;
    CString m_key;
    CString m_type;
    CString m_mmdFile;
    CString m_supplier;
    CString m_rootPath;
    tvxCatalogItem m_root;
    std::vector<std::unique_ptr<tvxCatalogItem>> m_groups;
    std::vector<std::unique_ptr<tvxCatalogProduct>> m_products;
};

class tvxCatalogManager {
public:
    static tvxCatalogManager& instance();

    // A later class for the same catalogue and node replaces the earlier one. Names compare
    // without regard to case.
    void setHandlerClassForNode(const CString& catalog, const CString& node,
                                const CatalogRuntimeClass* handler);
    // False when that class is not the node's handler; another module's class stays.
    bool removeHandlerClassForNode(const CString& catalog, const CString& node,
                                   const CatalogRuntimeClass* handler);
    // Null when the node has none.
    const CatalogRuntimeClass* handlerClassForNode(const CString& catalog,
                                                   const CString& node) const;
    // A new product of the node's class; null when the node has none.
    std::unique_ptr<tvxCatalogProduct> createProductForNode(const CString& catalog,
                                                            const CString& node) const;

    // The folder whose sub-folders hold one catalogue each ("Katalog.infx"); by default
    // "Data/Kataloge/" of the suite's root. Setting it forgets the catalogues read so far.
    void setCatalogFolder(const CString& folder);
    CString catalogFolder() const;
    // Forgets the catalogues read, so that the next look-up reads them again (after a module
    // registered its product class, for example).
    void reset();

    // The catalogue of the key (case-insensitive); null when there is none. Catalogues are read
    // on first use; a catalogue file that does not read is reported and left out.
    const tvxCatalogInfo* findCatalogInfo(const CString& key);
    // The product of the catalogue and article number (or block name); null when there is none.
    tvxCatalogProduct* findProduct(const CString& key, const CString& article);

    // The installed catalogues of the product range ("RS_HZ", "RS_TW", "RS_SPR"), in the
    // manager's order; with `names` only those of the list.
    void getCatalogList(std::vector<const tvxCatalogInfo*>& list, const std::vector<CString>* names,
                        const CString& range);
    // Makes the catalogue's material data available to the material library and answers the
    // name by which it selects it; empty when the catalogue is of another range, has no
    // material data or its file cannot be read.
    CString ensureMMDLoaded(const tvxCatalogInfo& catalog, const CString& range);
    CString ensureMMDLoaded(const CString& catalogId, const CString& range);

private:
    void loadCatalogs();
    std::unique_ptr<tvxCatalogInfo> readCatalog(const CString& folder);

    std::map<std::pair<std::string, std::string>, const CatalogRuntimeClass*> m_handlers;
    CString m_folder;
    bool m_loaded = false;
    std::vector<std::unique_ptr<tvxCatalogInfo>> m_catalogs;
};

} // namespace catalogkit

using catalogkit::CatalogRuntimeClass;
using catalogkit::tvxCatalogInfo;
using catalogkit::tvxCatalogItem;
using catalogkit::tvxCatalogManager;
using catalogkit::tvxCatalogProduct;
