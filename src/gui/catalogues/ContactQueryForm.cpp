#include "gui/catalogues/ContactQueryForm.h"

using namespace Qt::Literals::StringLiterals;

QList<SearchField> ContactSearchFields()
{
    return {{u"First:"_s, u"edtFirst"_s, u" and [first] like "_s},
            {u"Middle:"_s, u"edtMiddle"_s, u" and [Middle] like "_s},
            {u"Last:"_s, u"edtLast"_s, u" and [Last] like "_s}};
}

SqlClause ContactQueryWhereText(const QString &first, const QString &middle, const QString &last)
{
    return SearchWhereText(ContactSearchFields(), {first, middle, last});
}

TfrmContactQueryForm::TfrmContactQueryForm(QWidget *parent)
    : TQueryForm(parent, u"Find a contact"_s, ContactSearchFields())
{
    setObjectName(u"frmContactQueryForm"_s);
}
