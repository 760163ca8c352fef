// The desktop pages of tools that later parts of the module bring: each page is made by its
// factory and shows its tool's command button, which pastes the command (the command says when
// its tool is not part of this build).
#pragma once

#include "platform/basekit/CModelessDialog.h"

#include <cstddef>
#include <span>

namespace plantools::desktop {

struct ToolPageSpec {
    const char* item;    // the desktop item, also the page's name
    UINT templateId;     // its dialog resource
    const char* title;   // German source text
    const char* command; // pasted by the page's button; null when the page starts none
    const char* option;  // the command's option; null for none
};
std::span<const ToolPageSpec> toolPageSpecs();
const ToolPageSpec* findToolPageSpec(const char* item);

class ToolPage : public CModelessDialog {
public:
    explicit ToolPage(const ToolPageSpec& spec);

    BOOL OnInitDialog() override;
    // Enter on a page must not close it.
    void OnOK() override {}

    enum : int { kTitle = 1000, kCommand = 1001 };

private:
    void onCommand();

    const ToolPageSpec& m_spec;
};

// The pages in the order of toolPageSpecs().
enum class ToolPageId : std::size_t {
    Zeichnen,
    Rohrleitung,
    GeschossSchnitt,
    Knoten,
    Kreuzung,
    Kanal,
    Strompfad,
    Nummerierung,
    Grundelemente,
    StandardTexte,
    BezugsLinie,
    Legende,
    SearchAndReplace,
    EditierBefehle,
    TeilAendern,
    Eigenschaften,
    ELayer,
    Einstellungen,
    Abfragen,
    FmDbMatch,
    FasenFaktor,
    DrawUtils,
    Count
};

int createToolPageAt(ToolPageId id, CWnd*& page, CWnd* parent);

// The desktop page factory of one page.
template <ToolPageId Id> int createToolPage(CWnd*& page, CWnd* parent)
{
    return createToolPageAt(Id, page, parent);
}

} // namespace plantools::desktop
