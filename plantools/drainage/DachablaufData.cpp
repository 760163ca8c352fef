// Loading the roof drains of a manufacturer catalogue from its material data, and the
// manufacturer choice of the roof drain dialog.
#include "plantools/drainage/DachablaufData.h"

#include "platform/basekit/FilePaths.h"
#include "platform/catalogkit/tvxCatalogManager.h"
#include "platform/matlib/MatData.h"
#include "platform/mfc/Controls.h"

#include <vector>

namespace {

// A text cell of the item's row (sub-entry 0 or 1); the fallback when the row or cell is missing.
CString dachablaufText(const matlib::Table* table, int item, int subEntry, int column,
                       const CString& fallback)
{
    // The fallback is set before the read and readText's result is dropped, so a null table, an
    // item without a row or an absent cell are no errors: the caller gets its own default back.
    CString value = fallback;
    if (table)
        (void)matlib::readText(*table, matlib::rowOfItem(*table, item), subEntry, column, value);
    return value;
}

// Reads one catalogue row by fixed column numbers, all from sub-entry 0. The block and detail
// cells are stored as they stand; loadDachablaufData puts the folders in front of them afterwards.
void dachablaufReadDrainRow(const matlib::Table& set, int row, CDachablaufData& d)
{
    (void)matlib::readText(set, row, 0, 0, d.picture);
    (void)matlib::readReal(set, row, 0, 1, d.qmax);
    (void)matlib::readReal(set, row, 0, 2, d.numColumn2);
    (void)matlib::readReal(set, row, 0, 3, d.numColumn3);
    (void)matlib::readInt(set, row, 0, 4, d.intColumn4);
    (void)matlib::readText(set, row, 0, 5, d.block2d);
    (void)matlib::readText(set, row, 0, 6, d.block3d);
    (void)matlib::readInt(set, row, 0, 7, d.intColumn7);
    (void)matlib::readInt(set, row, 0, 8, d.raisingOption);
    (void)matlib::readText(set, row, 0, 9, d.detail);
    (void)matlib::readText(set, row, 0, 10, d.remark);
    (void)matlib::readText(set, row, 0, 11, d.curveKey1);
    (void)matlib::readText(set, row, 0, 12, d.curveKey2);
}

// The table of the key under the node, or the first of the fallbacks that exists.
const matlib::Table* dachablaufFindUnder(const matlib::Table* node,
                                         std::initializer_list<CString> keys)
{
    // The order of the keys is their priority. A key counts as found only with kOk and a non-null
    // table; otherwise the next one is tried.
    for (const CString& key : keys) {
        const matlib::Table* table = nullptr;
        if (matlib::findTable(key, node, table) == matlib::kOk && table)
            return table;
    }
    return nullptr;
}

// Fills d.einbauarten from the set that the logic table keeps for the drain's item. It needs
// d.itemId and d.picture, so the drain's row has to be read first.
void dachablaufLoadInstallationTypes(const matlib::Table* logic, const matlib::Table* texts,
                                     CDachablaufData& d)
{
    if (!logic)
        return;
    // The loop has no upper bound; only kMemberEnd or kMemberNone ends it. A skipped member still
    // uses up its number: with members at 0 and 2 and a skip at 1, the keys are Einbauart0 and
    // Einbauart2.
    for (int n = 0;; ++n) {
        int member = 0;
        const int status = matlib::setMember(*logic, d.itemId, n, 0, member);
        if (status == matlib::kMemberSkip)
            continue;
        if (status == matlib::kMemberEnd || status == matlib::kMemberNone)
            return;
        auto* type = new CDachablaufArtikel;
        type->itemId = member;
        CString key;
        key.Format("Einbauart%d", n);
        const int textId = matlib::itemIdOfName(key);
        type->text = dachablaufText(texts, textId, 0, 0, type->text);
        // Sub-entry 0 of the text row is the visible text, sub-entry 1 the suffix for the picture
        // name.
        const CString sub = dachablaufText(texts, textId, 1, 0, CString());
        CString picture = d.picture;
        // Works on a copy, as each type derives its name from the drain's picture. With the suffix
        // S, abc.bmp becomes abc_S.bmp. Replace is case-sensitive, hence one call for each
        // spelling; another spelling such as .Bmp stays unchanged.
        picture.Replace(".bmp", ("_" + sub + ".bmp").GetString());
        picture.Replace(".BMP", ("_" + sub + ".BMP").GetString());
        type->picture = matlib::completePictureName(picture);
        // The drain owns the entry from here on; its destructor deletes it.
        d.einbauarten.Add(type);
    }
}

// Finds the raising elements through the article number rather than the item id: the drain's
// number is turned into the name of a set, whose members are the elements. Without an article, an
// extension table or one of the two known prefixes, the list stays empty.
void dachablaufLoadRaisingElements(const matlib::Table* ext, const matlib::Table* texts,
                                   CDachablaufData& d)
{
    const matlib::Item* article = matlib::findItem(d.itemId);
    if (!article || !ext)
        return;
    CString number(article->articleNumber);
    const CString prefix = number.Left(4);
    if (prefix != "NAB!" && prefix != "DAB!")
        return;
    // The prefix is exchanged for AUE!, so NAB!123 and DAB!123 both lead to the set AUE!123.
    number.Replace(prefix.GetString(), "");
    CString name = "AUE!X";
    name.Replace("X", number.GetString());
    const int nameId = matlib::itemIdOfName(name);
    for (int n = 0;; ++n) {
        int member = 0;
        const int status = matlib::setMember(*ext, nameId, n, 1, member);
        if (status == matlib::kMemberSkip)
            continue;
        if (status == matlib::kMemberEnd || status == matlib::kMemberNone)
            return;
        auto* element = new CAufstockArtikel;
        element->itemId = member;
        CString key;
        key.Format("EinbauartAufstock%d", n);
        element->text = dachablaufText(texts, matlib::itemIdOfName(key), 0, 0, element->text);
        d.aufstockelemente.Add(element);
    }
}

// Key of the manufacturer's main node. The name of the table found with it begins the drain set
// key in loadDachablaufData.
CString dachablaufNodeKey(const CString& manufacturer)
{
    return (basekit::CDirPath(manufacturer) ^ "DIN1986").Get();
}

// The members of the article's set, read from the set groups node of the catalogue's material
// data (selected here) and the group tables under it.
bool articleSetMembersOf(const CString& manufacturer, int articleId, std::vector<int>& members)
{
    if (articleId == 0 || matlib::selectMatData(manufacturer) < 0)
        return false;
    const matlib::Table* node = nullptr;
    if (matlib::findTable((basekit::CDirPath(manufacturer) ^ "DIN1986.ArtikelSetGruppen").Get(),
                          nullptr, node) != matlib::kOk ||
        !node)
        return false;
    // Searches the node itself and the tables directly below it; deeper levels are not followed.
    // The pointers refer to the selected material data, so no other data may be selected while
    // they are in use.
    std::vector<const matlib::Table*> groups = {node};
    for (const matlib::Table& table : matlib::selectedMatData()->tables)
        if (table.parent == node->name)
            groups.push_back(&table);
    // The article may occur in several groups. Their members are appended one after the other, and
    // duplicates are kept.
    for (const matlib::Table* group : groups) {
        if (matlib::rowOfItem(*group, articleId) < 0)
            continue;
        for (int index = 0;; ++index) {
            int member = 0;
            const int found = matlib::setMember(*group, articleId, index, 0, member);
            if (found == matlib::kMemberEnd)
                break;
            if (found == matlib::kOk)
                members.push_back(member);
        }
    }
    // True means that the groups could be searched, not that a member was found; callers that need
    // one have to test the list.
    return true;
}

} // namespace

bool isEmergencyDrainKind(int einbauOrt)
{
    return einbauOrt == eFlachdachNot || einbauOrt == eRinneNot || einbauOrt == eBalkonNot;
}

// The word is the last part of the set key, so it has to match the table names in the material
// data exactly.
const char* drainKindWord(int einbauOrt)
{
    switch (einbauOrt) {
    case eFlachdach:
        return "Flachdach";
    case eRinne:
        return "Rinne";
    case eFlachdachNot:
        return "FlachdachNot";
    case eRinneNot:
        return "RinneNot";
    case eBalkon:
        return "Balkon";
    case eBalkonNot:
        return "BalkonNot";
    default:
        return "";
    }
}

// Iterating over the arrays yields void pointers; the casts are needed so that the right
// destructors run.
CDachablaufData::~CDachablaufData()
{
    for (void* type : einbauarten)
        delete static_cast<CDachablaufArtikel*>(type);
    for (void* element : aufstockelemente)
        delete static_cast<CAufstockArtikel*>(element);
}

// Appends to the array and leaves the entries already in it alone. When the data, the node or the
// drain set is missing, nothing is added. The caller owns the new drains and releases them with
// freeDachablaufData.
void loadDachablaufData(const CString& dialogKey, const CString& manufacturer,
                        CDachablaufArray& drains, int einbauOrt)
{
    // The manufacturer's own data, whichever set the manufacturer choice selected last.
    if (matlib::selectMatData(manufacturer) < 0)
        return;
    const matlib::Table* node = nullptr;
    if (matlib::findTable(dachablaufNodeKey(manufacturer), nullptr, node) != matlib::kOk || !node)
        return;
    // With a node named N, the dialog key K and eRinneNot, the key is N.K.RinneNot.
    CString setKey;
    setKey.Format("%s.%s.%s", node->name.c_str(), dialogKey.GetString(), drainKindWord(einbauOrt));
    const matlib::Table* set = nullptr;
    if (matlib::findTable(setKey, nullptr, set) != matlib::kOk || !set)
        return;
    const matlib::Table* texts = dachablaufFindUnder(nullptr, {CString("DIN1986.Texte")});
    // Marks where the new drains begin. With 4 drains present and 3 rows read, the second pass
    // below covers indexes 4 to 6 only, so older drains do not get their types and elements twice.
    const int first = drains.GetSize();
    const basekit::CDirPath folder(matlib::dataFolder());
    for (int row = matlib::firstRow(*set); row >= 0; row = matlib::nextRow(*set, row)) {
        auto* d = new CDachablaufData;
        drains.Add(d);
        d->itemId = matlib::rowItem(*set, row);
        d->manufacturer = manufacturer;
        dachablaufReadDrainRow(*set, row, *d);
        d->text = dachablaufText(texts, d->itemId, 0, 0, d->text);
        d->block2d = (basekit::CDirPath(folder ^ "2d") ^ d->block2d).Get();
        d->block3d = (basekit::CDirPath(folder ^ "3d") ^ d->block3d).Get();
        d->detail = (basekit::CDirPath(folder ^ "Detail") ^ d->detail).Get();
    }
    CString logicKey;
    logicKey.Format("DIN1986.%s.AblaufLogik", dialogKey.GetString());
    // The dialog's own logic table comes first, the two general consumer sets are fallbacks. The
    // raising elements below have no fallback: without their table the drains simply get none.
    const matlib::Table* logic =
        dachablaufFindUnder(node, {logicKey, CString("DIN1986.Systeme.akatherm PE.VerbraucherSets"),
                                   CString("DIN1986.VerbraucherSets")});
    CString extKey;
    extKey.Format("DIN1986.%s.Aufstockelement", dialogKey.GetString());
    const matlib::Table* ext = dachablaufFindUnder(node, {extKey});
    for (int k = first; k < drains.GetSize(); ++k) {
        dachablaufLoadInstallationTypes(logic, texts, *drains[k]);
        dachablaufLoadRaisingElements(ext, texts, *drains[k]);
    }
}

// Each entry's item data is a CString on the heap. The strings have to be deleted before
// ResetContent, which drops the only pointers to them; for the same reason this must run before
// the combo is destroyed.
void freeManufacturerKeys(CComboBox& combo)
{
    for (int k = 0; k < combo.GetCount(); ++k)
        delete reinterpret_cast<CString*>(combo.GetItemData(k));
    combo.ResetContent();
}

// Lists the catalogues that have drains for this dialog. `selected` goes both ways: it names the
// key to preselect and, if no entry has it, receives the key of the first entry. With an empty
// list it keeps its value.
void fillManufacturerCombo(const CString& catalogType, const CString& dialogKey, CString& selected,
                           CComboBox& combo)
{
    freeManufacturerKeys(combo);
    tvxCatalogManager& manager = tvxCatalogManager::instance();
    std::vector<const tvxCatalogInfo*> catalogs;
    manager.getCatalogList(catalogs, nullptr, catalogType);
    int remembered = -1;
    for (const tvxCatalogInfo* catalog : catalogs) {
        const CString key = manager.ensureMMDLoaded(*catalog, catalogType);
        // The lookups below pass no parent table and so work on the data selected here. The last
        // catalogue tried stays selected after the loop.
        if (key.IsEmpty() || matlib::selectMatData(key) < 0)
            continue;
        // A single drain set is enough to list the manufacturer; once one is found, the remaining
        // words are no longer looked up.
        bool present = false;
        for (const char* word : {"Flachdach", "FlachdachNot", "Rinne", "RinneNot", "Balkon"}) {
            CString set;
            set.Format("DIN1986.%s.%s", dialogKey.GetString(), word);
            const matlib::Table* table = nullptr;
            present = present || matlib::findTable(set, nullptr, table) == matlib::kOk;
        }
        if (!present)
            continue;
        CString name = "Not Found";
        const matlib::Table* strings = nullptr;
        if (matlib::findTable("StringTable", nullptr, strings) == matlib::kOk)
            name = matlib::stringTableText(matlib::stringTableRow("HERSTELLERNAME"));
        const int index = combo.AddString(name.GetString());
        // The visible name is only for display; the key is what identifies the entry. The copy
        // belongs to the combo entry until freeManufacturerKeys deletes it.
        combo.SetItemData(index, reinterpret_cast<DWORD_PTR>(new CString(key)));
        if (!selected.IsEmpty() && selected == key)
            remembered = index;
    }
    // The index only tells that a match exists. If the match was added at 0 and a later name sorts
    // before it, it now stands at 1.
    if (remembered >= 0) {
        // A sorted combo may have moved the entry: find it again by its key.
        for (int k = 0; k < combo.GetCount(); ++k)
            if (*reinterpret_cast<CString*>(combo.GetItemData(k)) == selected)
                combo.SetCurSel(k);
    } else if (combo.GetCount() > 0) {
        combo.SetCurSel(0);
        selected = *reinterpret_cast<CString*>(combo.GetItemData(0));
    } else {
        combo.SetCurSel(-1);
    }
}

// Deleting a drain also deletes its installation types and raising elements, so pointers to those
// must not be kept. The emptied array can be filled again.
void freeDachablaufData(CDachablaufArray& drains)
{
    for (void* d : drains)
        delete static_cast<CDachablaufData*>(d);
    drains.RemoveAll();
}

// Turns the two typed characters backslash and n into a real carriage return and line feed, the
// line break that Windows edit controls expect.
CString expandLineBreaks(const CString& text)
{
    CString out = text;
    out.Replace("\\n", "\r\n");
    return out;
}

// Takes the text of the first member only. Returns 1 with `text` set, or 0 with `text` untouched.
int getArticleSetText(const CString& manufacturer, int articleId, CString& text)
{
    std::vector<int> members;
    if (manufacturer.IsEmpty() || !articleSetMembersOf(manufacturer, articleId, members) ||
        members.empty())
        return 0;
    // findItem takes no catalogue; it relies on the selection made by articleSetMembersOf just
    // before.
    const matlib::Item* item = matlib::findItem(members.front());
    if (!item)
        return 0;
    text = CString(item->articleText);
    return 1;
}

bool getArticleSetMembers(const CString& catalogKey, const CString& memberName,
                          std::vector<int>& members)
{
    // Selected before the name is looked up, since itemIdOfName gets no catalogue either. An id of
    // 0 means an unknown name and gives false. Found members are appended to the caller's list.
    if (matlib::selectMatData(catalogKey) < 0)
        return false;
    const int id = matlib::itemIdOfName(memberName);
    return id != 0 && articleSetMembersOf(catalogKey, id, members);
}
