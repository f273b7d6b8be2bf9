#include "controls/option_group.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QPainter>
#include <QStyleOptionButton>
#include <QWidget>
#include <algorithm>

#include "controls/panel3d.h"

namespace controls {

OptionGroup::OptionGroup(const QString& name, QWidget* caption, std::vector<QAbstractButton*> options)
    : QObject(options.empty() ? nullptr : options.front()->parentWidget()), name_(name), caption_(caption) {
    setObjectName(QStringLiteral("OptionGroup"));
    for (QAbstractButton* option : options) {
        options_.emplace_back(option);
        // The window's own focus, not only the focus of the active window: a search shows the entry it
        // found before its window is the active one again, and the window then gives the focus back to
        // the option it last had.
        connect(option, &QAbstractButton::toggled, this, [this, option](bool checked) {
            if (!checked && option->window()->focusWidget() == option) focusChosen();
        });
    }
    // Interfaces made before the group was, when a screen reader was already listening, are made again,
    // now as members of the group.
    for (QObject* made : {static_cast<QObject*>(parent()), static_cast<QObject*>(caption)}) {
        if (made == nullptr) continue;
        if (QAccessible::Id id = QAccessible::uniqueId(QAccessible::queryAccessibleInterface(made)); id != 0)
            QAccessible::deleteAccessibleInterface(id);
    }
    for (QAbstractButton* option : options) {
        if (QAccessible::Id id = QAccessible::uniqueId(QAccessible::queryAccessibleInterface(option));
            id != 0)
            QAccessible::deleteAccessibleInterface(id);
    }
}

// The program chose another option while the focus was on the one it cleared, as showing another entry
// does: the focus follows the choice, as it does for an arrow key, so that a screen reader says the choice
// now made and not the option cleared. The focus moves while the old option is being cleared, before the
// screen reader hears of the clearing, which it then no longer says.
void OptionGroup::focusChosen() {
    for (const QPointer<QAbstractButton>& option : options_) {
        if (option && option->isChecked()) {
            option->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
}

QWidget* OptionGroup::container() const { return static_cast<QWidget*>(parent()); }

OptionGroup* OptionGroup::in(const QObject* container) {
    return container ? container->findChild<OptionGroup*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

OptionGroup* OptionGroup::of(const QObject* option) {
    OptionGroup* group = option ? in(option->parent()) : nullptr;
    if (group == nullptr) return nullptr;
    const auto& members = group->options_;
    const bool member = std::any_of(members.begin(), members.end(),
                                    [option](const QPointer<QAbstractButton>& o) { return o == option; });
    return member ? group : nullptr;
}

OptionButton::OptionButton(QWidget* parent) : QRadioButton(parent) {}

QRect OptionButton::circle() const {
    QStyleOptionButton option;
    initStyleOption(&option);
    return style()->subElementRect(QStyle::SE_RadioButtonIndicator, &option, this);
}

void OptionButton::paintEvent(QPaintEvent* event) {
    QRadioButton::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen ring(outlineAgainst(palette(), colourBehind(*this)));
    ring.setWidthF(1.5);
    painter.setPen(ring);
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(QRectF(circle()).adjusted(0.75, 0.75, -0.75, -0.75));
}

}  // namespace controls
