// The fixed texts of the pipe dialogs: the caption and the labels beside their controls.
#pragma once

#include <initializer_list>
#include <utility>

class CWnd;

namespace plantools::pipes2d {

// Sets the translated caption and declares each label as a static text without an id of its
// own (name, German text), translated, as the dialog template holds them.
void addDialogTexts(CWnd& dialog, const char* caption,
                    std::initializer_list<std::pair<const char*, const char*>> labels);

} // namespace plantools::pipes2d
