// Every entity kind the reader builds, saved by the writer and read back with one value of it
// spoilt in the file (no finite number): what the reader leaves out is named, the least it can
// is left out, and what stands beside it in the drawing is kept. The table of kinds is the
// reader's own: a kind it builds without a row here fails the test.
#include "tests/support/SpoiltKinds.h"

#include "platform/host/dxf/DxfFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace host::dxf {
namespace {

using namespace host::db;
using namespace tvxtest::spoilt;
using geom::Point3d;

std::vector<const Entity*> entitiesOf(const Database& db, bool paperSpace)
{
    std::vector<const Entity*> out;
    const auto* space =
        cast<BlockTableRecord>((paperSpace ? db.paperSpaceId() : db.modelSpaceId()).object());
    for (ObjectId id : space->entityIds())
        out.push_back(cast<Entity>(id.object()));
    return out;
}

TEST(DxfKindsRoundTrip, EveryKindTheReaderBuildsHasARow)
{
    const std::vector<KindRow> rows = kindRows();
    for (const EntityKind& kind : entityKindsRead()) {
        const bool found = std::any_of(rows.begin(), rows.end(), [&](const KindRow& row) {
            return row.type == kind.type && row.kind == kind.kind;
        });
        EXPECT_TRUE(found) << "no row for " << kind.type << " " << kind.kind;
    }
    for (const KindRow& row : rows) {
        const auto kinds = entityKindsRead();
        EXPECT_TRUE(std::any_of(
            kinds.begin(), kinds.end(),
            [&](const EntityKind& k) { return row.type == k.type && row.kind == k.kind; }))
            << row.type << " " << row.kind << " is no kind the reader builds";
    }
}

TEST(DxfKindsRoundTrip, OneSpoiltValueLeavesOutTheLeastAndNamesIt)
{
    for (const KindRow& row : kindRows()) {
        SCOPED_TRACE(std::string(row.type) + " " + std::string(row.kind));
        Database db;
        auto* space = cast<BlockTableRecord>(
            (row.paperSpace ? db.paperSpaceId() : db.modelSpaceId()).object());
        ASSERT_TRUE(space);
        put(*space, std::make_unique<Line>(Point3d(-10, -10, 0), Point3d(-20, -20, 0)));
        const ObjectId id = row.make(db, *space);
        put(*space, std::make_unique<Line>(Point3d(-30, -30, 0), Point3d(-40, -40, 0)));
        ASSERT_FALSE(id.isNull());
        const Handle handle = id.handle();

        // Sound, the kind comes back as written, without a note.
        const std::string written = writeDxfString(db);
        std::vector<std::string> notes;
        auto sound = readDxfString(written, &notes);
        ASSERT_TRUE(sound) << sound.error().message;
        EXPECT_TRUE(notes.empty()) << notes.front();
        EXPECT_EQ(entitiesOf(**sound, row.paperSpace).size(), 3u);

        const std::string text = spoilt(written, handle);
        ASSERT_FALSE(text.empty()) << "no value 777.25 of the entity in the file";
        auto read = readDxfString(text, &notes);
        ASSERT_TRUE(read) << read.error().message;
        size_t named = 0;
        for (const std::string& note : notes)
            named += note.find(row.note) != std::string::npos;
        EXPECT_EQ(named, 1u) << (notes.empty() ? "no note" : notes.front());
        EXPECT_EQ(notes.size(), row.notes) << notes.back();

        // The neighbours are kept, and between them what the reader kept of the kind.
        const std::vector<const Entity*> all = entitiesOf(**read, row.paperSpace);
        ASSERT_GE(all.size(), 2u);
        const auto* first = cast<Line>(all.front());
        const auto* last = cast<Line>(all.back());
        ASSERT_TRUE(first && last);
        EXPECT_EQ(first->start(), Point3d(-10, -10, 0));
        EXPECT_EQ(last->end(), Point3d(-40, -40, 0));
        row.read(std::vector<const Entity*>(all.begin() + 1, all.end() - 1));

        // What was read saves and reads again with the same entities.
        auto again = readDxfString(writeDxfString(**read));
        ASSERT_TRUE(again);
        EXPECT_EQ(entitiesOf(**again, row.paperSpace).size(), all.size());
    }
}

} // namespace
} // namespace host::dxf
