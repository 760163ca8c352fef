// Tests of the named-service registry: replies, codes, replacement and removal.
#include "platform/hostlink/CTvxArx.h"

#include "platform/win/WinModule.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using basekit::CNode;

// Registers small handlers by name with CTvxArx, calls them through it and checks the replies,
// above all the return code each one carries. The handlers cover a normal answer, an answer with
// its own code, no answer and an exception. The registry is reached through static functions and
// outlives a single test, so the fixture empties it after each one.
CNode* echoService(CNode* request)
{
    auto* reply = new CNode("Answer");
    reply->AddLeaf("Echo",
                   request ? request->GetStringLeafValue(nullptr, "Text") : CString("none"));
    return reply;
}

// Sets a code of its own, 7, which tells a kept code apart from the 0 that the registry adds.
CNode* codeService(CNode*)
{
    auto* reply = new CNode("Answer");
    reply->AddLeaf(hostlink::kRetCodeLeaf, 7);
    return reply;
}

CNode* silentService(CNode*)
{
    return nullptr;
}

CNode* throwingService(CNode*)
{
    throw std::runtime_error("broken");
}

// A reply without a code yields -999, which no test expects, so a missing leaf cannot pass as
// success.
int retCode(const CNode& reply)
{
    return reply.GetIntLeafValue(nullptr, hostlink::kRetCodeLeaf, -999);
}

class CTvxArxTest : public ::testing::Test {
protected:
    // Without this, names left over from one test would upset the checks for an empty registry or
    // a count of one in another.
    void TearDown() override
    {
        for (const CString& name : CTvxArx::wrapperHandlerNames())
            CTvxArx::removeWrapperHandler(name);
    }
};

TEST_F(CTvxArxTest, CallsServiceByNameAndAddsRetCode)
{
    ASSERT_TRUE(CTvxArx::addWrapperHandler("QXEcho", &echoService));
    CNode request("Request");
    request.AddLeaf("Text", "Heizkörper");
    auto reply = CTvxArx::callWrapperHandler("QXEcho", &request);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->GetName(), CString("Answer"));
    EXPECT_EQ(reply->GetStringLeafValue(nullptr, "Echo"), CString("Heizkörper"));
    // The handler sets no code, so this 0 was added by the registry.
    EXPECT_EQ(retCode(*reply), 0);
}

TEST_F(CTvxArxTest, RepliesOfEveryKindCarryRetCode)
{
    ASSERT_TRUE(CTvxArx::addWrapperHandler("Own", &codeService));
    ASSERT_TRUE(CTvxArx::addWrapperHandler("Silent", &silentService));
    ASSERT_TRUE(CTvxArx::addWrapperHandler("Throws", &throwingService));
    struct Row {
        const char* service;
        int code;
    };
    const Row rows[] = {
        {"Own", 7},      // the handler's own code is kept
        {"Silent", 0},   // no reply: an empty reply with success
        {"Throws", -2},  // an exception stays inside the registry
        {"Missing", -1}, // never registered
        {"own", -1},     // names are exact
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.service);
        auto reply = CTvxArx::callWrapperHandler(row.service, nullptr);
        ASSERT_TRUE(reply);
        EXPECT_EQ(retCode(*reply), row.code);
        // Negative codes come from the registry itself, and those replies must also carry a
        // message text.
        if (row.code < 0) {
            EXPECT_FALSE(reply->GetStringLeafValue(nullptr, hostlink::kRetMessageLeaf).IsEmpty());
        }
    }
}

TEST_F(CTvxArxTest, RefusesEmptyNameAndNullHandler)
{
    EXPECT_FALSE(CTvxArx::addWrapperHandler("", &echoService));
    EXPECT_FALSE(CTvxArx::addWrapperHandler("QXEcho", nullptr));
    // A refused registration leaves no name behind.
    EXPECT_TRUE(CTvxArx::wrapperHandlerNames().empty());
}

TEST_F(CTvxArxTest, SecondRegistrationTakesOverTheName)
{
    ASSERT_TRUE(CTvxArx::addWrapperHandler("Svc", &echoService));
    ASSERT_TRUE(CTvxArx::addWrapperHandler("Svc", &codeService));
    EXPECT_EQ(CTvxArx::wrapperHandlerNames().size(), 1u);
    // Code 7 shows that the second handler answers; the first would have given 0.
    EXPECT_EQ(retCode(*CTvxArx::callWrapperHandler("Svc", nullptr)), 7);
}

TEST_F(CTvxArxTest, RemovedServiceIsUnknown)
{
    ASSERT_TRUE(CTvxArx::addWrapperHandler("Svc", &echoService));
    EXPECT_TRUE(CTvxArx::removeWrapperHandler("Svc"));
    // A second removal finds nothing under the name and reports false.
    EXPECT_FALSE(CTvxArx::removeWrapperHandler("Svc"));
    EXPECT_FALSE(CTvxArx::hasWrapperHandler("Svc"));
    EXPECT_EQ(retCode(*CTvxArx::callWrapperHandler("Svc", nullptr)), -1);
}

TEST_F(CTvxArxTest, RemovesTheServicesOfOneModule)
{
    ASSERT_TRUE(CTvxArx::addWrapperHandler("A", &echoService));
    ASSERT_TRUE(CTvxArx::addWrapperHandler("B", &silentService));
    // Both handlers lie in this test program; another module's handle removes nothing.
    const HMODULE self = win::moduleFromAddress(reinterpret_cast<const void*>(&echoService));
    ASSERT_NE(self, nullptr);
    const HMODULE other =
        win::moduleFromAddress(reinterpret_cast<const void*>(&CTvxArx::callWrapperHandler));
    // The test relies on the registry being in a different module from this program; if both were
    // linked into one, it would stop here.
    ASSERT_NE(other, self);
    EXPECT_EQ(CTvxArx::removeHandlersOfModule(other), 0);
    // The result is the number of handlers removed: both A and B, since their code lies in this
    // module.
    EXPECT_EQ(CTvxArx::removeHandlersOfModule(self), 2);
    EXPECT_TRUE(CTvxArx::wrapperHandlerNames().empty());
}

} // namespace
