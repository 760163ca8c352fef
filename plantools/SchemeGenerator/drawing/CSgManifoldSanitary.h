// CSgManifoldSanitary: the draw data of the main manifold of a drinking-water scheme, a header
// with one socket per group of strands (or per water heater it feeds), each socket a short pipe
// with its drain valve up to the level at which its chain leaves.
#pragma once

#include "plantools/SchemeGenerator/SgChain.h"
#include "plantools/SchemeGenerator/SgStrang.h"
#include "plantools/SchemeGenerator/drawing/CSgManifoldBase.h"
#include "platform/cadkitdb/tLineSeg.h"

#include <memory>
#include <vector>

class CSgDrawing;

struct CSgManifoldSocketSanitary {
    int index = -1;
    std::vector<const SG::tStrangData*> strands;
    SG::tSymbol* heater = nullptr;
    CSgDrawing* drawing = nullptr;
    // One record per armature block drawn on the socket, with its entity and points.
    std::vector<std::unique_ptr<SG::tSymbol>> armatures;
    SG::tSymbolChain laneChain{8};
    SG::tAttrConn* current = nullptr;
    // Header point to top point, and the line drawn for it.
    tLineSeg socketPipe;

    // The drain valve 200u up from the header point and the pipe on to the top point; nothing
    // when the socket has no height.
    void drawArmature(SG::tSymbol& manifold);
    // One armature block at the point, piped from the current connection (the header point
    // when there is none) to its inlet; its outlet becomes the current connection.
    host::db::ObjectId insertArmature(SG::tSymbol& manifold, const host::geom::Point3d& point,
                                      double rotation, const CString& blockName, double factor);
    // Whether a chain of the socket's medium reaches it: it feeds a heater, or its first
    // strand (or that strand's pipe-run manifold) is an active entry of one.
    bool isDrawn() const;
};

class CSgManifoldSanitary : public CSgManifoldBase {
public:
    ~CSgManifoldSanitary() override = default;

    // The strands the manifold serves, grouped by their outlet numbers (a strand without one
    // takes the group of its place in the range); with `refresh` the drawing's symbol and
    // strand lists are rebuilt first.
    void collectSockets(CSgDrawing* owner, SG::tSymbol& manifold, bool refresh);
    // Once: a socket per group, with the heater sockets before or after them; true when there
    // are sockets.
    bool buildSockets(CSgDrawing* owner, SG::tSymbol& manifold);
    // The sockets 500u apart along the header from the manifold's point; false without.
    bool layout(SG::tSymbol& manifold);
    // An unset chain level becomes `level` less 170u and 85u per socket before the chain's.
    bool setChainLevel(SG::tSymbolChain& chain, SG::tSymbolEntity& part, double level);
    // Connects a chain part to its socket, moving the pipe's end `edge` onto it.
    bool connectChain(SG::tSymbolChain& chain, SG::tSymbol& manifold, SG::tSymbolEntity& part,
                      tLineSeg& pipe, int edge);

    bool hasSockets() const { return !sockets.empty(); }
    bool servesStrand(int strand) const;
    CSgManifoldSocketSanitary* findSocket(const SG::tStrangData* strand, const SG::tSymbol* heater);
    // The first drawn socket from the index on, stepping by `step`; null at the list's end.
    CSgManifoldSocketSanitary* findDrawnSocket(int index, int step);

    int medium = 8;
    CSgDrawing* drawing = nullptr;
    std::vector<std::unique_ptr<CSgManifoldSocketSanitary>> sockets;
    std::vector<std::vector<const SG::tStrangData*>> strandGroups;

private:
    const SG::tStrangData* strandOfPart(SG::tSymbolEntity& part);
    // The header pipe from `from` to the socket's header point, with the short component value.
    void drawHeaderPipe(const host::geom::Point3d& from, const CSgManifoldSocketSanitary& socket);
};
