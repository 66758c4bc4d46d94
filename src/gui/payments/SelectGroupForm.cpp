/*
 * Loads the book's groups into a checkable list the first time the form is shown, and on OK turns
 * the ticked rows into the id and name lists the caller reads from GroupIds and GroupNames. The
 * select-all box ticks or clears every row. Close and a bare Esc reject without touching either
 * list. Rows keep the query's order, and SelectedGroupLists receives the choices in that same
 * order.
 */
#include "gui/payments/SelectGroupForm.h"
#include "ui_SelectGroupForm.h"

#include "core/statements/GroupStatements.h"

#include "core/data/Query.h"
#include "core/data/Tdm.h"
#include "core/due/FilterText.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTreeWidget>

using namespace Qt::Literals::StringLiterals;

TfrmSelectGroupForm::TfrmSelectGroupForm(QWidget *parent)
    : TTBas(parent), m_ui(std::make_unique<Ui::frmSelectGroupForm>())
{
    m_ui->setupUi(this);

    QTreeWidget *tree = m_ui->tlGroup;
    // The id column is hidden but still holds the text that btnOkClick reads back for each row.
    tree->setColumnHidden(ColGroupId, true);
    tree->header()->setSectionResizeMode(ColSelect, QHeaderView::Fixed);
    tree->setColumnWidth(ColSelect, 60);
    tree->header()->setStretchLastSection(true);

    connect(m_ui->chkSelectAll, &QCheckBox::toggled, this, &TfrmSelectGroupForm::chkSelectAllClick);
    connect(m_ui->btnOk, &QPushButton::clicked, this, &TfrmSelectGroupForm::btnOkClick);
    connect(m_ui->btnClose, &QPushButton::clicked, this, &TfrmSelectGroupForm::btnCloseClick);
}

TfrmSelectGroupForm::~TfrmSelectGroupForm() = default;

QTreeWidget *TfrmSelectGroupForm::tlGroup() const
{
    return m_ui->tlGroup;
}

QCheckBox *TfrmSelectGroupForm::chkSelectAll() const
{
    return m_ui->chkSelectAll;
}

void TfrmSelectGroupForm::FormShow()
{
    TTBas::FormShow();
    if (m_loaded)
        return;
    // The flag keeps a later show from rebuilding the tree and dropping the user's ticks.
    m_loaded = true;
    QTreeWidget *tree = m_ui->tlGroup;
    tree->clear();
    Query groups(dm->adc);
    // The query's column 0 is read as the group id and column 1 as its name.
    dm->RunSql(&groups, GroupStatements::GroupNames(), 1);
    for (int r = 0; r < groups.RecordCount(); ++r) {
        auto *node = new QTreeWidgetItem(tree);
        node->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        node->setCheckState(ColSelect, Qt::Unchecked);
        node->setText(ColGroupId, groups.value(r, 0).toString());
        node->setText(ColGroupName, groups.value(r, 1).toString());
        node->setSizeHint(ColGroupName, QSize(0, 24));
    }
}

void TfrmSelectGroupForm::chkSelectAllClick(bool checked)
{
    QTreeWidget *tree = m_ui->tlGroup;
    // Every row is set to the box's new state, whatever it was before.
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        tree->topLevelItem(i)->setCheckState(ColSelect, checked ? Qt::Checked : Qt::Unchecked);
}

void TfrmSelectGroupForm::btnOkClick()
{
    QList<GroupChoice> choices;
    QTreeWidget *tree = m_ui->tlGroup;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *node = tree->topLevelItem(i);
        // Unticked rows are passed as well, with their state, and SelectedGroupLists decides which
        // of them go into the lists.
        choices << GroupChoice{node->checkState(ColSelect) == Qt::Checked, node->text(ColGroupId),
                               node->text(ColGroupName)};
    }
    const GroupLists lists = SelectedGroupLists(choices);
    GroupIds = lists.ids;
    GroupNames = lists.names;
    accept();
}

void TfrmSelectGroupForm::btnCloseClick()
{
    reject();
}

void TfrmSelectGroupForm::FormKeyDown(QKeyEvent *event)
{
    // Esc with any modifier held is not treated as Close and passes on to the base form.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        btnCloseClick();
        return;
    }
    TTBas::FormKeyDown(event);
}
