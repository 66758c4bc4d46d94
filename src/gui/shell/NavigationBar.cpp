/*
 * Builds the side navigation panel as a vertical layout of header buttons, each followed by a body
 * widget of item buttons, with a trailing stretch that keeps the groups packed at the top. A
 * header's checked state is the only record of whether its group is open, and toggling it shows or
 * hides the body. addItem always fills the body of the most recent addGroup, so each group must be
 * filled before the next one is added. SizePanel places that content beside a narrow hot-spot
 * button that collapses it.
 */
#include "gui/shell/NavigationBar.h"

#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

NavigationBar::NavigationBar(QWidget *parent)
    : QWidget(parent)
{
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(4, 4, 4, 4);
    m_layout->setSpacing(4);
    // The stretch stays the last layout item, and addGroup inserts every group in front of it.
    m_layout->addStretch(1);
}

void NavigationBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // The gradient runs from top to bottom over the whole widget and is recomputed from the
    // palette on every paint.
    QLinearGradient g(rect().topLeft(), rect().bottomLeft());
    g.setColorAt(0, palette().color(QPalette::Button));
    g.setColorAt(1, palette().color(QPalette::Dark));
    p.fillRect(rect(), g);
}

QWidget *NavigationBar::addGroup(const QString &objectName, const QString &caption, bool expanded)
{
    auto *header = new QToolButton(this);
    header->setObjectName(objectName);
    header->setText(caption);
    header->setCheckable(true);
    header->setChecked(expanded);
    header->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    header->setArrowType(expanded ? Qt::DownArrow : Qt::RightArrow);
    header->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    header->setMinimumHeight(26);
    QFont bold = header->font();
    bold.setBold(true);
    header->setFont(bold);
    // These dynamic properties let style-sheet selectors match headers and bodies apart from their
    // object names.
    header->setProperty("navigationHeader", true);

    auto *body = new QWidget(this);
    body->setObjectName(objectName + u"Items"_s);
    body->setProperty("navigationBody", true);
    auto *bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(8, 4, 4, 6);
    bodyLayout->setSpacing(2);
    body->setVisible(expanded);

    // The body is the receiver, so the connection ends when the body is destroyed; the arrow
    // follows the same flag as the body's visibility.
    connect(header, &QToolButton::toggled, body, [header, body](bool on) {
        body->setVisible(on);
        header->setArrowType(on ? Qt::DownArrow : Qt::RightArrow);
    });

    // With only the stretch present, count() is 1, so the first group's header goes to index 0,
    // its body to 1, and the stretch moves to 2.
    const int at = m_layout->count() - 1; // before the stretch
    m_layout->insertWidget(at, header);
    m_layout->insertWidget(at + 1, body);
    m_lastBody = body;
    return header;
}

QToolButton *NavigationBar::addItem(const QString &objectName, const QString &caption, const QIcon &icon)
{
    // Items need a group: a call before any addGroup leaves m_lastBody null.
    Q_ASSERT(m_lastBody);
    auto *button = new QToolButton(m_lastBody);
    button->setObjectName(objectName);
    button->setText(caption);
    button->setIcon(icon);
    button->setAutoRaise(true);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    button->setCursor(Qt::PointingHandCursor);
    m_lastBody->layout()->addWidget(button);
    return button;
}

bool NavigationBar::isGroupExpanded(const QString &objectName) const
{
    // findChild searches all descendants, items included, so header names and item names must not
    // clash.
    auto *header = findChild<QToolButton *>(objectName);
    return header && header->isChecked();
}

void NavigationBar::setGroupExpanded(const QString &objectName, bool expanded)
{
    // setChecked fires toggled only when the state changes, which shows or hides the body; an
    // unknown name does nothing.
    if (auto *header = findChild<QToolButton *>(objectName))
        header->setChecked(expanded);
}

QToolButton *NavigationBar::item(const QString &objectName) const
{
    return findChild<QToolButton *>(objectName);
}

SizePanel::SizePanel(QWidget *content, int width, QWidget *parent)
    : QWidget(parent), m_content(content), m_width(width)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    content->setParent(this);
    content->setFixedWidth(width);
    layout->addWidget(content);
    m_hotSpot = new QToolButton(this);
    m_hotSpot->setObjectName(u"HotSpot"_s);
    m_hotSpot->setFixedWidth(7);
    m_hotSpot->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    m_hotSpot->setArrowType(Qt::LeftArrow);
    m_hotSpot->setAutoRaise(true);
    m_hotSpot->setToolTip(u"Hide or show the navigation panel"_s);
    layout->addWidget(m_hotSpot);
    // The state flips before HotSpotClick is emitted, so receivers read the new isCollapsed();
    // setCollapsed on its own emits nothing.
    connect(m_hotSpot, &QToolButton::clicked, this, [this] {
        setCollapsed(!m_collapsed);
        Q_EMIT HotSpotClick();
    });
}

void SizePanel::setCollapsed(bool collapsed)
{
    m_collapsed = collapsed;
    m_content->setVisible(!collapsed);
    m_hotSpot->setArrowType(collapsed ? Qt::RightArrow : Qt::LeftArrow);
}
