// The bill of materials of installation walls: rails, connectors, joints, angles, packages,
// boards, filler, screws and mounting sets of the wall system and the catalogue products placed
// in the walls, counted from the frame blocks and the panelling list, as article rows.
#pragma once

#include "bathsuite/outputs/SawList.h"

#include "platform/basekit/CStList.h"
#include "platform/host/db/ObjectId.h"
#include "platform/mfc/CString.h"

#include <memory>
#include <vector>

namespace catalogkit {
class tvxCatalogProduct;
}

namespace bathsuite::outputs {

// The wall system's article numbers, used when no catalogue product supplies one.
struct FixedArticleNumbers {
    static constexpr const char* rail = "4590500";
    static constexpr const char* package10 = "4590610";
    static constexpr const char* package5 = "4590605";
    static constexpr const char* package3 = "4590603";
    static constexpr const char* package1 = "4590601";
    static constexpr const char* connector = "4590510";
    static constexpr const char* joint = "4590520";
    static constexpr const char* parallelConnector = "4590530";
    static constexpr const char* angle = "4590540";
    static constexpr const char* filler = "4590710";
    static constexpr const char* screw = "4590720";
    static constexpr const char* mountingSet = "4590730";
    // By edition (Montaro or not) and board type (standard or for wet areas).
    static const char* board(bool montaro, int boardType);
};

// How the four kinds are counted (the settings STL_AUSGABE_..._TYP); the defaults are the
// settings' defaults.
struct BomUnits {
    int rails = 2;      // 0 metres, 1 pieces of 5 m, 2 pieces with cutting waste
    int connectors = 2; // 0 single, 1 packages and single rest, 2 full packages, 3 fraction
    int boards = 1;     // 0 m², 1 pieces with waste, 2 pieces without waste
    int filler = 1;     // 0 kg, 1 packs of 5 kg
};

class CStueckliste {
public:
    struct tItem {
        double quantity = 0.0;
        CString unit;
        CString name;
        std::vector<host::db::ObjectId> entities;
        const catalogkit::tvxCatalogProduct* product = nullptr;
    };

    // The fixed items named by the module's edition and the board type setting.
    CStueckliste();
    CStueckliste(const CStueckliste&) = delete;
    CStueckliste& operator=(const CStueckliste&) = delete;

    // Counts the walls' elements of the objects (the user picks when there are none); the
    // number of entities selected, 0 when the pick was cancelled or took nothing.
    int collect(const std::vector<host::db::ObjectId>& selection);
    // The article rows; false (with the message "Keine Bauteile erkannt.") when there is none.
    bool makeArticles();

    // The outputs of the rows; each gives 1 when the file was written.
    int exportText(const CString& path);
    int exportExcel(const CString& path);
    // The tender file; false when it cannot be written (said in a message box).
    bool writeAsd(const CString& path);

    // One frame block or product reference, counted by its block name (see the rules in the
    // source). Rails counted with waste add a piece to `pieces`.
    void countElement(const CString& blockName, double xScale,
                      const catalogkit::tvxCatalogProduct* product, host::db::ObjectId entity,
                      const CString& position, std::vector<tStabStueck>& pieces);
    // After the elements: boards, rails with waste, packages, screws, sets and filler from the
    // panelled area (m²), the number of boards laid out and the rail pieces. False when a
    // piece is longer than a rail (rails then 0); `tooLong` names it.
    bool countTotals(double area, int boardCount, const std::vector<tStabStueck>& pieces,
                     int* tooLong = nullptr);

    BomUnits units;
    int boardType = 0;
    bool longTexts = false;

    std::vector<std::unique_ptr<CArticle>> articles;
    std::vector<std::unique_ptr<tItem>> items;

    tItem rails;
    tItem railMetres;
    tItem connectors;
    tItem joints;
    tItem parallelConnectors;
    tItem package10;
    tItem package5;
    tItem package3;
    tItem package1;
    tItem angles;
    tItem boards;
    tItem boardArea;
    tItem filler;
    tItem fillerPacks;
    tItem screws;
    tItem mountingSets;

private:
    void readSettings();
};

// Builds, collects and makes the rows of a bill of materials for the objects and writes it as
// kind 1 text, 2 spreadsheet or 3 tender file; the output's result, else 0.
int exportStueckliste(int kind, const std::vector<host::db::ObjectId>& selection,
                      const CString& path);

// The text of a product as a row shows it: its long text when asked for and not empty, else
// its short text.
CString productText(const catalogkit::tvxCatalogProduct& product, bool longText);

} // namespace bathsuite::outputs
