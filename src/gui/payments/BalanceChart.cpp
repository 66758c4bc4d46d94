/*
 * Draws the balance chart of a due list with Qt Charts. BalancePlot owns the series and axes of
 * one QChart. Its show() turns a DueSnapshot into a step line, comb-shaped bar areas and paid
 * rings and records the value range. Its layOutAxes() then picks date and amount ticks for the
 * plot's size, again whenever the plot area changes. BalanceChart wraps one plot in a view, draws
 * it again from its model's snapshot on every reset, change or loss of the model, and shows the
 * plot's tool tips on hover. paintList builds a throwaway scene, chart and plot to paint the same
 * picture onto any painter, for PaintBalanceChart and RenderBalanceChart.
 */
#include "gui/payments/BalanceChart.h"

#include "core/due/BalanceSeries.h"
#include "core/due/DueListModel.h"
#include "core/values/DisplayFormat.h"

#include <QAreaSeries>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QCursor>
#include <QFontMetricsF>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPainter>
#include <QScatterSeries>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace {

const QColor BalanceColor(0x1f, 0x5f, 0xa8);
const QColor IncomeColor(0x2e, 0x9d, 0x4a);
const QColor ExpenseColor(0xd0, 0x40, 0x40);
const QColor IgnoredColor(0xc4, 0xc4, 0xc4);
const QColor ZeroColor(0x60, 0x60, 0x60);
const QColor PaidColor(0x1f, 0x5f, 0xa8);

// Amounts in tool tips, with thousands separators and two decimals.
QString amountText(Money amount)
{
    return FormatFloat(u"#,##0.00"_s, amount);
}

// One bar in chart units: x is its centre in days from the period's begin, and base and top are
// the values it spans, so a grey bar stacked on a coloured one starts at that bar's top.
struct Bar
{
    qreal x;
    qreal halfWidth;
    qreal base;
    qreal top;
};

// Bars as one comb-shaped area: the upper line rises to each bar's top and the
// lower line to its base, both lying on zero between bars, so one series draws
// any number of bars on the value axis the balance line uses.
void setBars(QAreaSeries *area, const QList<Bar> &bars)
{
    QList<QPointF> upper;
    QList<QPointF> lower;
    upper.reserve(bars.size() * 4);
    lower.reserve(bars.size() * 4);
    for (const Bar &bar : bars) {
        const qreal left = bar.x - bar.halfWidth;
        const qreal right = bar.x + bar.halfWidth;
        // Each bar adds four points to each line and drops to zero at both sides, so the fill
        // between bars is empty. Example: a bar at x 3.5 with half width 0.4, base 0 and top 300
        // adds (3.1,0), (3.1,300), (3.9,300), (3.9,0) to the upper line, and the same points with
        // 0 for 300 to the lower one.
        upper << QPointF(left, 0) << QPointF(left, bar.top) << QPointF(right, bar.top) << QPointF(right, 0);
        lower << QPointF(left, 0) << QPointF(left, bar.base) << QPointF(right, bar.base) << QPointF(right, 0);
    }
    // replace swaps in all points at once; an empty list of bars clears the series.
    area->upperSeries()->replace(upper);
    area->lowerSeries()->replace(lower);
}

// Half the width of each bar of one side: as wide as its neighbours allow,
// and thin over a long period.
QList<qreal> halfBarWidths(const QList<qreal> &xs, qreal days)
{
    // At most a hundredth of the period, but never under 0.8 days: 31 days give 0.8, 365 days give
    // 3.65.
    const qreal widest = std::max(days / 100.0, 0.8);
    QList<qreal> halves;
    halves.reserve(xs.size());
    for (qsizetype i = 0; i < xs.size(); ++i) {
        qreal width = widest;
        if (i > 0)
            width = std::min(width, (xs.at(i) - xs.at(i - 1)) * 0.8);
        if (i + 1 < xs.size())
            width = std::min(width, (xs.at(i + 1) - xs.at(i)) * 0.8);
        halves << width / 2;
    }
    return halves;
}

// The smallest step of 1, 2, 2.5 or 5 times a power of ten that covers span in at most maxTicks
// steps; span must be above zero for the logarithm. Example: span 1234 with 5 ticks gives raw
// 246.8, magnitude 100, and 2.5 × 100 = 250.
qreal niceStep(qreal span, int maxTicks)
{
    const qreal raw = span / std::max(1, maxTicks);
    const qreal magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    for (qreal m : {1.0, 2.0, 2.5, 5.0})
        if (m * magnitude >= raw)
            return m * magnitude;
    // Reached when raw is above five times its magnitude: raw 800 with magnitude 100 gives 1000.
    return 10 * magnitude;
}

struct Tick
{
    qreal value;
    QString label;
};

// Replaces all categories of a category axis with ticks, which must be in ascending order, and
// shows the range min to max.
void setTicks(QCategoryAxis *axis, const QList<Tick> &ticks, qreal min, qreal max)
{
    // Every old category goes first, so a new layout keeps no tick from the one before.
    for (const QString &label : axis->categoriesLabels())
        axis->remove(label);
    // A label sits at the end of its category; the first category starts just
    // below the first tick so that the tick gets its label too.
    axis->setStartValue(ticks.isEmpty() ? min : std::min(min, ticks.first().value) - (max - min) * 1e-6);
    // With min 0, max 31 and a first tick at 0, the start is -0.000031, so the first category ends
    // at 0 and tick 0 carries its label.
    for (const Tick &tick : ticks)
        axis->append(tick.label, tick.value);
    axis->setRange(min, max);
}

// Calendar unit of the x-axis ticks.
enum class Unit { Day, Month, Year };

// Tick dates within begin..end. Days are counted every step days from begin. Months and years use
// the first of each month or year that is a multiple of step, counting from the first one that
// starts on or after begin.
QList<QDate> tickDates(QDate begin, QDate end, Unit unit, int step)
{
    QList<QDate> dates;
    switch (unit) {
    case Unit::Day:
        // isValid ends a loop once the dates run past the range QDate can hold.
        for (QDate d = begin; d.isValid() && d <= end; d = d.addDays(step))
            dates << d;
        break;
    case Unit::Month: {
        // Example: a period beginning on the 15th of month 3 with step 3 moves to the first of
        // month 4, which passes (4 − 1) % 3 == 0, then takes months 7, 10 and 1 of the next year;
        // with step 2 it would move on to month 5.
        QDate d(begin.year(), begin.month(), 1);
        if (d < begin)
            d = d.addMonths(1);
        while (d.isValid() && (d.month() - 1) % step != 0)
            d = d.addMonths(1);
        for (; d.isValid() && d <= end; d = d.addMonths(step))
            dates << d;
        break;
    }
    case Unit::Year: {
        // The begin year counts only when begin is its first day. The year then rises to a
        // multiple of step, so a step of 10 gives years ending in 0.
        int year = begin.year() + (QDate(begin.year(), 1, 1) < begin ? 1 : 0);
        while (year % step != 0)
            ++year;
        for (; QDate(year, 1, 1).isValid() && QDate(year, 1, 1) <= end; year += step)
            dates << QDate(year, 1, 1);
        break;
    }
    }
    return dates;
}

} // namespace

// The series and axes of one chart and the points they show.
class BalancePlot
{
public:
    explicit BalancePlot(QChart *chart);
    ~BalancePlot();
    BalancePlot(const BalancePlot &) = delete;
    BalancePlot &operator=(const BalancePlot &) = delete;

    void show(const DueSnapshot &due, const QLocale &locale);
    // Text for hovering at x days from the period's begin; empty when no points are drawn.
    QString toolTipAt(qreal x) const;
    // The date whose bars are nearest to x.
    qreal nearestBar(qreal x) const;

    QLineSeries *balanceSeries() const { return m_balance; }
    QScatterSeries *paidSeries() const { return m_paid; }
    QList<QAreaSeries *> barSeries() const { return {m_income, m_expense, m_ignoredIncome, m_ignoredExpense}; }

private:
    QAreaSeries *addBars(const QString &name, const QBrush &brush);
    void layOutAxes();

    QChart *m_chart;
    QLineSeries *m_balance;
    QLineSeries *m_zero;
    QScatterSeries *m_paid;
    QAreaSeries *m_income;
    QAreaSeries *m_expense;
    QAreaSeries *m_ignoredIncome;
    QAreaSeries *m_ignoredExpense;
    QCategoryAxis *m_axisX;
    QCategoryAxis *m_axisY;
    QGraphicsSimpleTextItem *m_message;
    // Kept so the destructor can end the plot-area hookup, whose lambda points at this plot.
    QMetaObject::Connection m_layoutConnection;

    QLocale m_locale;
    QDate m_begin;
    QDate m_end;
    // The opening balance, drawn flat from x 0 up to the first point.
    BalancePoint m_opening;
    QString m_openingLabel;
    // One point per date in ascending order, with m_xs at the same indexes; toolTipAt and
    // nearestBar binary-search m_xs, so it has to ascend.
    QList<BalancePoint> m_points;
    QList<qreal> m_xs; // the middle of each point's date, in days from m_begin
    // Value range of all that is drawn, always including zero; layOutAxes pads and rounds it.
    qreal m_low = 0;
    qreal m_high = 0;
    // Plot size of the last axis layout; an empty size makes the next layOutAxes run in full.
    QSizeF m_laidOutFor;
};

BalancePlot::BalancePlot(QChart *chart)
    : m_chart(chart)
{
    // Points change on every refresh; without animation each show() draws the new state at once.
    m_chart->setAnimationOptions(QChart::NoAnimation);
    m_chart->setBackgroundRoundness(0);
    m_chart->setMargins(QMargins(6, 6, 12, 2));
    m_chart->layout()->setContentsMargins(0, 0, 0, 0);
    m_chart->legend()->setAlignment(Qt::AlignBottom);
    // Series added later are drawn on top; the legend lists them the other way round.
    m_chart->legend()->setReverseMarkers(true);

    // Category axes put ticks at chosen values with chosen texts, on the value itself with
    // AxisLabelsPositionOnValue.
    m_axisX = new QCategoryAxis(m_chart);
    m_axisY = new QCategoryAxis(m_chart);
    for (QCategoryAxis *axis : {m_axisX, m_axisY}) {
        axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
        axis->setGridLineColor(QColor(0xe2, 0xe2, 0xe2));
        axis->setLinePenColor(QColor(0xa0, 0xa0, 0xa0));
    }
    m_chart->addAxis(m_axisX, Qt::AlignBottom);
    m_chart->addAxis(m_axisY, Qt::AlignLeft);

    // Ignored bars go in first and so lie under the coloured ones. With reversed markers the
    // legend reads Paid, Balance, Income, Expense, Ignored.
    m_ignoredExpense = addBars(u"Ignored"_s, IgnoredColor);
    m_ignoredIncome = addBars(u"Ignored"_s, IgnoredColor);
    m_expense = addBars(u"Expense"_s, ExpenseColor);
    m_income = addBars(u"Income"_s, IncomeColor);

    m_zero = new QLineSeries(m_chart);
    m_zero->setPen(QPen(ZeroColor, 1));
    m_chart->addSeries(m_zero);
    m_balance = new QLineSeries(m_chart);
    m_balance->setName(u"Balance"_s);
    m_balance->setPen(QPen(BalanceColor, 2));
    m_chart->addSeries(m_balance);
    // Dates with recorded payments: a ring on the balance line.
    m_paid = new QScatterSeries(m_chart);
    m_paid->setName(u"Paid"_s);
    m_paid->setMarkerShape(QScatterSeries::MarkerShapeCircle);
    m_paid->setMarkerSize(9);
    m_paid->setColor(Qt::white);
    m_paid->setBorderColor(PaidColor);
    m_paid->setPen(QPen(PaidColor, 2));
    m_chart->addSeries(m_paid);
    // Every series is attached to both axes, so bars, lines and rings share one day scale and one
    // value scale.
    for (QAbstractSeries *series : m_chart->series()) {
        series->attachAxis(m_axisX);
        series->attachAxis(m_axisY);
    }
    // One legend entry for the ignored amounts of both sides, none for zero.
    for (QAbstractSeries *series : QList<QAbstractSeries *>{m_ignoredExpense, m_zero})
        for (QLegendMarker *marker : m_chart->legend()->markers(series))
            marker->setVisible(false);

    // Child of the chart, shown centred over the plot when show() finds no points.
    m_message = new QGraphicsSimpleTextItem(u"No rows in this period"_s, m_chart);
    m_message->setBrush(QColor(0x70, 0x70, 0x70));
    m_message->setVisible(false);

    // The chart is the context, so the connection also ends when the chart is deleted.
    m_layoutConnection =
        QObject::connect(m_chart, &QChart::plotAreaChanged, m_chart, [this](const QRectF &) { layOutAxes(); });
}

BalancePlot::~BalancePlot()
{
    // The chart can outlive the plot, as in paintList, where the plot goes before the scene
    // deletes the chart; the lambda must not reach it after that.
    QObject::disconnect(m_layoutConnection);
}

QAreaSeries *BalancePlot::addBars(const QString &name, const QBrush &brush)
{
    // Each bar series is the area between two new line series, all parented to the chart, filled
    // with brush and drawn without an outline.
    auto *area = new QAreaSeries(new QLineSeries(m_chart), new QLineSeries(m_chart));
    area->setParent(m_chart);
    area->setName(name);
    area->setBrush(brush);
    area->setPen(Qt::NoPen);
    m_chart->addSeries(area);
    return area;
}

void BalancePlot::show(const DueSnapshot &due, const QLocale &locale)
{
    m_locale = locale;
    m_begin = due.from;
    m_end = due.to;
    m_opening = OpeningBalancePoint(due);
    m_openingLabel = due.openingLabel;
    m_points = BalancePoints(due);
    // Without a valid begin..end no points are drawn, whatever the snapshot holds.
    const bool period = m_begin.isValid() && m_end.isValid() && m_begin <= m_end;
    if (!period)
        m_points.clear();

    m_xs.clear();
    m_xs.reserve(m_points.size());
    for (const BalancePoint &p : std::as_const(m_points))
        m_xs << m_begin.daysTo(p.date) + 0.5;

    // Days of the period counted inclusively: the same begin and end give 1. Without a period the
    // x-axis still spans one day.
    const qreal days = period ? m_begin.daysTo(m_end) + 1 : 1;
    QList<qreal> above, below;
    // Widths are worked out per side, over only the dates that have a bar on that side, so an
    // expense-only date does not narrow the income bars beside it.
    for (qsizetype i = 0; i < m_points.size(); ++i) {
        const BalancePoint &p = m_points.at(i);
        if (!p.income.isZero() || !p.ignoredIncome.isZero())
            above << m_xs.at(i);
        if (!p.expense.isZero() || !p.ignoredExpense.isZero())
            below << m_xs.at(i);
    }
    const QList<qreal> halvesAbove = halfBarWidths(above, days);
    const QList<qreal> halvesBelow = halfBarWidths(below, days);

    QList<QPointF> line;
    QList<QPointF> paid;
    QList<Bar> income, expense, ignoredIncome, ignoredExpense;
    // Each index walks its halves list in the order above or below was filled, taking one entry
    // per date with a bar on that side.
    qsizetype nextAbove = 0;
    qsizetype nextBelow = 0;
    // The range starts at zero, so the zero line is always in view.
    qreal low = 0;
    qreal high = 0;
    if (!m_points.isEmpty()) {
        line.reserve(m_points.size() * 2 + 2);
        qreal balance = m_opening.balance.toDouble();
        // The line starts at the opening balance at x 0. Each point adds a flat segment to its x
        // and a vertical one to its new balance. Example: opening 100 and a point at 2.5 with
        // balance 40 give (0,100), (2.5,100), (2.5,40).
        line << QPointF(0, balance);
        low = std::min(low, balance);
        high = std::max(high, balance);
        for (qsizetype i = 0; i < m_points.size(); ++i) {
            const BalancePoint &p = m_points.at(i);
            const qreal x = m_xs.at(i);
            line << QPointF(x, balance);
            balance = p.balance.toDouble();
            line << QPointF(x, balance);
            // The ring sits on the balance after the date's change.
            if (p.paid > 0)
                paid << QPointF(x, balance);
            low = std::min(low, balance);
            high = std::max(high, balance);

            const qreal in = p.income.toDouble();
            const qreal ignoredIn = in + p.ignoredIncome.toDouble();
            // Example: income 300 with ignored income 100 gives a green bar from 0 to 300 and a
            // grey one from 300 to 400, both of one width. Income 0 with ignored 100 gives only
            // the grey bar, from 0 to 100.
            if (in != 0 || ignoredIn != in) {
                const qreal half = halvesAbove.at(nextAbove++);
                if (in != 0)
                    income << Bar{x, half, 0, in};
                if (ignoredIn != in)
                    ignoredIncome << Bar{x, half, in, ignoredIn};
            }
            // Expense is drawn downwards: expense 200 with ignored expense 50 gives a red bar from
            // 0 to -200 and a grey one from -200 to -250.
            const qreal out = -p.expense.toDouble();
            const qreal ignoredOut = out - p.ignoredExpense.toDouble();
            if (out != 0 || ignoredOut != out) {
                const qreal half = halvesBelow.at(nextBelow++);
                if (out != 0)
                    expense << Bar{x, half, 0, out};
                if (ignoredOut != out)
                    ignoredExpense << Bar{x, half, out, ignoredOut};
            }
            // The range also takes the tips of the stacked bars, grey parts included.
            high = std::max(high, ignoredIn);
            low = std::min(low, ignoredOut);
        }
        // The last balance carries on flat to the end of the period.
        line << QPointF(days, balance);
    } else if (period) {
        // A period with no points still scales the value axis to its opening balance.
        low = std::min(low, m_opening.balance.toDouble());
        high = std::max(high, m_opening.balance.toDouble());
    }
    m_low = low;
    m_high = high;

    m_balance->replace(line);
    m_paid->replace(paid);
    // The legend names Paid only while a ring is drawn.
    for (QLegendMarker *marker : m_chart->legend()->markers(m_paid))
        marker->setVisible(!paid.isEmpty());
    // The zero line spans the whole period; without a period there is none.
    m_zero->replace(period ? QList<QPointF>{QPointF(0, 0), QPointF(days, 0)} : QList<QPointF>());
    setBars(m_income, income);
    setBars(m_ignoredIncome, ignoredIncome);
    setBars(m_expense, expense);
    setBars(m_ignoredExpense, ignoredExpense);

    m_message->setVisible(m_points.isEmpty());
    // Forgets the last layout size, so the axes are laid out for the new data even at the same
    // size.
    m_laidOutFor = QSizeF();
    layOutAxes();
}

// Ticks on whole days, months or years, as many as the plot's width holds
// without crowding the labels, and round amounts for its height.
void BalancePlot::layOutAxes()
{
    QRectF plot = m_chart->plotArea();
    // Before the first layout the plot has no size; a typical one will do.
    if (plot.width() < 50 || plot.height() < 30)
        plot = QRectF(0, 0, 600, 200);
    // Recentred on every call, before the size check, so the message follows the plot area even
    // when the ticks stay.
    m_message->setPos(plot.center() - m_message->boundingRect().center());
    // Ticks depend only on the plot size and the data, so an unchanged size keeps them.
    if (m_laidOutFor == plot.size())
        return;
    m_laidOutFor = plot.size();

    const bool period = m_begin.isValid() && m_end.isValid() && m_begin <= m_end;
    const qreal days = period ? m_begin.daysTo(m_end) + 1 : 1;
    QList<Tick> ticksX;
    if (period) {
        const QFontMetricsF metrics(m_axisX->labelsFont());
        // Three average characters are kept free between date labels.
        const qreal gap = metrics.averageCharWidth() * 3;
        // Steps from finest to coarsest; the first whose labels fit wins.
        static const std::pair<Unit, int> steps[] = {
            {Unit::Day, 1},    {Unit::Day, 2},    {Unit::Day, 7},     {Unit::Day, 14},    {Unit::Month, 1},
            {Unit::Month, 2},  {Unit::Month, 3},  {Unit::Month, 6},   {Unit::Year, 1},    {Unit::Year, 2},
            {Unit::Year, 5},   {Unit::Year, 10},  {Unit::Year, 20},   {Unit::Year, 50},   {Unit::Year, 100},
            {Unit::Year, 1000}};
        for (const auto &[unit, step] : steps) {
            // Estimated tick count, at 30.4 days a month and 365.25 a year. Steps that would put
            // ticks closer than 20 pixels apart are skipped without building their dates.
            const qreal estimate = unit == Unit::Day ? days / step : unit == Unit::Month ? days / 30.4 / step
                                                                                        : days / 365.25 / step;
            if (estimate > plot.width() / 20)
                continue;
            const QList<QDate> dates = tickDates(m_begin, m_end, unit, step);
            QList<Tick> ticks;
            qreal widest = 0;
            for (const QDate &date : dates) {
                ticks << Tick{qreal(m_begin.daysTo(date)), m_locale.toString(date, QLocale::ShortFormat)};
                widest = std::max(widest, metrics.horizontalAdvance(ticks.last().label));
            }
            // ticksX keeps the last step tried, so when no step fits, the 1000-year ticks stand.
            ticksX = ticks;
            // Example: 365 days on a 600-pixel plot skip steps of 1, 2 and 7 days (365, 182.5 and
            // 52 ticks, all above 30). A 14-day step gives 26 labels, which at 80 pixels each with
            // the gap need 2080 pixels. One month gives 12 labels needing 960, so two months with
            // 6 labels, needing 480, are taken.
            if (ticks.size() * (widest + gap) <= plot.width())
                break;
        }
    }
    // The x-axis spans 0 to days, the whole of the last day included.
    setTicks(m_axisX, ticksX, 0, days);

    qreal low = m_low;
    qreal high = m_high;
    // A range under 1 is widened to 1, so niceStep gets a positive span.
    if (high - low < 1)
        high = low + 1;
    const QFontMetricsF metrics(m_axisY->labelsFont());
    // One amount label per 2.2 label heights, at least 2.
    const int maxTicks = std::max(2, int(plot.height() / (metrics.height() * 2.2)));
    const qreal step = niceStep(high - low, maxTicks);
    // A little room above the highest and below the lowest value, unless it
    // is zero; the ends need not be labelled.
    const qreal pad = (high - low) * 0.03;
    // The ends are rounded to a fifth of a step. Example: low 0, high 1000 and a 200-pixel plot
    // with 15-pixel labels give 6 ticks, step 200, pad 30 and end 40. Top is ceil(1030 / 40) × 40
    // = 1040, bottom is 0, and the labels run 0, 200 … 1000.
    const qreal end = step / 5;
    const qreal top = high > 0 ? std::ceil((high + pad) / end) * end : 0;
    const qreal bottom = low < 0 ? std::floor((low - pad) / end) * end : 0;
    QList<Tick> ticksY;
    // Ticks at whole multiples of step from bottom upwards. The 1e-9 keeps a bottom that is itself
    // a multiple from rounding up past its own tick, and end / 2 allows for rounding at the top.
    for (qreal k = std::ceil(bottom / step - 1e-9); k * step <= top + end / 2; ++k)
        ticksY << Tick{k * step, FormatFloat(u"#,##0.##"_s, k * step)};
    setTicks(m_axisY, ticksY, bottom, top);
}

QString BalancePlot::toolTipAt(qreal x) const
{
    if (m_points.isEmpty())
        return QString();
    // The point shown is the last one at or before x, as the step line holds its balance until the
    // next date; left of the first point the opening balance is shown. Example: with xs 2.5 and
    // 9.5, x 6 shows the first point's date.
    const auto after = std::upper_bound(m_xs.cbegin(), m_xs.cend(), x);
    if (after == m_xs.cbegin())
        return m_locale.toString(m_opening.date, QLocale::ShortFormat) + u'\n' + m_openingLabel + u": "_s
               + amountText(m_opening.balance);
    const BalancePoint &p = m_points.at(after - m_xs.cbegin() - 1);
    QString text = m_locale.toString(p.date, QLocale::ShortFormat) + u"\nBalance: "_s + amountText(p.balance)
                   + u"\nIncome: "_s + amountText(p.income) + u"\nExpense: "_s + amountText(p.expense);
    if (!p.ignoredIncome.isZero())
        text += u"\nIgnored income: "_s + amountText(p.ignoredIncome);
    if (!p.ignoredExpense.isZero())
        text += u"\nIgnored expense: "_s + amountText(p.ignoredExpense);
    if (p.paid > 0)
        text += u"\nPaid: "_s + QString::number(p.paid) + (p.paid == 1 ? u" row"_s : u" rows"_s);
    if (p.starting)
        text += u"\nThe starting balance takes effect on this day."_s;
    return text;
}

qreal BalancePlot::nearestBar(qreal x) const
{
    // Returns the x of the nearest point, so a bar hovered anywhere on its width names its own
    // date in toolTipAt; with no points x comes back as it is.
    if (m_xs.isEmpty())
        return x;
    const auto after = std::lower_bound(m_xs.cbegin(), m_xs.cend(), x);
    if (after == m_xs.cend())
        return m_xs.last();
    if (after == m_xs.cbegin())
        return *after;
    // Equal distances take the earlier date: xs 2.5 and 4.5 with x 3.5 give 2.5.
    return *after - x < x - *(after - 1) ? *after : *(after - 1);
}

BalanceChart::BalanceChart(QWidget *parent)
    : QWidget(parent)
{
    // The chart starts without a parent; the view takes it over.
    auto *chart = new QChart;
    m_plot = std::make_unique<BalancePlot>(chart);
    m_view = new QChartView(chart, this);
    m_view->setRenderHint(QPainter::Antialiasing);
    m_view->setFrameShape(QFrame::NoFrame);
    // Nothing in it answers keys: Tab goes past it.
    m_view->setFocusPolicy(Qt::NoFocus);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);

    // The line passes its own hover point; bar hovers are moved onto their date by nearestBar
    // first.
    connect(m_plot->balanceSeries(), &QLineSeries::hovered, this, &BalanceChart::showToolTip);
    for (QAreaSeries *bars : m_plot->barSeries())
        connect(bars, &QAreaSeries::hovered, this, [this](const QPointF &point, bool state) {
            showToolTip(QPointF(m_plot->nearestBar(point.x()), point.y()), state);
        });
    // Draws the empty list until setModel gives a model.
    refresh();
}

void BalanceChart::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_view->chart()->legend()->setVisible(height() >= LegendHeightFrom);
}

BalanceChart::~BalanceChart()
{
    // The view owns the chart the plot points into.
    delete m_view;
}

void BalanceChart::setModel(DueListModel *model)
{
    // Only the old model's connections to this chart are cut.
    if (m_model)
        disconnect(m_model, nullptr, this, nullptr);
    m_model = model;
    if (m_model) {
        connect(m_model, &QAbstractItemModel::modelReset, this, &BalanceChart::refresh);
        connect(m_model, &QAbstractItemModel::dataChanged, this, &BalanceChart::refresh);
        // refresh then draws from snapshotOf, which uses the empty list whenever m_model is null.
        connect(m_model, &QObject::destroyed, this, &BalanceChart::refresh);
    }
    refresh();
}

QChart *BalanceChart::chart() const
{
    return m_view->chart();
}

QString BalanceChart::toolTipAt(qreal x) const
{
    return m_plot->toolTipAt(x);
}

namespace {

void paintList(QPainter *painter, const QRectF &target, const DueSnapshot &due, const QLocale &locale);

DueSnapshot snapshotOf(const DueListModel *model)
{
    // A chart without a model draws the snapshot of an empty DueList.
    return model ? model->snapshot() : SnapshotOf(DueList());
}

} // namespace

void BalanceChart::refresh()
{
    // The widget's locale sets how dates look on the axis and in tool tips.
    m_plot->show(snapshotOf(m_model), locale());
}

void BalanceChart::showToolTip(const QPointF &point, bool state)
{
    // Shown at the mouse, not at the point; leaving a series hides it.
    if (state)
        QToolTip::showText(QCursor::pos(), m_plot->toolTipAt(point.x()), m_view);
    else
        QToolTip::hideText();
}

void BalanceChart::render(QPainter *painter, const QRectF &target)
{
    // Paints a new chart laid out for target from the model's current snapshot; the widget's own
    // chart is not touched.
    paintList(painter, target, snapshotOf(m_model), locale());
}

void PaintBalanceChart(QPainter *painter, const QRectF &target, const DueListModel &model, const QLocale &locale)
{
    paintList(painter, target, model.snapshot(), locale);
}

namespace {

void paintList(QPainter *painter, const QRectF &target, const DueSnapshot &due, const QLocale &locale)
{
    // Scene, chart and plot live only for this call; the scene deletes the chart at its end.
    QGraphicsScene scene;
    auto *chart = new QChart;
    scene.addItem(chart);
    BalancePlot plot(chart);
    // The chart takes target's size, so ticks and labels are chosen for the size painted, in the
    // painter's units.
    chart->setGeometry(QRectF(QPointF(0, 0), target.size()));
    plot.show(due, locale);
    // Laid out now, as no event loop runs before the scene is painted; new
    // labels may ask for another round.
    chart->layout()->activate();
    for (int round = 0; round < 2 && !chart->layout()->isActivated(); ++round)
        chart->layout()->activate();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // Maps the chart's rectangle onto target.
    scene.render(painter, target, chart->geometry());
    painter->restore();
}

} // namespace

QImage RenderBalanceChart(const DueListModel &model, QSize size, qreal devicePixelRatio, const QLocale &locale)
{
    // Example: 700 × 220 at ratio 3 gives a 2100 × 660 image; the ratio set on it lets the painter
    // work in 700 × 220 units.
    QImage image(size * devicePixelRatio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    // Filled white first, as a new QImage holds undefined pixels.
    image.fill(Qt::white);
    QPainter painter(&image);
    PaintBalanceChart(&painter, QRectF(QPointF(0, 0), QSizeF(size)), model, locale);
    return image;
}
