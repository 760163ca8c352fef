// Fields that are no finite number in a file, over every kind of entity the reader builds: a
// point, size or scale leaves the entity out, an angle is read as 0; either is named with its
// count, and the same file with a finite value reads without a note.
#include "platform/host/db/DrawingObjects.h"
#include "platform/host/db/Polyline2d.h"
#include "platform/host/dxf/DxfFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace host::dxf {
namespace nonfinitefield {

std::string entities(const std::string& body)
{
    return "0\nSECTION\n2\nENTITIES\n" + body + "0\nENDSEC\n0\nEOF\n";
}

// `@` stands for the value tried.
std::string with(std::string text, const std::string& value)
{
    for (size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at))
        text.replace(at, 1, value);
    return text;
}

const db::BlockTableRecord& modelSpace(const db::Database& database)
{
    return *db::cast<db::BlockTableRecord>(database.modelSpaceId().object());
}

enum class Outcome { LeftOut, AngleZero, VertexLeftOut, AttributeLeftOut };

struct Case {
    const char* what;
    const char* file;
    Outcome outcome;
    const char* note; // what the note names
};

const Case kCases[] = {
    {"LINE start", "0\nLINE\n8\n0\n10\n@\n20\n0\n30\n0\n11\n1\n21\n1\n31\n0\n", Outcome::LeftOut,
     "LINE has 1 value"},
    {"LINE end z", "0\nLINE\n8\n0\n10\n0\n20\n0\n30\n0\n11\n1\n21\n1\n31\n@\n", Outcome::LeftOut,
     "LINE has 1 value"},
    {"LINE thickness", "0\nLINE\n8\n0\n39\n@\n10\n0\n20\n0\n11\n1\n21\n1\n", Outcome::LeftOut,
     "LINE has 1 value"},
    {"CIRCLE radius", "0\nCIRCLE\n8\n0\n10\n0\n20\n0\n40\n@\n", Outcome::LeftOut,
     "CIRCLE has 1 value"},
    {"CIRCLE normal", "0\nCIRCLE\n8\n0\n10\n0\n20\n0\n40\n1\n210\n0\n220\n@\n230\n1\n",
     Outcome::LeftOut, "CIRCLE has 1 value"},
    {"ARC radius", "0\nARC\n8\n0\n10\n0\n20\n0\n40\n@\n50\n0\n51\n90\n", Outcome::LeftOut,
     "ARC has 1 value"},
    {"ARC start angle", "0\nARC\n8\n0\n10\n0\n20\n0\n40\n1\n50\n@\n51\n90\n", Outcome::AngleZero,
     "ARC has 1 angle"},
    {"ARC both angles", "0\nARC\n8\n0\n10\n0\n20\n0\n40\n1\n50\n@\n51\n@\n", Outcome::AngleZero,
     "ARC has 2 angles"},
    {"POINT", "0\nPOINT\n8\n0\n10\n0\n20\n@\n30\n0\n", Outcome::LeftOut, "POINT has 1 value"},
    {"SOLID corner", "0\nSOLID\n8\n0\n10\n0\n20\n0\n11\n1\n21\n0\n12\n0\n22\n@\n13\n1\n23\n1\n",
     Outcome::LeftOut, "SOLID has 1 value"},
    {"TRACE corner", "0\nTRACE\n8\n0\n10\n@\n20\n0\n11\n1\n21\n0\n12\n0\n22\n1\n13\n1\n23\n1\n",
     Outcome::LeftOut, "TRACE has 1 value"},
    {"3DFACE corner",
     "0\n3DFACE\n8\n0\n10\n0\n20\n0\n30\n0\n11\n1\n21\n0\n31\n0\n12\n1\n22\n1\n32\n0\n13\n0\n23\n1"
     "\n33\n@\n",
     Outcome::LeftOut, "3DFACE has 1 value"},
    {"ELLIPSE ratio", "0\nELLIPSE\n8\n0\n10\n0\n20\n0\n11\n2\n21\n0\n40\n@\n41\n0\n42\n6\n",
     Outcome::LeftOut, "ELLIPSE has 1 value"},
    {"ELLIPSE axis", "0\nELLIPSE\n8\n0\n10\n0\n20\n0\n11\n@\n21\n0\n40\n0.5\n41\n0\n42\n6\n",
     Outcome::LeftOut, "ELLIPSE has 1 value"},
    {"TEXT height", "0\nTEXT\n8\n0\n10\n0\n20\n0\n40\n@\n1\nA\n", Outcome::LeftOut,
     "TEXT has 1 value"},
    {"TEXT width factor", "0\nTEXT\n8\n0\n10\n0\n20\n0\n40\n1\n41\n@\n1\nA\n", Outcome::LeftOut,
     "TEXT has 1 value"},
    {"TEXT rotation", "0\nTEXT\n8\n0\n10\n0\n20\n0\n40\n1\n50\n@\n1\nA\n", Outcome::AngleZero,
     "TEXT has 1 angle"},
    {"TEXT oblique", "0\nTEXT\n8\n0\n10\n0\n20\n0\n40\n1\n51\n@\n1\nA\n", Outcome::AngleZero,
     "TEXT has 1 angle"},
    {"ATTDEF height", "0\nATTDEF\n8\n0\n10\n0\n20\n0\n40\n@\n1\nA\n3\nP\n2\nT\n70\n0\n",
     Outcome::LeftOut, "ATTDEF has 1 value"},
    {"MTEXT height", "0\nMTEXT\n8\n0\n10\n0\n20\n0\n40\n@\n1\nA\n", Outcome::LeftOut,
     "MTEXT has 1 value"},
    {"MTEXT rotation", "0\nMTEXT\n8\n0\n10\n0\n20\n0\n40\n1\n50\n@\n1\nA\n", Outcome::AngleZero,
     "MTEXT has 1 angle"},
    {"INSERT point", "0\nINSERT\n8\n0\n2\nB\n10\n@\n20\n0\n", Outcome::LeftOut,
     "INSERT has 1 value"},
    {"INSERT scale", "0\nINSERT\n8\n0\n2\nB\n10\n0\n20\n0\n41\n@\n", Outcome::LeftOut,
     "INSERT has 1 value"},
    {"INSERT rotation", "0\nINSERT\n8\n0\n2\nB\n10\n0\n20\n0\n50\n@\n", Outcome::AngleZero,
     "INSERT has 1 angle"},
    {"ATTRIB height",
     "0\nINSERT\n8\n0\n66\n1\n2\nB\n10\n0\n20\n0\n0\nATTRIB\n8\n0\n10\n0\n20\n0\n40\n@\n1\nA\n2\nT"
     "\n70\n0\n0\nSEQEND\n8\n0\n",
     Outcome::AttributeLeftOut, "ATTRIB has 1 value"},
    {"LWPOLYLINE vertex", "0\nLWPOLYLINE\n8\n0\n90\n2\n70\n0\n10\n0\n20\n0\n10\n@\n20\n1\n",
     Outcome::LeftOut, "LWPOLYLINE has 1 value"},
    {"LWPOLYLINE width", "0\nLWPOLYLINE\n8\n0\n90\n2\n70\n0\n10\n0\n20\n0\n40\n@\n10\n1\n20\n1\n",
     Outcome::LeftOut, "LWPOLYLINE has 1 value"},
    {"LWPOLYLINE elevation",
     "0\nLWPOLYLINE\n8\n0\n90\n2\n70\n0\n38\n@\n10\n0\n20\n0\n10\n1\n20\n1\n", Outcome::LeftOut,
     "LWPOLYLINE has 1 value"},
    {"POLYLINE elevation",
     "0\nPOLYLINE\n8\n0\n66\n1\n10\n0\n20\n0\n30\n@"
     "\n70\n0\n0\nVERTEX\n8\n0\n10\n0\n20\n0\n0\nVERTEX"
     "\n8\n0\n10\n1\n20\n1\n0\nSEQEND\n8\n0\n",
     Outcome::LeftOut, "POLYLINE has 1 value"},
    {"POLYLINE vertex",
     "0\nPOLYLINE\n8\n0\n66\n1\n10\n0\n20\n0\n30\n0\n70\n0\n0\nVERTEX\n8\n0\n10\n0\n20\n0\n0\nVERTE"
     "X"
     "\n8\n0\n10\n@\n20\n1\n0\nVERTEX\n8\n0\n10\n2\n20\n1\n0\nSEQEND\n8\n0\n",
     Outcome::VertexLeftOut, "VERTEX has 1 value"},
    {"3D POLYLINE vertex",
     "0\nPOLYLINE\n8\n0\n66\n1\n10\n0\n20\n0\n30\n0\n70\n8\n0\nVERTEX\n8\n0\n10\n0\n20\n0\n30\n@"
     "\n70"
     "\n32\n0\nVERTEX\n8\n0\n10\n1\n20\n1\n30\n0\n70\n32\n0\nVERTEX\n8\n0\n10\n2\n20\n1\n30\n0\n70"
     "\n32"
     "\n0\nSEQEND\n8\n0\n",
     Outcome::VertexLeftOut, "VERTEX has 1 value"},
    {"HATCH vertex",
     "0\nHATCH\n8\n0\n10\n0\n20\n0\n30\n0\n210\n0\n220\n0\n230\n1\n2\nSOLID\n70\n1\n71\n0\n91\n1\n9"
     "2"
     "\n2\n72\n0\n73\n1\n93\n3\n10\n0\n20\n0\n10\n@"
     "\n20\n0\n10\n1\n20\n1\n97\n0\n75\n0\n76\n1\n98\n0\n",
     Outcome::LeftOut, "HATCH has 1 value"},
    {"HATCH arc edge",
     "0\nHATCH\n8\n0\n10\n0\n20\n0\n30\n0\n210\n0\n220\n0\n230\n1\n2\nSOLID\n70\n1\n71\n0\n91\n1\n9"
     "2"
     "\n0\n93\n1\n72\n2\n10\n0\n20\n0\n40\n@\n50\n0\n51\n360\n73\n1\n97\n0\n75\n0\n76\n1\n98\n0\n",
     Outcome::LeftOut, "HATCH has 1 value"},
    {"HATCH pattern scale",
     "0\nHATCH\n8\n0\n10\n0\n20\n0\n30\n0\n210\n0\n220\n0\n230\n1\n2\nANSI31\n70\n0\n71\n0\n91\n1\n"
     "92"
     "\n2\n72\n0\n73\n1\n93\n3\n10\n0\n20\n0\n10\n1\n20\n0\n10\n1\n20\n1\n97\n0\n75\n0\n76\n1\n52\n"
     "0"
     "\n41\n@\n77\n0\n78\n1\n53\n45\n43\n0\n44\n0\n45\n-0.1\n46\n0.1\n79\n0\n98\n0\n",
     Outcome::LeftOut, "HATCH has 1 value"},
    {"HATCH pattern line",
     "0\nHATCH\n8\n0\n10\n0\n20\n0\n30\n0\n210\n0\n220\n0\n230\n1\n2\nANSI31\n70\n0\n71\n0\n91\n1\n"
     "92"
     "\n2\n72\n0\n73\n1\n93\n3\n10\n0\n20\n0\n10\n1\n20\n0\n10\n1\n20\n1\n97\n0\n75\n0\n76\n1\n52\n"
     "0"
     "\n41\n1\n77\n0\n78\n1\n53\n45\n43\n0\n44\n0\n45\n-0.1\n46\n@\n79\n0\n98\n0\n",
     Outcome::LeftOut, "HATCH has 1 value"},
    {"HATCH pattern angle",
     "0\nHATCH\n8\n0\n10\n0\n20\n0\n30\n0\n210\n0\n220\n0\n230\n1\n2\nANSI31\n70\n0\n71\n0\n91\n1\n"
     "92"
     "\n2\n72\n0\n73\n1\n93\n3\n10\n0\n20\n0\n10\n1\n20\n0\n10\n1\n20\n1\n97\n0\n75\n0\n76\n1\n52\n"
     "@"
     "\n41\n1\n77\n0\n78\n1\n53\n45\n43\n0\n44\n0\n45\n-0.1\n46\n0.1\n79\n0\n98\n0\n",
     Outcome::AngleZero, "HATCH has 1 angle"},
    {"HATCH seed",
     "0\nHATCH\n8\n0\n10\n0\n20\n0\n30\n0\n210\n0\n220\n0\n230\n1\n2\nSOLID\n70\n1\n71\n0\n91\n1\n9"
     "2"
     "\n2\n72\n0\n73\n1\n93\n3\n10\n0\n20\n0\n10\n1\n20\n0\n10\n1\n20\n1\n97\n0\n75\n0\n76\n1\n98\n"
     "1"
     "\n10\n0.5\n20\n@\n",
     Outcome::LeftOut, "HATCH has 1 value"},
    {"HATCH elevation",
     "0\nHATCH\n8\n0\n10\n0\n20\n0\n30\n@"
     "\n210\n0\n220\n0\n230\n1\n2\nSOLID\n70\n1\n71\n0\n91\n1\n92"
     "\n2\n72\n0\n73\n1\n93\n3\n10\n0\n20\n0\n10\n1\n20\n0\n10\n1\n20\n1\n97\n0\n75\n0\n76\n1\n98\n"
     "0\n",
     Outcome::LeftOut, "HATCH has 1 value"},
};

size_t vertexCount(const db::Entity* e)
{
    const auto* p = db::cast<db::Polyline2d>(e);
    if (p)
        return p->vertexIds().size();
    const auto* p3 = db::cast<db::Polyline3d>(e);
    return p3 ? p3->vertexIds().size() : 0;
}

size_t attributeCount(const db::Entity* e)
{
    const auto* insert = db::cast<db::BlockReference>(e);
    return insert ? insert->attributeIds().size() : 0;
}

TEST(NonFiniteField, EveryKindLeavesOutOrRepairsAndNames)
{
    for (const Case& c : kCases)
        for (const char* value : {"nan", "inf", "-inf", "-nan"}) {
            SCOPED_TRACE(std::string(c.what) + " = " + value);
            std::vector<std::string> warnings;
            auto read = readDxfString(entities(with(c.file, value)), &warnings);
            ASSERT_TRUE(read) << read.error().message;
            const std::vector<db::ObjectId>& ids = modelSpace(**read).entityIds();
            const db::Entity* e = ids.empty() ? nullptr : db::cast<db::Entity>(ids[0].object());
            switch (c.outcome) {
            case Outcome::LeftOut:
                EXPECT_TRUE(ids.empty());
                break;
            case Outcome::AngleZero:
                ASSERT_EQ(ids.size(), 1u);
                EXPECT_EQ(db::cast<db::ProxyEntity>(e), nullptr);
                break;
            case Outcome::VertexLeftOut:
                ASSERT_EQ(ids.size(), 1u);
                EXPECT_EQ(vertexCount(e), 2u);
                break;
            case Outcome::AttributeLeftOut:
                ASSERT_EQ(ids.size(), 1u);
                EXPECT_EQ(attributeCount(e), 0u);
                break;
            }
            size_t named = 0;
            for (const std::string& w : warnings)
                named += w.find(c.note) != std::string::npos &&
                         w.find("no finite number") != std::string::npos;
            EXPECT_EQ(named, 1u) << (warnings.empty() ? "no warning" : warnings.front());
            // What was read saves and reads again without a note and without anything lost.
            std::vector<std::string> again;
            auto reread = readDxfString(writeDxfString(**read), &again);
            ASSERT_TRUE(reread);
            EXPECT_EQ(modelSpace(**reread).entityIds().size(), ids.size());
            for (const std::string& w : again)
                EXPECT_EQ(w.find("no finite number"), std::string::npos) << w;
        }
}

TEST(NonFiniteField, FiniteValuesAndHugeOnesAreKeptWithoutANote)
{
    for (const Case& c : kCases)
        for (const char* value : {"0.75", "1e300", "-1e300"}) {
            SCOPED_TRACE(std::string(c.what) + " = " + value);
            std::vector<std::string> warnings;
            auto read = readDxfString(entities(with(c.file, value)), &warnings);
            ASSERT_TRUE(read) << read.error().message;
            const std::vector<db::ObjectId>& ids = modelSpace(**read).entityIds();
            ASSERT_EQ(ids.size(), 1u);
            const db::Entity* e = db::cast<db::Entity>(ids[0].object());
            // A negative radius meets a bound of its own (the hatch is kept as written).
            if (std::string(value) != "-1e300") {
                EXPECT_EQ(db::cast<db::ProxyEntity>(e), nullptr);
            }
            if (c.outcome == Outcome::VertexLeftOut) {
                EXPECT_EQ(vertexCount(e), 3u);
            }
            if (c.outcome == Outcome::AttributeLeftOut) {
                EXPECT_EQ(attributeCount(e), 1u);
            }
            for (const std::string& w : warnings)
                EXPECT_EQ(w.find("no finite number"), std::string::npos) << w;
        }
}

TEST(NonFiniteField, AnAngleIsReadAsZero)
{
    std::vector<std::string> warnings;
    auto read = readDxfString(
        entities("0\nARC\n8\n0\n10\n0\n20\n0\n40\n1\n50\nnan\n51\n90\n0\nTEXT\n8\n0\n10\n0\n20\n0"
                 "\n40\n1\n50\ninf\n1\nA\n"),
        &warnings);
    ASSERT_TRUE(read);
    const std::vector<db::ObjectId>& ids = modelSpace(**read).entityIds();
    ASSERT_EQ(ids.size(), 2u);
    const auto* arc = db::cast<db::Arc>(ids[0].object());
    const auto* text = db::cast<db::Text>(ids[1].object());
    ASSERT_TRUE(arc && text);
    EXPECT_EQ(arc->startAngle(), 0.0);
    EXPECT_NEAR(arc->endAngle(), 1.5707963267948966, 1e-15);
    EXPECT_EQ(text->rotation(), 0.0);
}

TEST(NonFiniteField, ALinetypeScaleIsReadAsOne)
{
    std::vector<std::string> warnings;
    auto read =
        readDxfString(entities("0\nLINE\n8\n0\n48\nnan\n10\n0\n20\n0\n11\n1\n21\n1\n"), &warnings);
    ASSERT_TRUE(read);
    const std::vector<db::ObjectId>& ids = modelSpace(**read).entityIds();
    ASSERT_EQ(ids.size(), 1u);
    EXPECT_EQ(db::cast<db::Entity>(ids[0].object())->linetypeScale(), 1.0);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("LINE has a linetype scale that is no finite number; 1 is used"),
              std::string::npos)
        << warnings[0];
}

} // namespace nonfinitefield
} // namespace host::dxf
