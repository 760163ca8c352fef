// Binary records in extended-data chains: group sizes, the read rules and writes over old data.
#include "plantools/app/BinaryChunks.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <numeric>
#include <string>
#include <vector>

using host::db::resbuf;
using plantools::app::xdataBinarySize;
using plantools::app::xdataReadBinary;
using plantools::app::xdataWriteBinary;

namespace {

// A chain built link by link and released whole.
class Chain {
public:
    Chain() = default;
    // The chain owns all links reachable from the head, including those a write adds behind it.
    // Copying is deleted because two owners would release the same links twice.
    ~Chain() { host::db::acutRelRb(m_head); }
    Chain(const Chain&) = delete;
    Chain& operator=(const Chain&) = delete;

    Chain& text(int code, const char* value)
    {
        resbuf* rb = host::db::acutNewRb(code);
        // The link gets its own heap copy, so it does not point into the caller's literal.
        rb->resval.rstring = strdup(value);
        return append(rb);
    }
    // A binary group of `length` recorded bytes, each set to `fill`.
    Chain& binary(int length, char fill)
    {
        resbuf* rb = host::db::acutNewRb(1004);
        rb->resval.rbinary.clen = static_cast<short>(length);
        // A group of length 0 still gets one byte, because malloc(0) may return null.
        rb->resval.rbinary.buf = static_cast<char*>(std::malloc(length > 0 ? length : 1));
        std::memset(rb->resval.rbinary.buf, fill, length);
        return append(rb);
    }

    // Ownership stays with the chain. A write through this pointer can add links that m_tail does
    // not know of, so build the chain completely before writing to it.
    resbuf* head() const { return m_head; }

    std::vector<int> codes() const
    {
        std::vector<int> out;
        for (const resbuf* rb = m_head; rb; rb = rb->rbnext)
            out.push_back(rb->restype);
        return out;
    }
    // Lists the lengths as recorded, in chain order and across all applications, so a length of 0
    // or above 127 shows up unchanged.
    std::vector<int> binaryLengths() const
    {
        std::vector<int> out;
        for (const resbuf* rb = m_head; rb; rb = rb->rbnext)
            if (rb->restype == 1004)
                out.push_back(rb->resval.rbinary.clen);
        return out;
    }

private:
    Chain& append(resbuf* rb)
    {
        rb->rbnext = nullptr;
        if (!m_head)
            m_head = rb;
        else
            m_tail->rbnext = rb;
        m_tail = rb;
        return *this;
    }
    resbuf* m_head = nullptr;
    resbuf* m_tail = nullptr;
};

// The bytes repeat only after 251 positions, which is no multiple of 127, so a group copied to the
// wrong place is noticed. Two seeds such as 1 and 99 give different bytes at every position, which
// tells old data from new.
std::vector<char> pattern(int size, int seed)
{
    std::vector<char> data(static_cast<std::size_t>(size));
    for (int i = 0; i < size; ++i)
        data[static_cast<std::size_t>(i)] = static_cast<char>((i * 7 + seed) % 251);
    return data;
}

} // namespace

// Writes payloads around the multiples of 127 and reads them back. 626 bytes make four full groups
// and one of 118, and an empty payload adds no group at all.
TEST(BinaryChunks, WriteSplitsThePayloadInto127ByteGroups)
{
    struct Case {
        int size;
        std::vector<int> groups;
    };
    const Case cases[] = {
        {0, {}},         {1, {1}},          {126, {126}},         {127, {127}},
        {128, {127, 1}}, {254, {127, 127}}, {255, {127, 127, 1}}, {626, {127, 127, 127, 127, 118}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        Chain chain;
        chain.text(1001, "TARVEX");
        const std::vector<char> data = pattern(c.size, 3);
        EXPECT_EQ(xdataWriteBinary(chain.head(), c.size, data.data()), 5100);
        EXPECT_EQ(chain.binaryLengths(), c.groups);
        EXPECT_EQ(xdataBinarySize(chain.head(), "TARVEX"), c.size);
        // The extra byte is a sentinel: it must still be 'x' after the read, so the read writes no
        // more than the requested count.
        std::vector<char> back(static_cast<std::size_t>(c.size) + 1, 'x');
        EXPECT_EQ(xdataReadBinary(chain.head(), c.size, back.data(), "TARVEX", 0), 1);
        EXPECT_EQ(std::vector<char>(back.begin(), back.begin() + c.size), data);
        EXPECT_EQ(back.back(), 'x');
    }
}

TEST(BinaryChunks, ReadFollowsTheRecordedGroupLengths)
{
    struct Case {
        const char* name;
        std::vector<int> groups;
        int count;
        int strict;
        int expected;
    };
    // Groups before the last one needed must be full: {126, 127} holds 253 bytes, yet a read of
    // 200 fails. The last one needed may be longer than the rest of the count unless strict is
    // set: 126 out of 127 passes only without it.
    const Case cases[] = {
        {"whole single group", {127}, 127, 0, 1},
        {"one byte beyond the only group", {127}, 128, 0, 0},
        {"last group longer than needed", {127}, 126, 0, 1},
        {"strict refuses a longer last group", {127}, 126, 1, 0},
        {"strict accepts an exact last group", {127, 20}, 147, 1, 1},
        {"last group too short", {100}, 101, 0, 0},
        {"two full groups", {127, 127}, 254, 0, 1},
        {"second group too short", {127, 50}, 200, 0, 0},
        {"inner group below 127", {126, 127}, 200, 0, 0},
        {"nothing to read", {}, 0, 0, 1},
        {"no payload", {}, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Chain chain;
        chain.text(1001, "TARVEX");
        for (int length : c.groups)
            chain.binary(length, 'a');
        std::vector<char> buffer(400, 'z');
        EXPECT_EQ(xdataReadBinary(chain.head(), c.count, buffer.data(), "TARVEX", c.strict),
                  c.expected);
    }
}

// The first group is copied before the second is found too short: 73 bytes are still needed and it
// has 10. Those ten are not copied either, so a caller must check the result before using the
// buffer.
TEST(BinaryChunks, FailedReadFillsOnlyTheBytesBeforeTheFailingGroup)
{
    Chain chain;
    chain.text(1001, "TARVEX").binary(127, 'a').binary(10, 'b');
    std::vector<char> buffer(200, 'z');
    EXPECT_EQ(xdataReadBinary(chain.head(), 200, buffer.data(), "TARVEX", 0), 0);
    EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + 127), std::string(127, 'a'));
    EXPECT_EQ(std::string(buffer.begin() + 127, buffer.end()), std::string(73, 'z'));
}

TEST(BinaryChunks, ShorterWriteReusesGroupsAndKeepsTheLongerTail)
{
    // 1634 bytes = 12 groups of 127 and one of 110.
    Chain chain;
    chain.text(1001, "TARVEX");
    const std::vector<char> old = pattern(1634, 1);
    ASSERT_EQ(xdataWriteBinary(chain.head(), 1634, old.data()), 5100);
    ASSERT_EQ(chain.binaryLengths().size(), 13u);

    // 626 bytes end inside the fifth group, at 4 * 127 + 118. No group is shortened or removed, so
    // the recorded size stays 1634 and the writer has to know the length of its own payload.
    const std::vector<char> fresh = pattern(626, 99);
    EXPECT_EQ(xdataWriteBinary(chain.head(), 626, fresh.data()), 5100);
    std::vector<int> lengths(12, 127);
    lengths.push_back(110);
    EXPECT_EQ(chain.binaryLengths(), lengths);
    EXPECT_EQ(xdataBinarySize(chain.head(), "TARVEX"), 1634);

    std::vector<char> back(626);
    // Strict is off because the fifth group still records 127 bytes where only 118 are wanted.
    EXPECT_EQ(xdataReadBinary(chain.head(), 626, back.data(), "TARVEX", 0), 1);
    EXPECT_EQ(back, fresh);
    // The fifth group took 118 new bytes; its last nine are the old record's.
    std::vector<char> all(1634);
    EXPECT_EQ(xdataReadBinary(chain.head(), 1634, all.data(), "TARVEX", 0), 1);
    EXPECT_EQ(std::vector<char>(all.begin() + 626, all.end()),
              std::vector<char>(old.begin() + 626, old.end()));
}

// Groups of 0 and 40 bytes grow to 127 each before a new one is added for the remaining 300 - 254
// = 46.
TEST(BinaryChunks, LongerWriteGrowsShortGroupsAndAppendsNewOnes)
{
    Chain chain;
    chain.text(1001, "TARVEX").binary(0, 'a').binary(40, 'b');
    const std::vector<char> data = pattern(300, 5);
    EXPECT_EQ(xdataWriteBinary(chain.head(), 300, data.data()), 5100);
    EXPECT_EQ(chain.binaryLengths(), (std::vector<int>{127, 127, 46}));
    std::vector<char> back(300);
    EXPECT_EQ(xdataReadBinary(chain.head(), 300, back.data(), "TARVEX", 0), 1);
    EXPECT_EQ(back, data);
}

// The second group of 73 bytes has to go between the existing binary group and the text. Were it
// put behind the text or over it, the order of codes or the string would differ.
TEST(BinaryChunks, WriteLeavesAGroupThatIsNotBinaryBehindThePayload)
{
    Chain chain;
    chain.text(1001, "TARVEX").binary(127, 'a').text(1000, "Notiz");
    const std::vector<char> data = pattern(200, 2);
    EXPECT_EQ(xdataWriteBinary(chain.head(), 200, data.data()), 5100);
    EXPECT_EQ(chain.codes(), (std::vector<int>{1001, 1004, 1004, 1000}));
    EXPECT_STREQ(chain.head()->rbnext->rbnext->rbnext->resval.rstring, "Notiz");
    EXPECT_EQ(xdataBinarySize(chain.head(), "TARVEX"), 200);
}

TEST(BinaryChunks, WriteRefusesWhatItCannotStore)
{
    // The data really has 32768 bytes, so that size is refused for the limit and not for a short
    // buffer.
    const std::vector<char> data = pattern(32768, 0);
    EXPECT_EQ(xdataWriteBinary(nullptr, 10, data.data()), -5001);
    Chain chain;
    chain.text(1001, "TARVEX");
    EXPECT_EQ(xdataWriteBinary(chain.head(), 32768, data.data()), -5001);
    EXPECT_EQ(xdataWriteBinary(chain.head(), -1, data.data()), -5001);
    EXPECT_EQ(xdataWriteBinary(chain.head(), 10, nullptr), -5001);
    // None of the refused writes may have added a link.
    EXPECT_EQ(chain.codes(), std::vector<int>{1001});
    // The largest size accepted: 258 full groups hold 32766 bytes and one more group takes the
    // last byte.
    EXPECT_EQ(xdataWriteBinary(chain.head(), 32767, data.data()), 5100);
    EXPECT_EQ(xdataBinarySize(chain.head(), "TARVEX"), 32767);
}

TEST(BinaryChunks, PayloadIsFoundByApplicationNameInAnyCase)
{
    Chain chain;
    chain.text(1001, "TVX_GAS_BT")
        .binary(5, 'g')
        .text(1001, "TARVEX")
        .text(1000, "Kennung")
        .binary(3, 't')
        .text(1001, "TVX_TW_BT");
    struct Case {
        const char* name;
        int size;
    };
    // TVX_TW_BT is in the chain without a binary group and TVX_AW_BT is not there at all; both
    // count as size 0.
    for (const Case& c : {Case{"TARVEX", 3}, Case{"tarvex", 3}, Case{"tvx_gas_bt", 5},
                          Case{"TVX_TW_BT", 0}, Case{"TVX_AW_BT", 0}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(xdataBinarySize(chain.head(), c.name), c.size);
    }
    char three[3] = {};
    EXPECT_EQ(xdataReadBinary(chain.head(), 3, three, "tarvex", 0), 1);
    EXPECT_EQ(std::string(three, 3), "ttt");
    EXPECT_EQ(xdataBinarySize(nullptr, "TARVEX"), 0);
}

// The search must stop at the next 1001 link. Running on would find the ten bytes of TVX_GAS_BT
// and return another application's data.
TEST(BinaryChunks, ApplicationWithoutBinaryDoesNotReadTheNextApplicationsRecord)
{
    Chain chain;
    chain.text(1001, "TARVEX").text(1000, "ohne Daten").text(1001, "TVX_GAS_BT").binary(10, 'g');
    EXPECT_EQ(xdataBinarySize(chain.head(), "TARVEX"), 0);
    char buffer[10] = {};
    EXPECT_EQ(xdataReadBinary(chain.head(), 10, buffer, "TARVEX", 0), 0);
}

// The first group counts 127 of its 200 recorded bytes, so the size is 127 + 3 = 130.
TEST(BinaryChunks, RecordedLengthAbove127CountsAs127)
{
    Chain chain;
    chain.text(1001, "TARVEX").binary(200, 'a').binary(3, 'b');
    EXPECT_EQ(xdataBinarySize(chain.head(), "TARVEX"), 130);
}
