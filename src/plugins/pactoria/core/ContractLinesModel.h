#pragma once

#include "pactoria/core/ContractLines.h"

#include <QAbstractTableModel>
#include <QList>
#include <QString>

#include <optional>

// The contract's product lines for the window's table: the values as typed,
// each line's 金额 and 税金 computed when the line is edited, and the sums.
// An edit the line or the sums could not take is refused and changes nothing;
// refused() says why.
class ContractLinesModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { LineNumber, ProductCode, ProductName, Model, Unit, Quantity, Price, Amount, Tax, ColumnCount };

    explicit ContractLinesModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // Text for any column; the line's figures are computed anew with the rate
    // as it stands (a typed 金额 gives way to them).
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    // New lines are empty and numbered; the lines after them are renumbered.
    bool insertRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;
    bool removeRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;

    // The rate each edit computes the tax with, as typed.
    void setTaxRate(const QString &text) { m_rate = ContractLines::read(text); }
    // A product from the catalogue with a quantity of 1; the figures wait for
    // the line's next edit.
    void setProduct(int line, const QString &name, const QString &model, const QString &unit);
    // Lines made elsewhere, taken as they are: their sums may be past the capitals.
    void setLines(const ContractLines &lines);

    // A cell's text as the table shows it.
    QString text(int line, int column) const;
    ContractLines lines() const;
    // None when a sum is past what the capitals can say.
    std::optional<ContractLines::Sums> sums() const;

    // The sums as the window and the document show them: figures grouped to
    // the fen, the total in capitals; all empty when the capitals cannot say it.
    struct SumTexts
    {
        QString amount;
        QString tax;
        QString total;
        QString capitals;
    };
    SumTexts sumTexts() const;

Q_SIGNALS:
    void refused(const QString &message);

private:
    struct Row
    {
        QString number;
        ContractLines::Line line;
        // Quantity and price show as they were typed, whatever they count as.
        QString quantityText;
        QString priceText;
        // 金额 and 税金 stay empty until the line is first computed.
        bool figured = false;
    };
    // The line with the edit applied and its figures computed; the refusal otherwise.
    QString edited(int line, int column, const QString &text, Row *row) const;
    void renumberFrom(int line);

    QList<Row> m_rows;
    ContractLines::Value m_rate;
};
