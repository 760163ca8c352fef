// CSgHouseConnection: the draw data of a drinking-water house connection, drawn as a row of
// armatures (shut-off, filter, non-return valve or pressure reducer, water meter) from the
// symbol's point away from the strand.
#pragma once

#include "plantools/SchemeGenerator/SgChain.h"
#include "plantools/SchemeGenerator/drawing/SgDrawData.h"
#include "platform/cadkitdb/tLineSeg.h"

#include <memory>
#include <vector>

class CSgDrawing;

// The left text for side 0, the right one for side 1, an empty text for any other side.
CString pickBySide(int side, const CString& left, const CString& right);

class CSgHouseConnection : public SG::tSymbolDrawData {
public:
    ~CSgHouseConnection() override = default;

    // Keeps the drawing and the side the row runs to: the symbol's own, or, beside the main
    // manifold or multi water counter it feeds, away from it. Once per drawing object.
    bool prepare(CSgDrawing* owner, SG::tSymbol& symbol, const SG::tSymbol* reference);
    bool isPrepared() const { return drawing != nullptr && side != -1; }
    // The armature row of the symbol's block; false when not prepared or for a block the row
    // does not know.
    bool draw(SG::tSymbol& symbol, bool noCalculation);
    // One armature of the row at the point, piped from the current connection to its inlet;
    // its outlet becomes the current connection. The block's id (null when it is missing).
    host::db::ObjectId insertArmature(SG::tSymbol& symbol, const host::geom::Point3d& point,
                                      double rotation, const CString& blockName, double factor);
    // The garden valves' branch from the row up to the chain part's first symbol (a pipe-run
    // end or a floor distribution), with its drain valve; 1 when drawn, 0 otherwise.
    int drawGardenBranch(SG::tSymbolChain& chain, SG::tSymbol& symbol, SG::tSymbolEntity& part);

    int medium = 8;
    CSgDrawing* drawing = nullptr;
    int side = -1;
    std::unique_ptr<tLineSeg> gardenBranch;
    std::vector<std::unique_ptr<SgDraw::tArmature>> armatures;
    SG::tAttrConn* current = nullptr;

private:
    void drawSwissRow(SG::tSymbol& symbol, const host::geom::Point3d& origin, bool noCalculation);
    // The branch line with the drain valve cut into it; the piece above the valve comes out.
    void drawBranchWithDrain(SG::tSymbol& symbol, host::db::ObjectId& upperPiece);
    host::geom::Vector3d direction() const;
};
