// The framework's own drawing variables.
#include "platform/frame3d/DrawingVariables.h"

#include "platform/cadkitdb/TARVEXVARS.h"

namespace frame3d {
namespace {

constexpr int kDrawing = 0;
int g_users = 0;

} // namespace

void defineDrawingVariables(TARVEXVARS* store)
{
    if (!store)
        return;
    store->make("FR3D_ZEICHNUNGSTYP", static_cast<int>(eDrawingPlan), kDrawing);
    store->make("MASSSTAB", 50.0, kDrawing);
    store->make("ZEICHNUNGSEINHEIT", 1.0, kDrawing);
    store->make("KONSTRUKTIONSHOEHE", 0.0, kDrawing);
    // The drawing's own linetype factor, on top of scale and unit (the settings palette).
    store->make("LTFAKTOR", 1.0, kDrawing);
    // The framework's layers are in use: layers of one medium join across storeys (fittings),
    // elements are drawn by layer (ducts).
    store->make("LAYERVERWALTUNG", 1, kDrawing);
}

void attachDrawingVariables(TARVEXVARS* store)
{
    if (!store)
        return;
    if (g_users++ == 0)
        store->AddDwgInitFunc(&defineDrawingVariables);
}

void detachDrawingVariables(TARVEXVARS* store)
{
    if (!store || g_users == 0)
        return;
    if (--g_users == 0)
        store->RemoveDwgInitFunc(&defineDrawingVariables);
}

} // namespace frame3d
