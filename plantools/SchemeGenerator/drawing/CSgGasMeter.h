// CSgGasMeter: the draw data of a gas meter, drawn as a row of blocks: the shut-off, an optional
// pressure regulator, the meter body and an optional outlet shut-off. The gas lane's record keeps
// the row's inlet and outlet and the meter body.
#pragma once

#include "plantools/SchemeGenerator/drawing/SgDrawData.h"

class CSgDrawing;

// Moves the block reference by the vector; false when it cannot be opened for writing.
bool translateBlockRef(const host::db::ObjectId& reference, const host::geom::Vector3d& by);

class CSgGasMeter : public SgDraw::tArmature {
public:
    ~CSgGasMeter() override = default;

    int setDrawing(CSgDrawing* owner, SG::tSymbol& symbol);
    bool hasDrawing() const { return drawing != nullptr; }
    // Draws the row of the meter symbol; `reference` is the symbol of the house entry, which
    // lifts a meter standing at its place. True when the row was drawn completely. The extents
    // are those of the blocks drawn, about the meter's insertion point.
    bool draw(SG::tSymbol& meter, const SG::tSymbol* reference);

    int medium = 8192;
    CSgDrawing* drawing = nullptr;

private:
    bool drawRow(SG::tSymbol& meter, const SG::tSymbol* reference);
    // A block of the row at the point on the gas symbol layer, mirrored in x when asked; it
    // joins the entity list. Null when the block is missing.
    host::db::ObjectId insertRowBlock(SG::tSymbol& meter, const CString& name,
                                      const host::geom::Point3d& at, double rotation, bool mirror);
    // The block's gas connections (generic ones taken as gas).
    std::vector<std::unique_ptr<SG::tAttrConn>> gasConnections(const host::db::ObjectId& block);
    void addExtents(SG::tSymbol& meter, const host::db::ObjectId& block);
};
