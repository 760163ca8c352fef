// Linetype definitions read from .lin text and loaded into a drawing.
#include "platform/host/db/LinFile.h"
#include "platform/host/db/DrawingObjects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>

using namespace host::db;

namespace {

// The tests below pick these four definitions by position (0 is ACAD_ISO02W100, 3 is ZIGZAG), so a
// new one belongs at the end and the expected count of 4 has to follow it.
const char* const kLin = R"(;;  Linetypes for tests
;;
*ACAD_ISO02W100,ISO dash __ __ __ __ __ __ __ __ __ __ __ __ __
A,12,-3
*MITTE,Mitte ____ _ ____ _ ____ _ ____
A,1.25,-.25,.25,-.25
*GAS_LINE,Gas line ----GAS----GAS----GAS----
A,.5,-.2,["GAS",STANDARD,S=.1,R=0.0,X=-0.1,Y=-.05],-.25
*ZIGZAG,Zig zag /\/\/\/\/\/\/\/\/\/\/\/\/\/\/
A,.0001,-.2,[ZIG,ltypeshp.shx,x=-.2,s=.2],-.4,[ZIG,ltypeshp.shx,r=180,x=.2,s=.2],-.2
)";

// The name is fixed, so a second call overwrites the file of the first. The stream is a temporary
// that dies at the end of its statement, which flushes and closes the file before the path is
// handed to a reader.
std::string writeTemp(const std::string& text)
{
    std::string path = std::string(::testing::TempDir()) + "tvx_linetypes.lin";
    std::ofstream(path) << text;
    return path;
}

} // namespace

TEST(LinFile, ParsesSimpleAndComplexDefinitions)
{
    tvx::Result<std::vector<LinetypeDefinition>> defs = parseLinText(kLin);
    ASSERT_TRUE(defs.ok()) << defs.error().message;
    // The two lines starting with ;; yield no definition.
    ASSERT_EQ(defs->size(), 4u);

    const LinetypeDefinition& iso = (*defs)[0];
    EXPECT_EQ(iso.name, "ACAD_ISO02W100");
    EXPECT_EQ(iso.description, "ISO dash __ __ __ __ __ __ __ __ __ __ __ __ __");
    ASSERT_EQ(iso.dashes.size(), 2u);
    EXPECT_DOUBLE_EQ(iso.dashes[0].length, 12.0);
    EXPECT_DOUBLE_EQ(iso.dashes[1].length, -3.0);

    // The letter A in front is the alignment and is not counted: A,1.25,-.25,.25,-.25 gives four
    // dashes.
    EXPECT_EQ((*defs)[1].dashes.size(), 4u);

    // The text element rides on the gap before it.
    const LinetypeDefinition& gas = (*defs)[2];
    // Three numbers stand outside the brackets (.5, -.2, -.25), hence three dashes; the bracketed
    // element adds none of its own.
    ASSERT_EQ(gas.dashes.size(), 3u);
    const LinetypeDash& text = gas.dashes[1];
    EXPECT_DOUBLE_EQ(text.length, -0.2);
    // A quoted string in the brackets gives 2; the unquoted shape name of ZIGZAG gives 4 further
    // down.
    EXPECT_EQ(text.complexType, 2);
    EXPECT_EQ(text.text, "GAS");
    EXPECT_EQ(text.styleName, "STANDARD");
    EXPECT_DOUBLE_EQ(text.scale, 0.1);
    EXPECT_DOUBLE_EQ(text.offsetX, -0.1);
    EXPECT_DOUBLE_EQ(text.offsetY, -0.05);

    // Index 2 is the -.4 gap, the one whose element carries r=180. Its keys are in lower case,
    // those of GAS_LINE in upper case, and both must be read.
    const LinetypeDash& shape = (*defs)[3].dashes[2];
    EXPECT_EQ(shape.complexType, 4);
    EXPECT_EQ(shape.text, "ZIG");
    EXPECT_EQ(shape.styleName, "ltypeshp.shx");
    EXPECT_NEAR(shape.rotation, M_PI, 1e-12);
}

TEST(LinFile, ReportsTheBadLine)
{
    struct Row {
        const char* name;
        const char* text;
        const char* line;
    };
    const Row rows[] = {
        {"header without pattern", "*A,a\n*B,b\nA,1,-1\n", "line 2"},
        {"header without pattern at the end", "*A,a\nA,1\n*B,b\n", "line 3"},
        {"bad number", "*A,a\nA,1,-x\n", "line 2"},
        {"unknown alignment", "*A,a\nB,1\n", "line 2"},
        {"element first", "*A,a\nA,[\"X\",STANDARD]\n", "line 2"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        tvx::Result<std::vector<LinetypeDefinition>> defs = parseLinText(r.text);
        ASSERT_FALSE(defs.ok());
        EXPECT_NE(defs.error().message.find(r.line), std::string::npos) << defs.error().message;
    }
}

TEST(LinFile, LoadsIntoTheLinetypeTable)
{
    Database db;
    std::string path = writeTemp(kLin);
    // Asked for in lower case, found in upper case; the record keeps the spelling of the file, as
    // checked below.
    ASSERT_TRUE(loadLinetypeFile(db, "acad_iso02w100", path).ok());
    ObjectPtr<LinetypeTableRecord> lt(db.findLinetype("ACAD_ISO02W100"));
    ASSERT_TRUE(lt.ok());
    // Gaps count by their size: 12 + |-3| = 15.
    EXPECT_DOUBLE_EQ(lt->patternLength(), 15.0);
    EXPECT_EQ(lt->name(), "ACAD_ISO02W100");

    struct Row {
        const char* name;
        std::string path;
        const char* linetype;
        ErrorStatus status;
    };
    // The first row depends on the load above having put ACAD_ISO02W100 into the same database.
    const Row rows[] = {{"loaded already", path, "ACAD_ISO02W100", ErrorStatus::DuplicateKey},
                        {"not in the file", path, "NOPE", ErrorStatus::KeyNotFound},
                        {"no file", path + ".missing", "MITTE", ErrorStatus::FileNotFound}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        tvx::Status s = loadLinetypeFile(db, r.linetype, r.path);
        ASSERT_FALSE(s.ok());
        EXPECT_EQ(s.error().code, static_cast<int>(r.status));
    }

    // The star loads the whole file. ACAD_ISO02W100 is in the table by now, and unlike a request
    // by name this must not end in DuplicateKey.
    ASSERT_TRUE(loadLinetypeFile(db, "*", path).ok());
    EXPECT_FALSE(db.findLinetype("MITTE").isNull());
    EXPECT_FALSE(db.findLinetype("ZIGZAG").isNull());
    std::remove(path.c_str());
}

// The linetype file the suite ships carries every linetype its drawing code asks for by name.
TEST(LinFile, ShippedFileHoldsTheSuitesLinetypes)
{
    const std::string path = std::string(TVX_SOURCE_DIR) + "/data/Data/acadiso.lin";
    Database db;
    // The three names share one database, so each may be listed once: a repeated name would be
    // refused as loaded already.
    for (const char* name : {"MITTE", "MITTE2", "ACAD_ISO02W100"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(loadLinetypeFile(db, name, path).ok());
        ObjectPtr<LinetypeTableRecord> lt(db.findLinetype(name));
        ASSERT_TRUE(lt.ok());
        EXPECT_GT(lt->patternLength(), 0.0);
    }
}
