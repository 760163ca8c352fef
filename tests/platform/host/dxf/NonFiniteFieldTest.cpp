// Fields that are no finite number in a file, over every kind of entity the reader builds: a
// point, size or scale leaves the entity out, an angle is read as 0; either is named with its
// count, and the same file with a finite value reads without a note.
#include "platform/host/db/DrawingObjects.h"
#include "platform/host/db/Polyline2d.h"
#include "platform/host/dxf/DxfFile.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace host::dxf {
namespace nonfinitefield {

// Puts values that are not finite into DXF text and checks what the reader keeps, what it drops
// and what its notes say. Most of the work is driven by the table kCases: with() fills a row's
// template, entities() wraps it in a section, and the row's Outcome selects the checks on model
// space. The same table is run with finite values to show that the rows are sound apart from the
// value tried. The later tests cover what the table cannot express, such as exact values, vertex
// order and the renumbering of faces. Several of them write the result and read it again to show
// that the repair lasts.
std::string entities(const std::string& body)
{
    return "0\nSECTION\n2\nENTITIES\n" + body + "0\nENDSEC\n0\nEOF\n";
}

// `@` stands for the value tried.
std::string with(std::string text, const std::string& value)
{
    // The search resumes at the place just replaced, not behind it, so the value must not contain
    // `@` itself or the loop would not end.
    for (size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at))
        text.replace(at, 1, value);
    return text;
}

// The reference points into the database, so the database has to outlive it. The cast result is
// used unchecked, which makes a readable model space a precondition.
const db::BlockTableRecord& modelSpace(const db::Database& database)
{
    return *db::cast<db::BlockTableRecord>(database.modelSpaceId().object());
}

// The outcomes differ in how much is lost: the whole entity, only the angle's value, one vertex of
// three, or the attribute while its INSERT stays.
enum class Outcome { LeftOut, AngleZero, VertexLeftOut, AttributeLeftOut };

// The template may hold `@` more than once: "ARC both angles" has it in groups 50 and 51, and its
// note must then speak of 2 angles. The note is matched as a part of the warning, so it need not
// be the full text.
struct Case {
    const char* what;
    const char* file;
    Outcome outcome;
    const char* note; // what the note names
};

// Rows marked VertexLeftOut have three vertices with one spoilt, because the tests expect exactly
// 2 left, or 3 when the value is finite. A new row of that kind must keep to this. "LWPOLYLINE
// only vertex" is LeftOut instead, since nothing remains once its single vertex goes. The
// templates are sequences of group code and value lines, so a missing newline would shift all that
// follows.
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
    {"LWPOLYLINE vertex",
     "0\nLWPOLYLINE\n8\n0\n90\n3\n70\n0\n10\n0\n20\n0\n10\n@\n20\n1\n10\n2\n20\n1\n",
     Outcome::VertexLeftOut,
     "LWPOLYLINE has 1 vertex with a value that is no finite number (vertex 2)"},
    {"LWPOLYLINE width",
     "0\nLWPOLYLINE\n8\n0\n90\n3\n70\n0\n10\n0\n20\n0\n40\n@\n10\n1\n20\n1\n10\n2\n20\n1\n",
     Outcome::VertexLeftOut,
     "LWPOLYLINE has 1 vertex with a value that is no finite number (vertex 1)"},
    {"LWPOLYLINE only vertex", "0\nLWPOLYLINE\n8\n0\n90\n1\n70\n0\n10\n@\n20\n1\n",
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

// A lightweight polyline keeps its vertices in itself and is asked for their number, while the 2D
// and 3D polylines list vertex objects by id. Another kind of entity gives 0, which fails the
// tests' checks for 2 or 3.
size_t vertexCount(const db::Entity* e)
{
    if (const auto* lw = db::cast<db::LwPolyline>(e))
        return lw->numVerts();
    const auto* p = db::cast<db::Polyline2d>(e);
    if (p)
        return p->vertexIds().size();
    const auto* p3 = db::cast<db::Polyline3d>(e);
    return p3 ? p3->vertexIds().size() : 0;
}

// An entity that is no block reference gives 0, just like an INSERT without attributes. The run
// with finite values expects 1, which shows that the attribute in the template can be read at all.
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
            // For the row "LINE start" and the value "nan", the groups 10 and `@` become 10 and
            // nan. The reading as a whole must still succeed, because a bad field costs at most
            // its entity.
            auto read = readDxfString(entities(with(c.file, value)), &warnings);
            ASSERT_TRUE(read) << read.error().message;
            const std::vector<db::ObjectId>& ids = modelSpace(**read).entityIds();
            // The list is empty for rows that are left out, so the first id is fetched only if
            // there is one. The cases that use the entity assert the size first.
            const db::Entity* e = ids.empty() ? nullptr : db::cast<db::Entity>(ids[0].object());
            switch (c.outcome) {
            case Outcome::LeftOut:
                EXPECT_TRUE(ids.empty());
                break;
            case Outcome::AngleZero:
                ASSERT_EQ(ids.size(), 1u);
                // Keeping the entity is not enough: it must have been read as its own kind and not
                // be held as a proxy.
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
            // Both phrases must stand in the same warning, and each warning that has them adds 1
            // to the sum.
            size_t named = 0;
            for (const std::string& w : warnings)
                named += w.find(c.note) != std::string::npos &&
                         w.find("no finite number") != std::string::npos;
            // Exactly one note is wanted per bad entity, also where two fields are bad: "ARC both
            // angles" gives one note with a count of 2, not two notes.
            EXPECT_EQ(named, 1u) << (warnings.empty() ? "no warning" : warnings.front());
            // What was read saves and reads again without a note and without anything lost.
            std::vector<std::string> again;
            auto reread = readDxfString(writeDxfString(**read), &again);
            ASSERT_TRUE(reread);
            // The count is compared with the first reading, so a left-out entity must stay away (0
            // and 0) and a repaired one must come back (1 and 1).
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
            // Under finite values each row must yield its entity, including those that the other
            // test expects to be left out. This shows that the template itself is readable.
            ASSERT_EQ(ids.size(), 1u);
            const db::Entity* e = db::cast<db::Entity>(ids[0].object());
            // A negative radius meets a bound of its own (the hatch is kept as written).
            if (std::string(value) != "-1e300") {
                EXPECT_EQ(db::cast<db::ProxyEntity>(e), nullptr);
            }
            if (c.outcome == Outcome::VertexLeftOut) {
                // All three vertices are back, which confirms that the 2 in the other test comes
                // from the spoilt value alone.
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
    // The two entities carry different bad values, nan in the arc's start angle and inf in the
    // text's rotation, and both must come back as 0.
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
    // The sound angle beside the bad one is kept. The file gives 90 degrees and the arc answers in
    // radians, so pi/2 is expected, with a tolerance for the conversion.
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
    // A scale of 1 is neutral, so the line can be kept. This differs from a bad thickness or
    // coordinate, for which the table expects the LINE to be left out.
    EXPECT_EQ(db::cast<db::Entity>(ids[0].object())->linetypeScale(), 1.0);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("LINE has a linetype scale that is no finite number; 1 is used"),
              std::string::npos)
        << warnings[0];
}

// A polyline of 1000 vertices whose 500th x is no finite number: that vertex alone is left out
// and named, the 999 others keep their order and places, and the polyline saves and reads again
// with them.
TEST(NonFiniteField, OneBadVertexOfALongPolylineIsLeftOutAlone)
{
    std::string body = "0\nLWPOLYLINE\n8\n0\n90\n1000\n70\n0\n";
    // Vertex i lies at x = 10 * i with y = i % 2, so each position tells which vertex it is. This
    // lets the checks below see a shift in the order.
    for (int i = 1; i <= 1000; ++i)
        body += "10\n" + (i == 500 ? std::string("nan") : std::to_string(i * 10)) + "\n20\n" +
                std::to_string(i % 2) + "\n";
    std::vector<std::string> warnings;
    auto read = readDxfString(entities(body), &warnings);
    ASSERT_TRUE(read) << read.error().message;
    const std::vector<db::ObjectId>& ids = modelSpace(**read).entityIds();
    ASSERT_EQ(ids.size(), 1u);
    const auto* polyline = db::cast<db::LwPolyline>(ids[0].object());
    ASSERT_TRUE(polyline);
    // This is an assertion that stops the test, because the indices up to 998 used next are valid
    // only with 999 vertices.
    ASSERT_EQ(polyline->numVerts(), 999u);
    // Index 498 is the 499th vertex, (4990, 1). The 500th is gone, so index 499 already holds the
    // 501st, (5010, 1), and the last index 998 holds the 1000th, (10000, 0).
    EXPECT_EQ(polyline->getPoint2dAt(498), geom::Point2d(4990, 1));
    EXPECT_EQ(polyline->getPoint2dAt(499), geom::Point2d(5010, 1));
    EXPECT_EQ(polyline->getPoint2dAt(998), geom::Point2d(10000, 0));
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("LWPOLYLINE has 1 vertex with a value that is no finite number "
                               "(vertex 500); it is left out, the other vertices are kept"),
              std::string::npos)
        << warnings[0];
    std::vector<std::string> again;
    auto reread = readDxfString(writeDxfString(**read), &again);
    ASSERT_TRUE(reread);
    EXPECT_TRUE(again.empty());
    EXPECT_EQ(db::cast<db::LwPolyline>(modelSpace(**reread).entityIds()[0].object())->numVerts(),
              999u);

    // Many bad vertices are named by the first five and a count.
    std::string many = "0\nLWPOLYLINE\n8\n0\n90\n9\n70\n0\n";
    // The x is inf where i % 4 is 1, thus for 1, 5 and 9, and the width is nan for 2 and 3. That
    // makes five bad vertices and leaves 4, 6, 7 and 8, which is the count of 4 checked below. A
    // vertex counts as bad through its width as well as its position.
    for (int i = 1; i <= 9; ++i)
        many += "10\n" + (i % 4 == 1 ? std::string("inf") : std::to_string(i)) + "\n20\n0\n40\n" +
                (i == 2 || i == 3 ? std::string("nan") : std::string("0")) + "\n";
    warnings.clear();
    // The new result replaces the first drawing, so ids and polyline from above must not be used
    // after this point. The warnings were emptied first so that the count of 1 covers this reading
    // alone.
    read = readDxfString(entities(many), &warnings);
    ASSERT_TRUE(read);
    ASSERT_EQ(db::cast<db::LwPolyline>(modelSpace(**read).entityIds()[0].object())->numVerts(), 4u);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("5 vertices with values that are no finite number (vertices 1, 2, "
                               "3, 5, 9); they are left out"),
              std::string::npos)
        << warnings[0];
}

// A polyface mesh's vertex and face records: `@` stands for vertex B's x.
std::string polyfaceABCandCDA(const std::string& bx, const std::string& lastFace = "")
{
    // The flag 192 is 128 + 64, which marks a position of the mesh. The face records below carry
    // 128 alone, and this is how the two sorts of VERTEX are told apart.
    auto vertex = [](const std::string& x, const std::string& y) {
        return "0\nVERTEX\n8\n0\n100\nAcDbVertex\n100\nAcDbPolyFaceMeshVertex\n10\n" + x +
               "\n20\n" + y + "\n30\n0\n70\n192\n";
    };
    // The corners are vertex numbers counted from 1 in the order of the vertex records. A negative
    // number hides the edge that starts at that corner, so the sign is not part of the number.
    auto face = [](int a, int b, int c) {
        return "0\nVERTEX\n8\n0\n100\nAcDbFaceRecord\n10\n0\n20\n0\n30\n0\n70\n128\n71\n" +
               std::to_string(a) + "\n72\n" + std::to_string(b) + "\n73\n" + std::to_string(c) +
               "\n";
    };
    // The header announces 4 vertices and 2 faces. A record passed as lastFace comes on top of
    // that without changing the announced number.
    return "0\nPOLYLINE\n8\n0\n100\nAcDbPolyFaceMesh\n66\n1\n10\n0\n20\n0\n30\n0\n70\n64\n71\n4"
           "\n72\n2\n" +
           vertex("0", "0") + vertex(bx, "0") + vertex("10", "10") + vertex("0", "10") +
           face(1, 2, 3) + face(3, 4, -1) + lastFace + "0\nSEQEND\n8\n0\n";
}

// Faces A-B-C and C-D-A with B's x no finite number: B goes, and the face that uses it with it;
// C-D-A remains, its vertices renumbered to those kept (A 1, C 2, D 3), its hidden edge hidden.
TEST(NonFiniteField, APolyfaceVertexGoesWithTheFacesThatUseItTheRestRenumbered)
{
    std::vector<std::string> warnings;
    auto read = readDxfString(entities(polyfaceABCandCDA("nan")), &warnings);
    ASSERT_TRUE(read) << read.error().message;
    const std::vector<db::ObjectId>& ids = modelSpace(**read).entityIds();
    ASSERT_EQ(ids.size(), 1u);
    const auto* mesh = db::cast<db::PolyFaceMesh>(ids[0].object());
    ASSERT_TRUE(mesh);
    // A, C and D keep their order, with the gap left by B closed up. The positions show that the
    // right vertex went, which a count of 3 would not.
    EXPECT_EQ(mesh->vertexPositions(),
              (std::vector<geom::Point3d>{{0, 0, 0}, {10, 10, 0}, {0, 10, 0}}));
    // The face {3, 4, -1} becomes {2, 3, -1}: C and D each move down by one, A stays 1, and the
    // minus sign is carried over. Left unrenumbered, the 4 would point past the three vertices.
    // The 0 in fourth place means that the face has no fourth corner.
    EXPECT_EQ(mesh->faces(), (std::vector<std::array<std::int16_t, 4>>{{2, 3, -1, 0}}));
    // Two notes are expected in this order: first the vertex that was bad, then the face that was
    // sound in itself but lost a corner. The second names the vertex by its number in the file, 2,
    // not by a number after renumbering.
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_NE(warnings[0].find("VERTEX has 1 value that is no finite number; it is left out"),
              std::string::npos)
        << warnings[0];
    EXPECT_NE(warnings[1].find("a face record uses vertex 2, which is left out; the face is left "
                               "out with it"),
              std::string::npos)
        << warnings[1];
    // Saved and read again: the same mesh, and another program's face list (counted from the
    // face records) holds nothing past its vertices.
    const std::string saved = writeDxfString(**read);
    auto reread = readDxfString(saved);
    ASSERT_TRUE(reread);
    const auto* again = db::cast<db::PolyFaceMesh>(modelSpace(**reread).entityIds()[0].object());
    ASSERT_TRUE(again);
    // The faces are compared with those of the first reading, which shows that the new numbers
    // were written and are not renumbered a second time.
    EXPECT_EQ(again->faces(), mesh->faces());
    EXPECT_EQ(again->numVertices(), 3);

    // The same mesh with B sound keeps both faces as they were.
    warnings.clear();
    // This replaces the drawing that ids and mesh point into, so neither may be used from here on.
    read = readDxfString(entities(polyfaceABCandCDA("10")), &warnings);
    ASSERT_TRUE(read);
    EXPECT_TRUE(warnings.empty());
    EXPECT_EQ(db::cast<db::PolyFaceMesh>(modelSpace(**read).entityIds()[0].object())->faces(),
              (std::vector<std::array<std::int16_t, 4>>{{1, 2, 3, 0}, {3, 4, -1, 0}}));
}

// A face record naming a vertex the mesh lacks is left out and named; the others stay.
TEST(NonFiniteField, AFacePastTheMeshsVerticesIsLeftOut)
{
    std::vector<std::string> warnings;
    // The corners are 1, -7 and 3. Two of them exist, but one number past the four vertices is
    // enough to drop the face. The minus sign only hides an edge, so the reader must compare 7
    // with 4 and name vertex 7 in the note.
    const std::string beyond = "0\nVERTEX\n8\n0\n100\nAcDbFaceRecord\n10\n0\n20\n0\n30\n0\n70\n128"
                               "\n71\n1\n72\n-7\n73\n3\n";
    auto read = readDxfString(entities(polyfaceABCandCDA("10", beyond)), &warnings);
    ASSERT_TRUE(read);
    const auto* mesh = db::cast<db::PolyFaceMesh>(modelSpace(**read).entityIds()[0].object());
    ASSERT_TRUE(mesh);
    // The two faces of the base mesh remain, so a bad face record costs neither its neighbours nor
    // the mesh.
    EXPECT_EQ(mesh->faces().size(), 2u);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("a face record uses vertex 7 of a mesh of 4 vertices; the face is "
                               "left out"),
              std::string::npos)
        << warnings[0];
}

// An M x N mesh cannot lose a vertex and stay a grid: one vertex that is no finite number leaves
// the mesh out, named with the vertex; the entities around it are kept.
TEST(NonFiniteField, APolygonMeshWithABadVertexIsLeftOutAsAWhole)
{
    // The flag 64 marks a vertex of a polygon mesh. Only x varies, which is enough here because
    // the test looks at whether the mesh is kept and not at its shape.
    auto vertex = [](const std::string& x) {
        return "0\nVERTEX\n8\n0\n100\nAcDbVertex\n100\nAcDbPolygonMeshVertex\n10\n" + x +
               "\n20\n0\n30\n0\n70\n64\n";
    };
    const std::string line = "0\nLINE\n8\n0\n10\n0\n20\n0\n11\n1\n21\n1\n";
    // The value "5" is the control: the same text with a sound vertex must give the mesh, so its
    // absence under "nan" is due to that one value.
    for (const char* bad : {"nan", "5"}) {
        SCOPED_TRACE(bad);
        std::vector<std::string> warnings;
        // The flag 16 makes the POLYLINE a mesh, and 71 and 72 give it 2 by 2, thus four vertices.
        // The tried value is the third, which is why the note must say vertex 3. The same line
        // stands before and after the mesh to show that reading goes on properly behind the
        // SEQEND.
        auto read = readDxfString(
            entities(line + "0\nPOLYLINE\n8\n0\n66\n1\n70\n16\n71\n2\n72\n2\n" + vertex("0") +
                     vertex("1") + vertex(bad) + vertex("3") + "0\nSEQEND\n8\n0\n" + line),
            &warnings);
        ASSERT_TRUE(read);
        const std::vector<db::ObjectId>& ids = modelSpace(**read).entityIds();
        if (std::string(bad) == "5") {
            // With a sound vertex the mesh stands at index 1, between the two lines.
            ASSERT_EQ(ids.size(), 3u);
            EXPECT_TRUE(db::cast<db::PolygonMesh>(ids[1].object()));
            EXPECT_TRUE(warnings.empty());
            continue;
        }
        // Two entities are left and both must be lines, so the mesh is gone as a whole and none of
        // its vertex records has turned into an entity of its own.
        ASSERT_EQ(ids.size(), 2u);
        EXPECT_TRUE(db::cast<db::Line>(ids[0].object()) && db::cast<db::Line>(ids[1].object()));
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_NE(warnings[0].find("POLYLINE (a polygon mesh) has 1 vertex with a value that is no "
                                   "finite number (vertex 3); its grid cannot do without a "
                                   "vertex, so the mesh is left out"),
                  std::string::npos)
            << warnings[0];
    }
}

} // namespace nonfinitefield
} // namespace host::dxf
