/*
 * Builds the frame shared by this dialog family: a header with two captions and an icon, a sunken
 * line, Panel2 for the descendant's content, a second line, and a footer with OK and Cancel at the
 * right. TTBas's key filter sends each key to FormKeyDown. There, Enter clicks OK and Escape
 * clicks Cancel, which rejects. FormShow hands the configured input method to Panel2's fields.
 */
#include "gui/base/WinStyleForm.h"

#include "gui/base/Public.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

TfrmWinStyleForm::TfrmWinStyleForm(QWidget *parent)
    : TTBas(parent)
{
    resize(566, 355);

    m_panel1 = new QWidget(this);
    m_panel1->setObjectName(u"Panel1"_s);
    // The header (71) and the footer (34) have fixed heights, and Panel2 gets stretch 1 in the
    // main layout, so all resizing goes to Panel2.
    m_panel1->setFixedHeight(71);
    m_label1 = new QLabel(u"功能介绍"_s, m_panel1);
    m_label1->setObjectName(u"Label1"_s);
    QFont bold = m_label1->font();
    bold.setBold(true);
    m_label1->setFont(bold);
    m_label2 = new QLabel(u"数据检索"_s, m_panel1);
    m_label2->setObjectName(u"Label2"_s);
    m_image1 = new QLabel(m_panel1);
    m_image1->setObjectName(u"Image1"_s);
    m_image1->setPixmap(style()->standardIcon(QStyle::SP_FileDialogContentsView).pixmap(40, 40));
    m_lblParentCom = new QLabel(m_panel1);
    m_lblParentCom->setObjectName(u"lblParentCom"_s);
    m_lblParentCom->hide();
    auto *headerText = new QVBoxLayout;
    headerText->addWidget(m_label1);
    headerText->addWidget(m_label2);
    auto *header = new QHBoxLayout(m_panel1);
    header->setContentsMargins(16, 8, 16, 8);
    header->addLayout(headerText, 1);
    header->addWidget(m_image1);

    m_bevel1 = new QFrame(this);
    m_bevel1->setObjectName(u"Bevel1"_s);
    m_bevel1->setFrameShape(QFrame::HLine);
    m_bevel1->setFrameShadow(QFrame::Sunken);

    m_panel2 = new QWidget(this);
    m_panel2->setObjectName(u"Panel2"_s);

    m_bevel2 = new QFrame(this);
    m_bevel2->setObjectName(u"Bevel2"_s);
    m_bevel2->setFrameShape(QFrame::HLine);
    m_bevel2->setFrameShadow(QFrame::Sunken);

    m_panel3 = new QWidget(this);
    m_panel3->setObjectName(u"Panel3"_s);
    m_panel3->setFixedHeight(34);
    // Panel4 keeps the two buttons together, so the footer's stretch pushes them to the right as
    // one group.
    m_panel4 = new QWidget(m_panel3);
    m_panel4->setObjectName(u"Panel4"_s);
    m_btnOk = new QPushButton(u"确定(&Ent)"_s, m_panel4);
    m_btnOk->setObjectName(u"btnOk"_s);
    m_btnCancel = new QPushButton(u"关闭(&ESC)"_s, m_panel4);
    m_btnCancel->setObjectName(u"btnCancel"_s);
    auto *buttons = new QHBoxLayout(m_panel4);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addWidget(m_btnOk);
    buttons->addWidget(m_btnCancel);
    auto *footer = new QHBoxLayout(m_panel3);
    footer->setContentsMargins(8, 2, 8, 2);
    footer->addStretch(1);
    footer->addWidget(m_panel4);

    auto *main = new QVBoxLayout(this);
    main->setContentsMargins(0, 0, 0, 0);
    main->setSpacing(0);
    main->addWidget(m_panel1);
    main->addWidget(m_bevel1);
    main->addWidget(m_panel2, 1);
    main->addWidget(m_bevel2);
    main->addWidget(m_panel3);

    // Only Cancel is connected here; OK does nothing until a descendant connects it, as TQueryForm
    // does.
    connect(m_btnCancel, &QPushButton::clicked, this, &TfrmWinStyleForm::btnCancelClick);
}

void TfrmWinStyleForm::btnCancelClick()
{
    reject();
}

void TfrmWinStyleForm::FormKeyDown(QKeyEvent *event)
{
    // Tried first, so Enter on a focused button presses only that button and does not also click
    // OK.
    if (PressFocusedButton(event))
        return;
    TTBas::FormKeyDown(event);
    // Enter on any other control first moves the focus on through TTBas, then clicks OK. So Enter
    // in a field both advances and submits.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        m_btnOk->click();
    // TTBas::keyPressEvent swallows Escape, so the dialog closes only through Cancel's click and
    // btnCancelClick.
    if (event->key() == Qt::Key_Escape)
        m_btnCancel->click();
}

void TfrmWinStyleForm::FormShow()
{
    // This replaces TTBas::FormShow without calling it, so the Chinese-mode reset does not run
    // here. ApplyInputMethod reaches only Panel2's direct children.
    ApplyInputMethod(m_panel2);
}
