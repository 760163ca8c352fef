// CSgManifoldHeating: the draw data of the main manifold of a heating scheme, a header with one
// socket per run of strands of equal temperatures (and one per heat generator or hot water tank
// it serves), each socket a flow and a return lane with their armatures.
#pragma once

#include "plantools/SchemeGenerator/SgChain.h"
#include "plantools/SchemeGenerator/drawing/CSgManifoldBase.h"
#include "platform/cadkitdb/tLineSeg.h"

#include <array>
#include <memory>
#include <vector>

class CSgDrawing;

struct CSgManifoldSocketHeating {
    struct tLane {
        // One record per armature block drawn on the lane, with its entity and points.
        std::vector<std::unique_ptr<SG::tSymbol>> armatures;
        SG::tSymbolChain chain{1};
        host::db::ObjectId mixerValve;
        SG::tAttrConn* current = nullptr;
        // Lane bottom to lane top, and the line drawn for it.
        tLineSeg lanePipe;
        // The header piece from the socket before.
        tLineSeg headerPipe;
    };

    int index = -1;
    SG::tRange range;
    SG::tSymbol* symbol = nullptr;
    const SG::tSection* section = nullptr;
    CSgDrawing* drawing = nullptr;
    std::array<tLane, 2> lanes;
    int currentLane = -1;

    // The armature run of a lane (0 flow, 1 return) by the options of the socket's strand.
    void drawArmatures(SG::tSymbol& manifold, int lane);
    // One armature block on the current lane, piped from the current connection (the lane
    // bottom when there is none) to its inlet; its outlet becomes the current connection.
    host::db::ObjectId insertArmature(SG::tSymbol& manifold, const host::geom::Point3d& point,
                                      double rotation, const CString& blockName, double factor);
    // The armature records of the lane of the medium.
    const std::vector<std::unique_ptr<SG::tSymbol>>& getLaneSymbols(int medium) const
    {
        return lanes[medium == 2 ? 1 : 0].armatures;
    }
    // Whether it feeds an attached symbol or a strand that a flow chain reaches.
    bool isDrawn() const;
};

class CSgManifoldHeating : public CSgManifoldBase {
public:
    ~CSgManifoldHeating() override = default;

    // Once: a socket per run of strands that share their temperatures, and the generator's and
    // the hot water tank's sockets before or after them.
    bool buildSockets(CSgDrawing* owner, SG::tSymbol& manifold);
    // The lanes of every socket, 500u apart, their heights fitted to the storey.
    bool layout(SG::tSymbol& manifold);
    // Connects a chain part that leaves from a socket (a strand's, the generator's or the hot
    // water tank's), moving the pipe's end onto the lane and drawing the lane and the header
    // piece from the socket before; false when no socket or no point of the medium serves it.
    bool connectChain(SG::tSymbolChain& chain, SG::tSymbol& manifold, SG::tSymbolEntity& part,
                      tLineSeg& pipe, int edge);

    bool hasSockets() const { return !sockets.empty(); }
    bool hasSocketForStrand(int strand) const;
    CSgManifoldSocketHeating* findSocket(int strand, const SG::tSymbol* symbol);
    // The first drawn socket from the index on, stepping by `step`; null at the list's end.
    CSgManifoldSocketHeating* findDrawnSocket(int index, int step);
    // The drawn socket next to an end socket, looking inwards; null for a socket between the
    // ends.
    CSgManifoldSocketHeating* findNeighbourSocket(const CSgManifoldSocketHeating& socket);

    CSgDrawing* drawing = nullptr;
    std::vector<SG::tRange> ranges;
    std::vector<std::unique_ptr<CSgManifoldSocketHeating>> sockets;

private:
    // The header piece of the lane from the drawn socket before this one, with the small
    // component value and, when given, the section's dimensions.
    void drawHeaderPipe(CSgManifoldSocketHeating& socket, int laneIndex, int medium,
                        const SG::tSection* dims);
};
