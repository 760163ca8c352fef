// CDlgObjektInfo ("FM-Attribute Datenbank"): the attribute database of the drawing and the
// information cells, invisible attributes on "FM_ATTS" that carry its values on block references.
#pragma once

#include "platform/basekit/CDialogExt.h"
#include "platform/host/db/ObjectId.h"
#include "platform/mfc/CString.h"

#include <memory>
#include <vector>

namespace plantools::facility {

// One value an object descriptor gives the blocks it matches.
struct CAttDescriptor {
    CString tag;
    CString value;
};

// The cells of the blocks whose name fits `name` (a block name or a wildcard pattern).
struct CObjDescriptor {
    CString name;
    std::vector<std::unique_ptr<CAttDescriptor>> attributes;
};

using CObjDescriptors = std::vector<std::unique_ptr<CObjDescriptor>>;

// The layer information cells live on.
inline constexpr const char* kInfoCellLayer = "FM_ATTS";

// The first descriptor matching the block name, as a wildcard pattern or ignoring case; null for
// none.
const CObjDescriptor* fmFindDescriptor(const CObjDescriptors& descriptors,
                                       const CString& blockName);

// Attaches the descriptors' cells to every block reference of the working drawing that one of
// them matches. `replaceMode` 1 keeps the value of an existing cell; `unlistedMode` 0 erases the
// cells of a matched block whose tags its descriptor does not list. The number of matched blocks.
int fmAttachInfoCells(const CObjDescriptors& descriptors, int replaceMode, int unlistedMode);

// Erases every attribute on "FM_ATTS" of the block references given; the number erased.
int fmEraseInfoCells(const std::vector<host::db::ObjectId>& references);

class CDlgObjektInfo : public basekit::CDialogExt {
public:
    static constexpr UINT kTemplateId = 3023;
    enum : int {
        kChoose = 1001,
        kPath = 1623,
        kRemoveUnlisted = 1389,
        kKeepUnlisted = 1390,
        kReplace = 1768,
        kKeepValues = 1769,
        kDeleteAll = 1573,
        kInsert = 1846,
        kEditObject = 1601,
        kUnlistedLabel = 1391,
        kReplaceLabel = 1770,
    };

    explicit CDlgObjektInfo(CWnd* parent = nullptr);
    ~CDlgObjektInfo() override;

    BOOL OnInitDialog() override;

    CString databasePath;
    int unlistedMode = 1;
    int replaceMode = 1;

protected:
    void DoDataExchange(CDataExchange* dx) override;

private:
    void chooseDatabase();
    void deleteAll();
    void insertInformation();
    void editObject();
    // Fills the descriptor list from the database; false after a message when it cannot.
    bool readDescriptors();

    CObjDescriptors m_descriptors;
};

void fmInfoCommand();

} // namespace plantools::facility
