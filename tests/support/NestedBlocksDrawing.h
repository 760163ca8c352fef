// Drawings whose block references nest and fan out, made in a database for the tests and the
// benchmark of the bound on expanding references: blocks each inserting the next ten times, a
// chain of blocks some of which insert the next twice, six levels that expand into 911,111
// objects, and sheets with viewports onto them.
#pragma once

#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Layout.h"
#include "platform/host/db/LayoutManager.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/SymbolTable.h"
#include "platform/host/db/Viewport.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace tvxtest {

// The blocks' names: the prefix and a number (appended: GCC's -Wrestrict takes "B" +
// std::to_string at -O3 for an overlapping copy).
inline std::string nestedBlockName(const std::string& prefix, int number)
{
    std::string name = prefix;
    name += std::to_string(number);
    return name;
}

inline host::db::ObjectId addNestedBlock(host::db::Database& db, const std::string& name)
{
    host::db::ObjectPtr<host::db::SymbolTable> table(db.blockTableId(),
                                                     host::db::OpenMode::ForWrite);
    auto added = table ? table->add(std::make_unique<host::db::BlockTableRecord>(name))
                       : tvx::Result<host::db::ObjectId>::failure(1, "no block table");
    return added ? *added : host::db::ObjectId();
}

// Appends to a block or space; false when it could not.
inline bool appendTo(host::db::ObjectId block, std::unique_ptr<host::db::Entity> entity)
{
    host::db::ObjectPtr<host::db::BlockTableRecord> record(block, host::db::OpenMode::ForWrite);
    return record && record->appendEntity(std::move(entity)).ok();
}

// How wide the fanned-out blocks are: the last block's lines span 9, and each level places ten
// copies of the next 11^k apart, so 9 (1 + 11 + ... + 11^(levels-1)) = 9 (11^levels - 1) / 10.
inline double fannedOutWidth(int levels)
{
    return 9.0 * (std::pow(11.0, levels) - 1.0) / 10.0;
}

// Blocks <prefix>0 ... <prefix><levels-1>, each inserting the next ten times side by side, the
// last holding ten upright lines of 1, a unit apart; one reference to the first at the origin of
// model space, whose id is returned: 10^levels lines once expanded, within 0,0 and
// fannedOutWidth(levels),1. `turned`: every reference at an angle of its own, so that no two
// paths place a block alike.
inline host::db::ObjectId addFannedOutBlocks(host::db::Database& db, int levels,
                                             const std::string& prefix = "B", bool turned = false)
{
    std::vector<host::db::ObjectId> blocks;
    for (int i = 0; i < levels; ++i)
        blocks.push_back(addNestedBlock(db, nestedBlockName(prefix, i)));
    bool made = true;
    for (int i = 0; i < levels; ++i)
        for (int k = 0; k < 10; ++k) {
            if (i + 1 == levels) {
                made = made && appendTo(blocks[i], std::make_unique<host::db::Line>(
                                                       host::geom::Point3d(k, 0, 0),
                                                       host::geom::Point3d(k, 1, 0)));
                continue;
            }
            auto reference = std::make_unique<host::db::BlockReference>(
                host::geom::Point3d(k * std::pow(11.0, levels - i - 1), 0, 0), blocks[i + 1]);
            if (turned)
                reference->setRotation(0.01 * k + 0.001 * i);
            made = made && appendTo(blocks[i], std::move(reference));
        }
    auto top = db.appendToModelSpace(
        std::make_unique<host::db::BlockReference>(host::geom::Point3d(), blocks.front()));
    return made && top ? *top : host::db::ObjectId();
}

// A chain of blocks C0 ... C<count-1>, each holding a line from 0,0 to 1,0 and inserting the next
// at 1,0, every fiftieth (C0, C50, ...) once more at 1,1; one reference to C0 at the origin of
// model space, whose id is returned. Of 2,429 blocks, 49 insert twice: 2^49 paths through the
// chain, whose extents run from 0,0 to 2429,49.
inline host::db::ObjectId addBlockChain(host::db::Database& db, int count = 2429)
{
    std::vector<host::db::ObjectId> blocks;
    for (int i = 0; i < count; ++i)
        blocks.push_back(addNestedBlock(db, nestedBlockName("C", i)));
    bool made = true;
    for (int i = 0; i < count; ++i) {
        made = made &&
               appendTo(blocks[i], std::make_unique<host::db::Line>(host::geom::Point3d(),
                                                                    host::geom::Point3d(1, 0, 0)));
        for (int k = 0; i + 1 < count && k < (i % 50 == 0 ? 2 : 1); ++k)
            made = made && appendTo(blocks[i], std::make_unique<host::db::BlockReference>(
                                                   host::geom::Point3d(1, k, 0), blocks[i + 1]));
    }
    auto top = db.appendToModelSpace(
        std::make_unique<host::db::BlockReference>(host::geom::Point3d(), blocks.front()));
    return made && top ? *top : host::db::ObjectId();
}

// Blocks <prefix>0 ... <prefix>5: each of the first five, i, inserts the next ten times,
// 10^(5 - i) apart, the last holds the eight objects `leaf(k)` makes (k = 0 ... 7), and the first
// holds a line from 0,0 to 0,1 besides, on layer 0. A reference to the first expands into 911,111
// objects: 10 + 10 (10 + 10 (10 + 10 (10 + 10 (10 + 10 * 8)))) + 1; what the leaves place at
// x = k comes at every x whose last digit is k, up to 999,997. The first block's id.
template <typename Leaf>
host::db::ObjectId addSixLevels(host::db::Database& db, const std::string& prefix, Leaf leaf)
{
    std::vector<host::db::ObjectId> blocks;
    for (int i = 0; i < 6; ++i)
        blocks.push_back(addNestedBlock(db, nestedBlockName(prefix, i)));
    bool made = true;
    for (int i = 0; i < 6; ++i)
        for (int k = 0; k < (i == 5 ? 8 : 10); ++k) {
            std::unique_ptr<host::db::Entity> part;
            if (i == 5)
                part = leaf(k);
            else
                part = std::make_unique<host::db::BlockReference>(
                    host::geom::Point3d(k * std::pow(10.0, 5 - i), 0, 0), blocks[i + 1]);
            made = made && appendTo(blocks[i], std::move(part));
        }
    made =
        made && appendTo(blocks[0], std::make_unique<host::db::Line>(host::geom::Point3d(0, 0, 0),
                                                                     host::geom::Point3d(0, 1, 0)));
    return made ? blocks[0] : host::db::ObjectId();
}

// A drawing as another program may write one, with blocks "B0" (a line from 0,0 to 10,0, based
// at 0,0) and "b0" (a circle of radius 2 about 5,5, based at 5,5), referenced once each at 100,0
// and 200,0; with a block record table listing both, or without one as before R13.
inline std::string blocksNamedAlikeButForCase(bool withRecords)
{
    const std::string records = "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nBLOCK_RECORD\n70\n2\n"
                                "0\nBLOCK_RECORD\n2\nB0\n0\nBLOCK_RECORD\n2\nb0\n"
                                "0\nENDTAB\n0\nENDSEC\n";
    return (withRecords ? records : std::string()) +
           "0\nSECTION\n2\nBLOCKS\n"
           "0\nBLOCK\n8\n0\n2\nB0\n70\n0\n10\n0\n20\n0\n30\n0\n"
           "0\nLINE\n8\n0\n10\n0\n20\n0\n30\n0\n11\n10\n21\n0\n31\n0\n0\nENDBLK\n8\n0\n"
           "0\nBLOCK\n8\n0\n2\nb0\n70\n0\n10\n5\n20\n5\n30\n0\n"
           "0\nCIRCLE\n8\n0\n10\n5\n20\n5\n30\n0\n40\n2\n0\nENDBLK\n8\n0\n"
           "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n"
           "0\nINSERT\n8\n0\n2\nB0\n10\n100\n20\n0\n30\n0\n"
           "0\nINSERT\n8\n0\n2\nb0\n10\n200\n20\n0\n30\n0\n"
           "0\nENDSEC\n0\nEOF\n";
}

// A paper layout "Blatt" of `paperWidth` x `paperHeight` mm with `count` viewports of `width` x
// `height` mm in rows from its lower left corner, 0.5 mm apart, each looking at model space
// around `centre` over `viewHeight` of it; false when it could not be made.
inline bool addSheetOfViewports(host::db::Database& db, int count, double width, double height,
                                const host::geom::Point2d& centre, double viewHeight,
                                double paperWidth = 420, double paperHeight = 297)
{
    auto sheet = host::db::createLayout(db, "Blatt");
    if (!sheet)
        return false;
    host::db::ObjectPtr<host::db::Layout> layout(*sheet, host::db::OpenMode::ForWrite);
    host::db::PlotSettings paper;
    paper.paperWidth = paperWidth;
    paper.paperHeight = paperHeight;
    layout->setPlotSettings(paper);
    const host::db::ObjectId paperBlock = layout->blockTableRecordId();
    layout.close();
    const int columns = static_cast<int>(paperWidth / (width + 0.5));
    for (int i = 0; i < count; ++i) {
        auto viewport = std::make_unique<host::db::Viewport>();
        viewport->setCenterPoint(host::geom::Point3d((i % columns) * (width + 0.5) + width / 2,
                                                     (i / columns) * (height + 0.5) + height / 2,
                                                     0));
        viewport->setWidth(width);
        viewport->setHeight(height);
        viewport->setNumber(i + 2);
        if (!viewport->setViewHeight(viewHeight))
            return false;
        viewport->setViewCenter(centre);
        if (!appendTo(paperBlock, std::move(viewport)))
            return false;
    }
    return true;
}

// A paper layout "Blatt" on A3 across with one viewport of 400 x 277 mm looking at model space
// from 0 to `width` across, around y = 0.5; false when it could not be made.
inline bool addSheetOnto(host::db::Database& db, double width)
{
    auto sheet = host::db::createLayout(db, "Blatt");
    if (!sheet)
        return false;
    host::db::ObjectPtr<host::db::Layout> layout(*sheet, host::db::OpenMode::ForWrite);
    host::db::PlotSettings paper;
    paper.paperWidth = 420;
    paper.paperHeight = 297;
    layout->setPlotSettings(paper);
    const host::db::ObjectId paperBlock = layout->blockTableRecordId();
    layout.close();
    auto viewport = std::make_unique<host::db::Viewport>();
    viewport->setCenterPoint(host::geom::Point3d(210, 148.5, 0));
    viewport->setWidth(400);
    viewport->setHeight(277);
    viewport->setNumber(2);
    if (!viewport->setViewHeight(width))
        return false;
    viewport->setViewCenter(host::geom::Point2d(width / 2, 0.5));
    return appendTo(paperBlock, std::move(viewport));
}

} // namespace tvxtest
