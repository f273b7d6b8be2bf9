#include "controls/status_bar.h"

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
}

QString StatusBar::panelText(int panel) const { return panels_.at(panel - 1).text; }

void StatusBar::setPanelBevel(int panel, int bevel) {
    Panel& target = panels_.at(panel - 1);
    if (target.bevel == bevel) return;
    target.bevel = bevel;
    update();
}

int StatusBar::panelBevel(int panel) const { return panels_.at(panel - 1).bevel; }

void StatusBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    for (int i = 0; i < kPanels; ++i) {
        const QRect area(2 + i * (kPanelWidth + 2), 3, kPanelWidth, height() - 5);
        if (panels_[i].bevel != 0) drawBevel(painter, area, panels_[i].bevel == 2, 1);
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(area.adjusted(3, 0, -3, 0), Qt::AlignLeft | Qt::AlignVCenter, panels_[i].text);
    }
}

}  // namespace controls
