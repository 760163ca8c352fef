// The product catalogues: reading them from their folders, their items and products, and the
// handler classes of catalogue nodes.
#include "platform/catalogkit/tvxCatalogManager.h"

#include "platform/basekit/CDllModule.h"
#include "platform/basekit/CNode.h"
#include "platform/basekit/FilePaths.h"
#include "platform/win/WinModule.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>

namespace catalogkit {
namespace {

namespace fs = std::filesystem;

constexpr const char* kCatalogFile = "Katalog.infx";

std::string upper(const CString& text)
{
    std::string s = text.str();
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return s;
}

CString leafText(const basekit::CNode& node, const char* name)
{
    const CLeaf* leaf = node.GetLeaf(name);
    return leaf ? leaf->GetValue() : CString();
}

} // namespace

CString resolveCatalogPath(const CString& folder, const CString& relative)
{
    std::string rel = relative.str();
    std::replace(rel.begin(), rel.end(), '\\', '/');
    const CString asWritten = CDirPath(folder).Get() + rel;
    fs::path at(CDirPath(folder).Get().str());
    std::error_code ec;
    for (const fs::path& part : fs::path(rel)) {
        if (part.empty() || part == "/")
            continue;
        fs::path next = at / part;
        if (!fs::exists(next, ec)) {
            bool found = false;
            for (fs::directory_iterator it(at, ec), end; !ec && it != end; it.increment(ec))
                if (upper(CString(it->path().filename().string())) ==
                    upper(CString(part.string()))) {
                    next = it->path();
                    found = true;
                    break;
                }
            if (!found)
                return asWritten;
        }
        at = next;
    }
    return CString(at.string());
}

const tvxCatalogItem* tvxCatalogItem::getRootItem() const
{
    const tvxCatalogItem* item = this;
    while (item->m_parent)
        item = item->m_parent;
    return item;
}

int tvxCatalogProduct::setFromNode(const basekit::CNode* node, const CString& folder)
{
    if (!node)
        return 0;
    m_artNr = leafText(*node, "ARTNR");
    m_blockName = leafText(*node, "BLOCKNAME");
    if (m_artNr.IsEmpty() && m_blockName.IsEmpty())
        return 0;
    m_ktext = leafText(*node, "KTEXT");
    m_ltext = leafText(*node, "LTEXT");
    m_supplier = leafText(*node, "LIEFERANT");
    m_bmp = leafText(*node, "BMP");
    if (!m_bmp.IsEmpty())
        m_bmp = CDirPath(folder).Get() + m_bmp;
    setName(m_artNr.IsEmpty() ? m_blockName : m_artNr);
    setFolder(CDirPath(folder).Get());
    return 1;
}

CString tvxCatalogProduct::getSupplierShortName() const
{
    if (!m_supplier.IsEmpty() || getCatalog() == nullptr)
        return m_supplier;
    return getCatalog()->getSupplierShortName();
}

int tvxCatalogProduct::setFromFile(const CString& path)
{
    const fs::path file(path.str());
    std::error_code ec;
    if (path.IsEmpty() || !fs::is_regular_file(file, ec))
        return 0;
    m_artNr = CString(file.stem().string());
    m_blockName = m_artNr;
    setName(m_artNr);
    setFolder(CDirPath(CString(file.parent_path().string())).Get());
    return 1;
}

namespace {

// The product of the same catalogue listed under the article number; null when none or when it
// is the asking product itself.
const tvxCatalogProduct* sameArticle(const tvxCatalogProduct& product)
{
    const tvxCatalogInfo* catalog = product.getCatalog();
    if (!catalog)
        return nullptr;
    const tvxCatalogProduct* other = catalog->findProduct(product.getArtNr());
    return other == &product ? nullptr : other;
}

} // namespace

CString tvxCatalogProduct::getBmpPathName() const
{
    const tvxCatalogProduct* other = sameArticle(*this);
    return other ? other->m_bmp : m_bmp;
}

CString tvxCatalogProduct::getKtext() const
{
    const tvxCatalogProduct* other = sameArticle(*this);
    return other ? other->m_ktext : m_ktext;
}

CString tvxCatalogProduct::getLtext() const
{
    const tvxCatalogProduct* other = sameArticle(*this);
    return other ? other->m_ltext : m_ltext;
}

tvxCatalogProduct* tvxCatalogInfo::findProduct(const CString& article) const
{
    if (article.IsEmpty())
        return nullptr;
    for (const auto& product : m_products)
        if (product->getArtNr() == article)
            return product.get();
    for (const auto& product : m_products)
        if (product->getBlockName() == article)
            return product.get();
    return nullptr;
}

tvxCatalogManager& tvxCatalogManager::instance()
{
    static tvxCatalogManager manager;
    return manager;
}

void tvxCatalogManager::setHandlerClassForNode(const CString& catalog, const CString& node,
                                               const CatalogRuntimeClass* handler)
{
    if (!handler)
        return;
    m_handlers[{upper(catalog), upper(node)}] = handler;
    // Catalogues read before hold products of the previous class.
    reset();
}

bool tvxCatalogManager::removeHandlerClassForNode(const CString& catalog, const CString& node,
                                                  const CatalogRuntimeClass* handler)
{
    const auto found = m_handlers.find({upper(catalog), upper(node)});
    if (found == m_handlers.end() || found->second != handler)
        return false;
    m_handlers.erase(found);
    // Products made by a class that goes away must not outlive its code.
    reset();
    return true;
}

const CatalogRuntimeClass* tvxCatalogManager::handlerClassForNode(const CString& catalog,
                                                                  const CString& node) const
{
    const auto found = m_handlers.find({upper(catalog), upper(node)});
    return found == m_handlers.end() ? nullptr : found->second;
}

std::unique_ptr<tvxCatalogProduct>
tvxCatalogManager::createProductForNode(const CString& catalog, const CString& node) const
{
    const CatalogRuntimeClass* handler = handlerClassForNode(catalog, node);
    if (!handler || !handler->create)
        return nullptr;
    return std::unique_ptr<tvxCatalogProduct>(handler->create());
}

void tvxCatalogManager::setCatalogFolder(const CString& folder)
{
    m_folder = folder.IsEmpty() ? CString() : CDirPath(folder).Get();
    reset();
}

CString tvxCatalogManager::catalogFolder() const
{
    if (!m_folder.IsEmpty())
        return m_folder;
    const std::string own = win::moduleFileName(
        win::moduleFromAddress(reinterpret_cast<const void*>(&tvxCatalogManager::instance)));
    return CDllModule::FindRootFolder(CString(own)) + "Data/Kataloge/";
}

void tvxCatalogManager::reset()
{
    m_catalogs.clear();
    m_loaded = false;
}

void tvxCatalogManager::loadCatalogs()
{
    if (m_loaded)
        return;
    m_loaded = true;
    const fs::path root(catalogFolder().str());
    std::error_code ec;
    std::vector<fs::path> folders;
    for (fs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_directory(ec) && fs::exists(it->path() / kCatalogFile, ec))
            folders.push_back(it->path());
    // A fixed order, so that two catalogues of one key always resolve the same way.
    std::sort(folders.begin(), folders.end());
    for (const fs::path& folder : folders)
        if (auto catalog = readCatalog(CString(folder.string())))
            m_catalogs.push_back(std::move(catalog));
}

std::unique_ptr<tvxCatalogInfo> tvxCatalogManager::readCatalog(const CString& folder)
{
    const CString dir = CDirPath(folder).Get();
    std::unique_ptr<basekit::CNode> tree(basekit::CNode::ReadFromFile(dir + kCatalogFile));
    if (!tree) {
        std::fprintf(stderr, "Katalog '%s%s' kann nicht gelesen werden.\n", dir.GetString(),
                     kCatalogFile);
        return nullptr;
    }
    auto catalog = std::make_unique<tvxCatalogInfo>();
    catalog->m_key = leafText(*tree, "KEY");
    catalog->m_type = leafText(*tree, "TYP");
    catalog->m_mmdFile = leafText(*tree, "MMD");
    catalog->m_supplier = leafText(*tree, "LIEFERANT");
    if (catalog->m_key.IsEmpty())
        return nullptr;
    catalog->m_rootPath = dir;
    catalog->m_root.setName(catalog->m_key);
    catalog->m_root.setKey(catalog->m_key);
    catalog->m_root.setFolder(dir);
    catalog->m_root.setCatalog(catalog.get());

    auto adopt = [&](std::unique_ptr<tvxCatalogProduct> product, tvxCatalogItem* parent) {
        product->setKey(catalog->m_key);
        product->setParent(parent);
        product->setCatalog(catalog.get());
        product->setScanned(parent->isScanned());
        catalog->m_products.push_back(std::move(product));
    };
    auto makeProduct = [&](const char* nodeName) {
        std::unique_ptr<tvxCatalogProduct> product =
            createProductForNode(catalog->m_type, nodeName);
        return product ? std::move(product) : std::make_unique<tvxCatalogProduct>();
    };
    // Groups nest; products stand in groups or under the root.
    auto walk = [&](auto& self, const basekit::CNode& node, tvxCatalogItem* parent) -> void {
        for (int i = 0; i < node.GetChildCount(); ++i) {
            const basekit::CNode* child = node.GetChild(i);
            if (child->GetName() == "GRUPPE") {
                auto group = std::make_unique<tvxCatalogItem>();
                group->setName(leafText(*child, "NAME"));
                group->setKey(catalog->m_key);
                group->setFolder(dir);
                group->setParent(parent);
                group->setCatalog(catalog.get());
                tvxCatalogItem* raw = group.get();
                catalog->m_groups.push_back(std::move(group));
                self(self, *child, raw);
            } else if (child->GetName() == "PRODUKT") {
                std::unique_ptr<tvxCatalogProduct> product = makeProduct("PRODUKT");
                product->setParent(parent);
                product->setCatalog(catalog.get());
                if (product->setFromNode(child, dir))
                    adopt(std::move(product), parent);
            }
        }
    };
    walk(walk, *tree, &catalog->m_root);

    // A catalogue of drawings: every drawing of the folder is a product.
    const CString scanDir = leafText(*tree, "SCANDIR");
    if (!scanDir.IsEmpty()) {
        catalog->m_root.setScanned(true);
        std::vector<fs::path> files;
        std::error_code ec;
        for (fs::directory_iterator it(fs::path((dir + scanDir).str()), ec), end; !ec && it != end;
             it.increment(ec)) {
            std::string ext = it->path().extension().string();
            std::transform(ext.begin(), ext.end(), ext.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            if (ext == ".dxf" || ext == ".dwg")
                files.push_back(it->path());
        }
        std::sort(files.begin(), files.end());
        for (const fs::path& file : files) {
            std::unique_ptr<tvxCatalogProduct> product = makeProduct("ScanFile");
            product->setCatalog(catalog.get());
            if (product->setFromFile(CString(file.string())))
                adopt(std::move(product), &catalog->m_root);
        }
    }
    return catalog;
}

const tvxCatalogInfo* tvxCatalogManager::findCatalogInfo(const CString& key)
{
    loadCatalogs();
    for (const auto& catalog : m_catalogs)
        if (upper(catalog->getKey()) == upper(key))
            return catalog.get();
    return nullptr;
}

tvxCatalogProduct* tvxCatalogManager::findProduct(const CString& key, const CString& article)
{
    const tvxCatalogInfo* catalog = findCatalogInfo(key);
    return catalog ? catalog->findProduct(article) : nullptr;
}

} // namespace catalogkit
