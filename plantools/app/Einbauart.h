// The installation types of potable-water connection boxes: the list the palette and the scheme
// options offer, and the one the user chose, shared by the module.
#pragma once

#include "platform/mfc/CString.h"

class CComboBox;

// Rebuilds the list (the none entry first) and selects the stored key (EINBAUART_KZL), which is
// written back without marking the drawing modified.
void loadEinbauartList();
// Appends a type to the list unless its key is already there; false when it was.
bool appendEinbauart(const CString& displayName, const CString& key);
// Fills the combo box with the display names (the none entry first when the list is empty) and
// selects the stored choice, 0 when it is not a valid index.
void fillEinbauartCombo(CComboBox& combo);
// The key of the chosen type; empty for the none entry and for no valid choice.
CString getSelectedEinbauartKey();
// The translated "@Einbauart@keine".
CString getEinbauartNoneText();
// Takes the combo box's selection (-1 for none) as the choice and returns it.
int storeEinbauartSelection(CComboBox& combo);
// Chooses the type of the key (-1 when the list has none) and selects it in the box when found.
void selectEinbauartByKey(const CString& key, CComboBox& combo);
// The chosen index into the list; -1 before any choice.
int selectedEinbauartIndex();
// The key at an index of the list; empty outside it.
CString einbauartKeyAt(int index);
// Forgets list and choice (the module unloads).
void clearEinbauartList();

// Shows the menu of the potable-water catalogues; a catalogue other than the loaded one
// becomes EINBAUART_CATALOGID and its installation types fill the list and the combo box.
void chooseEinbauartCatalog(CComboBox& combo);
// Whether the list follows the manufacturer stored in HERSTELLER_KATALOG1988 (on by default;
// off in editions without the catalogue choice).
bool einbauartFollowsManufacturer();
void setEinbauartFollowsManufacturer(bool on);
// The catalogue and the manufacturer's material data the list was last built from.
CString loadedEinbauartCatalog();
CString loadedEinbauartManufacturer();
