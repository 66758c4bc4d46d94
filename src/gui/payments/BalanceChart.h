#pragma once

#include <QImage>
#include <QLocale>
#include <QPointer>
#include <QRectF>
#include <QSize>
#include <QWidget>

#include <memory>

class BalancePlot;
class DueListModel;
class QChart;
class QChartView;
class QPainter;

// The cash-flow forecast of a due list: the running balance as a step line
// from the opening balance at the start of the period to its end, income of a
// date as a green bar above zero and expense as a red bar below, the amounts
// of ignored rows stacked on them in grey ("Ignored"). Hovering the line or a
// bar shows the date's balance, income and expense.
class BalanceChart : public QWidget
{
    Q_OBJECT
public:
    // Below this height the legend gives its room to the plot.
    static constexpr int LegendHeightFrom = 120;

    explicit BalanceChart(QWidget *parent = nullptr);
    ~BalanceChart() override;

    // Follows the model: drawn again at once on every reset and Ignore toggle.
    void setModel(DueListModel *model);
    DueListModel *model() const { return m_model; }

    QChart *chart() const;
    // The text the hover shows for a point of the chart (x in days from PeriodBegin).
    QString toolTipAt(qreal x) const;

    using QWidget::render;
    // Paints the chart laid out for target (in the painter's units) without
    // showing or resizing the widget.
    void render(QPainter *painter, const QRectF &target);

protected:
    // A low chart keeps its plot and drops the legend, which its hover repeats.
    void resizeEvent(QResizeEvent *event) override;

private:
    void refresh();
    void showToolTip(const QPointF &point, bool state);

    QPointer<DueListModel> m_model;
    QChartView *m_view = nullptr;
    std::unique_ptr<BalancePlot> m_plot;
};

// The chart of a due list laid out for target and painted there, as it is
// shown on screen; needs no window.
void PaintBalanceChart(QPainter *painter, const QRectF &target, const DueListModel &model,
                       const QLocale &locale = QLocale());
// The same as an image laid out for size, with devicePixelRatio times the pixels
// (for a sharp print).
QImage RenderBalanceChart(const DueListModel &model, QSize size, qreal devicePixelRatio = 1.0,
                          const QLocale &locale = QLocale());
