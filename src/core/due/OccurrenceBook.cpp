/*
 * Reads and writes the recorded states of single occurrences of items, such as skipped, paid or
 * moved ones. Save, SaveOver and RemoveOver check the state, open a write transaction, hold a name
 * built from the item id and due date, replace or delete the stored row and commit. On books of
 * layout 3 and later each stored row carries a version: Save moves it on without checking, while
 * SaveOver and RemoveOver compare it with the version the caller read and throw RowConflict when
 * another writer changed it. Books below layout 2 have no states.
 */
#include "core/due/OccurrenceBook.h"

#include "core/statements/ItemStatements.h"
#include "core/statements/OccurrenceStatements.h"

#include "core/data/BookSchema.h"
#include "core/data/Connection.h"
#include "core/data/DbError.h"
#include "core/data/Query.h"
#include "core/data/RowVersion.h"
#include "core/data/SqlText.h"
#include "core/values/TextLimit.h"

using namespace Qt::StringLiterals;

namespace OccurrenceBook {

namespace {

// Accepts a date value as it is, otherwise ISO text; any other value gives an invalid date.
QDate DateOf(const QVariant &v)
{
    if (v.metaType() == QMetaType::fromType<QDate>())
        return v.toDate();
    return QDate::fromString(v.toString(), Qt::ISODate);
}

} // namespace

OccurrenceStates ReadAll(Connection *adc)
{
    // A book of an older layout opened read-only has no states yet.
    if (BookSchema::Version(adc) < 2)
        return {};
    // Layout 3 has the version column, read as column 6; for older layouts every state gets
    // version 0.
    const bool versioned = BookSchema::Version(adc) >= 3;
    Query q(adc);
    q.setSql(OccurrenceStatements::All(versioned));
    q.Open();
    OccurrenceStates states;
    for (int r = 0; r < q.RecordCount(); ++r) {
        // A row whose kind text is not known is left out.
        const std::optional<OccurrenceState::Kind> kind = OccurrenceState::KindOf(q.value(r, 2).toString());
        if (!kind)
            continue;
        OccurrenceState s;
        s.IncID = q.value(r, 0).toLongLong();
        s.DueDate = DateOf(q.value(r, 1));
        s.State = *kind;
        s.ActualDate = DateOf(q.value(r, 3));
        const QVariant amount = q.value(r, 4);
        // An amount that is neither null nor a Money value drops the row; a null one leaves
        // ActualAmount unset.
        if (amount.metaType() == QMetaType::fromType<Money>())
            s.ActualAmount = amount.value<Money>();
        else if (!amount.isNull())
            continue;
        s.Note = q.value(r, 5).toString();
        s.Version = versioned ? q.value(r, 6).toLongLong() : 0;
        // Rows failing isValid are dropped silently here, while the writes below throw for them.
        if (s.isValid())
            states.insert(s);
    }
    return states;
}

namespace {

void requireComplete(const OccurrenceState &state)
{
    // The message names the first thing found lacking: a skipped state, then a missing date,
    // otherwise the amount.
    if (!state.isValid()) {
        if (state.State == OccurrenceState::Skipped)
            throw DbError(u"A skipped occurrence has no date or amount of its own."_s);
        if (!state.ActualDate.isValid())
            throw DbError(u"Enter the date it was paid or moved to."_s);
        throw DbError(u"Enter an amount above zero."_s);
    }
}

// Replaces the stored state; a versioned row gets version.
void replace(Connection *adc, const OccurrenceState &state, std::optional<qint64> version)
{
    const bool skipped = state.State == OccurrenceState::Skipped;
    // Delete then insert replaces the row; Save and SaveOver call this inside their transaction,
    // so the pair commits together.
    Remove(adc, state.IncID, state.DueDate);
    // Columns: item id, ISO due date, kind letter, actual date, amount text, note cut to 200
    // characters; a skipped state stores null date and amount, and an empty note is stored as
    // null.
    QVariantList values = {state.IncID, state.DueDate.toString(Qt::ISODate), QString(QChar::fromLatin1(state.State)),
                           skipped ? QVariant() : QVariant(state.ActualDate.toString(Qt::ISODate)),
                           skipped ? QVariant() : QVariant(state.ActualAmount.toString()),
                           state.Note.isEmpty() ? QVariant() : QVariant(LeftCharacters(state.Note, 200))};
    if (version)
        values << *version;
    adc->Execute(OccurrenceStatements::Insert(values, version.has_value()));
}

// The version of the occurrence's stored state; none when it has none.
std::optional<qint64> storedVersion(Connection *adc, const OccurrenceState &state)
{
    Query stored(adc);
    stored.setSql(OccurrenceStatements::Version(state.IncID, state.DueDate));
    stored.Open();
    return stored.IsEmpty() ? std::nullopt : std::optional(stored.value(0, 0).toLongLong());
}

// What two writers of one occurrence hold while they check and write, so
// that neither writes over what the other stored after its check.
QString holdName(qint64 incId, QDate dueDate)
{
    return u"xt_td_Occurrence "_s + QString::number(incId) + u' ' + dueDate.toString(Qt::ISODate);
}

} // namespace

void Save(Connection *adc, const OccurrenceState &state)
{
    requireComplete(state);
    WriteTransaction transaction(adc);
    transaction.hold(holdName(state.IncID, state.DueDate));
    // Every replacement moves the version on, so that a check over an older reading fails.
    std::optional<qint64> version;
    if (BookSchema::Version(adc) >= 3) {
        const std::optional<qint64> now = storedVersion(adc, state);
        // The first stored version is 0; a stored version n becomes n + 1.
        version = now ? *now + 1 : 0;
    }
    replace(adc, state, version);
    transaction.commit();
}

void SaveOver(Connection *adc, const OccurrenceState &state, const OccurrenceState *seen)
{
    requireComplete(state);
    WriteTransaction transaction(adc);
    transaction.hold(holdName(state.IncID, state.DueDate));
    Query item(adc);
    item.setSql(ItemStatements::ItemExists(state.IncID));
    item.Open();
    if (item.IsEmpty())
        throw RowConflict(RowConflict::Deleted, u"Someone else deleted this item since the list was read, so "
                                                "nothing was recorded."_s);
    // With seen null the write passes only when nothing is stored now; otherwise the stored
    // version must equal the one read, so reading 2 while 3 is stored throws Changed.
    const std::optional<qint64> now = storedVersion(adc, state);
    const std::optional<qint64> read = seen ? std::optional(seen->Version) : std::nullopt;
    if (now != read)
        throw RowConflict(RowConflict::Changed, u"Someone else recorded this occurrence since the list was read, "
                                                "so your change was not saved."_s);
    replace(adc, state, now ? *now + 1 : 0);
    transaction.commit();
}

void Remove(Connection *adc, qint64 incId, QDate dueDate)
{
    adc->Execute(OccurrenceStatements::Delete(incId, dueDate));
}

void RemoveOver(Connection *adc, const OccurrenceState &seen)
{
    WriteTransaction transaction(adc);
    transaction.hold(holdName(seen.IncID, seen.DueDate));
    const std::optional<qint64> now = storedVersion(adc, seen);
    // No stored row means another writer already removed it.
    if (!now)
        throw RowConflict(RowConflict::Deleted, u"Someone else has already put this occurrence back to the "
                                                "schedule."_s);
    if (*now != seen.Version)
        throw RowConflict(RowConflict::Changed, u"Someone else recorded this occurrence anew since the list was "
                                                "read, so it was not put back to the schedule."_s);
    Remove(adc, seen.IncID, seen.DueDate);
    transaction.commit();
}

int CountOfItem(Connection *adc, qint64 incId)
{
    Query q(adc);
    q.setSql(OccurrenceStatements::CountOfItem(incId));
    q.Open();
    // An empty result counts as zero.
    return q.IsEmpty() ? 0 : q.value(0, 0).toInt();
}

void RemoveAllOfItem(Connection *adc, qint64 incId)
{
    // Runs without a transaction or hold, unlike the single-occurrence writes.
    adc->Execute(OccurrenceStatements::DeleteAllOfItem(incId));
}

} // namespace OccurrenceBook
