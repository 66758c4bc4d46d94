/*
 * Implements a wrapping layout that keeps its items in insertion order. One routine, arrange, both
 * measures the height a width needs and, when asked to place, sets each item's geometry, so the
 * measured and the placed layout always agree. Height follows width through heightForWidth, and
 * empty items take no space.
 */
#include "gui/base/FlowLayout.h"

#include <QWidget>

#include <algorithm>

FlowLayout::FlowLayout(QWidget *parent, int spacing)
    : QLayout(parent), m_spacing(spacing)
{
}

FlowLayout::~FlowLayout()
{
    // The layout owns its items; takeAt gives null past the end, which ends the loop.
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

FlowLayout *FlowLayout::replace(QWidget *widget)
{
    // The widget must already have a layout. The old one is deleted before setLayout because Qt
    // refuses a new layout on a widget that still has one.
    QLayout *old = widget->layout();
    auto *flow = new FlowLayout(nullptr, old->spacing());
    flow->setContentsMargins(old->contentsMargins());
    while (QLayoutItem *item = old->takeAt(0))
        flow->addItem(item);
    delete old;
    widget->setLayout(flow);
    return flow;
}

void FlowLayout::addItem(QLayoutItem *item)
{
    m_items << item;
}

int FlowLayout::count() const
{
    return int(m_items.size());
}

QLayoutItem *FlowLayout::itemAt(int index) const
{
    return m_items.value(index);
}

QLayoutItem *FlowLayout::takeAt(int index)
{
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

Qt::Orientations FlowLayout::expandingDirections() const
{
    return {};
}

bool FlowLayout::hasHeightForWidth() const
{
    return true;
}

int FlowLayout::heightForWidth(int width) const
{
    return arrange(QRect(0, 0, width, 0), false);
}

QSize FlowLayout::sizeHint() const
{
    QSize size;
    // The width hint is one row: each item's width plus one spacing.
    for (const QLayoutItem *item : m_items)
        if (!item->isEmpty())
            size.rwidth() += item->sizeHint().width() + m_spacing;
    // arrange's height already holds the top and bottom margins, so only the side margins are
    // added.
    size.rheight() = arrange(QRect(0, 0, std::max(size.width(), 1), 0), false);
    return size + QSize(contentsMargins().left() + contentsMargins().right(), 0);
}

QSize FlowLayout::minimumSize() const
{
    QSize size;
    // The narrowest the layout can go puts one item per row, so the largest item sets the minimum.
    for (const QLayoutItem *item : m_items)
        size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

void FlowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int FlowLayout::arrange(const QRect &rect, bool place) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    int x = area.x();
    int y = area.y();
    int rowHeight = 0;
    QList<std::pair<QLayoutItem *, QRect>> row;
    auto finishRow = [&] {
        // Items of one row share its middle line.
        if (place)
            for (auto &[item, r] : row)
                item->setGeometry(QRect(QPoint(r.x(), y + (rowHeight - r.height()) / 2), r.size()));
        row.clear();
    };
    for (QLayoutItem *item : m_items) {
        if (item->isEmpty())
            continue;
        const QSize hint = item->sizeHint();
        // x > area.x() keeps at least one item on a row, even one wider than the area. Example:
        // area right 99, x 60, hint 50: 60 + 50 = 110 > 100, so the item starts a new row.
        if (x > area.x() && x + hint.width() > area.right() + 1) {
            finishRow();
            x = area.x();
            y += rowHeight + m_spacing;
            rowHeight = 0;
        }
        row << std::pair{item, QRect(QPoint(x, y), hint)};
        x += hint.width() + m_spacing;
        rowHeight = std::max(rowHeight, hint.height());
    }
    finishRow();
    const QMargins m = contentsMargins();
    // Example: rect.y 0 and top margin 5 start y at 5; one row 20 high and bottom margin 5 give
    // 30.
    return y + rowHeight - rect.y() + m.bottom();
}
