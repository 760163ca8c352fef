// The connection example through cadhost: components selected in advance and connected rigidly
// to the pipes of their media with one command, read back from the saved drawing.
#include "tests/e2e/CadhostRun.h"

#include "platform/cadkitdb/RESBUFCLASS.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/cadkitdb/TarvexVarsContainer.h"
#include "platform/host/db/Attribute.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Handle.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

using namespace e2e;
using host::db::ObjectId;
using host::db::ObjectPtr;
using host::db::OpenMode;

namespace {

namespace fs = std::filesystem;

fs::path examplePath(const std::string& name)
{
    return fs::path(TVX_SOURCE_DIR) / "examples" / name;
}

// A stored record as the store hands it over: its items, uninterpreted.
struct RawRecord : TarvexVarsContainer {
    std::vector<cadkitdb::ResbufItem> items;
    int fromResbuf(RESBUFCLASS& list) override
    {
        items = list.Items();
        return 1;
    }
    int toResbuf(RESBUFCLASS&) override { return 1; }
};

struct Component {
    ObjectId id;
    std::string block;
    double x = 0, y = 0;
    int colour = 0;
    std::map<std::string, ObjectId> points; // attribute tag to attribute
};

// What the saved drawing holds: components by position, the other entities by handle.
struct Drawing {
    std::unique_ptr<host::db::Database> db;
    std::vector<Component> components;
    std::set<std::string> handles; // every model-space entity

    explicit Drawing(const fs::path& path) : db(readDrawing(path))
    {
        if (!db)
            return;
        ObjectPtr<host::db::BlockTableRecord> space(db->modelSpaceId(), OpenMode::ForRead);
        for (ObjectId id : space->entityIds()) {
            ObjectPtr<host::db::Entity> entity(id, OpenMode::ForRead);
            handles.insert(entity->handle().toString());
            auto* reference = dynamic_cast<const host::db::BlockReference*>(entity.get());
            if (!reference)
                continue;
            ObjectPtr<host::db::BlockTableRecord> block(reference->blockTableRecord(),
                                                        OpenMode::ForRead);
            if (block->name() != "HK_22" && block->name() != "WT")
                continue;
            Component c{id,
                        block->name(),
                        reference->position().x,
                        reference->position().y,
                        reference->colorIndex(),
                        {}};
            for (ObjectId attributeId : reference->attributeIds()) {
                ObjectPtr<host::db::Attribute> attribute(attributeId, OpenMode::ForRead);
                c.points[attribute->tag()] = attributeId;
            }
            components.push_back(std::move(c));
        }
    }

    const Component* at(double x, double y) const
    {
        for (const Component& c : components)
            if (std::abs(c.x - x) < 1e-6 && std::abs(c.y - y) < 1e-6)
                return &c;
        return nullptr;
    }

    std::optional<RawRecord> record(const char* name, ObjectId id) const
    {
        TARVEXVARS store(db.get());
        RawRecord raw;
        if (!store.get(name, raw, 4, id))
            return std::nullopt;
        return raw;
    }

    ObjectId byHandle(const std::string& text) const
    {
        auto handle = host::db::Handle::fromString(text);
        return handle ? db->getObjectId(*handle) : ObjectId();
    }
};

std::string textOf(const cadkitdb::ResbufItem& item)
{
    const auto* text = std::get_if<std::string>(&item.value);
    return text ? *text : std::string();
}

// The radiators and washbasins of the example, and the medium of the pipe each point goes to.
struct Expected {
    double x, y;
    std::map<std::string, std::string> pipeMedium; // tag to the medium part of the pipe's layer
};
const Expected kConnected[] = {
    {1500, 800, {{"VL", "VL"}, {"RL", "RL"}}},
    {5000, 800, {{"VL", "VL"}, {"RL", "RL"}}},
    {2500, 5200, {{"KWA", "TWK"}, {"WWA", "TWW"}, {"SW", "SW"}}},
    {6500, 5200, {{"KWA", "TWK"}, {"WWA", "TWW"}, {"SW", "SW"}}},
};
constexpr double kFarX = 17000, kFarY = 800;

std::string layerOf(ObjectId id)
{
    ObjectPtr<host::db::Entity> entity(id, OpenMode::ForRead);
    return entity ? entity->layer() : std::string();
}

CadhostResult runExample(const TempFolder& folder, const fs::path& input, const fs::path& output,
                         const std::string& extra = {})
{
    return runCadhost(folder, readText(examplePath("connect.scr")) + extra,
                      {"-i", input.string(), "-o", output.string()});
}

// The handles of every entity the connection records of the drawing name as drawn.
std::set<std::string> connectionEntities(const Drawing& drawing)
{
    std::set<std::string> named;
    for (const Component& c : drawing.components)
        for (const auto& [tag, attributeId] : c.points)
            if (auto record = drawing.record("Connection", attributeId)) {
                const auto& items = record->items;
                const int count = items.empty() ? 0 : std::get<int>(items[0].value);
                for (int i = 1; i <= count && i < static_cast<int>(items.size()); ++i)
                    named.insert(textOf(items[i]));
            }
    return named;
}

TEST(ConnectionExample, ConnectsEveryComponentToThePipesOfItsMedia)
{
    TempFolder folder;
    const fs::path out = folder / "connected.dxf";
    const CadhostResult result = runExample(folder, examplePath("connect.dxf"), out);
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    EXPECT_TRUE(result.hasLine("10 selected")) << result.transcript;

    const Drawing before(examplePath("connect.dxf"));
    const Drawing after(out);
    ASSERT_TRUE(before.db && after.db);
    ASSERT_EQ(after.components.size(), 5u);

    for (const Expected& e : kConnected) {
        SCOPED_TRACE(std::to_string(e.x) + "," + std::to_string(e.y));
        const Component* c = after.at(e.x, e.y);
        ASSERT_NE(c, nullptr);
        // The options of the run on the component: drawing type, direction mode, jump, back.
        auto settings = after.record("ConnSettings", c->id);
        ASSERT_TRUE(settings);
        EXPECT_EQ(settings->items.size(), 4u);
        for (const auto& [tag, medium] : e.pipeMedium) {
            SCOPED_TRACE(tag);
            ASSERT_TRUE(c->points.count(tag));
            auto connection = after.record("Connection", c->points.at(tag));
            ASSERT_TRUE(connection);
            // 1070 count, the handles of the drawn entities, then the pipe's handle.
            ASSERT_GE(connection->items.size(), 3u);
            const auto& items = connection->items;
            const int count = std::get<int>(items[0].value);
            ASSERT_GE(count, 1);
            ASSERT_GE(static_cast<int>(items.size()), count + 2);
            for (int i = 1; i <= count; ++i) {
                const ObjectId drawn = after.byHandle(textOf(items[i]));
                EXPECT_FALSE(drawn.isNull()) << "entity " << textOf(items[i]);
                EXPECT_FALSE(before.handles.count(textOf(items[i]))) << "a drawn entity is new";
            }
            const ObjectId pipe = after.byHandle(textOf(items[count + 1]));
            ASSERT_FALSE(pipe.isNull());
            const std::string layer = layerOf(pipe);
            EXPECT_EQ(layer.substr(layer.rfind('_') + 1), medium) << layer;
        }
    }

    // The radiator without a pipe of its media in reach: the command asked for components or
    // pipes after the selected ones, and the radiator is as it was.
    const std::size_t command = result.transcript.find("Command: ANBINDEN_STARR");
    ASSERT_NE(command, std::string::npos);
    EXPECT_NE(result.transcript.find("Bauteil oder Leitung wählen", command), std::string::npos)
        << result.transcript;
    const Component* far = after.at(kFarX, kFarY);
    const Component* farBefore = before.at(kFarX, kFarY);
    ASSERT_TRUE(far && farBefore);
    EXPECT_FALSE(after.record("ConnSettings", far->id));
    for (const auto& [tag, attributeId] : far->points)
        EXPECT_FALSE(after.record("Connection", attributeId)) << tag;
    EXPECT_EQ(far->colour, farBefore->colour);
    std::set<std::string> added;
    for (const std::string& handle : after.handles)
        if (!before.handles.count(handle))
            added.insert(handle);
    EXPECT_EQ(added, connectionEntities(after))
        << "everything new belongs to a connection: no mark or substitute is left";

    // The independent reader takes the result and draws it.
    EXPECT_EQ(independentCheck(out), "");
    const fs::path checker = fs::path(TVX_SOURCE_DIR) / "../shared/tools/dxfcheck.py";
    if (fs::exists("/usr/bin/python3") && fs::exists(checker)) {
        const fs::path png = folder / "connected.png";
        const std::string command = "/usr/bin/python3 '" + checker.string() + "' '" + out.string() +
                                    "' '" + png.string() + "' > /dev/null";
        EXPECT_EQ(std::system(command.c_str()), 0);
        ASSERT_TRUE(fs::exists(png));
        EXPECT_GT(fs::file_size(png), 0u);
    }
}

TEST(ConnectionExample, ASecondRunConnectsNothingTwice)
{
    TempFolder folder;
    const fs::path first = folder / "first.dxf";
    const fs::path second = folder / "second.dxf";
    ASSERT_EQ(runExample(folder, examplePath("connect.dxf"), first).status, 0);
    const CadhostResult again = runExample(folder, first, second);
    ASSERT_EQ(again.status, 0) << again.transcript << again.errors;

    const Drawing once(first);
    const Drawing twice(second);
    ASSERT_TRUE(once.db && twice.db);
    EXPECT_EQ(twice.handles, once.handles) << "no entity drawn or erased by the second run";
    // The records still name what the first run drew, so a later re-connection can take the
    // old route away.
    EXPECT_EQ(connectionEntities(twice), connectionEntities(once));
}

TEST(ConnectionExample, UndoTakesTheWholeCommandBack)
{
    TempFolder folder;
    const fs::path out = folder / "undone.dxf";
    const CadhostResult result = runExample(folder, examplePath("connect.dxf"), out, "U\n");
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;

    const Drawing before(examplePath("connect.dxf"));
    const Drawing undone(out);
    ASSERT_TRUE(before.db && undone.db);
    EXPECT_EQ(undone.handles, before.handles);
    for (const Component& c : undone.components) {
        EXPECT_FALSE(undone.record("ConnSettings", c.id));
        for (const auto& [tag, attributeId] : c.points)
            EXPECT_FALSE(undone.record("Connection", attributeId)) << tag;
    }
}

} // namespace

namespace {

TEST(ConnectionPage, OnTheDesktopWritingItsSettingsAndPastingItsCommands)
{
    TempFolder folder;
    const CadhostResult result = runCadhost(folder,
                                            "#desktop list\n"
                                            "#desktop DlgAnbindenStarr | Knoten=1\n"
                                            "(tvxgetvar \"ANBINDEN_KNOTENSETZEN\")\n"
                                            "#desktop press bnAnbindenDruck\n"
                                            "#desktop press bnLeitungFlex\n",
                                            {});
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    for (const char* line : {"  expandable DlgAnbindenStarr \"Starr anbinden <\"\n",
                             "  button DlgAnbindenFlex \"Flexibel anbinden <\"\n",
                             "  button bnLeitungFlex \"Flexible Leitung zeichnen <\"\n",
                             "  button bnAnbindenDruck \"Starr anbinden 45° <\"\n",
                             "  button bnAnbindenSchlauch \"Anbinden mit Schlauch <\"\n",
                             "  button bnAnbindenEinrohr \"Einrohranbindung <\"\n",
                             "(tvxgetvar \"ANBINDEN_KNOTENSETZEN\")\n1\n",
                             "Command: ANBINDEN_DRUCKROHR\n", "Command: LEITUNG_FLEXIBEL\n"}) {
        SCOPED_TRACE(line);
        EXPECT_TRUE(result.hasLine(line)) << result.transcript;
    }
}

} // namespace
