#pragma once

#include "core/data/SqlText.h"
#include "gui/base/WinStyleForm.h"

class QLineEdit;

// Base of the search dialogs of the list windows: the family's header and
// buttons, and the filter clauses handed back in WhereText after OK. A dialog
// of plain text fields is described by its fields alone: the base lays them
// out, one labelled row each, and OK hands back their clauses.
class TQueryForm : public TfrmWinStyleForm
{
    Q_OBJECT
public:
    // title: the window title and the header's second line ("Find Item").
    TQueryForm(QWidget *parent, const QString &title, const QList<SearchField> &fields = {});

    // Clauses each beginning with " and ", with their values; empty until OK(&Ent).
    SqlClause WhereText;
    // The same filter in the user's words, shown while it is in force.
    QString WhereWords;

    // The edit of the index-th described field; nullptr when there is none.
    QLineEdit *SearchEdit(int index) const;
    // OK of a dialog of described fields: the clauses of the fields not left
    // empty, then the dialog closes with OK (also when all are empty).
    void btnOkClick();

protected:
    // The header and buttons of the Chinese members.
    void UseChineseCaptions();

private:
    QList<SearchField> m_fields;
    QList<QLineEdit *> m_edits;
};
