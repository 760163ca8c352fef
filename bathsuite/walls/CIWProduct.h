// CIWProduct: the installation-wall product of the catalogue "BADPLANUNG", with its installation
// values and the product extension files that supply them.
#pragma once

#include "platform/catalogkit/tvxCatalogManager.h"
#include "platform/mfc/CString.h"

#include <array>

namespace basekit {
class CNode;
}

namespace bathsuite::walls {

inline constexpr const char* kWallCatalog = "BADPLANUNG";

// Flag bits of a product.
inline constexpr int kProductInvisible = 0x8;
inline constexpr int kProductFromDrawing = 0x20;
inline constexpr int kProductAngUser = 0x100;
inline constexpr int kProductBarrierFree = 0x200;

// The catalogue reads its "PRODUKT" and "ScanFile" nodes into this class. What a product carries
// beyond the catalogue's own data comes from its node or, where the catalogue folder has one,
// from the product extension file.
class CIWProduct : public tvxCatalogProduct {
public:
    static const CatalogRuntimeClass runtimeClass;

    int setFromNode(const basekit::CNode* node, const CString& folder) override;
    int setFromFile(const CString& path) override;
    // The picture and texts of the article number less its "|" suffix.
    CString getBmpPathName() const override;
    CString getKtext() const override;
    CString getLtext() const override;

    // Whether the mounting height (mm) lies in the permitted range (1e-10 tolerance; bounds not
    // above 0 do not bound).
    bool isMountingHeightAllowed(double height) const;
    // Reads flags, mounting height and its reference from the settings kept in the product's
    // drawing; false (with a message) when the drawing does not read.
    bool readDrawingValues();

    int flags = 0;
    double weight = 0.0;
    double mountingHeight = 0.0;
    double fixingMinHeight = 0.0;
    double fixingMaxHeight = 0.0;
    std::array<double, 10> geometry{};
    int mountingPosition = 0;
    int fromFinishedFloor = 0;
    CString drawingFile;
    CString fixingDrawing;

private:
    // The base's answer for the article number less its suffix.
    template <typename Ask> CString askForBaseArticle(Ask ask) const;
    void readValues(const basekit::CNode& source);
};

// Registers the class for the catalogue's product nodes; the removal takes it back.
void registerProductHandlers();
void unregisterProductHandlers();

// The text before the first "|", or the whole text without one.
CString getTextBeforeBar(const CString& text);

// The product extension data of all catalogue folders: forgotten at unload.
void clearProductExtensions();
// The extension node of an article number (or block name); null when no extension file read so
// far lists it.
const basekit::CNode* findExtensionProduct(const CString& article);

} // namespace bathsuite::walls
