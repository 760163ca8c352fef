// Texts, attribute labels, letter labels in pipes, room numbers, and the change of colour, layer,
// linetype or text style of every entity that meets criteria.
#pragma once

#include "platform/host/db/TypedValue.h"

#include <string>

namespace plantools::drafting {

void attMoveCommand();     // ATTMOVE
void tvxTextCommand();     // TVXTEXT
void tvxDEditCommand();    // TVXDEDIT
void ltBuchstabeCommand(); // LTBUCHSTABE
void raumnummerCommand();  // RAUMNUMMER
void farbAendernCommand(); // FARBAENDERN
void stilAendernCommand(); // STILAENDERN

// The selection filter of criteria (group code and value, in the order entered): linked by
// "and", the criteria of one code form an "or" group and the groups must all hold; by "or",
// any criterion holds. `textsOnly` keeps single-line and multiline texts only.
host::db::ResultBuffer propertyCriteriaFilter(const host::db::ResultBuffer& criteria, bool andLink,
                                              bool textsOnly);

// The scale of the letter label: the diagonal of the letters' text box at height h, plus 2h.
double letterLabelScale(const std::string& letters, double height);

} // namespace plantools::drafting
