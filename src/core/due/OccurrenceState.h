#pragma once

#include "core/values/Money.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

// What actually happened to one scheduled occurrence of an item (a row of
// xt_td_Occurrence): skipped, paid on another date or amount, or changed.
struct OccurrenceState
{
    enum Kind : char { Skipped = 'S', Paid = 'P', Changed = 'C' };

    qint64 IncID = 0;
    QDate DueDate; // the scheduled date the state belongs to
    Kind State = Skipped;
    QDate ActualDate;   // empty when skipped
    Money ActualAmount; // > 0; zero when skipped
    QString Note;
    qint64 Version = 0; // the row's version as read

    // The stored letter read back; nothing for any other text.
    static std::optional<Kind> KindOf(QStringView letter);
    // The Status a due row shows: "Skipped", "Paid" or "Changed".
    static QString StatusText(Kind kind);
    // Whether the state is complete: a skipped one has no date or amount, the
    // others a valid date and an amount above zero.
    bool isValid() const;
};
Q_DECLARE_TYPEINFO(OccurrenceState, Q_RELOCATABLE_TYPE);

// The states of a book, by item and in scheduled-date order within one.
class OccurrenceStates
{
public:
    void insert(const OccurrenceState &state);
    bool isEmpty() const { return m_byItem.isEmpty(); }
    qsizetype size() const { return m_size; }
    // The item's states in DueDate order; empty when it has none.
    const QList<OccurrenceState> &ofItem(qint64 incId) const;
    const OccurrenceState *find(qint64 incId, QDate dueDate) const;

private:
    QHash<qint64, QList<OccurrenceState>> m_byItem;
    qsizetype m_size = 0;
};

// Where and how much one occurrence counts once its state is applied.
struct EffectiveOccurrence
{
    QDate Date;    // the actual date of a paid or changed one, else the scheduled date
    QDate DueDate; // the scheduled date (the state's key)
    Money Amount;  // the actual amount of a paid or changed one, else the item's
    std::optional<OccurrenceState::Kind> State;
    // False for a skipped occurrence: shown, counted nowhere.
    bool Counts = true;
};

// Whether a date is one the item is scheduled on today (the item may have been
// edited since a state was stored).
using OnSchedule = std::function<bool(QDate)>;

// The occurrences of one item that fall in [begin, end] once its states are
// applied, in date order. scheduled are the item's scheduled dates in the
// period, ascending; amount is the item's own. A paid or changed occurrence
// counts on its actual date (it can leave the period or come into it from
// another); a skipped one stays on its date and counts nowhere. A paid state
// whose date is no longer scheduled still counts on its actual date; a skipped
// or changed one is not applied and is counted in *unmatched.
QList<EffectiveOccurrence> EffectiveOccurrences(const QList<QDate> &scheduled, const QList<OccurrenceState> &states,
                                                const OnSchedule &onSchedule, Money amount, QDate begin, QDate end,
                                                int *unmatched = nullptr);

// What the item's states change in the sum of its amounts over [from, to]
// (effective minus scheduled), found from the states alone. False when the sum
// leaves the range of Money.
bool StatesDelta(const QList<OccurrenceState> &states, const OnSchedule &onSchedule, Money amount, QDate from,
                 QDate to, Money *delta);
