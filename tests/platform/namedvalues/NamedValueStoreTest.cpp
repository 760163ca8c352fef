// Tests of the named-value store: texts, the environment behind them, and pointers.
#include "platform/namedvalues/NamedValueStore.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(NamedValueStore, TextSetHereWinsOverTheEnvironment)
{
    NamedValueStore& store = NamedValueStore::instance();
    ::setenv("TVX_TEST_ANNOUNCEMENT", "from outside", 1);
    EXPECT_EQ(store.getText("TVX_TEST_ANNOUNCEMENT"), CString("from outside"));
    store.setText("TVX_TEST_ANNOUNCEMENT", "");
    EXPECT_EQ(store.getText("TVX_TEST_ANNOUNCEMENT"), CString(""))
        << "an empty text is still a value";
    store.remove("TVX_TEST_ANNOUNCEMENT");
    EXPECT_EQ(store.getText("TVX_TEST_ANNOUNCEMENT"), CString("from outside"));
    ::unsetenv("TVX_TEST_ANNOUNCEMENT");
    EXPECT_FALSE(store.getText("TVX_TEST_ANNOUNCEMENT").has_value());
    EXPECT_FALSE(store.getText("").has_value());
}

TEST(NamedValueStore, PointersByExactName)
{
    NamedValueStore& store = NamedValueStore::instance();
    int heating = 0;
    int gas = 0;
    store.setPointer("QXRNHEIZUNG2_PTR", &heating);
    store.setPointer("QXRNGAS_PTR", &gas);
    EXPECT_EQ(store.getPointer("QXRNHEIZUNG2_PTR"), &heating);
    EXPECT_EQ(store.getPointer("QXRNGAS_PTR"), &gas);
    EXPECT_EQ(store.getPointer("qxrngas_ptr"), nullptr);
    EXPECT_EQ(store.getPointer("QXRNTRINKW_PTR"), nullptr);
    store.setPointer("QXRNGAS_PTR", nullptr);
    EXPECT_EQ(store.getPointer("QXRNGAS_PTR"), nullptr);
    store.remove("QXRNHEIZUNG2_PTR");
    EXPECT_EQ(store.getPointer("QXRNHEIZUNG2_PTR"), nullptr);
}

} // namespace
