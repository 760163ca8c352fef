// tvxCatalogManager: which product class a catalogue's nodes are read into, as the modules that
// own the catalogues register them.
#pragma once

#include "platform/mfc/CString.h"

#include <map>
#include <memory>
#include <utility>

namespace catalogkit {

// The base of catalogue products; a module's product class derives from it.
class tvxCatalogProduct {
public:
    virtual ~tvxCatalogProduct() = default;
};

// A product class as the catalogue creates it by run time: its name and a factory.
struct CatalogRuntimeClass {
    const char* className;
    tvxCatalogProduct* (*create)();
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

private:
    std::map<std::pair<std::string, std::string>, const CatalogRuntimeClass*> m_handlers;
};

} // namespace catalogkit

using catalogkit::CatalogRuntimeClass;
using catalogkit::tvxCatalogManager;
using catalogkit::tvxCatalogProduct;
