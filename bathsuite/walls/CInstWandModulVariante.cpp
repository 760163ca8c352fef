// Module variants and mounting dimensions: reading the files of the product system, the search
// for fitting variants and the choice among them.
#include "bathsuite/walls/CInstWandModulVariante.h"

#include "bathsuite/app/ModuleGlobals.h"

#include "platform/basekit/CNode.h"
#include "platform/basekit/FilePaths.h"
#include "platform/catalogkit/tvxCatalogManager.h"

#include <cstdlib>

namespace bathsuite::walls {
namespace {

// What groups and variants hand down to the variants nested in them.
struct Filters {
    std::vector<CString> articles;
    std::vector<InstWall::EWallType> wallTypes;
};

// loadedFor is the mode the list was read for, -1 for none. The dimensions are a separate tree,
// read only when the mode is not 0, and can be null while the list is filled.
struct VariantState {
    std::vector<std::unique_ptr<CInstWandModulVariante>> list;
    int loadedFor = -1;
    std::unique_ptr<basekit::CNode> dimensions;
};

VariantState& state()
{
    static VariantState s;
    return s;
}

// Leaf fields count from 1, the vector from 0, so field 1 of the leaf is element 0 here.
std::vector<CString> fieldsOf(const CLeaf& leaf)
{
    std::vector<CString> fields;
    const int count = leaf.GetFieldCount();
    for (int i = 1; i <= count; ++i)
        fields.push_back(leaf.GetField(i));
    return fields;
}

// Text that does not begin with a number gives 0.
double number(const CString& text)
{
    return std::atof(text.GetString());
}

// The word's place in the list is cast to the enum, so the two orders must agree. An unknown word
// leaves type untouched.
bool wallTypeOf(const CString& word, InstWall::EWallType& type)
{
    static const char* const kWords[] = {"VORWAND", "TRENNWAND", "STAENDERWAND", "MASSIVWAND",
                                         "ECKWAND"};
    for (int i = 0; i < 5; ++i)
        if (word == kWords[i]) {
            type = static_cast<InstWall::EWallType>(i);
            return true;
        }
    return false;
}

// The entries of a pre-filter: the first field is a prefix to every further one.
void addArticleFilter(const CLeaf& leaf, std::vector<CString>& out)
{
    const std::vector<CString> fields = fieldsOf(leaf);
    // The fields "K", "100", "200" give "K\100" and "K\200"; a leaf with the prefix alone adds
    // nothing. findModulVarianten compares whole entries, so the article it is given needs the
    // prefix as well.
    for (std::size_t i = 1; i < fields.size(); ++i)
        out.push_back(fields[0] + "\\" + fields[i]);
}

void addWallFilter(const CLeaf& leaf, std::vector<InstWall::EWallType>& out)
{
    // Unknown words are dropped. A variant left without a wall type is never found by the search.
    for (const CString& word : fieldsOf(leaf)) {
        InstWall::EWallType type{};
        if (wallTypeOf(word, type))
            out.push_back(type);
    }
}

// Adds the node's own filter leaves to the inherited ones.
Filters withOwnFilters(const basekit::CNode& node, const Filters& inherited)
{
    // Works on a copy, so the additions reach the nodes below but not the neighbouring ones.
    // Entries only ever add up: an inner filter widens the inherited list and does not narrow it.
    Filters filters = inherited;
    if (const CLeaf* leaf = node.GetLeaf("ART_VORFILTER"))
        addArticleFilter(*leaf, filters.articles);
    if (const CLeaf* leaf = node.GetLeaf("WAND_VORFILTER"))
        addWallFilter(*leaf, filters.wallTypes);
    return filters;
}

// Reads a module with the modules nested in it, each owned by the one above. A leaf that is
// missing leaves the defaults of the new module.
std::unique_ptr<CInstWandModul> readModul(const basekit::CNode& node)
{
    auto modul = std::make_unique<CInstWandModul>();
    if (const CLeaf* leaf = node.GetLeaf("ART_FILTER"))
        addArticleFilter(*leaf, modul->articleFilter);
    if (const CLeaf* leaf = node.GetLeaf("ARTNR")) {
        modul->catalogue = leaf->GetField(1);
        modul->article = leaf->GetField(2);
    }
    if (const CLeaf* leaf = node.GetLeaf("BEZUG")) {
        // The numbers stored are the places in these lists: OKRFB as height reference is 2, USER
        // as position reference is 3. A word not listed changes nothing.
        static const char* const kHeight[] = {"HMODUL", "LMODUL", "OKRFB", "OKFFB", "UKD", "UKW"};
        static const char* const kPosition[] = {"HMODUL", "LMODUL", "WALL", "USER"};
        const CString height = leaf->GetField(1);
        const CString position = leaf->GetField(2);
        const CString source = leaf->GetField(3);
        for (int i = 0; i < 6; ++i)
            if (height == kHeight[i])
                modul->heightReference = i;
        for (int i = 0; i < 4; ++i)
            if (position == kPosition[i])
                modul->positionReference = i;
        if (source == "HMODUL_SWP")
            modul->heightSource = 1;
        else if (source == "HMODUL_IP")
            modul->heightSource = 0;
    }
    if (const CLeaf* leaf = node.GetLeaf("EINBAU")) {
        const std::vector<CString> f = fieldsOf(*leaf);
        // The leaf holds three pairs of mode and offset, and a missing field reads as empty. VAR,
        // 10, FIX, 20 gives fixed1 = 0 with offset "10", fixed2 = 1 with "20", and fixed3 = 1 with
        // an empty offset, since anything but VAR counts as fixed.
        auto field = [&f](std::size_t i) { return i < f.size() ? f[i] : CString(); };
        modul->fixed1 = field(0) == "VAR" ? 0 : 1;
        modul->offset1 = field(1);
        modul->fixed2 = field(2) == "VAR" ? 0 : 1;
        modul->offset2 = field(3);
        modul->fixed3 = field(4) == "VAR" ? 0 : 1;
        modul->offset3 = field(5);
    }
    for (int i = 0; i < node.GetChildCount(); ++i)
        if (node.GetChild(i)->GetName() == "MODUL")
            modul->subModules.push_back(readModul(*node.GetChild(i)));
    return modul;
}

// Puts the variant and the variants nested in it into one flat list, the outer one first. Nested
// variants inherit the filters only; name, bounds and defaults are read from their own node.
void readVariante(const basekit::CNode& node, const Filters& inherited,
                  std::vector<std::unique_ptr<CInstWandModulVariante>>& out)
{
    const Filters filters = withOwnFilters(node, inherited);
    auto variant = std::make_unique<CInstWandModulVariante>();
    variant->articleFilter = filters.articles;
    variant->wallTypeFilter = filters.wallTypes;
    if (const CLeaf* leaf = node.GetLeaf("NAME"))
        variant->name = leaf->GetField(1);
    // Runs without a NAME leaf too, so an unnamed variant is called "\r\n" and not left empty.
    variant->name = normalizeVariantName(variant->name);
    // Without the leaf both bounds stay as the constructor set them. In the search -1.0 stands for
    // no bound.
    auto bounds = [&node](const char* name, double& minimum, double& maximum) {
        if (const CLeaf* leaf = node.GetLeaf(name)) {
            minimum = number(leaf->GetField(1));
            maximum = number(leaf->GetField(2));
        }
    };
    bounds("WANDHOEHEN", variant->minWallHeight, variant->maxWallHeight);
    bounds("WANDTIEFEN", variant->minWallDepth, variant->maxWallDepth);
    if (const CLeaf* leaf = node.GetLeaf("DEFAULT_BEZUGSHOEHE"))
        variant->defaultReferenceHeight = number(leaf->GetField(1));
    if (const CLeaf* leaf = node.GetLeaf("DEFAULT_WANDABSTAND"))
        variant->defaultWallDistance = number(leaf->GetField(1));
    if (const CLeaf* leaf = node.GetLeaf("HALBE_BEWEGUNGSBREITE"))
        variant->halfMovementWidth = number(leaf->GetField(1));
    if (const CLeaf* leaf = node.GetLeaf("BARRIEREFREI"))
        variant->barrierFree = std::atoi(leaf->GetField(1).GetString());
    if (const CLeaf* leaf = node.GetLeaf("DEFAULT_BETAETIGUNG"))
        variant->defaultActuation = leaf->GetField(1);
    for (int i = 0; i < node.GetChildCount(); ++i)
        if (node.GetChild(i)->GetName() == "MODUL")
            variant->modules.push_back(readModul(*node.GetChild(i)));
    out.push_back(std::move(variant));
    // variant has been moved away by now, so the nested variants get their filters from the local
    // copy.
    for (int i = 0; i < node.GetChildCount(); ++i)
        if (node.GetChild(i)->GetName() == "VARIANTE")
            readVariante(*node.GetChild(i), filters, out);
}

// Walks the children in file order and ignores other node names. A group's filters are added on
// the way down into it, so filter leaves on the root node itself are not read.
void readGroup(const basekit::CNode& node, const Filters& inherited,
               std::vector<std::unique_ptr<CInstWandModulVariante>>& out)
{
    for (int i = 0; i < node.GetChildCount(); ++i) {
        const basekit::CNode* child = node.GetChild(i);
        if (child->GetName() == "GRUPPE")
            readGroup(*child, withOwnFilters(*child, inherited), out);
        else if (child->GetName() == "VARIANTE")
            readVariante(*child, inherited, out);
    }
}

bool equalNoCase(const CString& a, const CString& b)
{
    return a.CompareNoCase(b.GetString()) == 0;
}

} // namespace

CString normalizeVariantName(const CString& name)
{
    CString text = name;
    // A name that holds a '\r' keeps its breaks as they are. In others each "\n" becomes "\r\n",
    // so "A\nB" ends up as "A\r\nB\r\n".
    if (text.Find('\r') < 0) {
        text.Replace("\r\n", "|||||||");
        text.Replace("\n", "\r\n");
        text.Replace("|||||||", "\r\n");
    }
    // The test for empty must come first, as there is no last character to look at otherwise.
    if (text.IsEmpty() || text[text.GetLength() - 1] != '\n')
        text += "\r\n";
    return text;
}

std::vector<std::unique_ptr<CInstWandModulVariante>> readModulVarianten(const basekit::CNode& root)
{
    std::vector<std::unique_ptr<CInstWandModulVariante>> list;
    readGroup(root, Filters{}, list);
    return list;
}

// Reads the files once per mode and answers from memory until the mode changes or force is set.
// The result tells whether a list counts as loaded.
bool loadModulVarianten(bool force)
{
    VariantState& s = state();
    const int mode = app::montaroMode();
    if (s.loadedFor == mode && !force)
        return true;
    // Forgets the earlier success, so that a forced reading that fails returns false.
    if (force)
        s.loadedFor = -1;
    const tvxCatalogInfo* catalog =
        tvxCatalogManager::instance().findCatalogInfo(mode ? "TALVO_MONTARO" : "TALV_STAV");
    // Nothing has been cleared up to here, so without the catalogue the variants in memory stay
    // usable.
    if (!catalog)
        return s.loadedFor != -1;
    const CString root = catalog->getStrRootPath();
    // Destroys the variants, so pointers handed out by findModulVarianten, also those inside a
    // ModulVariantenChoice, must not be used after a new reading.
    s.list.clear();
    if (std::unique_ptr<basekit::CNode> tree(
            basekit::CNode::ReadFromFile(catalogkit::resolveCatalogPath(
                root, mode ? "MMD\\ModulVarianten.prd" : "MMD\\StavikModulVarianten.prd")));
        tree) {
        s.list = readModulVarianten(*tree);
        s.loadedFor = mode;
    }
    if (mode) {
        s.dimensions.reset(basekit::CNode::ReadFromFile(
            catalogkit::resolveCatalogPath(root, "MMD\\ModulEinbaumasse.prd")));
    }
    return s.loadedFor != -1;
}

const std::vector<std::unique_ptr<CInstWandModulVariante>>& modulVarianten()
{
    return state().list;
}

// Appends to result without emptying it, and the return value counts what was in it before. A
// variant is added for each matching pair of article entry and wall type, so repeated filter
// entries list it more than once. It does not load anything: before loadModulVarianten there is
// nothing to find.
int findModulVarianten(std::vector<const CInstWandModulVariante*>& result, const CString& article,
                       InstWall::EWallType wallType, double wallHeight, double wallDepth)
{
    for (const auto& variant : state().list)
        for (const CString& entry : variant->articleFilter) {
            if (!equalNoCase(entry, article))
                continue;
            for (InstWall::EWallType type : variant->wallTypeFilter) {
                if (type != wallType)
                    continue;
                // A -1.0 on either side switches the test off, and the bounds themselves are
                // allowed. With a minimum of 820 and a maximum of -1.0, heights of 820 and 2000
                // fit and 819 does not; a wanted height of -1.0 fits every variant.
                if (wallHeight != -1.0 &&
                    !((variant->minWallHeight == -1.0 || wallHeight >= variant->minWallHeight) &&
                      (variant->maxWallHeight == -1.0 || variant->maxWallHeight >= wallHeight)))
                    continue;
                if (wallDepth != -1.0 &&
                    !((variant->minWallDepth == -1.0 || wallDepth >= variant->minWallDepth) &&
                      (variant->maxWallDepth == -1.0 || variant->maxWallDepth >= wallDepth)))
                    continue;
                result.push_back(variant.get());
            }
        }
    return static_cast<int>(result.size());
}

// Looks the product up in the named group and reads the field stored under key. value is written
// only when the result is true.
bool getModulEinbaumass(const CString& group, const CString& article, const CString& key,
                        double& value)
{
    // The dimensions are read along with the variants. If the list is already loaded for the
    // current mode, this call returns at once and the tree stays null.
    if (!state().dimensions)
        loadModulVarianten(false);
    const basekit::CNode* tree = state().dimensions.get();
    if (!tree)
        return false;
    const basekit::CNode* groupNode = tree->GetChild(group);
    if (!groupNode)
        return false;
    for (int i = 0; i < groupNode->GetChildCount(); ++i) {
        const basekit::CNode* product = groupNode->GetChild(i);
        const CLeaf* artNr = product->GetLeaf("ArtNr");
        // The null test has to stand before GetField. The number must match exactly, including
        // case, unlike in findModulVarianten.
        if (product->GetName() != "Produkt" || !artNr || artNr->GetField(1) != article)
            continue;
        const CLeaf* leaf = product->GetLeaf(key);
        // The first product with the number decides; later ones are not searched for the missing
        // key.
        if (!leaf)
            return false;
        value = number(leaf->GetField(1));
        return true;
    }
    return false;
}

// Frees what the pointers from findModulVarianten refer to. With loadedFor back at -1 the next
// load reads the files again.
void clearModulVarianten()
{
    VariantState& s = state();
    s.list.clear();
    s.dimensions.reset();
    s.loadedFor = -1;
}

ModulVariantenChoice::ModulVariantenChoice(std::vector<const CInstWandModulVariante*> variants)
    : m_variants(std::move(variants))
{
    // Preselects the first variant along with its height. On an empty list select refuses and
    // m_selected keeps its initial value. The variants are borrowed from the loaded list, not
    // owned.
    select(0);
}

// In the order of m_variants, so the position of a name is the index that select expects.
std::vector<CString> ModulVariantenChoice::names() const
{
    std::vector<CString> names;
    for (const CInstWandModulVariante* variant : m_variants)
        names.push_back(variant->name);
    return names;
}

bool ModulVariantenChoice::select(int index)
{
    // A wrong index leaves both the selection and the height as they were.
    if (index < 0 || index >= static_cast<int>(m_variants.size()))
        return false;
    m_selected = index;
    // Each selection sets the height back to the variant's default, replacing whatever was there,
    // even when the same variant is chosen again.
    m_mountingHeight = m_variants[index]->defaultReferenceHeight;
    return true;
}

const CInstWandModulVariante* ModulVariantenChoice::selected() const
{
    // A negative m_selected stands for no selection.
    return m_selected >= 0 ? m_variants[m_selected] : nullptr;
}

} // namespace bathsuite::walls
