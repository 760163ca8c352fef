// The framework's own drawing variables: drawing type, scale, drawing unit, construction height.
#pragma once

class TARVEXVARS;

namespace frame3d {

// Drawing types of FR3D_ZEICHNUNGSTYP.
enum EDrawingType : int {
    eDrawingPlan = 0,
    eDrawingScheme = 1,
    eDrawing3D = 2,
    eDrawingIso30 = 3,
    eDrawingIso45 = 4,
};

// Defines, in the drawing (save type 0), the variables every module reads from the framework,
// with the values of a new plan drawing: FR3D_ZEICHNUNGSTYP 0, MASSSTAB 50 (1:50),
// ZEICHNUNGSEINHEIT 1 (a millimetre per drawing unit) and KONSTRUKTIONSHOEHE 0. A drawing that
// already holds a value (a template, a saved drawing) keeps it.
void defineDrawingVariables(TARVEXVARS* store);

// Lets the store define them in every drawing it meets; the first module of the framework to
// load adds the definition, the last to unload withdraws it.
void attachDrawingVariables(TARVEXVARS* store);
void detachDrawingVariables(TARVEXVARS* store);

} // namespace frame3d
