// Pages of tools that later parts of the module bring.
#include "plantools/desktop/ToolPages.h"

#include "plantools/app/DesktopPageFactory.h"
#include "plantools/app/ModuleGlobals.h"

#include "platform/basekit/DialogEx.h"
#include "platform/cadkitarx/CommandLinePaste.h"
#include "platform/cadkitdb/DbUtils.h"
#include "platform/mfc/Controls.h"

#include <cstring>

namespace plantools::desktop {
namespace {

using plantools::app::translate;

// Describes the tool pages in one table and creates them from it by index. createToolPageAt turns
// a ToolPageId into a row, builds a ToolPage on that row and passes it to adoptDesktopPage; the
// page's button then pastes the row's command and option. The rows must therefore stand in the
// order of the ToolPageId enumerators: Kanal has the value 5 and must find DlgKanal at index 5.
constexpr ToolPageSpec kPages[] = {
    {"DlgZeichnen", 3070, "Zeichnen", nullptr, nullptr},
    {"DlgRohrleitung", 3000, "Rohrkonstruktion", "ROHR", "_ROhr"},
    {"DlgGeschossSchnitt", 3076, "Geschossschnitt", "GESCHOSSSCHNITT", nullptr},
    {"DlgKnoten", 3036, "Knoten", "KNOTEN", nullptr},
    {"DlgKreuzung", 3037, "Kreuzung", "KREUZUNG", nullptr},
    {"DlgKanal", 3031, "Kanal", "KANAL", "_Gerader"},
    {"DlgStrompfad", 3053, "Strompfad", "STROMPFAD", nullptr},
    {"DlgNummerierung", 3049, "Nummerierung", "NUMERIEREN", nullptr},
    {"DlgGrundelemente", 3024, "Grundelemente", nullptr, nullptr},
    {"DlgStandardTexte", 3052, "Standard-Texte", nullptr, nullptr},
    {"DlgBezugsLinie", 3009, "Bezugslinie", "TEXTLINIE", nullptr},
    {"DlgLegende", 3040, "Legende", "LEGENDE", nullptr},
    {"DlgSearchAndReplace", 3051, "Suchen und Ersetzen", "ERSETZEN", nullptr},
    {"DlgEditierBefehle", 3075, "Erweiterte Editierbefehle", nullptr, nullptr},
    {"DlgTeilAendern", 3058, "Teiländern", "TEILAENDERN", nullptr},
    {"DlgEigenschaften", 3016, "Eigenschaften übertragen", "EIGWECHS", nullptr},
    {"DlgELayer", 3018, "ELayer", "ELAYER", nullptr},
    {"DlgEinstellungen", 3017, "Einstellungen", nullptr, nullptr},
    {"DlgAbfragen", 3002, "Abfragen", nullptr, nullptr},
    {"DlgFmDbMatch", 3155, "Bauteildatenbank", nullptr, nullptr},
    {"DlgFasenFaktor", 3089, "Fasenfaktor", nullptr, nullptr},
    {"DlgDrawUtils", 3086, "Zeichnen-Funktionen", nullptr, nullptr},
};

} // namespace

std::span<const ToolPageSpec> toolPageSpecs()
{
    return kPages;
}

// Compares the whole name with regard to case and returns null when no row has it. The pointer
// leads into the constant table, so it stays valid and must not be freed.
const ToolPageSpec* findToolPageSpec(const char* item)
{
    for (const ToolPageSpec& spec : kPages)
        if (std::strcmp(spec.item, item) == 0)
            return &spec;
    return nullptr;
}

// The page keeps a reference to the spec, not a copy, so the spec must outlive it; rows of kPages
// do. A row without a command gets only its title.
ToolPage::ToolPage(const ToolPageSpec& spec)
    : CModelessDialog(spec.templateId, nullptr), m_spec(spec)
{
    setDialogName(spec.item);
    AddControl(kTitle, "Titel", mfc::ControlKind::Static, translate(spec.title).GetString());
    if (spec.command) {
        AddControl(kCommand, spec.command, mfc::ControlKind::Button,
                   translate(spec.title).GetString());
        setClickHandler(kCommand, [this] { onCommand(); });
    }
}

BOOL ToolPage::OnInitDialog()
{
    // The template id goes into the upper 16 bits: 3000 is 0x0BB8 and gives 0x0BB80000.
    DialogEx::OnInitDialog(this, m_spec.templateId << 16, plantools::app::translationModule());
    // The button exists only under this same condition, set in the constructor.
    if (m_spec.command)
        AddTooltip(kCommand, translate(m_spec.title));
    return TRUE;
}

// Reached only through the button's click handler, so the command is not null here, while the
// option may be.
void ToolPage::onCommand()
{
    TarvexPasteToCommandLine(FmtCmd(m_spec.command, m_spec.option), 1, 1);
}

// Catches a row or an enumerator added on one side only. It compares counts, so two swapped rows
// would still compile and open the wrong page.
static_assert(std::size(kPages) == static_cast<std::size_t>(ToolPageId::Count));

int createToolPageAt(ToolPageId id, CWnd*& page, CWnd* parent)
{
    // Cleared first, so that a caller gets a null page along with the 0 for an id outside the
    // table, such as Count.
    page = nullptr;
    const auto index = static_cast<std::size_t>(id);
    if (index >= std::size(kPages))
        return 0;
    return plantools::app::adoptDesktopPage(new ToolPage(kPages[index]), kPages[index].templateId,
                                            page, parent);
}

} // namespace plantools::desktop
