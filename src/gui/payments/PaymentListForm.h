#pragma once

#include "gui/base/ListWindow.h"
#include "gui/payments/GridExport.h"

class DueTab;

// The income and expense window, an MDI child of the main window (module code
// "0201" in its Hint). The first tab lists the items with new/edit/delete/search,
// a saved grid layout and an export; the second is the due tab (DueTab).
class TfrmPaymentListForm : public TListWindow
{
    Q_OBJECT
public:
    // Asks for the file to export to, starting in folder, and gives the chosen filter.
    using SaveFileChooser = ExportFileChooser;

    TfrmPaymentListForm(QWidget *owner, const QString &mode);
    ~TfrmPaymentListForm() override;

    // For the items' export and the due list's.
    void SetSaveFileChooser(SaveFileChooser chooser);

    static ListWindowDescription Description();

    void pgListChange(int index);
    void btnExportDefinitionsClick();

    // The item definitions as the list shows them, in the export's file types.
    bool ExportDefinitions(const QString &fileName);
    // The book and the search in force, above the exported items.
    QStringList DefinitionHeadingLines() const;

    DueTab *dueTab() const { return m_dueTab; }

protected:
    void RowsChanged() override;

private:
    void colourDataCell(int row, int column, QColor &background, QColor &text) const;

    DueTab *m_dueTab;
    SaveFileChooser m_saveFileChooser;
};
