// The host's settings commands, as the settings palette's buttons paste them: UNITS (the drawing
// units dialog "Units": LUNITS, LUPREC, AUNITS, AUPREC, ANGDIR, ANGBASE, INSUNITS), PTYPE (the
// point style dialog "PointStyle": PDMODE, PDSIZE), OPTIONS and +OPTIONS (the options dialog
// "Options" on the tab whose number +OPTIONS asks for: file dialogs, object snaps, selection),
// DSETTINGS and +DSETTINGS (the drafting settings dialog "DraftingSettings" on the tab whose
// number +DSETTINGS asks for: grid, snap angle, ortho, object snaps).
#pragma once

namespace host::editor {

class Editor;

void registerSettingsCommands(Editor& editor);

} // namespace host::editor
