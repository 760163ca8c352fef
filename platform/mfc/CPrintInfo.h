// CPrintInfo: what a print job tells the pages it prints.
#pragma once

struct CPrintInfo {
    // Pages of the job printed before this topic's pages (a job that prints several topics).
    int m_nOffsetPage = 0;
    int m_nCurPage = 1;
    bool m_bPreview = false;
    // The last page of the job, as the view found it when printing began (0: none).
    int m_nMaxPage = 0;
    void SetMaxPage(int page) { m_nMaxPage = page; }
    int GetMaxPage() const { return m_nMaxPage; }
};
