#pragma once

#include <QString>
#include <QWidget>
#include <array>

namespace controls {

// A status bar with three text panels, addressed by number 1 to 3. Each panel has the standard width of
// one inch and a bevel style, inset by default. A screen reader reads each panel's text and hears when it
// changes.
class StatusBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPanels = 3;
    static constexpr int kPanelWidth = 96;
    enum class Bevel { Flat, Inset, Raised };

    explicit StatusBar(QWidget* parent = nullptr);

    void setPanelText(int panel, const QString& text);
    QString panelText(int panel) const;
    void setPanelBevel(int panel, Bevel bevel);
    Bevel panelBevel(int panel) const;
    // Where the panel lies within the bar.
    QRect panelRect(int panel) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Panel {
        QString text;
        Bevel bevel = Bevel::Inset;
    };
    std::array<Panel, kPanels> panels_;
};

}  // namespace controls
