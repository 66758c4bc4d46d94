/*
 * Builds a search dialog from field descriptions. The constructor puts one labelled line edit per
 * field into Panel2 of the inherited frame, chains their tab order through to OK and Cancel, and
 * connects OK to btnOkClick. btnOkClick reads the edits in field order and turns them into clauses
 * and words before accepting. m_edits stays index-aligned with m_fields.
 */
#include "gui/base/QueryForm.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::Literals::StringLiterals;

TQueryForm::TQueryForm(QWidget *parent, const QString &title, const QList<SearchField> &fields)
    : TfrmWinStyleForm(parent), m_fields(fields)
{
    SetTintAllFields(true);
    setWindowTitle(title);
    Label1()->setText(u"Intruduction"_s);
    Label2()->setText(title);
    btnOk()->setText(u"OK(&Ent)"_s);
    btnCancel()->setText(u"Close(&ESC)"_s);
    // With no fields, Panel2 gets no layout and OK is not connected here, so the subclass builds
    // its own fields and answers OK.
    if (m_fields.isEmpty())
        return;

    auto *grid = new QGridLayout(Panel2());
    // Three rows start higher, so that all sit in the upper part of the panel.
    grid->setContentsMargins(90, m_fields.size() > 2 ? 30 : 40, 90, 16);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(10);
    QWidget *previous = nullptr;
    for (int i = 0; i < m_fields.size(); ++i) {
        auto *label = new QLabel(m_fields.at(i).label, Panel2());
        // Numbering starts at Label3, after the header's Label1 and Label2.
        label->setObjectName(u"Label%1"_s.arg(i + 3));
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto *edit = new QLineEdit(Panel2());
        edit->setObjectName(m_fields.at(i).objectName);
        label->setBuddy(edit);
        grid->addWidget(label, i, 0);
        grid->addWidget(edit, i, 1);
        if (previous)
            setTabOrder(previous, edit);
        previous = edit;
        m_edits << edit;
    }
    // This empty row takes the spare height and keeps the fields at the top; with two fields it is
    // row 2.
    grid->setRowStretch(int(m_fields.size()), 1);
    setTabOrder(previous, btnOk());
    setTabOrder(btnOk(), btnCancel());
    connect(btnOk(), &QPushButton::clicked, this, &TQueryForm::btnOkClick);
}

QLineEdit *TQueryForm::SearchEdit(int index) const
{
    return m_edits.value(index);
}

void TQueryForm::btnOkClick()
{
    QStringList texts;
    for (const QLineEdit *edit : std::as_const(m_edits))
        texts << edit->text();
    // texts[i] belongs to m_fields[i] because m_edits was filled in field order.
    WhereText = SearchWhereText(m_fields, texts);
    WhereWords = SearchWhereWords(m_fields, texts);
    accept();
}

void TQueryForm::UseChineseCaptions()
{
    Label1()->setText(u"功能介绍"_s);
    btnOk()->setText(u"确定(&Ent)"_s);
    btnCancel()->setText(u"关闭(&ESC)"_s);
}
