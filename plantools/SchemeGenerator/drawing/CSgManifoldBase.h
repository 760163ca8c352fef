// The common base of the draw data of assemblies drawn as a row of sockets (scheme manifolds and
// multi-meters), with what the multi-meters share: finding their flats, ordering their places
// and running a place's pipe across to its strand and up to the flat's branches.
#pragma once

#include "plantools/SchemeGenerator/SgChain.h"
#include "plantools/SchemeGenerator/SgSymbol.h"
#include "platform/cadkitdb/tLineSeg.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

class CSgDrawing;

class CSgManifoldBase : public SG::tSymbolDrawData {
public:
    ~CSgManifoldBase() override = default;

    // The strands the symbol's supplier range covers for the medium.
    static SG::tRange servedStrands(CSgDrawing& drawing, const SG::tSymbol& symbol, int medium);
    // Every storey cell of every drawn strand with a side that holds symbols but none of the
    // excluded type; without any, the place of the medium's first supplier.
    static std::vector<SG::tStrangPos> findMeterPlaces(CSgDrawing& drawing, int medium,
                                                       int excludedType);
    // Strand ascending, within one strand the upper storey first.
    static bool comparePlaces(const SG::tStrangPos& a, const SG::tStrangPos& b);
    // The place's pipe top lowered by 70u per place before it, and a pipe from there across
    // to x, moved on 70u per earlier place of the same strand; the pipe's far end is given
    // out. The pipe is recorded with the strand's manifold section in the symbol's storey.
    static host::db::ObjectId drawAcross(CSgDrawing& drawing, tLineSeg& placePipe, int index,
                                         int earlier, double x, int medium,
                                         const SG::tSymbol& symbol, int strand,
                                         host::geom::Point3d& end);
    // The flat's branches in its storey start from x of `end` instead of the strand's riser,
    // and the strand's first riser segment runs from `end` up to the highest of them (without
    // branches to `fallback`), drawn as a pipe of its own.
    static void riseToBranches(CSgDrawing& drawing, const SG::tStrangPos& at, int medium,
                               const host::geom::Point3d& end, double fallback);
    // Whether an active entry of a chain of the medium (the lane lists and the further chains)
    // matches.
    static bool chainsReach(CSgDrawing& drawing, int medium,
                            const std::function<bool(const SG::tSymbolEntity&)>& match);
    // One armature block of a socket at the point: a record of it joins `armatures`; it is
    // piped from `current` (the pipe's start when there is none) to its inlet, the pipe
    // recorded with the section when one is given, and its outlet towards the pipe's end
    // becomes `current`. The block's id, null when it is missing.
    static host::db::ObjectId
    insertSocketArmature(CSgDrawing& drawing, SG::tSymbol& manifold,
                         std::vector<std::unique_ptr<SG::tSymbol>>& armatures, int medium,
                         const tLineSeg& pipe, SG::tAttrConn*& current,
                         const host::geom::Point3d& point, double rotation,
                         const CString& blockName, double factor, const SG::tSection* section);
};

// What both multi-meters keep: the drawing, their sockets (one per flat, a record with a
// `position`, `drawing` and `index`) and the strands they serve.
template <class Socket> class CSgMultiMeter : public CSgManifoldBase {
public:
    explicit CSgMultiMeter(int meterMedium) : medium(meterMedium) {}

    bool hasSockets() const { return drawing != nullptr && !sockets.empty(); }
    bool isPrepared() const { return drawing != nullptr; }
    bool serves(int strand) const { return served.contains(strand); }
    // A socket for a storey of a strand; a position that has one already keeps it.
    void addSocket(const SG::tStrangPos& position)
    {
        for (const auto& socket : sockets)
            if (socket->position.equals(position.storey, position.strand))
                return;
        auto socket = std::make_unique<Socket>();
        socket->position = position;
        socket->drawing = drawing;
        sockets.push_back(std::move(socket));
    }
    // The socket of the position (or of the symbol); every socket visited gets its index.
    Socket* findSocket(const SG::tStrangPos& position, const SG::tSymbol* symbol)
    {
        for (std::size_t i = 0; i < sockets.size(); ++i) {
            Socket& socket = *sockets[i];
            socket.index = static_cast<int>(i);
            if (socket.position.equals(position.storey, position.strand) ||
                (symbol && socket.symbol == symbol))
                return &socket;
        }
        return nullptr;
    }
    // The number of sockets of the same strand before this one.
    int countEarlierOfStrand(const Socket& socket) const
    {
        int earlier = 0;
        for (int i = 0; i < socket.index; ++i)
            if (sockets[static_cast<std::size_t>(i)]->position.strand == socket.position.strand)
                ++earlier;
        return earlier;
    }

    int medium;
    CSgDrawing* drawing = nullptr;
    std::vector<std::unique_ptr<Socket>> sockets;
    SG::tRange served;

protected:
    // Keeps the drawing and the strands served; with `build` the sockets are found in the
    // scheme (flats holding a symbol of the excluded type have their own meter).
    bool prepareMeter(CSgDrawing* owner, SG::tSymbol& symbol, bool build, int excludedType)
    {
        if (hasSockets())
            return true;
        drawing = owner;
        served = servedStrands(*drawing, symbol, medium);
        if (!build)
            return true;
        for (const SG::tStrangPos& place : findMeterPlaces(*drawing, medium, excludedType))
            addSocket(place);
        return hasSockets();
    }
    // Strand by strand, each from the top storey down; every socket takes its place as index.
    void sortSockets()
    {
        std::stable_sort(sockets.begin(), sockets.end(), [](const auto& a, const auto& b) {
            return comparePlaces(a->position, b->position);
        });
        for (std::size_t i = 0; i < sockets.size(); ++i)
            sockets[i]->index = static_cast<int>(i);
    }
};
