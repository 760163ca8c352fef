// The remembering down-cast answers as dynamic_cast does, whatever order the classes come in.
#include "platform/host/db/DbObject.h"
#include "platform/host/db/DrawingObjects.h"
#include "platform/host/db/Text.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace host::db;

namespace {

template <typename T> void expectSameAsDynamicCast(const std::vector<DbObject*>& objects)
{
    // Three rounds: the first fills the memory, the later ones answer from it; the classes
    // alternate, so that remembered answers are replaced while the loop runs.
    for (int round = 0; round < 3; ++round)
        for (DbObject* object : objects) {
            EXPECT_EQ(cast<T>(object), dynamic_cast<T*>(object))
                << typeid(T).name() << " of " << (object ? typeid(*object).name() : "null")
                << ", round " << round;
            const DbObject* constant = object;
            EXPECT_EQ(cast<T>(constant), dynamic_cast<const T*>(constant));
        }
}

} // namespace

TEST(ClassCast, AnswersAsDynamicCastForEveryClassAndOrder)
{
    std::vector<std::unique_ptr<DbObject>> owned;
    owned.push_back(
        std::make_unique<Line>(host::geom::Point3d(0, 0, 0), host::geom::Point3d(1, 0, 0)));
    owned.push_back(std::make_unique<Circle>());
    owned.push_back(std::make_unique<Arc>());
    owned.push_back(std::make_unique<LwPolyline>());
    owned.push_back(std::make_unique<BlockReference>());
    owned.push_back(std::make_unique<Attribute>());
    owned.push_back(std::make_unique<Dictionary>());
    owned.push_back(std::make_unique<XRecord>());
    owned.push_back(std::make_unique<LayerTableRecord>("L"));
    std::vector<DbObject*> objects;
    for (const auto& object : owned)
        objects.push_back(object.get());
    objects.push_back(nullptr);

    expectSameAsDynamicCast<Entity>(objects);
    expectSameAsDynamicCast<Curve>(objects);
    expectSameAsDynamicCast<Line>(objects);
    expectSameAsDynamicCast<BlockReference>(objects);
    expectSameAsDynamicCast<Text>(objects);
    expectSameAsDynamicCast<Dictionary>(objects);
    expectSameAsDynamicCast<LayerTableRecord>(objects);
}
