#pragma once

#include "BookOpening.h"
#include "TTBas.h"

#include <QPoint>
#include <QString>

#include <functional>
#include <memory>

namespace Ui {
class frmContractAddForm;
}

class Connection;
class DataGrid;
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
public:
    // Product line values by column index.
    enum LineValue { LineNumber, ProductCode, ProductName, Model, Unit, Quantity, Price, Amount, Tax, LineValueCount };

    // Opens its connection and loads the clauses; throws DbError when either fails.
    TfrmContractAddForm(QWidget *owner, const QString &extraText, const QString &connectionString);
    ~TfrmContractAddForm() override;

    // Opens a written document on the desktop; false when nothing can open it.
    using DocumentOpener = std::function<bool(const QString &fileName)>;
    static void SetDocumentOpener(DocumentOpener opener);
    // Where exported documents go; the user's documents folder unless set.
    void setDocumentsFolder(const QString &folder) { m_documentsFolder = folder; }
    QString documentsFolder() const;
    // The file the last export wrote; empty when it wrote none.
    QString lastExportedFile() const { return m_lastExportedFile; }

    Ui::frmContractAddForm *ui() const { return m_ui.get(); }
    Connection *connection() const { return m_adc; }
    Query *dataQuery() const { return m_aqData; }
    QStandardItemModel *linesModel() const { return m_lines; }
    QStandardItemModel *clausesModel() const { return m_clauses; }
    int selectedIndex() const { return m_selectedIndex; }
    QString customerCode() const { return m_customerCode; }
    QString supplierCode() const { return m_supplierCode; }
    QString pickerTable() const { return m_pickerTable; }
    QString pickerFilter() const { return m_pickerFilter; }
    QString lineText(int line, int value) const;

    // Handlers, callable from tests; they may throw DbError (the guard sits in connect).
    void Label9Click();
    void Label10Click();
    void dxTreeList1Column2EditButtonClick();
    void btnQueryClick();
    void grdDataDblClick();
    void grdDataChangedColumnsWidth();
    void aq_DataAfterScroll();
    void Image2Click();
    void Label7Click();
    void Label8Click();
    void TreeEdited(int line);
    void lblSaveRoleClick();
    void SpeedButton1Click();

    void ShowPicker(const QString &table);
    void RefreshPicker();
    void RecalcTotals();
    void LoadClauses();
    void SaveClauses();
    // Closes the query, sets its text, then executes it (mode 0) or opens it (mode 1).
    void RunSql(Query *query, const QString &sql, int mode);

    // The text a value of a product line stands for, as a finite number;
    // anything else counts as 0.
    static double LineNumberValue(const QString &text);
    // Why a line with these values cannot be taken (a negative value, or one
    // the capitals cannot say); empty when it can.
    static QString LineRefusal(double quantity, double price, double rate, double total);
    // The contract's total over the lines as they stand.
    long double TotalOfLines() const;

protected:
    void FormKeyDown(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormClose();
    void setupLines();
    void setupClauses();
    void setupPicker();
    void setLineText(int line, int value, const QString &text);
    void focusLineCell(int line, int value);
    void moveToNextCell();
    ContractParty readParty(const QString &nameField);
    // The export's own checks; the message to show, empty when it can go ahead.
    QString exportRefusal() const;
    ContractContent contractContent();

    std::unique_ptr<Ui::frmContractAddForm> m_ui;
    Connection *m_adc;
    // The book's lock while the window is open (none when read-only).
    BookAccess m_bookAccess;
    Query *m_aqData;
    Query *m_aqQuery;
    QStandardItemModel *m_lines;
    QStandardItemModel *m_clauses;
    QLabel *m_statusPanel0;
    QLabel *m_statusPanel1;

    int m_selectedIndex = 0;
    QString m_customerCode;
    QString m_supplierCode;
    QString m_pickerTable;
    QString m_pickerFilter;
    QString m_contractCode;

    bool m_fillingLines = false;
    // The line value being edited while TreeEdited runs for it; -1 otherwise.
    int m_editedValue = -1;
    QPoint m_dragOffset;
    bool m_dragging = false;
    QString m_documentsFolder;
    QString m_lastExportedFile;
};
