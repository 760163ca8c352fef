// Tests of extension-module initialisation and the current resource handle.
#include "platform/mfc/CDynLinkLibrary.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

HINSTANCE fakeModule(std::uintptr_t n)
{
    return reinterpret_cast<HINSTANCE>(n);
}

TEST(ExtensionModule, InitialisesOnceAndJoinsTheChain)
{
    AFX_EXTENSION_MODULE state;
    EXPECT_FALSE(AfxInitExtensionModule(state, nullptr));
    EXPECT_FALSE(state.bInitialized);
    ASSERT_TRUE(AfxInitExtensionModule(state, fakeModule(0x1000)));
    EXPECT_TRUE(AfxInitExtensionModule(state, fakeModule(0x2000)));
    EXPECT_EQ(state.hModule, fakeModule(0x1000));
    EXPECT_EQ(state.hResource, fakeModule(0x1000));
    {
        CDynLinkLibrary library(state);
        const auto chain = mfc::extensionLibraries();
        EXPECT_NE(std::find(chain.begin(), chain.end(), &library), chain.end());
        EXPECT_EQ(library.m_hResource, fakeModule(0x1000));
        EXPECT_TRUE(library.IsKindOf(RUNTIME_CLASS(CCmdTarget)));
    }
    EXPECT_TRUE(mfc::extensionLibraries().empty());
    AfxTermExtensionModule(state);
    EXPECT_FALSE(state.bInitialized);
}

TEST(ExtensionModule, ResourceScopeRestoresThePreviousHandle)
{
    const HINSTANCE program = AfxGetResourceHandle();
    EXPECT_NE(program, nullptr);
    EXPECT_EQ(program, AfxGetInstanceHandle());
    {
        mfc::ResourceHandleScope outer(fakeModule(0x1000));
        EXPECT_EQ(AfxGetResourceHandle(), fakeModule(0x1000));
        {
            mfc::ResourceHandleScope inner(fakeModule(0x2000));
            EXPECT_EQ(AfxGetResourceHandle(), fakeModule(0x2000));
        }
        EXPECT_EQ(AfxGetResourceHandle(), fakeModule(0x1000));
        {
            mfc::ResourceHandleScope unknown(nullptr); // a module not yet attached changes nothing
            EXPECT_EQ(AfxGetResourceHandle(), fakeModule(0x1000));
        }
        EXPECT_EQ(AfxGetResourceHandle(), fakeModule(0x1000));
    }
    EXPECT_EQ(AfxGetResourceHandle(), program);
}

} // namespace
