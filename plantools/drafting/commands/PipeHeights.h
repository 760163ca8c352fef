// LEITUNGSHOEHE and CDlgLeitungsHoehe: heights walked along a sloped pipe run, labelled as
// label blocks or plain texts.
#pragma once

#include "platform/basekit/CDialogExt.h"
#include "platform/host/db/ObjectId.h"
#include "platform/host/geom/Point3d.h"
#include "platform/mfc/CString.h"

#include <string>

namespace plantools::drafting {

// The walked distance in metres between two points of a drawing with `unit` drawing units per
// millimetre.
double walkedDistance(const host::geom::Point3d& from, const host::geom::Point3d& to, double unit);
// The height after `distance` metres at the slope in percent: falling (type 0) or rising (1).
double heightAfter(double height, double distance, double percent, int type);
// Between a slope in percent and its angle in degrees (arctangent and tangent).
double slopeDegrees(double percent);
double slopePercent(double degrees);

// A chosen label file as a label block name: its folder dropped when it is the labels folder,
// its drawing extension dropped, and a trailing "_" with the language ("_de") dropped.
CString labelBlockName(const CString& path, const CString& labelsFolder, const CString& language);
// The file of a label block name: a bare name lies in the labels folder, with ".dwg".
CString labelBlockFile(const CString& name, const CString& labelsFolder);

class CDlgLeitungsHoehe : public CDialogExt {
public:
    enum : int {
        kTemplateId = 3073,
        kPoint = 1935,
        kLabel = 1936,
        kLastHeight = 1937,
        kPercent = 1938,
        kFall = 1939,
        kDegrees = 1940,
        kDistance = 1942,
        kHeight = 1943,
        kRise = 1944,
        kSchemeBlock = 2127,
        kPlanBlock = 2128,
    };

    explicit CDlgLeitungsHoehe(CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    BOOL DestroyWindow() override;
    tvx::Status setControlValue(const std::string& name, const std::string& value) override;

    int m_started = 0;
    host::geom::Point3d m_lastPoint;
    double m_lastHeight = 0.0;
    double m_height = 0.0;
    double m_distance = 0.0;
    host::db::ObjectId m_path;

protected:
    void DoDataExchange(CDataExchange* dx) override;

private:
    void onNextPoint();
    void onLabel();
    void onChooseBlock(bool scheme);
    void onPercentChanged();
    void onDegreesChanged();
    void onDistanceChanged();
    void showHeights();
};

void leitungsHoeheCommand(); // LEITUNGSHOEHE

} // namespace plantools::drafting
