// The commands that place catalogue products (the components of a bathroom installation) into
// the drawing, usually on an installation wall, remove them, label them and open the catalogue.
#pragma once

#include "bathsuite/walls/CInstWandModulVariante.h"
#include "bathsuite/walls/CInstwand.h"

#include "platform/basekit/CDialogExt.h"

#include "platform/cadkitdb/RESBUFCLASS.h"
#include "platform/host/db/ObjectId.h"
#include "platform/mfc/CString.h"

#include <array>
#include <functional>
#include <vector>

namespace bathsuite::walls {

class CIWProduct;
struct CInstWandModulVariante;

// What the commands need of the frame construction, which builds on the walls: the holding
// values of a module's mounting specialities (left, right, above, the fourth, holding rail;
// false when the article has none for the wall kind) and the reading of the speciality file.
struct ConstructionServices {
    std::function<bool(std::array<bool, 5>& values, const CString& articleKey, int wallKind)>
        holdingValues;
    std::function<void()> reloadSpecialities;
};
void setConstructionServices(ConstructionServices services);

// The choice among the module variants of a product, with its mounting height in the Montaro
// line; run modally by the insertion.
class CModulVariantenDlg : public basekit::CDialogExt {
public:
    static constexpr UINT kIddStavik = 2003;
    static constexpr UINT kIddMontaro = 2004;
    static constexpr int kIdList = 1184;
    static constexpr int kIdHeight = 1264;
    static constexpr int kIdHeightLabel = 1268;
    static constexpr int kIdUnit = 1269;

    explicit CModulVariantenDlg(ModulVariantenChoice& choice);
    std::string dialogName() const override { return "CModulVariantenDlg"; }
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    void showHeight();

    ModulVariantenChoice& m_choice;
};

void insertComponentCommand();
void removeComponentCommand();
void labelCommand();
void showCatalogCommand();

// The product's fixing drawing for the component, at the height; `id` the fixing's reference.
// True when it could be opened after insertion.
bool insertFixingBlock(const CIWProduct& product, host::db::ObjectId component, double height,
                       const RESBUFCLASS* wallLink, host::db::ObjectId& id);
// The frame feet the product's mounting specialities ask for, standing on the raw floor; false
// when the article has no specialities for the wall kind.
bool insertFrameFeet(const CIWProduct& product, int wallKind, host::db::ObjectId component,
                     double rawFloor, const RESBUFCLASS* wallLink,
                     std::vector<host::db::ObjectId>& ids);
// Asks whether to go on with a mounting height outside the product's range; true for Yes.
bool confirmMountingHeight();
// Whether the variant can be inserted: in the Montaro system a variant without modules is
// refused with a message.
bool isVariantInsertable(const CInstWandModulVariante& variant);
// The label of a product text: a one-line text breaks after its first blank ("||").
CString labelLineBreak(const CString& text);

// Releases the catalogue's mounting-height page (at unload).
void releaseMountingHeightPage();

} // namespace bathsuite::walls
