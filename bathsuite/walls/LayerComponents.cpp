// The layer components of bathsuite.
#include "bathsuite/walls/LayerComponents.h"

#include "bathsuite/app/ModuleGlobals.h"

#include "platform/frame3d/FrameworkHelpers.h"

namespace bathsuite::walls {

// Appends four layer components, each with a display name and short code looked up at run time and
// a fixed, untranslated key. The key "VWÄNDE" must stay as it is: the wall search in
// WallBodies.cpp composes its layer mask from it and returns no wall bodies when that mask is
// empty.
void defineLayerComponents()
{
    FrameworkHelpers::appendKomponente(app::translate("@Komponente@Vorwände"), "VWÄNDE",
                                       app::translate("@LKzl Komp 'Vorwände'@VWÄNDE"), 120, 25);
    FrameworkHelpers::appendKomponente(
        frame3dLayers::GetDisplayString("KOMPONENTE_BTZUBEHOER"), "BTZUB",
        frame3dLayers::GetDisplayString("KOMPONENTE_BTZUBEHOER_LKRZ"), 7, 25);
    FrameworkHelpers::appendKomponente(app::translate("@Komponente@Befestigungen"), "BEFEST",
                                       app::translate("@LKzl Komp 'Befestigungen'@BEFEST"), 7, 25);
    // The walls' dimensions.
    FrameworkHelpers::appendKomponente(app::translate("@Komponente@Bemaßungen"), "BEMASSEN",
                                       app::translate("@LKzl Komp 'Bemaßungen'@BEMASSEN"), 7, 18);
}

} // namespace bathsuite::walls
