#pragma once

#include <QObject>
#include <QPointer>
#include <QRadioButton>
#include <QString>
#include <vector>

class QAbstractButton;
class QWidget;

namespace controls {

// The option buttons of one container as one group for a screen reader: on the accessibility bus a
// grouping of its own, named and labelled by its caption, holding the options in their order. A screen
// reader then says the group when the focus comes into it, and the choice and its place among the
// options once. Nothing changes on the screen: the options stay children of their container. When the
// program chooses another option while the focus is on the one it clears, the focus follows the choice.
class OptionGroup : public QObject {
    Q_OBJECT
public:
    // Groups options, children of one container, under name; caption is the label that shows the name.
    OptionGroup(const QString& name, QWidget* caption, std::vector<QAbstractButton*> options);

    QString name() const { return name_; }
    QWidget* caption() const { return caption_; }
    QWidget* container() const;
    const std::vector<QPointer<QAbstractButton>>& options() const { return options_; }

    // The group that option belongs to, or null.
    static OptionGroup* of(const QObject* option);
    // The group among the children of container, or null.
    static OptionGroup* in(const QObject* container);

private:
    void focusChosen();

    QString name_;
    QPointer<QWidget> caption_;
    std::vector<QPointer<QAbstractButton>> options_;
};

// An option button whose round button is ringed in a colour that stands out against the panel it lies
// on, in a dark palette as in a light one: the style draws the circle in shades of the window colour, which
// on a dark face leave it nearly invisible.
class OptionButton : public QRadioButton {
    Q_OBJECT
public:
    explicit OptionButton(QWidget* parent = nullptr);
    // Where the round button lies within the control.
    QRect circle() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace controls
