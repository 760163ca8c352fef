// The bill of materials: the fixed items of the wall system, counting the selected elements,
// the totals by the unit settings, the article rows and their text and spreadsheet exports.
#include "bathsuite/outputs/BillOfMaterials.h"

#include "bathsuite/app/CApp.h"
#include "bathsuite/app/ModuleGlobals.h"
#include "bathsuite/app/SettingsDefinitions.h"
#include "bathsuite/outputs/PanellingPieces.h"
#include "bathsuite/outputs/PanellingPrint.h"
#include "bathsuite/outputs/PanellingRecords.h"
#include "bathsuite/outputs/PositionNumbers.h"
#include "bathsuite/walls/CIWProduct.h"
#include "bathsuite/walls/WallUtilities.h"

#include "platform/basekit/CDllModule.h"
#include "platform/basekit/CTextStListExport.h"
#include "platform/basekit/excel/CStListExport.h"
#include "platform/cadkitdb/DbUtils.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/catalogkit/tvxCatalogManager.h"
#include "platform/host/db/Ads.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/editor/AcEd.h"
#include "platform/host/editor/Editor.h"
#include "platform/mfc/CWnd.h"
#include "platform/win/WinUi.h"

#include <cmath>
#include <strings.h>

namespace bathsuite::outputs {

using host::db::ObjectId;

namespace {

// These paths are appended straight to a folder text, with no separator put in between, so the
// folder has to end with one. The shipped Excel template lies directly in the standard data folder
// and therefore carries no subfolder.
constexpr const char* kStlTemplate = "PrintLayouts\\StavikStlVorlage.txt";
constexpr const char* kExcelTemplateOwn = "PrintLayouts\\VorlStuecklisteBer.xlt";
constexpr const char* kExcelTemplateShipped = "VorlStueckliste.xlt";

bool bomNameIs(const CString& name, const char* text)
{
    return strcasecmp(name.GetString(), text) == 0;
}

// `count` has to match the part of `text` that is to be compared. The length check keeps a shorter
// name from matching: "Verb" is no "Verbinder". Upper and lower case count as equal.
bool bomNameStarts(const CString& name, const char* text, std::size_t count)
{
    return name.GetLength() >= static_cast<int>(count) &&
           strncasecmp(name.GetString(), text, count) == 0;
}

// The first product found stays, so later elements cannot change a row's text or article number. A
// null product leaves the place open for the next element.
void bomTakeProduct(CStueckliste::tItem& item, const tvxCatalogProduct* product)
{
    if (item.product == nullptr)
        item.product = product;
}

// The unit comes in as a translation key and is translated here; the name has to arrive already
// translated.
void bomSetUp(CStueckliste::tItem& item, const char* unit, const CString& name)
{
    item.unit = app::translate(unit);
    item.name = name;
}

// The row text of a product item: carriage returns out, tabs as blanks, and a text without
// line feeds wrapped at 40 characters.
CString bomRowText(CString text)
{
    // Carriage returns go first, so a text with "\r\n" line ends keeps its own line breaks and is
    // not wrapped as well.
    text.Remove('\r');
    text.Replace("\t", " ");
    if (text.Find('\n') < 0)
        walls::wrapText(text, 40, true);
    return text;
}

} // namespace

// Board type 0 has its own number in each product line; every other type value takes the second
// number.
const char* FixedArticleNumbers::board(bool montaro, int boardType)
{
    if (montaro)
        return boardType == 0 ? "4590801" : "4590802";
    return boardType == 0 ? "4590811" : "4590812";
}

// A product without a long text falls back to its short text even when long texts are asked for,
// so the row does not stay blank for that reason.
CString productText(const tvxCatalogProduct& product, bool longText)
{
    if (longText) {
        const CString text = product.getLtext();
        if (!text.IsEmpty())
            return text;
    }
    return product.getKtext();
}

// Gives the fixed rows their unit and name before anything is counted. The product line and the
// board type are read here once, so the names follow the settings at the time the object is made.
// Quantities come later, from countElement and countTotals.
CStueckliste::CStueckliste()
{
    if (TARVEXVARS* store = app::vars())
        boardType = store->getInt("IW_VERKLEIDUNGSPLATTE_TYP", app::kSaveAnyLevel);
    // The store's answer 0x7FFFFFFF is treated as a setting without a value, here as in
    // readSettings and makeArticles. The board type then becomes 0.
    if (boardType == 0x7FFFFFFF)
        boardType = 0;
    const bool montaro = app::montaroMode() != 0;
    const auto pick = [&](const char* set, const char* clear) {
        return app::translate(montaro ? set : clear);
    };
    bomSetUp(rails, "Stck", pick("Montageschiene 5 m", "Stavik Schiene 5m"));
    // Takes over the name just given to `rails`, so that row has to be set up first. Both rows
    // describe the same article, once by the piece and once by the metre.
    bomSetUp(railMetres, "m", rails.name);
    bomSetUp(connectors, "Stck", pick("Schienenverbinder", "Stavik Verbinder"));
    bomSetUp(joints, "Stck", pick("Montagegelenk", "Stavik Gelenk"));
    bomSetUp(parallelConnectors, "Stck", pick("Parallelverbinder", "Stavik Parallelverbinder"));
    bomSetUp(package10, "Stck", pick("Komplettpaket für 10 m²", "Stavik Komplett-Paket für 10 qm"));
    bomSetUp(package5, "Stck", pick("Komplettpaket für 5 m²", "Stavik Komplett-Paket für 5 qm"));
    bomSetUp(package3, "Stck", pick("Komplettpaket für 3 m²", "Stavik Komplett-Paket für 3 qm"));
    bomSetUp(package1, "Stck", pick("Komplettpaket für 1 m²", "Stavik Komplett-Paket für 1 qm"));
    bomSetUp(angles, "Stck", pick("Montagewinkel", "Stavik Wandwinkel"));
    CString board;
    if (montaro) {
        board = app::translate(boardType == 0 ? "@Gipskarton-Verkleidung@GKV-Platte"
                                              : "@Gipskarton-Verkleidung@GKV-Platte (für "
                                                "hochnässebeanspruchte Bereiche)");
        // This product line names the board width before height, the other one height before
        // width. The casts make the arguments fit the %u of the format.
        board.AppendFormat(" %ux%u", static_cast<unsigned>(boardWidth(boardType)),
                           static_cast<unsigned>(boardHeight()));
    } else {
        board = app::translate(boardType == 0 ? "GKFI-Verkleidung" : "Aqua-KS-Verkleidung");
        board.AppendFormat(" %ux%u", static_cast<unsigned>(boardHeight()),
                           static_cast<unsigned>(boardWidth(boardType)));
    }
    bomSetUp(boards, "Stck", board);
    bomSetUp(boardArea, "m²", board);
    bomSetUp(filler, "kg", app::translate("Spachtelmasse"));
    bomSetUp(fillerPacks, "Stck", app::translate("Spachtelmasse - 5 kg"));
    bomSetUp(screws, "Stck", app::translate("Schnellbauschraube"));
    bomSetUp(mountingSets, "Stck", pick("Montageset", "Stavik-Befestigungsset"));
}

// These units decide which of several rows for the same material gets a quantity. A setting
// without a value takes the fallback given here; without a settings store the units stay as they
// are.
void CStueckliste::readSettings()
{
    TARVEXVARS* store = app::vars();
    if (store == nullptr)
        return;
    const auto read = [&](const char* key, int fallback) {
        const int value = store->getInt(key, app::kSaveAnyLevel);
        return value == 0x7FFFFFFF ? fallback : value;
    };
    units.rails = read("STL_AUSGABE_SCHIENE_TYP", 2);
    units.connectors = read("STL_AUSGABE_VERBINDER_TYP", 2);
    units.boards = read("STL_AUSGABE_BEPLANKUNGS_TYP", 1);
    units.filler = read("STL_AUSGABE_SPACHTEL_TYP", 1);
}

// Sorts one element into a row by its block name; the first matching branch wins. Names outside
// the fixed groups get a row per catalogue product, and an element with neither a known name nor a
// product is left out. Quantities are added up, and under rail unit 2 the profile goes to `pieces`
// instead, for countTotals to work out the rails.
void CStueckliste::countElement(const CString& name, double xScale,
                                const tvxCatalogProduct* product, ObjectId entity,
                                const CString& position, std::vector<tStabStueck>& pieces)
{
    if (bomNameIs(name, "Profil") || bomNameIs(name, "_Profil")) {
        // A profile's x scale is its length in millimetres. A mirrored block can have a negative
        // scale, hence the absolute value.
        const double length = std::fabs(xScale);
        switch (units.rails) {
        case 0:
            // Under unit 0 a profile of 2500 mm adds 2.5 m; under unit 1 it adds 0.5 of a 5 m
            // rail, and the sum is not rounded up.
            railMetres.quantity += length / 1000.0;
            break;
        case 1:
            rails.quantity += length / 5000.0;
            break;
        case 2: {
            tStabStueck piece;
            // Part millimetres are cut off: 1250.9 becomes 1250. The comparison below is written
            // as a negation so that a length that is no number fails it too and is not converted,
            // which would be undefined.
            const double whole = std::trunc(length);
            // Beyond the rails' type, or no number, is the longest piece, which no rail takes.
            piece.length = !(whole < 4294967295.0) ? 4294967295u : static_cast<unsigned>(whole);
            piece.position = position;
            pieces.push_back(std::move(piece));
            break;
        }
        default:
            break;
        }
        // The first profile with a product names both rail rows, whichever of them the unit
        // setting fills.
        if (rails.product == nullptr && product != nullptr) {
            rails.product = product;
            railMetres.product = product;
        }
    } else if (bomNameStarts(name, "Verbinder", 9) || bomNameStarts(name, "_Verbinder", 10)) {
        connectors.quantity += 1;
        bomTakeProduct(connectors, product);
    } else if (bomNameStarts(name, "StavVerbinder", 9) ||
               bomNameStarts(name, "_StavVerbinder", 10)) {
        // This block stands for two connectors and the joint between them. Its product describes
        // the joint, so it goes to that row and not to the connectors.
        connectors.quantity += 2;
        joints.quantity += 1;
        bomTakeProduct(joints, product);
    } else if (bomNameStarts(name, "Parallelverbinder", 17) || bomNameIs(name, "Doppelverbinder")) {
        parallelConnectors.quantity += 1;
        bomTakeProduct(parallelConnectors, product);
    } else if (bomNameStarts(name, "Winkel", 6) || bomNameStarts(name, "_Winkel", 7)) {
        angles.quantity += 1;
        bomTakeProduct(angles, product);
    } else if (product != nullptr) {
        // Rows are matched by product pointer, so elements share a row when the catalogue returned
        // the same product object for them. The row also collects the ids of its elements.
        for (const std::unique_ptr<tItem>& item : items)
            if (item->product == product) {
                item->quantity += 1;
                item->entities.push_back(entity);
                return;
            }
        // The name is not set here, which makes makeArticles take the row text from the product.
        auto item = std::make_unique<tItem>();
        item->quantity = 1;
        item->unit = app::translate("Stck");
        item->product = product;
        item->entities.reserve(8);
        item->entities.push_back(entity);
        items.push_back(std::move(item));
    }
}

// Turns the counted elements into quantities by the unit settings. It runs once, after the last
// countElement call, because it uses up the connector count while filling packages. `area` is in
// square metres. False means that the pieces cannot be cut from 5 m rails; `tooLong` is written
// only under rail unit 2, so the caller sets it beforehand.
bool CStueckliste::countTotals(double area, int boardCount, const std::vector<tStabStueck>& pieces,
                               int* tooLong)
{
    const double oneBoard =
        static_cast<double>(static_cast<long long>(boardWidth(boardType)) * boardHeight()) *
        0.000001;
    // One of the two board rows gets a quantity and the other stays out of the list. Unit 2
    // divides the area by the size of one board and can give a fraction: boards of 1.2 m² over 3
    // m² make 2.5.
    switch (units.boards) {
    case 0:
        boardArea.quantity = area;
        break;
    case 1:
        boards.quantity = boardCount;
        break;
    case 2:
        boards.quantity = area / oneBoard;
        break;
    default:
        break;
    }
    bool railsFit = true;
    if (units.rails == 2) {
        CMinStabVerschnitt optimiser;
        std::vector<t5mStab> stock;
        // The quantity is the number of stock rails the optimiser needs for all pieces. No pieces
        // count as a fit with 0 rails. When the pieces do not fit, the quantity is 0 and
        // makeArticles writes no rails row.
        railsFit = pieces.empty() || optimiser.calculate(pieces, stock);
        rails.quantity = railsFit ? static_cast<double>(stock.size()) : 0.0;
        if (tooLong != nullptr)
            *tooLong = optimiser.tooLongPiece();
    }
    switch (units.connectors) {
    case 0:
        // Connectors sold singly bring their own fixings: 32 screws per square metre and one
        // mounting set per two square metres, both rounded up. An area of 5.1 m² gives 163.2, so
        // 164 screws, and 2.55, so 3 sets.
        if (connectors.quantity > 0) {
            screws.quantity = std::ceil(area * 32.0);
            mountingSets.quantity = std::ceil(area * 0.5);
        }
        break;
    case 1:
    case 2: {
        // The connectors each package holds, largest first: each loop takes what it can and leaves
        // the rest to the next smaller package, so the order matters. 125 connectors make one
        // `package10` (55 left), one `package5` (15 left) and one `package1` (5 left).
        const std::pair<double, tItem*> packages[] = {
            {70, &package10}, {40, &package5}, {27, &package3}, {10, &package1}};
        for (const auto& [size, package] : packages)
            while (connectors.quantity >= size) {
                package->quantity += 1;
                connectors.quantity -= size;
            }
        // Unit 2 covers the rest with one more smallest package, so the 5 left over from 125 make
        // a second `package1`. Under unit 1 they remain as single connectors in their own row.
        if (units.connectors == 2 && connectors.quantity > 0) {
            package1.quantity += 1;
            connectors.quantity = 0;
        }
        break;
    }
    case 3:
        package10.quantity = connectors.quantity / 70.0;
        break;
    default:
        break;
    }
    // The need is 0.3 kg per square metre: 20 m² take 6 kg, which makes 2 packs.
    const double fillerKg = area * 0.3;
    if (units.filler == 0)
        filler.quantity = fillerKg;
    else // filler is sold in whole packs of 5 kg: a part of a pack cannot be ordered
        fillerPacks.quantity = std::ceil(fillerKg / 5.0);
    return railsFit;
}

// Counts the given elements, or asks for a selection when none are given. Nothing is reset here,
// so a second call on the same object would add to the first counts; exportStueckliste makes a new
// object each time. The result is the size of the selection, not the number of elements counted,
// and 0 means there is nothing to list.
int CStueckliste::collect(const std::vector<ObjectId>& given)
{
    // Has to come before the counting, since countElement already looks at the rail unit.
    readSettings();
    std::vector<ObjectId> selection = given;
    if (selection.empty()) {
        bool answered = false;
        int status = 0;
        selection =
            wallOutputSelection(nullptr,
                                host::db::acutBuildList(-4, "<OR", host::db::RTDXF0, "INSERT",
                                                        host::db::RTDXF0, "POLYLINE", -4, "OR>", 0),
                                answered, &status);
        if (!answered || selection.empty()) {
            // A pick that found nothing is told; a cancelled one ends quietly.
            if (status != host::db::RTCAN)
                AfxMessageBox(app::translate("Keine Bauteile erkannt.").GetString(),
                              MB_ICONEXCLAMATION);
            return 0;
        }
    }
    selectWallElements(selection, nullptr);
    const PositionTextFormat positionText;
    std::vector<tStabStueck> pieces;
    for (const ObjectId id : selection) {
        host::db::ObjectPtr<host::db::BlockReference> reference(id);
        // The selection may hold polylines as well; what does not open as a block reference is
        // passed over here, but still goes to buildPanellingList below.
        if (!reference.ok())
            continue;
        const double xScale = reference->scaleFactors().sx;
        const tvxCatalogProduct* product = nullptr;
        const host::db::ResultBuffer record = reference->xData(app::kAppProduct);
        // The catalogue key and the article are the third and fourth values of the record. A
        // shorter record leaves the product null, and the element is then counted by its block
        // name alone.
        if (record.size() >= 4)
            product = tvxCatalogManager::instance().findProduct(CString(record[2].asString()),
                                                                CString(record[3].asString()));
        CString position;
        if (const host::db::ResultBuffer number = reference->xData(kPosNrApp); number.size() >= 3)
            position = positionText(static_cast<int>(number[2].asInt()));
        else
            position = app::translate("ohne Nummer");
        // Closed first, because getBlockname goes to the entity again by its id.
        reference.close();
        countElement(getBlockname(id), xScale, product, id, position, pieces);
    }
    tBeplankungsliste panelling;
    buildPanellingList(panelling, selection);
    double area = 0.0;
    for (const tFlaechenStueck& piece : panelling.pieces)
        area += areaOf(piece);
    // The piece areas are summed in square millimetres, while countTotals expects square metres.
    area /= 1000000.0;
    // The index refers to `pieces`, so the vector must stay unchanged until the message is
    // written. -1 stands for no such piece.
    int tooLong = -1;
    if (!countTotals(area, static_cast<int>(panelling.boards.size()), pieces, &tooLong) &&
        tooLong >= 0) {
        // Without this the rails row would only be missing from the list.
        const tStabStueck& piece = pieces[static_cast<std::size_t>(tooLong)];
        CString message;
        message.Format(app::translate("Pos.Nr. %s ist %u mm lang und passt auf keine "
                                      "5m-Schiene: die Schienen fehlen in der Stückliste.")
                           .GetString(),
                       piece.position.GetString(), piece.length);
        host::editor::acutPrintf("\n%s\n", message.GetString());
    }
    return static_cast<int>(selection.size());
}

// Builds the numbered rows from the counted quantities, so collect has to run first. Rows without
// a quantity are left out, which is how the unit settings choose between the rows for one
// material. The old rows are cleared, so a repeated call does not double them.
bool CStueckliste::makeArticles()
{
    if (TARVEXVARS* store = app::vars()) {
        const int value = store->getInt("STL_LANGTEXT", app::kSaveAnyLevel);
        longTexts = value != 0 && value != 0x7FFFFFFF;
    }
    articles.clear();
    const auto addRow = [&](const tItem& item, const CString& text, const CString& number) {
        auto article = std::make_unique<CArticle>();
        // Numbered by the rows already written, so positions run from 1 without gaps even when
        // items are left out.
        article->position.Format("%d", static_cast<int>(articles.size() + 1));
        article->quantity = item.quantity;
        article->unit = item.unit;
        article->text = text;
        article->articleNumber = number;
        article->value = 0;
        articles.push_back(std::move(article));
    };
    // Rows that a catalogue product may name.
    const auto productRow = [&](const tItem& item, const char* fixedNumber) {
        if (item.quantity <= 0)
            return;
        // With a product, text and article number both come from the catalogue; without one, both
        // come from the fixed row, so the two sources are not mixed.
        if (item.product != nullptr)
            addRow(item, productText(*item.product, longTexts), item.product->getArtNr());
        else
            addRow(item, item.name, CString(fixedNumber));
    };
    const auto fixedRow = [&](const tItem& item, const char* fixedNumber) {
        if (item.quantity > 0)
            addRow(item, item.name, CString(fixedNumber));
    };
    const char* boardNumber = FixedArticleNumbers::board(app::montaroMode() != 0, boardType);
    productRow(rails, FixedArticleNumbers::rail);
    productRow(railMetres, FixedArticleNumbers::rail);
    productRow(package10, FixedArticleNumbers::package10);
    productRow(package5, FixedArticleNumbers::package5);
    productRow(package3, FixedArticleNumbers::package3);
    productRow(package1, FixedArticleNumbers::package1);
    productRow(connectors, FixedArticleNumbers::connector);
    productRow(joints, FixedArticleNumbers::joint);
    // From here on the fixed rows keep their own name and number, even where counting has noted a
    // product.
    fixedRow(parallelConnectors, FixedArticleNumbers::parallelConnector);
    fixedRow(angles, FixedArticleNumbers::angle);
    fixedRow(boards, boardNumber);
    fixedRow(boardArea, boardNumber);
    fixedRow(filler, FixedArticleNumbers::filler);
    fixedRow(fillerPacks, FixedArticleNumbers::filler);
    fixedRow(screws, FixedArticleNumbers::screw);
    fixedRow(mountingSets, FixedArticleNumbers::mountingSet);
    for (const std::unique_ptr<tItem>& item : items) {
        if (item->quantity <= 0)
            continue;
        // A name set on the item goes before the product text. Line cleaning and wrapping apply to
        // these rows alone; the fixed ones keep their text as it is.
        CString text = item->name;
        CString number;
        if (item->product != nullptr) {
            if (text.IsEmpty())
                text = productText(*item->product, longTexts);
            number = walls::getTextBeforeBar(item->product->getArtNr());
        }
        addRow(*item, bomRowText(text), number);
    }
    // Elements can be selected and still give no row, for example blocks with an unknown name and
    // no product when there is no panelling either.
    if (articles.empty()) {
        AfxMessageBox(app::translate("Keine Bauteile erkannt.").GetString(), MB_ICONEXCLAMATION);
        return false;
    }
    return true;
}

int CStueckliste::exportText(const CString& path)
{
    // The list holds plain pointers while `articles` keeps ownership, so the articles must not be
    // rebuilt or cleared until the exporter has finished.
    CStList list(10);
    for (const std::unique_ptr<CArticle>& article : articles)
        list.AddTail(article.get());
    const CProjectInfo project = makeProjectInfo();
    CTextStListExport exporter;
    const CString found = wallOutputDataFile(kStlTemplate);
    // When the template is not found, the exporter is still given a full path, the one in the user
    // data folder.
    const int result = exporter.CreateStList(
        &list, path, found.IsEmpty() ? getUserDataFolder() + kStlTemplate : found, &project);
    // The list that was asked for is not there (its file could not be written, its template not
    // read): the command has failed, and an earlier file stays as it was.
    if (result == 0)
        host::editor::editor().failCommand(exporter.LastError().str());
    return result;
}

int CStueckliste::exportExcel(const CString& path)
{
    CStList list(10);
    for (const std::unique_ptr<CArticle>& article : articles)
        list.AddTail(article.get());
    CStListExport exporter;
    // The exporter gets two template paths, the user's own and the shipped one. The shipped path
    // stays empty when there is no application object to ask for the data folder.
    CString own = wallOutputDataFile(kExcelTemplateOwn);
    if (own.IsEmpty())
        own = getUserDataFolder() + kExcelTemplateOwn;
    CString shipped;
    if (app::CApp* application = app::application())
        shipped = application->Get(DllModule::eStdData) + kExcelTemplateShipped;
    const int result = exporter.CreateStList(&list, path, own, shipped, nullptr, nullptr);
    // The list that was asked for is not there (its file could not be written, its template not
    // read): the command has failed, and an earlier file stays as it was.
    if (result == 0)
        host::editor::editor().failCommand(exporter.LastError().str());
    return result;
}

// Collects, builds the rows and writes them in one go: kind 1 is text, 2 a spreadsheet, 3 the
// output of writeAsd. 0 stands for an unknown kind, nothing to list or a failed export.
int exportStueckliste(int kind, const std::vector<ObjectId>& selection, const CString& path)
{
    // Checked before anything else, so an unknown kind does not ask the user for a selection
    // first.
    if (kind < 1 || kind > 3)
        return 0;
    CStueckliste bom;
    // The order matters: makeArticles works on what collect has counted, and is not called when
    // nothing was selected.
    if (bom.collect(selection) == 0 || !bom.makeArticles())
        return 0;
    switch (kind) {
    case 1:
        return bom.exportText(path);
    case 2:
        return bom.exportExcel(path);
    default:
        return bom.writeAsd(path) ? 1 : 0;
    }
}

} // namespace bathsuite::outputs
