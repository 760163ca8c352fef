// A layer: colour, linetype, lineweight and its on, frozen, locked and plot states.
#pragma once

#include "platform/host/db/SymbolTableRecord.h"

#include <optional>

namespace host::db {

// Drawing files keep a layer's transparency as extended data of this application: one 1071
// group, the alpha in its low byte with kTransparencyByAlpha set.
inline constexpr const char* kLayerTransparencyApp = "AcCmTransparency";
inline constexpr std::int32_t kTransparencyByAlpha = 0x02000000;

class LayerTableRecord : public SymbolTableRecord {
public:
    LayerTableRecord() = default;
    explicit LayerTableRecord(std::string name) : SymbolTableRecord(std::move(name)) {}

    const char* className() const override { return "AcDbLayerTableRecord"; }
    const char* dxfName() const override { return "LAYER"; }

    // 1..255 (a file writes it negative for a layer that is off).
    int colorIndex() const { return m_colorIndex; }
    tvx::Status setColorIndex(int index);
    std::int32_t trueColor() const { return m_trueColor; }
    void setTrueColor(std::int32_t rgb)
    {
        assertWriteEnabled();
        m_trueColor = rgb;
    }
    ObjectId linetypeId() const { return m_linetype; }
    void setLinetypeId(ObjectId id)
    {
        assertWriteEnabled();
        m_linetype = id;
    }
    int lineWeight() const { return m_lineWeight; }
    // -3 default or 0..211; a layer has no "by layer" or "by block" weight.
    tvx::Status setLineWeight(int weight);
    bool isOff() const { return m_off; }
    void setIsOff(bool on)
    {
        assertWriteEnabled();
        m_off = on;
    }
    bool isFrozen() const { return m_frozen; }
    // Layer "0" cannot be frozen when it is current; that rule is the editor's.
    void setIsFrozen(bool on)
    {
        assertWriteEnabled();
        m_frozen = on;
    }
    bool isLocked() const { return m_locked; }
    void setIsLocked(bool on)
    {
        assertWriteEnabled();
        m_locked = on;
    }
    bool isPlottable() const { return m_plottable; }
    void setIsPlottable(bool on)
    {
        assertWriteEnabled();
        m_plottable = on;
    }
    // Transparency as an alpha value, 255 opaque and 0 clear; nothing when the layer has none.
    std::optional<int> transparencyAlpha() const;
    tvx::Status setTransparencyAlpha(int alpha);
    // The alpha as a share of 255, as the host's transparency takes an "alpha percent": 1.0 is
    // opaque, 0.2 keeps 20 % of the colour (alpha 51) and lets 80 % through.
    tvx::Status setTransparencyAlphaPercent(double alphaShare);
    void clearTransparency()
    {
        assertWriteEnabled();
        m_alpha = -1;
    }

protected:
    std::unique_ptr<DbObject> cloneData() const override { return cloneDataOf(*this); }
    void restoreData(const DbObject& s) override { restoreDataOf(*this, s); }
    void onAppended() override;

private:
    ObjectId m_linetype;
    std::int32_t m_trueColor = -1;
    std::int16_t m_colorIndex = 7;
    std::int16_t m_lineWeight = -3;
    std::int16_t m_alpha = -1;
    bool m_off = false;
    bool m_frozen = false;
    bool m_locked = false;
    bool m_plottable = true;
};

} // namespace host::db
