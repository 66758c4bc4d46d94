#pragma once

#include "core/data/SqlText.h"
#include "core/data/BookOpening.h"
#include "gui/base/TTBas.h"
#include "pactoria/core/ContractLinesModel.h"

#include <QColor>
#include <QString>

#include <functional>
#include <memory>

namespace Ui {
class frmContractAddForm;
}

class CataloguePicker;
class Connection;
class Query;
class QLabel;
class QStandardItemModel;
struct ContractContent;
struct ContractParty;

// The sales contract: header, parties picked from the catalogues, product lines
// with their arithmetic and the totals in capitals, the standard clauses kept
// in the book, and the export to a Word document. Works on its own connection.
class TfrmContractAddForm : public TTBas
{
    Q_OBJECT
    Q_PROPERTY(QColor entryColour READ entryColour WRITE setEntryColour)
public:
    // Product line values by column index.
    enum LineValue {
        LineNumber = ContractLinesModel::LineNumber,
        ProductCode = ContractLinesModel::ProductCode,
        ProductName = ContractLinesModel::ProductName,
        Model = ContractLinesModel::Model,
        Unit = ContractLinesModel::Unit,
        Quantity = ContractLinesModel::Quantity,
        Price = ContractLinesModel::Price,
        Amount = ContractLinesModel::Amount,
        Tax = ContractLinesModel::Tax,
        LineValueCount = ContractLinesModel::ColumnCount
    };

    // Opens its connection and loads the clauses; throws DbError when either fails.
    TfrmContractAddForm(QWidget *owner, const QString &extraText, const QString &connectionString);
    ~TfrmContractAddForm() override;

    // Opens a written document on the desktop; false when nothing can open it.
    using DocumentOpener = std::function<bool(const QString &fileName)>;
    static void SetDocumentOpener(DocumentOpener opener);
    // Runs the question for a server's password (tests answer it); unset: exec().
    static void SetServerPasswordRunner(std::function<int(QDialog *)> runner);
    // Where exported documents go; the user's documents folder unless set.
    void setDocumentsFolder(const QString &folder) { m_documentsFolder = folder; }
    QString documentsFolder() const;
    // The file the last export wrote; empty when it wrote none.
    QString lastExportedFile() const { return m_lastExportedFile; }
    // Entries made since the window opened or since the last export.
    bool isModified() const { return m_modified; }

    Ui::frmContractAddForm *ui() const { return m_ui.get(); }
    Connection *connection() const { return m_adc; }
    Query *dataQuery() const { return m_aqData; }
    ContractLinesModel *linesModel() const { return m_lines; }
    QStandardItemModel *clausesModel() const { return m_clauses; }
    int selectedIndex() const { return m_selectedIndex; }
    QString customerCode() const { return m_customerCode; }
    QString supplierCode() const { return m_supplierCode; }
    QString pickerTable() const;
    SqlClause pickerFilter() const;
    QString lineText(int line, int value) const { return m_lines->text(line, value); }

    // Handlers, callable from tests; they may throw DbError (the guard sits in connect).
    void pickCustomer();
    void pickSupplier();
    void pickProduct();
    void btnQueryClick();
    void grdDataDblClick();
    void grdDataChangedColumnsWidth();
    void addProductLine();
    void deleteProductLine();
    // Saves the clauses and reads them back. A clause someone else changed or
    // deleted meanwhile is told; the typed texts stay unless reloading is chosen.
    void lblSaveRoleClick();
    void exportToWord();

    void RecalcTotals();
    void LoadClauses();
    void SaveClauses();
    // Closes the query, sets its text, then executes it (mode 0) or opens it (mode 1).
    void RunSql(Query *query, const SqlClause &statement, int mode);

    // The background of the cells typed into; the skin sets it.
    QColor entryColour() const { return m_entryColour; }
    void setEntryColour(const QColor &colour) { m_entryColour = colour; }

protected:
    void FormKeyDown(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormClose();
    void setupLines();
    void setupClauses();
    void setupKeys();
    void markModified() { m_modified = true; }
    // Tab and Shift+Tab in the lines: out of the table past its last or first cell.
    bool leaveLines(bool forward);
    // The signing date: Tab leaves it, a digit typed while it is empty starts a date.
    bool dateKey(QKeyEvent *key);
    void focusLineCell(int line, int value);
    void moveToNextCell();
    ContractParty readParty(const QString &nameField);
    // The export's own checks; the message to show, empty when it can go ahead.
    QString exportRefusal() const;
    ContractContent contractContent();
    // Opens the written document with the desktop's program for it; says so
    // when there is none. Asks the desktop in the background.
    void openDocument(const QString &fileName, const QString &where);

    std::unique_ptr<Ui::frmContractAddForm> m_ui;
    Connection *m_adc;
    // The book's lock while the window is open (none when read-only).
    BookAccess m_bookAccess;
    Query *m_aqData;
    Query *m_aqQuery;
    ContractLinesModel *m_lines;
    QStandardItemModel *m_clauses;
    QLabel *m_statusPanel0;
    QLabel *m_statusPanel1;
    CataloguePicker *m_picker = nullptr;
    QColor m_entryColour;

    int m_selectedIndex = 0;
    QString m_customerCode;
    QString m_supplierCode;
    QString m_contractCode;

    QString m_documentsFolder;
    QString m_lastExportedFile;
    bool m_modified = false;
    // Enter's move to the next cell has waited once for the cell's editor to close.
    bool m_moveWaited = false;
};
