// Tests of documents: current drawing, activation, locks, and what a drawing keeps when saved.
#include "tests/platform/host/editor/HostFixture.h"

#include "platform/host/app/Application.h"
#include "platform/host/app/DocumentManager.h"
#include "platform/host/app/ModuleManager.h"

#include <filesystem>

using host::app::Document;
using host::app::DocumentLock;
using host::app::documentManager;

class Documents : public HostFixture {};

TEST_F(Documents, CurrentDocumentActivationAndLocks)
{
    // The fixture has already opened a drawing, so there is a current document before the test
    // makes one.
    Document* first = documentManager().curDocument();
    ASSERT_NE(first, nullptr);
    // The working database follows the current document, on creation as well as on activation;
    // code that uses the working database relies on this.
    EXPECT_EQ(host::db::workingDatabase(), first->database());
    auto second = documentManager().newDocument();
    ASSERT_TRUE(second);
    EXPECT_EQ(documentManager().curDocument(), *second);
    EXPECT_EQ(host::db::workingDatabase(), (*second)->database());
    EXPECT_NE(first->docTitle(), (*second)->docTitle());

    // While activation is disabled, a new document is refused too, since making one would also
    // make it current. Activating the document that is already current changes nothing and still
    // succeeds.
    documentManager().enableDocumentActivation(false);
    EXPECT_FALSE(documentManager().activateDocument(first));
    EXPECT_FALSE(documentManager().newDocument());
    EXPECT_TRUE(documentManager().activateDocument(*second)); // already current
    documentManager().enableDocumentActivation(true);
    EXPECT_TRUE(documentManager().activateDocument(first));
    EXPECT_EQ(host::db::workingDatabase(), first->database());
    {
        DocumentLock lock(first);
        EXPECT_TRUE(lock.ok());
        // Locks on one document nest. Both end with this block, and only then may isLocked report
        // false.
        DocumentLock nested(first);
        EXPECT_TRUE(first->isLocked());
    }
    EXPECT_FALSE(first->isLocked());
    // A lock on no document can be constructed, but it reports that it is not held, so callers
    // must check ok().
    EXPECT_FALSE(DocumentLock(nullptr).ok());

    // Closing a document that is not current leaves the current one in place, and a second close
    // of the same document reports false.
    EXPECT_TRUE(documentManager().closeDocument(first));
    EXPECT_EQ(documentManager().curDocument(), *second);
    EXPECT_FALSE(documentManager().closeDocument(first));
    EXPECT_EQ(documentManager().documents().size(), 1u);
}

// A new drawing that is to be saved (cadhost's -o) goes by that file's name until it is saved;
// without one it is "DrawingN.dwg".
TEST_F(Documents, ANewDrawingIsNamedAfterTheFileItIsToBeSavedTo)
{
    // Only the last part of the path becomes the title, and neither the folder nor the file has to
    // exist. The file name stays empty, because nothing has been written yet.
    auto named = documentManager().newDocument("ausgabe/plan.dxf");
    ASSERT_TRUE(named);
    EXPECT_EQ((*named)->docTitle(), "plan.dxf");
    EXPECT_TRUE((*named)->fileName().empty()) << "not saved yet";
    EXPECT_EQ(*ed().sysVars().getString("DWGNAME"), "plan.dxf");
    auto unnamed = documentManager().newDocument();
    ASSERT_TRUE(unnamed);
    // rfind with position 0 tests for a prefix; the number after "Drawing" is left open, as it
    // depends on the documents made before.
    EXPECT_EQ((*unnamed)->docTitle().rfind("Drawing", 0), 0u) << (*unnamed)->docTitle();
}

TEST_F(Documents, DrawingKeepsItsVariablesAndOpenFailureChangesNothing)
{
    // The process number keeps test programs that run at the same time from writing the same file.
    const auto file =
        std::filesystem::temp_directory_path() / ("tvx-doc-" + std::to_string(::getpid()) + ".dxf");
    // The layer is made first because CLAYER is set to it in the next step.
    ensureLayer("SAN");
    ASSERT_EQ(
        run({"CLAYER", "SAN", "TEXTSIZE", "3.5", "CECOLOR", "3", "FILLETRAD", "12", "OSMODE", "1"}),
        0);
    // The line leaves the drawing modified, so the DBMOD of 0 read after saving must come from the
    // save.
    run({"LINE", "0,0", "1,0", ""});
    EXPECT_NE(*ed().sysVars().getInt("DBMOD"), 0);
    ASSERT_TRUE(host::session::saveCurrentDrawing(file.string()));
    EXPECT_EQ(documentManager().curDocument()->fileName(), file.string());
    EXPECT_EQ(*ed().sysVars().getInt("DBMOD"), 0);
    EXPECT_EQ(*ed().sysVars().getString("DWGNAME"), file.filename().string());

    // A new drawing starts from the defaults; the profile's OSMODE stays.
    ASSERT_TRUE(documentManager().newDocument());
    // The variables are read through the same editor, but now show the new document's values:
    // layer "0" instead of "SAN" and a text size of 2.5 instead of 3.5.
    EXPECT_EQ(*ed().sysVars().getString("CLAYER"), "0");
    EXPECT_DOUBLE_EQ(*ed().sysVars().getReal("TEXTSIZE"), 2.5);
    EXPECT_EQ(*ed().sysVars().getInt("OSMODE"), 1);

    auto reopened = documentManager().openDocument(file.string());
    ASSERT_TRUE(reopened) << reopened.error().message;
    // The new drawing had put the defaults in place, so these values can only have come from the
    // saved file.
    EXPECT_EQ(*ed().sysVars().getString("CLAYER"), "SAN");
    EXPECT_DOUBLE_EQ(*ed().sysVars().getReal("TEXTSIZE"), 3.5);
    EXPECT_EQ(*ed().sysVars().getString("CECOLOR"), "3");
    EXPECT_DOUBLE_EQ(*ed().sysVars().getReal("FILLETRAD"), 12.0);

    // A failed open must leave both the current document and the number of open ones as they were,
    // with no half-opened document in the list.
    Document* before = documentManager().curDocument();
    const size_t count = documentManager().documents().size();
    auto missing = documentManager().openDocument("/nonexistent/drawing.dxf");
    EXPECT_FALSE(missing);
    EXPECT_EQ(documentManager().curDocument(), before);
    EXPECT_EQ(documentManager().documents().size(), count);
    std::filesystem::remove(file);
}

TEST_F(Documents, HostObjectsAreInTheRegistry)
{
    auto& app = host::app::application();
    EXPECT_EQ(app.registryAt("AcEditor"), &ed());
    EXPECT_EQ(app.registryAt("ACAD_REGISTERED_COMMANDS"), &ed().commandStack());
    EXPECT_EQ(app.registryAt("NoSuchService"), nullptr);
    // The registry is given the address of a local variable, so the entry has to be removed before
    // the test ends. Removing it returns the same pointer.
    int service = 7;
    EXPECT_EQ(app.registryAdd("TvxService", &service), nullptr);
    EXPECT_EQ(app.registryAt("TvxService"), &service);
    EXPECT_EQ(app.registryRemove("TvxService"), &service);
    EXPECT_EQ(app.registryAdd("", &service), nullptr);
    EXPECT_EQ(app.releaseMajorVersion(), 22);
    EXPECT_EQ(app.releaseMinorVersion(), 0);
    // After the window is closed the run still returns 0, but its input is not carried out, so no
    // line reaches model space.
    app.closeWindow();
    EXPECT_EQ(run({"LINE", "0,0", "1,0", ""}), 0);
    EXPECT_TRUE(modelSpace().empty()); // a closed main window ends the host before the next input
}
