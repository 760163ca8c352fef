// The command AutoConnectLines and its jig that lets the user choose one connection variant.
#pragma once

#include "plantools/connect/lines/AutoConnect.h"
#include "platform/cadkitarx/TvxKeyWordManager.h"
#include "platform/cadkitarx/tvxUtJiggerEnt.h"
#include "platform/host/db/ObjectId.h"
#include "platform/host/editor/Jig.h"

#include <memory>
#include <vector>

namespace plantools::connect {

// Shows one variant at a time as lines on the first line's layer; NEXT and PREV (the right and
// left arrow keys) switch, a point, Enter or ENDE takes the variant shown.
class tvxLineAutoConnect : public host::editor::Jig {
public:
    tvxLineAutoConnect(tAutoConnectData& data, host::db::ObjectId layerId);
    ~tvxLineAutoConnect() override;
    tvxLineAutoConnect(const tvxLineAutoConnect&) = delete;
    tvxLineAutoConnect& operator=(const tvxLineAutoConnect&) = delete;

    // One choosing cycle. True when a variant was taken; its lines are then in the drawing and
    // their ids in addedIds(). Either way the variants and the constraint planes are emptied.
    bool choose();
    const std::vector<host::db::ObjectId>& addedIds() const { return m_addedIds; }
    int currentVariant() const { return m_current; }

protected:
    DragStatus sampler() override;
    // The cursor alone changes nothing.
    bool update() override { return false; }
    host::db::Entity* entity() const override { return m_jigger.get(); }

private:
    enum class Choice { Take, Cancel, Next, Previous };
    Choice chooseShown();
    void showCurrent();

    tAutoConnectData& m_data;
    std::unique_ptr<tvxUtJiggerEnt> m_jigger;
    int m_current = 0;
    std::vector<host::db::ObjectId> m_addedIds;
    host::db::ObjectId m_layer;
    TvxKeyWordManager m_keyWords{true};
    // The preview lines of each variant, made on its first display.
    std::vector<std::vector<std::unique_ptr<host::db::Entity>>> m_previews;
};

// The command: two picked lines, optional wall and height planes, the variant chosen, then the
// new and the picked lines tidied.
void autoConnectLinesCommand();

} // namespace plantools::connect
