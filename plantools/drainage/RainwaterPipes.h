// The rainwater pipe tools: INSERTTUBE replaces the corner between a roof drain's connection pipe
// and a collecting pipe by a smooth tube, INSERTUNETZ places a U-net of a riser and two legs.
#pragma once

#include "platform/basekit/CDialogExt.h"
#include "platform/host/db/ObjectId.h"
#include "platform/host/geom/Point3d.h"
#include "platform/mfc/ControlTable.h"

#include <string>

namespace host::db {
class BlockTableRecord;
} // namespace host::db

namespace DG {

// The tube's block: "S_TUBE_<a>_<b>" from the legs truncated to whole drawing units, followed
// by "_<angle>" in hundredths of a degree (rounded) when the legs do not meet at a right angle:
// a tube drawn for one angle does not fit a corner of another.
std::string tubeBlockName(double firstLeg, double secondLeg, double angle);

// Replaces the corner of the two lines by a tube from the far end of `connection` to the point
// `onCollecting` (world coordinates) on `collecting`: the block is defined once per name, its
// reference placed in the corner's plane on the symbol layer, the collecting pipe shortened to
// the tube's end (erased when nothing is left of it), and the connection pipe erased together
// with this corner's fittings, their markers and the lines within the corner (a chamfer between
// the two lines, a piece left in a gap); lines of other pipes stay. The reference's id; null when
// the lines make no corner or the tube cannot be placed, and then the drawing is as it was apart
// from a new block.
host::db::ObjectId insertRainwaterTube(host::db::ObjectId connection, host::db::ObjectId collecting,
                                       const host::geom::Point3d& onCollecting);

// "UNETZ_<H1>_<L1>_<L2>_<chamfer>".
std::string uNetzBlockName(int riserHeight, int leg1Length, int leg2Length, int chamfer);

// The U-net's lines in the block: the riser of height `riserHeight` along Z, at its top leg 1
// along +Y and leg 2 along -Y (the branch to it leaving the riser 400 below the top at 45
// degrees), each with a 1000 long outlet along +X; with a chamfer every corner is cut by a
// 45 degree piece of that length.
void buildUNetzGeometry(host::db::BlockTableRecord& record, double riserHeight, double leg1Length,
                        double leg2Length, double chamfer);

} // namespace DG

// "U-Netz generieren": the riser height, the two leg lengths and the chamfer, in millimetres.
class CNetzgenerator : public CDialogExt {
public:
    enum : int {
        IDD = 3099,
        kPicture = 1150,
        kRiserHeight = 2111,
        kLeg1Length = 2112,
        kLeg2Length = 2113,
        kChamfer = 2114,
    };
    static constexpr unsigned kHelpTopic = 0x0C570000;

    explicit CNetzgenerator(CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    // An edit the user leaves is read back at once, with the dialog's checks.
    tvx::Status setControlValue(const std::string& name, const std::string& value) override;

    int riserHeight = 1000;
    int leg1Length = 5000;
    int leg2Length = 5000;
    int chamfer = 200;

protected:
    void DoDataExchange(CDataExchange* dx) override;

private:
    mfc::ControlTable<CNetzgenerator> m_controls{*this};
};

namespace plantools::drainage {
void insertTubeCommand();
void insertUNetzCommand();
} // namespace plantools::drainage
