// The roof drains of the manufacturer catalogues laid out after DIN 1986-100: one drain with its
// installation types (sealings) and raising elements, loaded from the catalogue's material data,
// and the manufacturer choice.
#pragma once

#include "platform/mfc/CArray.h"
#include "platform/mfc/CString.h"

#include <vector>

class CComboBox;

// The installation place of a drain.
enum EEinbauOrt {
    eFlachdach = 0,
    eRinne = 1,
    eFlachdachNot = 2,
    eRinneNot = 3,
    eBalkon = 4,
    eBalkonNot = 5,
};

// Whether the kind is an emergency drain (emergency roof, gutter or balcony drain).
bool isEmergencyDrainKind(int einbauOrt);
// The kind's word in the catalogue keys; empty for an unknown kind.
const char* drainKindWord(int einbauOrt);

class CDachablaufArtikel {
public:
    CString text = "DEFAULT";
    int itemId = 0;
    CString picture = "DEFAULT";
};

class CAufstockArtikel {
public:
    CString text = "DEFAULT";
    int itemId = 0;
};

class CDachablaufData {
public:
    CDachablaufData() = default;
    CDachablaufData(const CDachablaufData&) = delete;
    CDachablaufData& operator=(const CDachablaufData&) = delete;
    ~CDachablaufData();

    int itemId = 0;
    CString manufacturer;
    CString text = "DEFAULT";
    CString block2d = "DEFAULT";
    CString block3d = "DEFAULT";
    int intColumn7 = 0;
    double numColumn3 = 0.0;
    double qmax = 0.0;
    double numColumn2 = 0.0;
    int initFlag = 1;
    CString picture = "DEFAULT";
    int intColumn4 = 1;
    int raisingOption = 0;
    CString detail = "DEFAULT";
    CString remark = "DEFAULT";
    CString curveKey1;
    CString curveKey2;
    CTypedPtrArray<CPtrArray, CDachablaufArtikel*> einbauarten;
    CTypedPtrArray<CPtrArray, CAufstockArtikel*> aufstockelemente;
};

using CDachablaufArray = CTypedPtrArray<CPtrArray, CDachablaufData*>;

// Appends the drains of manufacturer `manufacturer` for the place to the array (the caller
// empties it first); `dialogKey` is "Dachablauf" or "Freispiegel_Dachablauf".
void loadDachablaufData(const CString& dialogKey, const CString& manufacturer,
                        CDachablaufArray& drains, int einbauOrt);
// Fills the manufacturer choice from the catalogues of the type; `selected` is kept when listed,
// else becomes the first entry's key. Each entry carries a heap copy of its key as item data
// (released with freeManufacturerKeys).
void fillManufacturerCombo(const CString& catalogType, const CString& dialogKey, CString& selected,
                           CComboBox& combo);
// Releases the key copies of the entries and empties the combo.
void freeManufacturerKeys(CComboBox& combo);
void freeDachablaufData(CDachablaufArray& drains);
// Every two-character sequence backslash-n becomes CR LF.
CString expandLineBreaks(const CString& text);
// 1 with the text of the article set's first member of the article, else 0.
int getArticleSetText(const CString& manufacturer, int articleId, CString& text);
// The members of the article set of the article named `memberName` in the material data of the
// catalogue key, appended in order: the article's rows in the node
// "<key>/DIN1986.ArtikelSetGruppen" and in the set groups (tables) under it, each value an article
// id or name. False, with nothing appended, when the material data, the article or the node is
// missing.
bool getArticleSetMembers(const CString& catalogKey, const CString& memberName,
                          std::vector<int>& members);
