// Test helpers of the building manager: room labels with attributes in the working drawing.
#pragma once

#include "platform/archlink/AecDbOpening.h"
#include "platform/buildrec/tvxGTecRecords.h"
#include "platform/host/db/Attribute.h"
#include "platform/host/db/AttributeDefinition.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/SymbolTable.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace housedesk::test {

// A block reference of the block `blockName` at `at` in model space of the working drawing, with
// the attributes given (tag, text). A new block gets an attribute definition for each tag.
inline host::db::ObjectId
housedeskTestLabel(const std::vector<std::pair<const char*, const char*>>& attributes,
                   const host::geom::Point3d& at = host::geom::Point3d(0, 0, 0),
                   const char* blockName = "GMRoomLabel")
{
    using host::db::ObjectPtr;
    using host::db::OpenMode;
    host::db::Database* db = host::db::workingDatabase();
    host::db::ObjectId block;
    {
        ObjectPtr<host::db::SymbolTable> blocks(db->blockTableId(), OpenMode::ForWrite);
        block = blocks->getAt(blockName);
        if (block.isNull()) {
            block = *blocks->add(std::make_unique<host::db::BlockTableRecord>(blockName));
            ObjectPtr<host::db::BlockTableRecord> def(block, OpenMode::ForWrite);
            double x = 0.0;
            for (auto [tag, text] : attributes) {
                def->appendEntity(std::make_unique<host::db::AttributeDefinition>(
                    host::geom::Point3d(x, 0, 0), "", tag, tag));
                x += 100.0;
            }
        }
    }
    auto ref = std::make_unique<host::db::BlockReference>(at, block);
    ObjectPtr<host::db::BlockTableRecord> space(db->modelSpaceId(), OpenMode::ForWrite);
    const host::db::ObjectId id = *space->appendEntity(std::move(ref));
    space.close();
    ObjectPtr<host::db::BlockReference> open(id, OpenMode::ForWrite);
    double x = at.x;
    for (auto [tag, text] : attributes) {
        EXPECT_TRUE(open->appendAttribute(
            std::make_unique<host::db::Attribute>(host::geom::Point3d(x, at.y, 0), text, tag)));
        x += 100.0;
    }
    return id;
}

// An opening of class `Opening` anchored to the wall `wallId`, at `at` with its size.
template <typename Opening>
host::db::ObjectId housedeskTestOpening(host::db::ObjectId wallId, const host::geom::Point3d& at,
                                        double width, double height)
{
    Opening o;
    o.setLocation(at);
    EXPECT_TRUE(o.setWidth(width));
    EXPECT_TRUE(o.setHeight(height));
    o.setAnchor(AecDbAnchorOpeningBaseToWall(wallId));
    return o.append();
}

// Every building record of the drawing (the working one when none is given), kind by kind from
// the project down, each in the order it was made.
inline std::vector<std::unique_ptr<tvxGTecBaseRecord>>
housedeskTestBuildingRecords(host::db::Database* db = nullptr)
{
    const std::pair<tvxGTecKind, const tvxGTecBaseManager*> managers[] = {
        {tvxGTecKind::Projekt, &tvxGTecProjektManager::instance()},
        {tvxGTecKind::Gebaeude, &tvxGTecGebaeudeManager::instance()},
        {tvxGTecKind::Bauabschnitt, &tvxGTecBauabschnittManager::instance()},
        {tvxGTecKind::Geschoss, &tvxGTecGeschossManager::instance()},
        {tvxGTecKind::Wohnung, &tvxGTecWohnungManager::instance()},
        {tvxGTecKind::Raum, &tvxGTecRaumManager::instance()},
        {tvxGTecKind::Raumbauteil, &tvxGTecRaumbauteilManager::instance()},
        {tvxGTecKind::Subbauteil, &tvxGTecSubbauteilManager::instance()},
    };
    std::vector<std::unique_ptr<tvxGTecBaseRecord>> records;
    for (const auto& [kind, manager] : managers) {
        for (host::db::ObjectId id : manager->newIterator(db)) {
            auto record = tvxGTecMakeRecord(kind);
            EXPECT_TRUE(record->open(id));
            records.push_back(std::move(record));
        }
    }
    return records;
}

} // namespace housedesk::test
