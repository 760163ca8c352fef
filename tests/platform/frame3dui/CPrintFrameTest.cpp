// The print frame: a view's pages printed into a PDF preview in the user's print folder, opened
// with the shell; a view without pages gives no file.
#include "platform/frame3dui/CPrintFrame.h"

#include "platform/host/app/UiDriver.h"
#include "platform/mfc/CDC.h"
#include "platform/mfc/CPrintInfo.h"
#include "platform/win/WinPaths.h"
#include "tests/support/Prerequisites.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

// A view of `pages` pages, each saying its number; it counts what the frame called.
class NumberedPages : public CPrintView {
public:
    // The page count given here is what StartPrinting is expected to return: 2 for the first view,
    // 0 for the empty one.
    explicit NumberedPages(int pages) : m_pages(pages) {}
    void OnBeginPrinting(CDC*, CPrintInfo* info) override
    {
        ++begun;
        info->SetMaxPage(m_pages);
    }
    void OnDraw(CDC* dc) override
    {
        // printInfo() holds the job's info while a page is drawn; the test checks that it is null
        // again after StartPrinting.
        dc->TextOut(10, 10, CString("Seite " + std::to_string(printInfo()->m_nCurPage)));
    }
    void OnEndPrinting(CDC*, CPrintInfo*) override { ++ended; }

    int begun = 0;
    int ended = 0;

private:
    int m_pages;
};

// Runs pdftotext into a text file beside the PDF and reads that back. A non-zero exit gives an
// empty string, so the caller's searches for page texts fail.
std::string pdfText(const std::string& pdf)
{
    const std::string txt = pdf + ".txt";
    const std::string command = "pdftotext -layout '" + pdf + "' '" + txt + "' 2>/dev/null";
    if (std::system(command.c_str()) != 0)
        return {};
    std::ifstream in(txt);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(PrintFrame, APreviewIsThePagesAsAPdfOpenedForTheUser)
{
    host::app::uiDriver().reset();
    std::string transcript;
    host::app::uiDriver().setPrinter(
        [&transcript](std::string_view line) { transcript.append(line).append("\n"); });
    // A failed ASSERT leaves the test early, so a destructor takes the printer off again. It is
    // declared after the transcript and thus destroyed before it, and the lambda never outlives
    // the string it refers to.
    struct PrinterBack {
        ~PrinterBack() { host::app::uiDriver().setPrinter(nullptr); }
    } printerBack;
    std::unique_ptr<CPrintFrame> frame(
        static_cast<CPrintFrame*>(RUNTIME_CLASS(CPrintFrame)->CreateObject()));
    auto* view = new NumberedPages(2);
    frame->SetView(view, nullptr);
    EXPECT_EQ(frame->StartPrinting(1), 2);
    EXPECT_EQ(view->begun, 1);
    EXPECT_EQ(view->ended, 1);
    EXPECT_EQ(view->printInfo(), nullptr) << "the job's info is gone after printing";
    const std::string file = frame->GetOutputFile().str();
    ASSERT_FALSE(file.empty());
    EXPECT_EQ(std::filesystem::path(file).filename(), "Druckvorschau.pdf");
    std::ifstream in(file, std::ios::binary);
    // A PDF starts with these five bytes, so they tell a real PDF from a file that only has the
    // name.
    std::string head(5, '\0');
    in.read(head.data(), 5);
    EXPECT_EQ(head, "%PDF-");
    EXPECT_NE(transcript.find("Druckvorschau: 2 Seite(n): " + file), std::string::npos)
        << transcript;
    EXPECT_NE(transcript.find("Öffnen: " + file), std::string::npos) << transcript;
    // Checked by itself so that a machine without the tool says so, rather than only showing empty
    // page texts below.
    EXPECT_TRUE(tvxtest::haveTool("pdftotext"));
    const std::string text = pdfText(file);
    EXPECT_NE(text.find("Seite 1"), std::string::npos) << text;
    EXPECT_NE(text.find("Seite 2"), std::string::npos) << text;

    // No pages: an empty preview, no file, nothing opened.
    transcript.clear();
    // The same frame prints again, so the empty file name below also shows that the path of the
    // first job is not kept.
    frame->SetView(new NumberedPages(0), nullptr);
    EXPECT_EQ(frame->StartPrinting(1), 0);
    EXPECT_TRUE(frame->GetOutputFile().IsEmpty());
    EXPECT_EQ(transcript.find("Öffnen:"), std::string::npos) << transcript;
    host::app::uiDriver().reset();
}

} // namespace
