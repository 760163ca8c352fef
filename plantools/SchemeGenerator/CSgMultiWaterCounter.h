// CSgMultiWaterCounter: the draw data of a multi water counter, a row of water meters side by
// side on one header, each with its own pipe up to its level and across to the flat strand it
// supplies.
#pragma once

#include "plantools/SchemeGenerator/CSgManifoldBase.h"
#include "plantools/SchemeGenerator/SgDrawData.h"
#include "platform/cadkitdb/tLineSeg.h"
#include <vector>

#include <memory>

class CSgDrawing;

// One meter place of the counter, for one storey of one strand.
struct CSgMultiWaterCounterSocket {
    SG::tStrangPos position;
    SG::tSymbol* symbol = nullptr;
    CSgDrawing* drawing = nullptr;
    int index = -1;
    // The meter with its connection points, in the cold-water record.
    SgDraw::tArmature armature;
    SG::tAttrConn* current = nullptr;
    // Header point to riser top, and the line drawn for it.
    tLineSeg socketPipe;

    // The meter 200u up the socket pipe and the pipe on to the riser top; nothing when the
    // socket has no height.
    void drawMeter(SG::tSymbol& counter);
    // One armature block at the point: piped from the current connection (the header point
    // when there is none) to its inlet; its outlet becomes the current connection. Its id.
    host::db::ObjectId insertArmature(SG::tSymbol& counter, const host::geom::Point3d& point,
                                      double rotation, const CString& blockName, double factor);
};

// Strand ascending, within one strand the upper storey first.
bool compareMeterSockets(const CSgMultiWaterCounterSocket& a, const CSgMultiWaterCounterSocket& b);

class CSgMultiWaterCounter : public CSgManifoldBase {
public:
    ~CSgMultiWaterCounter() override = default;

    // Keeps the drawing and the strands the counter serves; with `build` the sockets are found
    // in the scheme, and the result is whether there are any.
    bool prepare(CSgDrawing* drawing, SG::tSymbol& symbol, bool build);
    bool hasSockets() const { return drawing != nullptr && !sockets.empty(); }
    bool isPrepared() const { return drawing != nullptr; }
    bool serves(int strand) const { return served.contains(strand); }
    // A socket for a storey of a strand; a position that has one already keeps it.
    void addSocket(const SG::tStrangPos& position);
    // Sorts the sockets and draws the header between them; false without sockets.
    bool layout(SG::tSymbol& counter);
    // The socket of the position (or of the symbol); every socket visited gets its index.
    CSgMultiWaterCounterSocket* findSocket(const SG::tStrangPos& position,
                                           const SG::tSymbol* symbol);
    // Connects a chain part that begins at the house connection or at a strand entry.
    bool connectChain(SG::tSymbolChain& chain, SG::tSymbol& counter, SG::tSymbolEntity& part);

    int medium = 8;
    CSgDrawing* drawing = nullptr;
    std::vector<std::unique_ptr<CSgMultiWaterCounterSocket>> sockets;
    SG::tRange served;

private:
    bool connectHouseConnection(SG::tSymbol& counter, SG::tSymbol& house);
    bool connectStrand(SG::tSymbolChain& chain, SG::tSymbol& counter, SG::tSymbolEntity& part);
};
