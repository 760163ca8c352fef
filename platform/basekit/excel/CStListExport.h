// CStListExport: writes an article list as a spreadsheet (.xlsx) through a spreadsheet template.
#pragma once

#include "platform/basekit/CStList.h"
#include "platform/mfc/CString.h"

class CProgressCtrl;

namespace basekit {

// A template is a workbook (.xlsx content, whatever its file name ends in) whose first sheet is
// the list: "{PR_NR}", "{PR_TEXT}" and "{DATUM}" in a cell take the project head (empty without
// one); the first row with any of "{POS}", "{MENGE}", "{EINHEIT}", "{TEXT}", "{ARTNR}" is
// written once per article, in the list's order, with that article's values, and the rows below
// it move down. A cell that is just "{MENGE}" gets the quantity as a number. Fills and column
// widths are kept; further sheets are copied as they are.
class CStListExport {
public:
    // The first template that exists is used, else the second. 1 when the file was written; 0
    // (and LastError says why) when neither template reads, the first sheet has no article row,
    // the list does not fit the sheet or the file cannot be written (a file already there then
    // stays). The list is not changed; the progress control, when given, moves once per article.
    int CreateStList(const CStList* list, const CString& path, const CString& templatePath,
                     const CString& secondTemplatePath, const CProjectInfo* project,
                     CProgressCtrl* progress);
    const CString& LastError() const { return m_error; }

private:
    CString m_error;
};

} // namespace basekit

using basekit::CStListExport;
