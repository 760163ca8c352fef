// Position numbers: the text of a number, numbering by cut length, and the renumbering of a
// drawing's profiles with what it removes and what it reports.
#include "tests/bathsuite/walls/WallTestDrawing.h"

#include "bathsuite/outputs/PositionNumbers.h"

#include "platform/cadkitarx/BlockInsert.h"
#include "platform/cadkitdb/DbUtils.h"
#include "platform/host/db/Attribute.h"
#include "platform/host/db/LayerTableRecord.h"

#include <gtest/gtest.h>

using namespace bathsuite::outputs;
using host::db::ObjectId;
using host::db::TypedValue;

// What the command line showed since `from`.
inline std::string positionShownSince(std::size_t from)
{
    // `from` is a transcript size taken before the action under test, so earlier output stays out
    // of the result. A `from` at or past the end gives an empty string.
    std::string shown;
    const auto& lines = host::editor::editor().commandLine().transcript();
    for (std::size_t i = from; i < lines.size(); ++i)
        shown += lines[i] + "\n";
    return shown;
}

// The digit count is a minimum width, not a limit: 7 with 2 digits becomes 07, while 123 with 2
// digits stays 123. Zero and negative counts pad nothing. The zeros go after the prefix, so P, 7
// and 3 digits give P007.
TEST(PositionText, DigitsPadTheNumberBetweenPrefixAndPostfix)
{
    struct Case {
        int number;
        const char* prefix;
        const char* postfix;
        int digits;
        const char* text;
    };
    const Case cases[] = {
        {7, "", "", 0, "7"},         {7, "", "", 2, "07"}, {123, "", "", 2, "123"},
        {7, "P", "-a", 3, "P007-a"}, {5, "", "", -1, "5"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(makePositionText(c.number, c.prefix, c.postfix, c.digits), c.text)
            << c.number << " " << c.digits;
}

TEST(PositionText, EachDistinctScaleGetsTheNextNumberInOrderOfFirstOccurrence)
{
    EXPECT_EQ(numbersOfScales({800, 1200, 800, 600}), (std::vector<int>{1, 2, 1, 3}));
    // Lengths that differ by only 0.0000001 still get separate numbers, so nearly equal scales are
    // not merged. Rounding them before the comparison would break this.
    EXPECT_EQ(numbersOfScales({1250.0, 1250.0000001}), (std::vector<int>{1, 2}));
    EXPECT_EQ(numbersOfScales({}), std::vector<int>{});
}

class PositionRenumbering : public WallTestDrawing {
protected:
    // The string is handed to the base fixture, which supplies the drawing that db() returns.
    PositionRenumbering() : WallTestDrawing("bathsuite_position_numbers") {}

    // Places a reference whose X scale stands for the cut length; Y and Z stay 1. Later calls with
    // a name that findBlock() already knows share its definition. The layer is checked with EXPECT
    // because gtest's ASSERT macros cannot be used in a function that returns a value.
    ObjectId positionBlock(const std::string& name, double scale, const char* layer = "0")
    {
        ObjectId block = db().findBlock(name);
        if (block.isNull()) {
            // The block table is held open for writing only inside this branch, which ends before
            // the reference is appended to model space.
            host::db::ObjectPtr<host::db::SymbolTable> blocks(db().blockTableId(),
                                                              host::db::OpenMode::ForWrite);
            block = *blocks->add(std::make_unique<host::db::BlockTableRecord>(name));
        }
        auto reference = std::make_unique<host::db::BlockReference>(host::geom::Point3d(), block);
        reference->setScaleFactors(host::geom::Scale3d{scale, 1, 1});
        const ObjectId id = *db().appendToModelSpace(std::move(reference));
        EXPECT_TRUE(tvxLayerUtil::setLayername(id, layer));
        return id;
    }
    bool hasRecord(ObjectId id, const char* application)
    {
        // A reference that cannot be opened counts as having no record, so false alone does not
        // prove that the object exists.
        host::db::ObjectPtr<host::db::BlockReference> reference(id);
        return reference.ok() && reference->hasXData(application);
    }
};

TEST_F(PositionRenumbering, ProfilesAreNumberedByLengthAndOldRecordsAndBubblesGo)
{
    // The prefixed and upper-case names take part in the numbering like the plain one. In order of
    // insertion the lengths are 800, 1200, 800 and 600, which gives 1, 2, 1 and 3.
    const ObjectId a = positionBlock("Profil", 800);
    const ObjectId b = positionBlock("_Profil", 1200);
    const ObjectId c = positionBlock("PROFIL", 800);
    const ObjectId d = positionBlock("Profil", 600);
    // A connector that once carried a number and a bubble link keeps neither.
    const ObjectId other = positionBlock("Verbinder", 1);
    {
        // The inner scope ends the write access before positionComponent() runs, since that call
        // has to change this same reference.
        host::db::ObjectPtr<host::db::BlockReference> reference(other,
                                                                host::db::OpenMode::ForWrite);
        // A 1001 entry names an application and opens its section, and the entries after it belong
        // to it up to the next 1001. One call therefore writes two separate records here.
        ASSERT_TRUE(
            reference
                ->setXData({TypedValue(1001, kPosNrApp), TypedValue(1071, 1), TypedValue(1071, 9),
                            TypedValue(1001, kPosKreisApp), TypedValue(1071, 1)})
                .ok());
    }
    EXPECT_EQ(positionComponent(), 1);
    EXPECT_EQ(positionNumberOf(a), 1);
    EXPECT_EQ(positionNumberOf(b), 2);
    EXPECT_EQ(positionNumberOf(c), 1);
    EXPECT_EQ(positionNumberOf(d), 3);
    EXPECT_FALSE(hasRecord(other, kPosNrApp));
    EXPECT_FALSE(hasRecord(other, kPosKreisApp));
    {
        host::db::ObjectPtr<host::db::BlockReference> reference(a);
        const host::db::ResultBuffer record = reference->xData(kPosNrApp);
        // The application name takes index 0, so the version is at index 1. The size is asserted
        // first because the next line indexes into the record.
        ASSERT_EQ(record.size(), 3u);
        EXPECT_EQ(record[1].asInt(), 1) << "the record's version";
    }
    // Numbers start from scratch: the 600 profile gone, the others renumbered.
    ASSERT_EQ(ElementLoeschen(b), 0);
    // With b erased, 1200 no longer occurs and 600 becomes the second distinct length, so d moves
    // from 3 to 2. Numbers are not kept from the previous run.
    EXPECT_EQ(positionComponent(), 1);
    EXPECT_EQ(positionNumberOf(d), 2);
}

TEST_F(PositionRenumbering, ADrawingWithoutProfilesLosesItsRecordsAndGetsNoNumbers)
{
    const ObjectId other = positionBlock("Verbinder", 1);
    {
        host::db::ObjectPtr<host::db::BlockReference> reference(other,
                                                                host::db::OpenMode::ForWrite);
        ASSERT_TRUE(
            reference
                ->setXData({TypedValue(1001, kPosNrApp), TypedValue(1071, 1), TypedValue(1071, 4)})
                .ok());
    }
    // The result is 0 when there is no profile to number, against 1 in the test above. The block
    // was given the number 4 first, so reading 0 afterwards shows a removal and not just a missing
    // record.
    EXPECT_EQ(positionComponent(), 0);
    EXPECT_EQ(positionNumberOf(other), 0);
}

TEST_F(PositionRenumbering, AProfileOnALockedLayerIsNamedAndTheOthersAreStillNumbered)
{
    // Flushing before the size is taken moves pending output into the transcript, so that it is
    // not mistaken for output of the renumbering.
    host::editor::editor().commandLine().flush();
    const std::size_t from = host::editor::editor().commandLine().transcript().size();
    const ObjectId a = positionBlock("Profil", 800);
    const ObjectId locked = positionBlock("Profil", 1000, "GESPERRT");
    const ObjectId b = positionBlock("Profil", 1200);
    {
        // The layer is locked only after the profile has been put on it, and this scope ends
        // before the renumbering starts.
        host::db::ObjectPtr<host::db::LayerTableRecord> layer(
            tvxLayerUtil::getLayerId("GESPERRT", 7), host::db::OpenMode::ForWrite);
        ASSERT_TRUE(layer.ok());
        layer->setIsLocked(true);
    }
    EXPECT_EQ(renumberProfiles(), 1);
    EXPECT_EQ(positionNumberOf(a), 1);
    // The locked length of 1000 lies between the two others but uses up no number: 800 gets 1 and
    // 1200 gets 2, not 3.
    EXPECT_EQ(positionNumberOf(b), 2);
    EXPECT_EQ(positionNumberOf(locked), 0);
    // The message may still be waiting in the command line, so it is flushed again before the
    // transcript is read.
    host::editor::editor().commandLine().flush();
    const std::string shown = positionShownSince(from);
    // All three blocks are called Profil, so only the handle shows which of them was reported.
    EXPECT_NE(shown.find("Profil " + handleStringFromObjId(locked).str()), std::string::npos)
        << shown;
}

// Each frame shape names a block file that ships, and the frame carries the position text as
// its "POSNR" attribute.
TEST_F(PositionRenumbering, EachFrameShapeLoadsAShippedFrameWithThePositionText)
{
    // Only shapes 0 and 1 have a frame; the values just outside that range, on either side, give
    // an empty name.
    EXPECT_TRUE(positionFrameFile(2).IsEmpty());
    EXPECT_TRUE(positionFrameFile(-1).IsEmpty());
    for (const int shape : {0, 1}) {
        const std::string named = positionFrameFile(shape).str();
        // Only the base name is taken from the returned path. The file itself is then loaded from
        // the source tree, so a name without a matching drawing there fails at the insertion.
        const std::string base = std::filesystem::path(named).stem().string();
        EXPECT_TRUE(named.ends_with("Labels/" + base + ".dwg")) << named;
        const std::string shipped =
            std::string(TVX_SOURCE_DIR) + "/data/Data/Labels/" + base + ".dwg";
        const ObjectId reference = TarvexInsert(CString(shipped.c_str()), host::geom::Point3d());
        ASSERT_FALSE(reference.isNull()) << shipped;
        host::db::ObjectPtr<host::db::BlockReference> frame(reference);
        ASSERT_TRUE(frame.ok());
        std::vector<std::string> tags;
        for (const ObjectId attribute : frame->attributeIds()) {
            host::db::ObjectPtr<host::db::Attribute> text(attribute);
            if (text.ok())
                tags.push_back(text->tag());
        }
        // The whole list is compared, so a missing, renamed or additional attribute fails. An
        // attribute that cannot be opened adds no tag and shows up here as missing.
        EXPECT_EQ(tags, std::vector<std::string>{"POSNR"}) << base;
    }
}
