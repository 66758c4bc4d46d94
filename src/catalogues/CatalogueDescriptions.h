#pragma once

#include "ListWindow.h"
#include "PartyTexts.h"

// The list window of a party catalogue with the Chinese texts of the catalogue
// lists: new, edit, delete and close. The member adds its editor and, if it
// has one, its search.
ListWindowDescription PartyListDescription(const PartyTexts &texts);
