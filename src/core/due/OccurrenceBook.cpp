#include "core/due/OccurrenceBook.h"

#include "core/data/BookSchema.h"
#include "core/data/Connection.h"
#include "core/data/DbError.h"
#include "core/data/Query.h"
#include "core/values/TextLimit.h"

using namespace Qt::StringLiterals;

namespace OccurrenceBook {

namespace {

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
    Query q(adc);
    q.setSql(u"select IncID, DueDate, State, ActualDate, ActualAmount, Note from xt_td_Occurrence"_s);
    q.Open();
    OccurrenceStates states;
    for (int r = 0; r < q.RecordCount(); ++r) {
        const std::optional<OccurrenceState::Kind> kind = OccurrenceState::KindOf(q.value(r, 2).toString());
        if (!kind)
            continue;
        OccurrenceState s;
        s.IncID = q.value(r, 0).toLongLong();
        s.DueDate = DateOf(q.value(r, 1));
        s.State = *kind;
        s.ActualDate = DateOf(q.value(r, 3));
        const QVariant amount = q.value(r, 4);
        if (amount.metaType() == QMetaType::fromType<Money>())
            s.ActualAmount = amount.value<Money>();
        else if (!amount.isNull())
            continue;
        s.Note = q.value(r, 5).toString();
        if (s.isValid())
            states.insert(s);
    }
    return states;
}

void Save(Connection *adc, const OccurrenceState &state)
{
    if (!state.isValid()) {
        if (state.State == OccurrenceState::Skipped)
            throw DbError(u"A skipped occurrence has no date or amount of its own."_s);
        if (!state.ActualDate.isValid())
            throw DbError(u"Enter the date it was paid or moved to."_s);
        throw DbError(u"Enter an amount above zero."_s);
    }
    const bool skipped = state.State == OccurrenceState::Skipped;
    Transaction transaction(adc);
    Remove(adc, state.IncID, state.DueDate);
    adc->Execute(u"insert into xt_td_Occurrence (IncID, DueDate, State, ActualDate, ActualAmount, Note) "
                 "values (?, ?, ?, ?, ?, ?)"_s,
                 {state.IncID, state.DueDate.toString(Qt::ISODate), QString(QChar::fromLatin1(state.State)),
                  skipped ? QVariant() : QVariant(state.ActualDate.toString(Qt::ISODate)),
                  skipped ? QVariant() : QVariant(state.ActualAmount.toString()),
                  state.Note.isEmpty() ? QVariant() : QVariant(LeftCharacters(state.Note, 200))});
    transaction.commit();
}

void Remove(Connection *adc, qint64 incId, QDate dueDate)
{
    adc->Execute(u"delete from xt_td_Occurrence where IncID = ? and DueDate = ?"_s,
                 {incId, dueDate.toString(Qt::ISODate)});
}

int CountOfItem(Connection *adc, qint64 incId)
{
    Query q(adc);
    q.setSql(u"select count(*) from xt_td_Occurrence where IncID = "_s + QString::number(incId));
    q.Open();
    return q.IsEmpty() ? 0 : q.value(0, 0).toInt();
}

void RemoveAllOfItem(Connection *adc, qint64 incId)
{
    adc->Execute(u"delete from xt_td_Occurrence where IncID = ?"_s, {incId});
}

} // namespace OccurrenceBook
