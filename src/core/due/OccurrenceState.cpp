/*
 * Applies the stored states of an item's occurrences to its schedule. OccurrenceStates keeps each
 * item's states sorted by DueDate, and find and ofItem rely on that order. EffectiveOccurrences
 * walks an item's scheduled dates alongside its sorted states to place each occurrence on its
 * date, while StatesDelta gets the same change in the item's total from the states alone. Both
 * take onSchedule, because a stored state may belong to a date the item no longer falls due on.
 */
#include "core/due/OccurrenceState.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

bool Within(QDate date, QDate begin, QDate end)
{
    // An invalid date is never within a period, so a skipped state, which has no actual date,
    // never counts by its actual date.
    return date.isValid() && date >= begin && date <= end;
}

bool Moves(OccurrenceState::Kind kind)
{
    // Only paid and changed states carry an actual date and amount that move the occurrence.
    return kind == OccurrenceState::Paid || kind == OccurrenceState::Changed;
}

} // namespace

std::optional<OccurrenceState::Kind> OccurrenceState::KindOf(QStringView letter)
{
    if (letter == u"S")
        return Skipped;
    if (letter == u"P")
        return Paid;
    if (letter == u"C")
        return Changed;
    return std::nullopt;
}

QString OccurrenceState::StatusText(Kind kind)
{
    switch (kind) {
    case Skipped:
        return u"Skipped"_s;
    case Paid:
        return u"Paid"_s;
    case Changed:
        return u"Changed"_s;
    }
    // Reached only for a Kind value outside the three named ones, such as a char cast from other
    // text.
    return QString();
}

bool OccurrenceState::isValid() const
{
    if (!DueDate.isValid())
        return false;
    if (State == Skipped)
        return !ActualDate.isValid() && ActualAmount == Money();
    // A paid or changed state needs both a real date and a positive amount.
    return ActualDate.isValid() && ActualAmount > Money() && ActualAmount.isAmount();
}

void OccurrenceStates::insert(const OccurrenceState &state)
{
    QList<OccurrenceState> &list = m_byItem[state.IncID];
    // The binary search keeps each item's list in DueDate order. For example, if item 7 holds Mar
    // 1 and Mar 15, a state for Mar 10 goes between them and m_size rises to 3, while a second
    // state for Mar 15 replaces the stored one and m_size stays 2.
    const auto at = std::lower_bound(list.begin(), list.end(), state.DueDate,
                                     [](const OccurrenceState &s, QDate d) { return s.DueDate < d; });
    if (at != list.end() && at->DueDate == state.DueDate) {
        *at = state;
        return;
    }
    list.insert(at, state);
    ++m_size;
}

const QList<OccurrenceState> &OccurrenceStates::ofItem(qint64 incId) const
{
    // A static empty list lets the returned reference outlive the call. constFind also avoids
    // adding an empty entry to the hash.
    static const QList<OccurrenceState> none;
    const auto it = m_byItem.constFind(incId);
    return it == m_byItem.cend() ? none : *it;
}

const OccurrenceState *OccurrenceStates::find(qint64 incId, QDate dueDate) const
{
    const QList<OccurrenceState> &list = ofItem(incId);
    // This binary search is valid only because insert keeps the list sorted by DueDate.
    const auto at = std::lower_bound(list.cbegin(), list.cend(), dueDate,
                                     [](const OccurrenceState &s, QDate d) { return s.DueDate < d; });
    return at != list.cend() && at->DueDate == dueDate ? &*at : nullptr;
}

QList<EffectiveOccurrence> EffectiveOccurrences(const QList<QDate> &scheduled, const QList<OccurrenceState> &states,
                                                const OnSchedule &onSchedule, Money amount, QDate begin, QDate end,
                                                int *unmatched)
{
    QList<EffectiveOccurrence> out;
    out.reserve(scheduled.size());
    // Both lists are ascending, so one forward cursor over the states serves every scheduled date.
    auto state = states.cbegin();
    for (const QDate date : scheduled) {
        while (state != states.cend() && state->DueDate < date)
            ++state;
        if (state == states.cend() || state->DueDate != date) {
            // When a date has no state, it counts on its own date with the item's amount.
            out.append({date, date, amount, std::nullopt, true});
            continue;
        }
        // A skipped occurrence stays on its date with the item's amount but does not count. A paid
        // or changed one whose actual date falls outside the period is left out here, and the
        // second loop picks it up in the period where it lands.
        if (state->State == OccurrenceState::Skipped)
            out.append({date, date, amount, state->State, false});
        else if (Within(state->ActualDate, begin, end))
            out.append({state->ActualDate, date, state->ActualAmount, state->State, true});
    }
    // States whose occurrence lies outside the period or off the schedule.
    int off = 0;
    for (const OccurrenceState &s : states) {
        // This skips states the first loop already matched, meaning those due within the period on
        // a scheduled date.
        if (Within(s.DueDate, begin, end) && std::binary_search(scheduled.cbegin(), scheduled.cend(), s.DueDate))
            continue;
        const bool on = onSchedule(s.DueDate);
        // The unmatched count covers every state whose date is off the schedule and that is not
        // paid, whatever its date, including states far outside the period.
        if (!on && s.State != OccurrenceState::Paid) {
            ++off;
            continue;
        }
        // For example, a paid state due Feb 1 and paid Mar 2 enters a March period on Mar 2 with
        // its actual amount.
        if (Moves(s.State) && Within(s.ActualDate, begin, end))
            out.append({s.ActualDate, s.DueDate, s.ActualAmount, s.State, true});
    }
    if (unmatched)
        *unmatched = off;
    // A stable sort keeps equal dates in insertion order, so scheduled entries stay before states
    // brought in from elsewhere.
    std::stable_sort(out.begin(), out.end(),
                     [](const EffectiveOccurrence &a, const EffectiveOccurrence &b) { return a.Date < b.Date; });
    return out;
}

bool StatesDelta(const QList<OccurrenceState> &states, const OnSchedule &onSchedule, Money amount, QDate from,
                 QDate to, Money *delta)
{
    Money sum;
    for (const OccurrenceState &s : states) {
        // Off-schedule states other than paid ones change nothing, as in EffectiveOccurrences.
        const bool on = onSchedule(s.DueDate);
        if (!on && s.State != OccurrenceState::Paid)
            continue;
        // An on-schedule occurrence due in the range is taken out of the scheduled sum once. For
        // example, with an item amount of 100 and a paid state due Mar 1 that was paid Mar 3 for
        // 120, the March delta is -100 + 120 = +20. A skipped state gives -100.
        if (on && Within(s.DueDate, from, to) && !Money::subtractChecked(sum, amount, &sum))
            return false;
        // An off-schedule paid state was never in the scheduled sum, so its amount is only added.
        if (Moves(s.State) && Within(s.ActualDate, from, to) && !Money::addChecked(sum, s.ActualAmount, &sum))
            return false;
    }
    *delta = sum;
    return true;
}
