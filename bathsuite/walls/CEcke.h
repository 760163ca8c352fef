// CEcke: the corner wall, forms 5 and 6 of an installation wall.
#pragma once

#include "bathsuite/walls/CInstwand.h"

namespace bathsuite::walls {

// So far a corner wall knows what every installation wall knows: its body's base record, number
// and layers. Its triangle, checks and drawing come with the corner wall's own data.
class CEcke : public CInstwand {
public:
    CEcke();
    ~CEcke() override;

    // Corner walls cannot be drawn from the dialog yet: says so and leaves `out` at `existing`.
    void applyDialog(host::db::ObjectId& out, CVorwandDlg* dialog, host::db::ObjectId existing);
};

} // namespace bathsuite::walls
