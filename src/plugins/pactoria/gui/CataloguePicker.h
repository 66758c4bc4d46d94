#pragma once

#include "core/data/SqlText.h"

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>

#include <optional>

class DataGrid;
class Query;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

// The panel that picks a row of a catalogue (customer, supplier or product):
// it opens where it was asked for, filters by name, moves by its title, and
// closes by Esc or its cross. Its grid edits the catalogue in place; what a
// chosen row means is the window's business (chosen()).
class CataloguePicker : public QObject
{
    Q_OBJECT
public:
    // The panel's widgets, all inside window; status shows the row position.
    struct Parts
    {
        QWidget *panel;
        QLabel *handle;
        QLabel *closeButton;
        QLineEdit *name;
        QPushButton *search;
        QLabel *count;
        DataGrid *grid;
        QLabel *status;
    };
    CataloguePicker(QWidget *window, const Parts &parts, Query *data, const QString &formName);

    QString table() const { return m_table; }
    SqlClause filter() const { return m_filter; }
    // The next open() puts the panel at this point of the window, not at the mouse.
    void openAt(QPoint at) { m_at = at; }
    // Opens the panel on a catalogue, unfiltered; throws DbError.
    void open(const QString &table);
    void refresh();
    // Filters by the name typed; throws DbError.
    void search();
    // Hides the panel and gives the focus back to where it came from.
    void close();
    void saveColumnWidths();

Q_SIGNALS:
    // A row was double-clicked or taken with Enter or Space.
    void chosen();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool key(QObject *watched, QKeyEvent *key);
    void showPosition();
    // The number of rows read, in the panel's count.
    void showCount();

    QWidget *m_window;
    Parts m_parts;
    Query *m_data;
    QString m_formName;
    QString m_table;
    SqlClause m_filter;
    // Where the panel opens when a key opened it; the mouse's place otherwise.
    std::optional<QPoint> m_at;
    // The field the panel gives the focus back to when it closes.
    QPointer<QWidget> m_return;
    QPoint m_dragOffset;
    bool m_dragging = false;
};
