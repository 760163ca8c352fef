// CIWProduct: the installation-wall product of the catalogue "BADPLANUNG".
#pragma once

#include "platform/catalogkit/tvxCatalogManager.h"

namespace bathsuite::walls {

inline constexpr const char* kWallCatalog = "BADPLANUNG";

// The catalogue reads its "PRODUKT" and "ScanFile" nodes into this class. What a product carries
// beyond the catalogue's own data comes with the product extension files.
class CIWProduct : public tvxCatalogProduct {
public:
    static const CatalogRuntimeClass runtimeClass;
};

// Registers the class for the catalogue's product nodes; the removal takes it back.
void registerProductHandlers();
void unregisterProductHandlers();

} // namespace bathsuite::walls
