// The shipped catalogues of both product lines, read in place from the source tree with the
// installation-wall product class registered.
#pragma once

#include "bathsuite/app/ModuleGlobals.h"
#include "bathsuite/construction/MontageBesonderheiten.h"
#include "bathsuite/walls/CIWProduct.h"
#include "bathsuite/walls/CInstWandModulVariante.h"

#include "platform/catalogkit/tvxCatalogManager.h"

#include <gtest/gtest.h>

// Sets the catalogues up for a test and takes everything back afterwards.
class ShippedCatalogues {
public:
    explicit ShippedCatalogues(int montaroMode)
    {
        bathsuite::app::montaroModeRef() = montaroMode;
        bathsuite::walls::registerProductHandlers();
        tvxCatalogManager::instance().setCatalogFolder(TVX_SOURCE_DIR "/data/Data/Kataloge/");
    }
    ~ShippedCatalogues()
    {
        bathsuite::walls::unregisterProductHandlers();
        bathsuite::walls::clearProductExtensions();
        bathsuite::walls::clearModulVarianten();
        bathsuite::construction::clearMontageBesonderheiten();
        tvxCatalogManager::instance().setCatalogFolder(CString());
        bathsuite::app::montaroModeRef() = 0;
    }
    ShippedCatalogues(const ShippedCatalogues&) = delete;
    ShippedCatalogues& operator=(const ShippedCatalogues&) = delete;

    static const bathsuite::walls::CIWProduct* product(const char* key, const char* article)
    {
        return dynamic_cast<const bathsuite::walls::CIWProduct*>(
            tvxCatalogManager::instance().findProduct(key, article));
    }
};
