// The article list of the list exporters: CArticle (one line), CStList (the list, which owns
// nothing) and CProjectInfo (the head of an export).
#pragma once

#include "platform/mfc/CList.h"
#include "platform/mfc/CString.h"

#include <cstdint>

namespace basekit {

class CArticle {
public:
    CString position;
    double quantity = 0.0;
    CString unit;
    CString text;
    CString articleNumber;
    std::int64_t value = 0;
    // Further members of the exporters, left at their defaults by the suite.
    CString note;
    CString group;
    std::int64_t flags = 0;
    std::int64_t reserved = 0;
};

// Pointers to articles that someone else owns, in the order appended.
class CStList : public CTypedPtrList<CPtrList, CArticle*> {
public:
    explicit CStList(int blockSize = 10) : CTypedPtrList(blockSize) {}
    virtual ~CStList() = default;
    CStList(const CStList&) = delete;
    CStList& operator=(const CStList&) = delete;
};

class CProjectInfo {
public:
    CString number;
    CString text;
    CString date;
};

} // namespace basekit

using basekit::CArticle;
using basekit::CProjectInfo;
using basekit::CStList;
