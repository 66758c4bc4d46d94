#pragma once

#include "core/due/OccurrenceState.h"

class Connection;

// The occurrence states stored in a book (xt_td_Occurrence). Dates are ISO
// text, as the items' dates are.
namespace OccurrenceBook {

// Every state of the book (none in a book of an older layout); a row that is
// not a complete state (a hand-edited book) is left out.
OccurrenceStates ReadAll(Connection *adc);
// Stores the state, replacing the one of the same occurrence. Throws DbError
// for a state that is not complete, naming what is missing.
void Save(Connection *adc, const OccurrenceState &state);
// Save, for a state chosen over what the user saw (seen; null: no state):
// throws RowConflict and stores nothing when someone else has recorded the
// occurrence differently since it was read, or deleted its item.
void SaveOver(Connection *adc, const OccurrenceState &state, const OccurrenceState *seen);
// Removes the state of one occurrence; nothing when it has none.
void Remove(Connection *adc, qint64 incId, QDate dueDate);
// Remove, for the state the user saw: throws RowConflict and removes nothing
// when it is gone or has been recorded anew since it was read.
void RemoveOver(Connection *adc, const OccurrenceState &seen);
// How many states the item has.
int CountOfItem(Connection *adc, qint64 incId);
// Removes every state of the item; the caller deletes the item in the same
// transaction.
void RemoveAllOfItem(Connection *adc, qint64 incId);

} // namespace OccurrenceBook
