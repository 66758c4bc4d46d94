/*
 * Checks that BalanceChart draws a DueListModel built from the household list. It draws a balance
 * step line, income, expense and ignored amounts as bars, paid dates as a scatter series, hover
 * texts from toolTipAt, and a message when the period has no rows. The helpers read the chart back
 * as data: seriesNamed finds a series by its legend name, barsOf turns an area series into dated
 * bars, and pixelsOf counts one colour in a rendered image. The chart is attached with setModel
 * before the model is built or changed, so every check shows that it followed the model. On the
 * chart, x counts days from the start of the period.
 */
#include "gui/payments/BalanceChart.h"

#include "core/due/DueListModel.h"
#include "HouseholdList.h"

#include <QAreaSeries>
#include <QCategoryAxis>
#include <QChart>
#include <QGraphicsSimpleTextItem>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPainter>
#include <QScatterSeries>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// The start of the period in most cases; x = 0 on the chart is this day.
const QDate March(2030, 3, 1);

// Replaces the model's list in one rebuild: the period, the household's starting balance of 500 on
// 1 February and the occurrences of the items. Rows before the period still count toward its
// opening balance, as the 340 checked below shows.
void build(DueListModel &model, QDate begin, QDate end, const QList<PaymentItem> &items)
{
    model.rebuild([&](DueList &list) {
        list.PeriodBegin = begin;
        list.PeriodEnd = end;
        list.Start = household::Start();
        list.Build(items, household::RuleOf);
    });
}

// Returns the nth series, counting from 0, among those with the given name. nth is only
// decremented on a name match, so nth = 1 returns the second Ignored series. Returns nullptr if
// there is none or it is not a T.
template<typename T>
T *seriesNamed(const QChart *chart, const QString &name, int nth = 0)
{
    for (QAbstractSeries *series : chart->series())
        if (series->name() == name && nth-- == 0)
            return qobject_cast<T *>(series);
    return nullptr;
}

// A bar as drawn: its date (from the middle of its x), its base and its top.
struct DrawnBar
{
    QDate date;
    double base;
    double top;
    bool operator==(const DrawnBar &) const = default;
};

// QtTest finds this overload by argument-dependent lookup to print a DrawnBar when a QCOMPARE
// fails, and it frees the qstrdup'd string itself.
char *toString(const DrawnBar &bar)
{
    return qstrdup(QStringLiteral("%1 %2..%3").arg(bar.date.toString(Qt::ISODate)).arg(bar.base).arg(bar.top).toUtf8());
}

// Reads an area series as bars, four points to a bar, with the lower series point for point in
// step. The date is begin plus the floor of the mean x of the first and fourth points, so a bar
// centred at 4.5 from 1 March is 5 March. Base and top are the y of the second point of the lower
// and upper series. An unexpected count of points gives one bar with an invalid date, which fails
// any comparison.
QList<DrawnBar> barsOf(const QAreaSeries *area, QDate begin)
{
    const QList<QPointF> upper = area->upperSeries()->points();
    const QList<QPointF> lower = area->lowerSeries()->points();
    if (upper.size() % 4 != 0 || lower.size() != upper.size())
        return {{QDate(), -1, -1}};
    QList<DrawnBar> bars;
    for (qsizetype i = 0; i < upper.size(); i += 4) {
        const double middle = (upper.at(i).x() + upper.at(i + 3).x()) / 2;
        bars << DrawnBar{begin.addDays(qint64(std::floor(middle))), lower.at(i + 1).y(), upper.at(i + 1).y()};
    }
    return bars;
}

int pixelsOf(const QImage &image, QRgb color)
{
    int count = 0;
    // Converting to RGB32 and comparing only the low 24 bits ignores alpha, so images of any
    // format compare by colour alone.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x)
            if ((rgb.pixel(x, y) & 0xffffff) == (color & 0xffffff))
                ++count;
    return count;
}

int nonWhitePixels(const QImage &image)
{
    // Every pixel that is not pure white counts, antialiased edges included.
    return image.width() * image.height() - pixelsOf(image, qRgb(255, 255, 255));
}

} // namespace

// Each test builds its own model and chart, so no state passes between them.
class tst_BalanceChart : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void followsTheModel();
    void paidDatesAndAStartingBalanceInside();
    void emptyPeriodShowsTheAxisAndAMessage();
    void rendersOffscreen();
};

void tst_BalanceChart::followsTheModel()
{
    DueListModel model;
    BalanceChart chart;
    chart.setModel(&model);
    build(model, March, QDate(2030, 3, 31), household::Items());

    const QChart *c = chart.chart();
    auto *balance = seriesNamed<QLineSeries>(c, u"Balance"_s);
    auto *income = seriesNamed<QAreaSeries>(c, u"Income"_s);
    auto *expense = seriesNamed<QAreaSeries>(c, u"Expense"_s);
    // Ignored amounts of both sides: one legend entry, two series.
    auto *ignoredOut = seriesNamed<QAreaSeries>(c, u"Ignored"_s, 0);
    auto *ignoredIn = seriesNamed<QAreaSeries>(c, u"Ignored"_s, 1);
    QVERIFY(balance && income && expense && ignoredIn && ignoredOut);
    chart.resize(900, 300);
    chart.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chart));
    QStringList legend;
    for (QLegendMarker *marker : c->legend()->markers())
        if (marker->isVisible())
            legend << marker->label();
    // There are four visible entries for five series, because the two Ignored series share one
    // entry.
    QCOMPARE(legend.size(), 4);
    QCOMPARE(QSet<QString>(legend.cbegin(), legend.cend()),
             (QSet<QString>{u"Balance"_s, u"Income"_s, u"Expense"_s, u"Ignored"_s}));

    // A step line from the opening balance at the start of the period to its end.
    const QList<QPointF> line = balance->points();
    // The line has two points for each of the five March dates with rows (1, 5, 12, 19 and 26),
    // plus its start and its end.
    QCOMPARE(line.size(), 2 * 5 + 2);
    // The opening of 340 is the 500 of 1 February less four February groceries of 40, on 5, 12, 19
    // and 26 February.
    QCOMPARE(line.first(), QPointF(0, 340));
    QCOMPARE(line.first().y(), model.opening().toDouble());
    QCOMPARE(line.last().x(), 31.0);
    QCOMPARE(line.last().y(), model.dueRow(model.rowCount() - 1).Balance.toDouble());
    // Up by the salary in the middle of its date.
    QCOMPARE(line.at(1), QPointF(0.5, 340));
    QCOMPARE(line.at(2), QPointF(0.5, 1340));

    // One bar per date and side, several rows of a date summed in one.
    QCOMPARE(barsOf(income, March), (QList<DrawnBar>{{QDate(2030, 3, 1), 0, 1000}, {QDate(2030, 3, 12), 0, 50}}));
    // 5 March sums the rent and that day's groceries, 300 + 40, and expenses are drawn below zero.
    QCOMPARE(barsOf(expense, March), (QList<DrawnBar>{{QDate(2030, 3, 5), 0, -340},
                                                      {QDate(2030, 3, 12), 0, -40},
                                                      {QDate(2030, 3, 19), 0, -40},
                                                      {QDate(2030, 3, 26), 0, -40}}));
    QVERIFY(barsOf(ignoredIn, March).isEmpty());
    QVERIFY(barsOf(ignoredOut, March).isEmpty());

    int rent = -1;
    for (int r = 0; r < model.rowCount(); ++r)
        if (model.dueRow(r).PaymentIncID == u"2")
            rent = r;
    // The rent's row is found by its item id and marked ignored.
    model.toggleIgnore(rent);
    // At once: the rent is stacked under the groceries as ignored, the line keeps the grid's balances.
    QCOMPARE(barsOf(expense, March).first(), (DrawnBar{QDate(2030, 3, 5), 0, -40}));
    QCOMPARE(barsOf(ignoredOut, March), (QList<DrawnBar>{{QDate(2030, 3, 5), -40, -340}}));
    QCOMPARE(balance->points(), line);
    // x 4.5 falls on 5 March, the rent's day.
    QVERIFY(chart.toolTipAt(4.5).contains(u"Ignored expense: 300.00"_s));

    // The hover text of a date and of the opening.
    const QString fifth = chart.toolTipAt(4.6);
    QVERIFY2(fifth.startsWith(QLocale().toString(QDate(2030, 3, 5), QLocale::ShortFormat)), qPrintable(fifth));
    // With the rent ignored the day's expense shows as 40.00, while the balance stays the grid's:
    // 340 + 1000 − 300 − 40 = 1,000.00.
    QVERIFY2(fifth.contains(u"Balance: 1,000.00"_s) && fifth.contains(u"Expense: 40.00"_s), qPrintable(fifth));
    // Before the first step at 0.5 the hover names the opening balance.
    QVERIFY2(chart.toolTipAt(0.2).contains(u"Opening balance: 340.00"_s), qPrintable(chart.toolTipAt(0.2)));

    // A new period resets the model; the chart follows.
    build(model, QDate(2030, 4, 1), QDate(2030, 4, 30), household::Items());
    QCOMPARE(balance->points().last().y(), model.dueRow(model.rowCount() - 1).Balance.toDouble());
    QCOMPARE(barsOf(expense, QDate(2030, 4, 1)).size(), 5); // groceries on the five Tuesdays
    QVERIFY(barsOf(ignoredOut, QDate(2030, 4, 1)).isEmpty());
}

// A date with a paid row is ringed on the line (and named in the legend and
// the hover); a starting balance inside the period makes the line jump there.
void tst_BalanceChart::paidDatesAndAStartingBalanceInside()
{
    DueListModel model;
    BalanceChart chart;
    chart.setModel(&model);
    // The list is built by hand here to add a starting balance inside the period and a paid
    // occurrence state.
    model.rebuild([&](DueList &list) {
        list.PeriodBegin = March;
        list.PeriodEnd = QDate(2030, 3, 31);
        // 2,000.00 on 10 March; the groceries of the 12th paid at 45.00 on the 13th.
        list.Start = {true, Money::fromString(u"2000"_s), QDate(2030, 3, 10)};
        list.States.insert({3, QDate(2030, 3, 12), OccurrenceState::Paid, QDate(2030, 3, 13),
                            Money::fromString(u"45"_s), QString()});
        list.Build(household::Items(), household::RuleOf);
    });
    chart.resize(900, 300);
    chart.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chart));
    const QChart *c = chart.chart();
    auto *paid = seriesNamed<QScatterSeries>(c, u"Paid"_s);
    QVERIFY(paid);
    // 1,000 - 300 - 40 before the 10th; then 2,000 + 50 on the 12th, -45 on the 13th.
    QCOMPARE(paid->points(), (QList<QPointF>{QPointF(12.5, 2005)}));
    bool legendNamesIt = false;
    // The marker counts as shown if the last marker of the series is visible.
    for (QLegendMarker *marker : c->legend()->markers(paid))
        legendNamesIt = marker->isVisible();
    QVERIFY(legendNamesIt);
    // x 12.6 falls on 13 March, the day of the paid point.
    QVERIFY2(chart.toolTipAt(12.6).contains(u"Paid: 1 row"_s), qPrintable(chart.toolTipAt(12.6)));

    const QList<QPointF> line = seriesNamed<QLineSeries>(c, u"Balance"_s)->points();
    // The jump to the starting balance sits at 9.5, the middle of 10 March, from the 660 carried
    // so far to 2,000.
    QVERIFY(line.contains(QPointF(9.5, 660)));
    QVERIFY(line.contains(QPointF(9.5, 2000)));
    QVERIFY2(chart.toolTipAt(9.6).contains(u"The starting balance takes effect on this day."_s),
             qPrintable(chart.toolTipAt(9.6)));

    // Without paid rows the legend does not name them.
    build(model, QDate(2030, 4, 1), QDate(2030, 4, 30), household::Items());
    // The April rebuild sets no states, so the Paid series empties and its marker must be hidden.
    QVERIFY(paid->points().isEmpty());
    for (QLegendMarker *marker : c->legend()->markers(paid))
        QVERIFY(!marker->isVisible());
}

void tst_BalanceChart::emptyPeriodShowsTheAxisAndAMessage()
{
    DueListModel model;
    BalanceChart chart;
    chart.setModel(&model);
    build(model, March, QDate(2030, 3, 31), {});

    const QChart *c = chart.chart();
    QVERIFY(seriesNamed<QLineSeries>(c, u"Balance"_s)->points().isEmpty());
    QVERIFY(seriesNamed<QAreaSeries>(c, u"Expense"_s)->upperSeries()->points().isEmpty());
    // The horizontal axis still spans the 31 days of March, labelled from the first day, though
    // there is nothing to draw.
    auto *axis = qobject_cast<QCategoryAxis *>(c->axes(Qt::Horizontal).value(0));
    QVERIFY(axis);
    QCOMPARE(axis->min(), 0.0);
    QCOMPARE(axis->max(), 31.0);
    QVERIFY(!axis->categoriesLabels().isEmpty());
    QCOMPARE(axis->categoriesLabels().first(), QLocale().toString(March, QLocale::ShortFormat));
    bool message = false;
    // The message is a plain text item among the chart's children, and only a visible one with
    // that exact text counts.
    for (const QGraphicsItem *child : c->childItems())
        if (auto *text = dynamic_cast<const QGraphicsSimpleTextItem *>(child))
            message = message || (text->isVisible() && text->text() == u"No rows in this period");
    QVERIFY(message);

    // Once there are rows, the message must be hidden or gone.
    build(model, March, QDate(2030, 3, 31), household::Items());
    for (const QGraphicsItem *child : c->childItems())
        if (auto *text = dynamic_cast<const QGraphicsSimpleTextItem *>(child))
            QVERIFY(!text->isVisible() || text->text() != u"No rows in this period");
}

void tst_BalanceChart::rendersOffscreen()
{
    DueListModel model;
    build(model, March, QDate(2030, 3, 31), household::Items());
    const QRgb green = qRgb(0x2e, 0x9d, 0x4a);
    const QRgb red = qRgb(0xd0, 0x40, 0x40);

    // RenderBalanceChart draws the model without a widget, and the image must have exactly the
    // requested size.
    const QImage image = RenderBalanceChart(model, QSize(640, 240));
    QCOMPARE(image.size(), QSize(640, 240));
    // More than a fiftieth of the image, 3072 of its 153600 pixels, must be drawn on.
    QVERIFY(nonWhitePixels(image) > 640 * 240 / 50);
    // Each of the two colours must cover more than 100 pixels.
    QVERIFY(pixelsOf(image, green) > 100);
    QVERIFY(pixelsOf(image, red) > 100);

    // The widget, never shown, paints into a target of another size than its own.
    BalanceChart chart;
    chart.setModel(&model);
    QImage painted(500, 200, QImage::Format_ARGB32_Premultiplied);
    painted.fill(Qt::white);
    {
        QPainter painter(&painted);
        chart.render(&painter, QRectF(0, 0, 500, 200));
    }
    // render must not show the widget as a side effect.
    QVERIFY(!chart.isVisible());
    QVERIFY(pixelsOf(painted, green) > 50);
    QVERIFY(pixelsOf(painted, red) > 50);
}

QTEST_MAIN(tst_BalanceChart)
#include "tst_balancechart.moc"
