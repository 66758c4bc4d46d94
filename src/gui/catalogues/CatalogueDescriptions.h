#pragma once

#include "gui/base/ListWindow.h"
#include "gui/catalogues/PartyTexts.h"

// The Chinese texts, captions and buttons (new, edit, delete, search, close)
// that the catalogue lists share; the member adds its names, editor and search.
ListWindowDescription ChineseCatalogueDescription();

// The list window of a party catalogue: the shared Chinese list without search
// and the party's names. The member adds its editor and, if it has one, its
// search.
ListWindowDescription PartyListDescription(const PartyTexts &texts);
