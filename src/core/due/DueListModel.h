#pragma once

#include "core/data/FieldRole.h"
#include "core/due/DueSchedule.h"

#include <QAbstractTableModel>

#include <QLocale>

#include <functional>

// The due list as every output takes it: the rows in the list's order, the
// period, the opening balance and the totals as the model holds them, and the
// group filter. A value, so a print or an export goes on with what was shown.
struct DueSnapshot
{
    QList<DueRow> rows;
    QDate from;
    QDate to;
    // Whether the period carries a starting balance; opening is zero without.
    bool hasOpening = false;
    Money opening;
    Money income;
    Money expense;
    Money ending;
    QString openingLabel;
    // A starting balance dated inside the period: the running balance starts
    // again from it on its date.
    bool startsInside = false;
    QDate startingDate;
    Money starting;
    // What the outputs show before the totals.
    DueList::OpeningLine openingLine;
    QString groupIds;
    QString groupWords;
};

DueSnapshot SnapshotOf(const DueList &list);

// A due list as a table model, one row per due row in the list's order. The
// columns are the fields of a due row: Date, Description, Charge, Payment,
// Balance (Money), Status, PK and PaymentIncID, named and typed through
// FieldNameRole and FieldTypeRole, with the typed value for Qt::EditRole.
// The model holds the list, and its rows change only through rebuild() and
// toggleIgnore(), so every view of it and the totals agree.
class DueListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { Date, Description, Charge, Payment, Balance, Status, PK, PaymentIncID, ColumnCount };

    explicit DueListModel(QObject *parent = nullptr);

    const DueList &dueList() const { return m_list; }
    const DueRow &dueRow(int row) const { return m_list.rows().at(row); }

    // What the list was computed for and what it sums to; every view and
    // output of the list reads these.
    QDate from() const { return m_list.PeriodBegin; }
    QDate to() const { return m_list.PeriodEnd; }
    bool hasOpening() const { return m_list.HasOpeningBalance(); }
    Money opening() const { return m_list.OpeningBalance(); }
    Money income() const { return m_list.Income(); }
    Money expense() const { return m_list.Expense(); }
    Money ending() const { return m_list.EndingBalance(); }
    QString openingLabel() const { return m_list.OpeningBalanceLabel(); }
    DueList::OpeningLine openingLine(const QLocale &locale = QLocale()) const { return m_list.OpeningLineOf(locale); }
    // The group filter: the ids kept (empty: all) and in words.
    QString groupIds() const { return m_list.GroupIds; }
    QString groupWords() const { return m_list.GroupWords(); }
    // The lines above every output: the book, the period and the groups.
    QStringList headingLines(const QString &book, const QLocale &locale = QLocale()) const
    {
        return m_list.HeadingLines(book, locale);
    }
    // Why the last computation failed; empty after one that succeeded.
    QString failure() const { return m_list.Failure(); }
    DueSnapshot snapshot() const { return SnapshotOf(m_list); }

    // Runs a change of the list (a new period, a refresh) as one reset of the
    // model. When the change throws, the list is emptied with the error's text
    // as its Failure() and the error goes on; the reset ends either way.
    void rebuild(const std::function<void(DueList &)> &change);
    // Flips the row between "count" and "Ignore"; the ending balance follows.
    void toggleIgnore(int row);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    DueList m_list;
};
