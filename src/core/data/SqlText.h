#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The one quoting routine for text spliced into SQL: enclosed in single
// quotes, every single quote inside doubled.
QString Quote(const QString &text);

// A like-pattern that matches the text anywhere: Quote("%" + text + "%").
QString QuoteLike(const QString &text);

// One text field of a search dialog: its label, its object name and the clause
// its pattern follows (" and groupName like ").
struct SearchField
{
    QString label;
    QString objectName;
    QString clause;
};

// The clauses of a search: for each field whose text (at the same index) is not
// empty, its clause followed by QuoteLike(text), in the order of the fields.
QString SearchWhereText(const QList<SearchField> &fields, const QStringList &texts);

// The same search in the user's words, for the status bar: "Name contains 'abc'"
// per field not left empty (the label without its colon), joined by ", ".
QString SearchWhereWords(const QList<SearchField> &fields, const QStringList &texts);
// A label as a name in a sentence: without surrounding blanks and its colon.
QString FieldNameOfLabel(const QString &label);

// Whether the database refused a statement for its size or depth (a search of
// too many or too long terms) rather than for what it says.
bool IsTooComplexForDatabase(const QString &databaseText);
