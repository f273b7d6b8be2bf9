#include "controls/status_bar.h"

#include <QAccessible>
#include <QPainter>

#include "controls/panel3d.h"

namespace controls {

StatusBar::StatusBar(QWidget* parent) : QWidget(parent) {
    fillBackground(*this, palette().color(QPalette::Button));
}

void StatusBar::setPanelText(int panel, const QString& text) {
    Panel& target = panels_.at(panel - 1);
    if (target.text == text) return;
    target.text = text;
    update();
    // Moving to another entry changes the first panel; a screen reader says the new text.
    if (QAccessible::isActive()) {
        if (QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(this)) {
            if (QAccessibleInterface* shown = bar->child(panel - 1)) {
                QAccessibleEvent event(shown, QAccessible::NameChanged);
                QAccessible::updateAccessibility(&event);
            }
        }
    }
}

QString StatusBar::panelText(int panel) const { return panels_.at(panel - 1).text; }

void StatusBar::setPanelBevel(int panel, Bevel bevel) {
    Panel& target = panels_.at(panel - 1);
    if (target.bevel == bevel) return;
    target.bevel = bevel;
    update();
}

StatusBar::Bevel StatusBar::panelBevel(int panel) const { return panels_.at(panel - 1).bevel; }

QRect StatusBar::panelRect(int panel) const {
    return QRect(2 + (panel - 1) * (kPanelWidth + 2), 3, kPanelWidth, height() - 5);
}

void StatusBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Its top edge stands out against the window above it.
    painter.setPen(outlineAgainst(palette(), colourBehind(*this)));
    painter.drawLine(rect().topLeft(), rect().topRight());
    for (int i = 0; i < kPanels; ++i) {
        const QRect area = panelRect(i + 1);
        if (panels_[i].bevel != Bevel::Flat)
            drawBevel(painter, area, panels_[i].bevel == Bevel::Raised, 1, palette());
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(area.adjusted(3, 0, -3, 0), Qt::AlignLeft | Qt::AlignVCenter, panels_[i].text);
    }
}

}  // namespace controls
