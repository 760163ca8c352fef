// What the drawing keeps per drawn symbol (armature blocks per pipe lane, heater connections,
// tees) and the small block lookups the drawing and its neighbours share.
#pragma once

#include "plantools/SchemeGenerator/SgChain.h"
#include "plantools/SchemeGenerator/SgTeePlacement.h"
#include "plantools/app/BlockExtents.h"
#include "platform/host/db/ObjectId.h"
#include "platform/host/geom/Extents3d.h"
#include "platform/host/geom/Point3d.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace SgDraw {

// The lane of an armature's or tee's medium: 1, 8, 128, 8192 lane 0; 2, 16 lane 1; 32 lane 2;
// -1 for any other medium (the generic-point flag 0x400 is ignored).
int getArmatureLane(int medium);

// A symbol drawn as one or more armature blocks, one record per pipe lane.
struct tArmature : SG::tSymbolDrawData {
    struct tMedium {
        host::db::ObjectId blockId;
        std::vector<std::unique_ptr<SG::tAttrConn>> connections;
        std::unique_ptr<SG::tSymbolChain> subChain;
        SG::tAttrConn* current = nullptr;

        // Forgets the block and its points; the branching chain stays.
        void clear();
    };

    // The lane's record; a missing one is made when `create` is set (a medium without a lane is
    // then an invalid argument), else null.
    tMedium* getMedium(int medium, bool create);
    tMedium* findMedium(int medium) const;

    std::vector<std::unique_ptr<tMedium>> media;
};

// The connection lines and end points of a consumer, one slot per medium.
struct tHeaterConn : SG::tSymbolDrawData {
    std::array<host::db::ObjectId, 6> lines;
    std::array<host::geom::Point3d, 6> points;

    host::db::ObjectId getConnLine(int medium) const;
};

// The tee of a symbol that starts branches: per lane the chains to its left and right.
struct tTPeace : SG::tSymbolDrawData {
    struct tMedium {
        std::unique_ptr<SG::tSymbolChain> left;
        std::unique_ptr<SG::tSymbolChain> right;
    };
    // The lane's record, made on first request; null for a medium without a lane.
    tMedium* getMedium(int medium);

    std::vector<std::unique_ptr<tMedium>> media;
};

// The draw data of a kind, made on first request; null when the symbol holds another kind.
template <class T> T* getDrawData(SG::tSymbol& symbol)
{
    std::unique_ptr<SG::tSymbolDrawData>& data = symbol.drawState.drawData;
    if (!data)
        data = std::make_unique<T>();
    return dynamic_cast<T*>(data.get());
}

} // namespace SgDraw

// The connection of the list nearest to the point that nothing is connected to yet; null when
// all are taken.
SG::tAttrConn* nearestFreeConnection(std::vector<std::unique_ptr<SG::tAttrConn>>& list,
                                     const host::geom::Point3d& point);

// The slot of a medium in a heater connection: 8 0, 16 1, 32 2, 1 3, 2 4, 8192 5; else -1.
int getConnMediumIndex(int medium);
// The connection type of a manifold or distribution block name (exact names); 0 for others.
int getConnTypeIndex(const CString& blockName);
// Swaps a block name's side variant ("_L" and "_R", "EN806_HWZ" and "EN806_HWZ_R"); false,
// name unchanged, for a name without one.
bool mirrorBlockName(CString& name);
// The scale that draws a block's content `width` wide, whatever units the block is drawn in;
// `fallback` when its width cannot be measured.
double scaleToWidth(const host::db::ObjectId& block, double width, double fallback);
