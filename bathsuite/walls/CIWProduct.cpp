// The installation-wall product and its registration with the catalogue.
#include "bathsuite/walls/CIWProduct.h"

namespace bathsuite::walls {
namespace {

tvxCatalogProduct* createProduct()
{
    return new CIWProduct;
}

constexpr const char* kProductNodes[] = {"PRODUKT", "ScanFile"};

} // namespace

const CatalogRuntimeClass CIWProduct::runtimeClass{"CIWProduct", &createProduct};

void registerProductHandlers()
{
    for (const char* node : kProductNodes)
        tvxCatalogManager::instance().setHandlerClassForNode(kWallCatalog, node,
                                                             &CIWProduct::runtimeClass);
}

void unregisterProductHandlers()
{
    for (const char* node : kProductNodes)
        tvxCatalogManager::instance().removeHandlerClassForNode(kWallCatalog, node,
                                                                &CIWProduct::runtimeClass);
}

} // namespace bathsuite::walls
