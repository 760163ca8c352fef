// Bulges that are no finite number in a file: each is read as a straight segment and named in
// the notes with its count, in every entity that carries bulges.
#include "platform/host/db/DrawingObjects.h"
#include "platform/host/db/Hatch.h"
#include "platform/host/db/LwPolyline.h"
#include "platform/host/db/Polyline2d.h"
#include "platform/host/dxf/DxfFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace host::dxf {
namespace {

// Builds small DXF texts around one entity with three vertices, reads them and compares the bulges
// that come back. The builders for the three entity kinds put the tried bulge on the first and
// third vertex and a sound 0.5 on the second, so the expected result has the same shape for each
// of them. bulgesRead hides how differently the kinds store their bulges. The tests pass the
// builders around as function pointers, which is why they share one signature.
std::string entities(const std::string& body)
{
    return "0\nSECTION\n2\nENTITIES\n" + body + "0\nENDSEC\n0\nEOF\n";
}

// The vertices are (0,0), (10,0) and (10,10). They all stand in one record, so two bad bulges give
// a single note with a count of 2.
std::string lwpolyline(const std::string& bulge)
{
    return "0\nLWPOLYLINE\n5\n40\n100\nAcDbEntity\n8\n0\n100\nAcDbPolyline\n90\n3\n70\n0\n"
           "10\n0\n20\n0\n42\n" +
           bulge + "\n10\n10\n20\n0\n42\n0.5\n10\n10\n20\n10\n42\n" + bulge + "\n";
}

// Here each vertex is a record of its own, with handles 42, 43 and 44. The bad bulges sit in 42
// and 44, so the reader meets them one at a time.
std::string polyline(const std::string& bulge)
{
    auto vertex = [](const char* handle, const char* x, const std::string& b) {
        return std::string("0\nVERTEX\n5\n") + handle +
               "\n100\nAcDbEntity\n8\n0\n100\nAcDbVertex\n100\nAcDb2dVertex\n10\n" + x +
               "\n20\n0\n30\n0\n42\n" + b + "\n";
    };
    return "0\nPOLYLINE\n5\n41\n100\nAcDbEntity\n8\n0\n100\nAcDb2dPolyline\n66\n1\n10\n0\n20\n0\n"
           "30\n0\n70\n0\n" +
           vertex("42", "0", bulge) + vertex("43", "10", "0.5") + vertex("44", "20", bulge) +
           "0\nSEQEND\n5\n45\n100\nAcDbEntity\n8\n0\n";
}

// The boundary is one polyline path: group 92 is 2, 72 is 1 to say that the vertices carry bulges,
// and 93 announces three vertices. If 72 were 0, the 42 groups would not belong to the path.
std::string hatch(const std::string& bulge)
{
    return "0\nHATCH\n5\n46\n100\nAcDbEntity\n8\n0\n100\nAcDbHatch\n10\n0\n20\n0\n30\n0\n"
           "210\n0\n220\n0\n230\n1\n2\nSOLID\n70\n1\n71\n0\n91\n1\n92\n2\n72\n1\n73\n1\n93\n3\n"
           "10\n0\n20\n0\n42\n" +
           bulge + "\n10\n10\n20\n0\n42\n0.5\n10\n10\n20\n10\n42\n" + bulge +
           "\n97\n0\n75\n0\n76\n1\n98\n0\n";
}

// The bulges of the one entity read, in vertex order.
std::vector<double> bulgesRead(const db::Database& database)
{
    const auto* ms = db::cast<db::BlockTableRecord>(database.modelSpaceId().object());
    std::vector<double> out;
    // An empty vector means that the drawing did not hold exactly one entity. It equals none of
    // the expected lists, so the comparison in the test fails rather than an index running past
    // the end.
    if (!ms || ms->entityIds().size() != 1)
        return out;
    const db::DbObject* e = ms->entityIds()[0].object();
    if (const auto* lw = db::cast<db::LwPolyline>(e)) {
        for (unsigned i = 0; i < lw->numVerts(); ++i)
            out.push_back(lw->getBulgeAt(i));
    } else if (const auto* p2 = db::cast<db::Polyline2d>(e)) {
        // The vertices of this kind are objects of their own, so the bulges are gathered through
        // their ids in the order of the list.
        for (db::ObjectId id : p2->vertexIds())
            if (const auto* v = db::cast<db::Vertex>(id.object()))
                out.push_back(v->bulge());
    } else if (const auto* h = db::cast<db::Hatch>(e)) {
        if (h->loops().size() == 1)
            out = h->loops()[0].bulges;
    }
    return out;
}

TEST(NonFiniteBulge, IsReadAsAStraightSegmentAndNamed)
{
    struct Kind {
        const char* name;
        std::string (*file)(const std::string&);
        // Where the count of a polyline's vertices is spread over its records, each is named.
        const char* note;
    };
    const Kind kinds[] = {
        {"LWPOLYLINE", lwpolyline, "LWPOLYLINE has 2 bulges that are no finite number"},
        {"POLYLINE", polyline, "VERTEX has 1 bulge that is no finite number"},
        {"HATCH", hatch, "HATCH has 2 bulges that are no finite number"},
    };
    for (const Kind& kind : kinds)
        for (const char* bulge : {"nan", "inf", "-inf", "NaN"}) {
            SCOPED_TRACE(std::string(kind.name) + " bulge " + bulge);
            std::vector<std::string> warnings;
            auto read = readDxfString(entities(kind.file(bulge)), &warnings);
            ASSERT_TRUE(read) << read.error().message;
            const std::vector<double> bulges = bulgesRead(**read);
            // The 0.5 in the middle shows that a bad bulge neither shifts nor resets its sound
            // neighbour. Exact comparison works because 0 and 0.5 have exact binary values.
            EXPECT_EQ(bulges, (std::vector<double>{0.0, 0.5, 0.0}));
            size_t named = 0;
            for (const std::string& w : warnings)
                named += w.find(kind.note) != std::string::npos;
            // For POLYLINE the vertices 42 and 44 each bring a note with a count of 1, which makes
            // two. The other kinds bring one note that counts both bulges.
            EXPECT_EQ(named, std::string(kind.name) == "POLYLINE" ? 2u : 1u)
                << (warnings.empty() ? "no warning" : warnings.front());
            // Saved and read again: the repaired drawing reads without a note.
            std::vector<std::string> again;
            auto reread = readDxfString(writeDxfString(**read), &again);
            ASSERT_TRUE(reread);
            EXPECT_EQ(bulgesRead(**reread), bulges);
            for (const std::string& w : again)
                EXPECT_EQ(w.find("no finite number"), std::string::npos) << w;
        }
}

TEST(NonFiniteBulge, FiniteBulgesAreReadWithoutANote)
{
    for (auto file : {lwpolyline, polyline, hatch}) {
        std::vector<std::string> warnings;
        auto read = readDxfString(entities(file("-0.25")), &warnings);
        ASSERT_TRUE(read) << read.error().message;
        // Both -0.25 and 0.5 are exact in binary, so the values read from text can be compared
        // without a tolerance.
        EXPECT_EQ(bulgesRead(**read), (std::vector<double>{-0.25, 0.5, -0.25}));
        // The search is for the bare word "bulge", so a note about bulges in other wording fails
        // the test as well.
        for (const std::string& w : warnings)
            EXPECT_EQ(w.find("bulge"), std::string::npos) << w;
    }
}

} // namespace
} // namespace host::dxf
