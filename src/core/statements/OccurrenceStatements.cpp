/*
 * Builds the SQL text and bound values for xt_td_Occurrence rows, each named by the pair IncID and
 * DueDate. Every QDate argument is turned into ISO text before it is bound, and the versioned flag
 * adds the RowVersion column to a read or an insert.
 */
#include "core/statements/OccurrenceStatements.h"

using namespace Qt::Literals::StringLiterals;

SqlClause OccurrenceStatements::All(bool versioned)
{
    // The column order here is the order Insert expects its values in, so rows read here can be
    // stored again; versioned adds RowVersion as the last column.
    return {u"select IncID, DueDate, State, ActualDate, ActualAmount, Note"_s
                + (versioned ? u", RowVersion"_s : QString()) + u" from xt_td_Occurrence"_s,
            {}};
}

SqlClause OccurrenceStatements::Insert(const QVariantList &values, bool versioned)
{
    return {u"insert into xt_td_Occurrence (IncID, DueDate, State, ActualDate, ActualAmount, Note"_s
                + (versioned ? u", RowVersion) values (?, ?, ?, ?, ?, ?, ?)"_s : u") values (?, ?, ?, ?, ?, ?)"_s),
            values};
}

SqlClause OccurrenceStatements::Version(qint64 incId, QDate dueDate)
{
    return {u"select RowVersion from xt_td_Occurrence where IncID = ? and DueDate = ?"_s,
            {incId, dueDate.toString(Qt::ISODate)}};
}

SqlClause OccurrenceStatements::Delete(qint64 incId, QDate dueDate)
{
    return {u"delete from xt_td_Occurrence where IncID = ? and DueDate = ?"_s, {incId, dueDate.toString(Qt::ISODate)}};
}

SqlClause OccurrenceStatements::CountOfItem(qint64 incId)
{
    return {u"select count(*) from xt_td_Occurrence where IncID = ?"_s, {incId}};
}

SqlClause OccurrenceStatements::DeleteAllOfItem(qint64 incId)
{
    return {u"delete from xt_td_Occurrence where IncID = ?"_s, {incId}};
}
