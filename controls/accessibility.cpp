#include "controls/accessibility.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QAccessibleWidget>
#include <QPointer>
#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "controls/announcer.h"
#include "controls/clickable_image.h"
#include "controls/option_group.h"
#include "controls/password_field_accessible.h"
#include "controls/picture_box.h"
#include "controls/progress_bar.h"
#include "controls/status_bar.h"
#include "controls/text_box.h"
#include "controls/text_box_accessible.h"

namespace controls {
namespace {

// One text panel of the status bar. Panels are no widgets of their own, so this interface stands for one
// by its number; the status bar's interface owns it.
class StatusPanelAccessible : public QAccessibleInterface {
public:
    StatusPanelAccessible(StatusBar* bar, int panel) : bar_(bar), panel_(panel) {}

    bool isValid() const override { return bar_ != nullptr; }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return parent() ? parent()->window() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(bar_); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QAccessible::Role role() const override { return QAccessible::StaticText; }

    QString text(QAccessible::Text t) const override {
        if (!bar_ || t != QAccessible::Name) return QString();
        return bar_->panelText(panel_);
    }
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override {
        if (!bar_) return QRect();
        const QRect area = bar_->panelRect(panel_);
        return QRect(bar_->mapToGlobal(area.topLeft()), area.size());
    }

    QAccessible::State state() const override {
        QAccessible::State state;
        if (!bar_ || !bar_->isVisible()) state.invisible = true;
        state.readOnly = true;
        return state;
    }

private:
    QPointer<StatusBar> bar_;
    int panel_;
};

class StatusBarAccessible : public QAccessibleWidget {
public:
    explicit StatusBarAccessible(StatusBar* bar) : QAccessibleWidget(bar, QAccessible::StatusBar) {}
    ~StatusBarAccessible() override {
        for (QAccessible::Id id : panels_) {
            if (id != 0) QAccessible::deleteAccessibleInterface(id);
        }
    }

    // The three panels, then the widgets within the bar: the announcer that says the position.
    int childCount() const override { return StatusBar::kPanels + static_cast<int>(inside().size()); }

    QAccessibleInterface* child(int index) const override {
        if (index >= StatusBar::kPanels && index < childCount())
            return QAccessible::queryAccessibleInterface(
                inside()[static_cast<size_t>(index - StatusBar::kPanels)]);
        if (index < 0 || index >= StatusBar::kPanels) return nullptr;
        QAccessible::Id& id = panels_[static_cast<size_t>(index)];
        if (id == 0) {
            id = QAccessible::registerAccessibleInterface(
                new StatusPanelAccessible(static_cast<StatusBar*>(widget()), index + 1));
        }
        return QAccessible::accessibleInterface(id);
    }

    int indexOfChild(const QAccessibleInterface* child) const override {
        for (int i = 0; i < StatusBar::kPanels; ++i) {
            if (panels_[static_cast<size_t>(i)] != 0 &&
                QAccessible::accessibleInterface(panels_[static_cast<size_t>(i)]) == child)
                return i;
        }
        const std::vector<QWidget*> widgets = inside();
        for (size_t i = 0; i < widgets.size(); ++i) {
            if (child && child->object() == widgets[i]) return StatusBar::kPanels + static_cast<int>(i);
        }
        return -1;
    }

    QAccessibleInterface* childAt(int x, int y) const override {
        for (int i = 0; i < StatusBar::kPanels; ++i) {
            QAccessibleInterface* panel = child(i);
            if (panel->rect().contains(x, y)) return panel;
        }
        return nullptr;
    }

private:
    std::vector<QWidget*> inside() const {
        std::vector<QWidget*> widgets;
        for (QObject* child : widget()->children()) {
            auto* w = qobject_cast<QWidget*>(child);
            if (w != nullptr && !w->isWindow()) widgets.push_back(w);
        }
        return widgets;
    }

    mutable std::array<QAccessible::Id, StatusBar::kPanels> panels_{};
};

class ProgressBarAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit ProgressBarAccessible(ProgressBar* bar) : QAccessibleWidget(bar, QAccessible::ProgressBar) {}

    void* interface_cast(QAccessible::InterfaceType t) override {
        if (t == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    // The bar's fill counted from an empty bar: 0 to maximum - minimum. Orca reads a bar as value /
    // (maximum - minimum) percent, leaving out the minimum, so a bar from 1 to 6 at 6 was heard as "120
    // percent"; from 0 every screen reader hears the part of the bar that is drawn filled. The program
    // sets the numbers, a screen reader only reads them.
    QVariant currentValue() const override { return qlonglong{ProgressBar::accessibleValue(*bar())}; }
    void setCurrentValue(const QVariant&) override {}
    QVariant maximumValue() const override {
        return qlonglong{std::max<int64_t>(0, int64_t{bar()->maximum()} - bar()->minimum())};
    }
    QVariant minimumValue() const override { return 0; }
    QVariant minimumStepSize() const override { return 0; }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.readOnly = true;
        return state;
    }

private:
    ProgressBar* bar() const { return static_cast<ProgressBar*>(widget()); }
};

class ClickableImageAccessible : public QAccessibleWidget {
public:
    explicit ClickableImageAccessible(ClickableImage* image)
        : QAccessibleWidget(image, QAccessible::Button) {}

    QStringList actionNames() const override {
        return QStringList(pressAction()) + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& action) override {
        if (action != pressAction()) {
            QAccessibleWidget::doAction(action);
            return;
        }
        // The command runs after the request has been answered, as a click would run it: a command that
        // opens a dialog must not hold the screen reader's call open until the dialog is closed.
        QPointer<ClickableImage> image = static_cast<ClickableImage*>(widget());
        QMetaObject::invokeMethod(
            image,
            [image] {
                if (image) image->click();
            },
            Qt::QueuedConnection);
    }

    QStringList keyBindingsForAction(const QString&) const override { return QStringList(); }
};

// One option of a group: a radio button whose parent on the bus is its group, with the checked state and
// the toggle action of the toolkit's own. It is not labelled by the group's caption: Orca says the label
// of an option's group at every option it comes to unless it knows the options as members of one group,
// which the toolkit's bridge cannot tell it, so the caption was said at every arrow key. Coming into the
// group Orca says the group's name once, as it does for any container entered.
class GroupedOptionAccessible : public QAccessibleWidget {
public:
    GroupedOptionAccessible(QAbstractButton* option, OptionGroup* group)
        : QAccessibleWidget(option, QAccessible::RadioButton), group_(group) {}

    QAccessibleInterface* parent() const override {
        return group_ ? QAccessible::queryAccessibleInterface(group_) : QAccessibleWidget::parent();
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.checkable = true;
        state.checked = option()->isChecked();
        return state;
    }

    QStringList actionNames() const override {
        return QStringList(toggleAction()) + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& action) override {
        if (action != toggleAction()) {
            QAccessibleWidget::doAction(action);
            return;
        }
        QPointer<QAbstractButton> option = this->option();
        QMetaObject::invokeMethod(
            option,
            [option] {
                if (option) option->click();
            },
            Qt::QueuedConnection);
    }
    QStringList keyBindingsForAction(const QString&) const override { return QStringList(); }

private:
    QAbstractButton* option() const { return static_cast<QAbstractButton*>(widget()); }

    QPointer<OptionGroup> group_;
};

// The group itself: a grouping named for what the options choose, in place of the options among its
// container's children.
class OptionGroupAccessible : public QAccessibleObject {
public:
    explicit OptionGroupAccessible(OptionGroup* group) : QAccessibleObject(group) {}

    QAccessible::Role role() const override { return QAccessible::Grouping; }
    QString text(QAccessible::Text t) const override {
        return t == QAccessible::Name ? group()->name() : QString();
    }
    QWindow* window() const override { return parent() ? parent()->window() : nullptr; }
    QAccessibleInterface* parent() const override {
        return QAccessible::queryAccessibleInterface(group()->container());
    }
    int childCount() const override { return static_cast<int>(members().size()); }
    QAccessibleInterface* child(int index) const override {
        const auto list = members();
        if (index < 0 || index >= static_cast<int>(list.size())) return nullptr;
        return QAccessible::queryAccessibleInterface(list[static_cast<size_t>(index)]);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        const auto list = members();
        for (size_t i = 0; i < list.size(); ++i) {
            if (child && child->object() == list[i]) return static_cast<int>(i);
        }
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        for (int i = 0; i < childCount(); ++i) {
            if (child(i)->rect().contains(x, y)) return child(i);
        }
        return nullptr;
    }
    QRect rect() const override {
        QRect all;
        for (int i = 0; i < childCount(); ++i) all = all.united(child(i)->rect());
        return all;
    }
    QAccessible::State state() const override {
        QAccessible::State state;
        const QWidget* container = group()->container();
        if (!container || !container->isVisible()) state.invisible = true;
        return state;
    }
    QVector<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(
        QAccessible::Relation match) const override {
        QVector<QPair<QAccessibleInterface*, QAccessible::Relation>> found;
        if ((match & QAccessible::Label) && group()->caption())
            found.append({QAccessible::queryAccessibleInterface(group()->caption()), QAccessible::Label});
        return found;
    }

private:
    OptionGroup* group() const { return static_cast<OptionGroup*>(object()); }
    std::vector<QAbstractButton*> members() const {
        std::vector<QAbstractButton*> list;
        for (const auto& option : group()->options()) {
            if (option) list.push_back(option);
        }
        return list;
    }
};

// A container of a group: its children as the toolkit lists them, with the group standing in the place of
// its first option and the other options left out.
class GroupContainerAccessible : public QAccessibleWidget {
public:
    explicit GroupContainerAccessible(QWidget* container)
        : QAccessibleWidget(container, QAccessible::Client) {}

    int childCount() const override { return static_cast<int>(listed().size()); }
    QAccessibleInterface* child(int index) const override {
        const auto list = listed();
        if (index < 0 || index >= static_cast<int>(list.size())) return nullptr;
        return QAccessible::queryAccessibleInterface(list[static_cast<size_t>(index)]);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        const auto list = listed();
        for (size_t i = 0; i < list.size(); ++i) {
            if (child && child->object() == list[i]) return static_cast<int>(i);
        }
        return -1;
    }

private:
    std::vector<QObject*> listed() const {
        std::vector<QObject*> list;
        OptionGroup* group = OptionGroup::in(widget());
        bool groupListed = false;
        for (QObject* child : widget()->children()) {
            auto* w = qobject_cast<QWidget*>(child);
            if (w == nullptr || w->isWindow()) continue;
            if (group && OptionGroup::of(w) == group) {
                if (!groupListed) list.push_back(group);
                groupListed = true;
                continue;
            }
            list.push_back(w);
        }
        return list;
    }
};

QAccessibleInterface* makeAccessible(const QString& className, QObject* object) {
    auto is = [&className](const QMetaObject& meta) { return className == QLatin1String(meta.className()); };
    if (object->isWidgetType() && className == QLatin1String(object->metaObject()->className())) {
        if (OptionGroup::in(object)) return new GroupContainerAccessible(static_cast<QWidget*>(object));
        if (OptionGroup* group = OptionGroup::of(object))
            return new GroupedOptionAccessible(static_cast<QAbstractButton*>(object), group);
    }
    if (is(OptionGroup::staticMetaObject))
        return new OptionGroupAccessible(static_cast<OptionGroup*>(object));
    if (is(StatusBar::staticMetaObject)) return new StatusBarAccessible(static_cast<StatusBar*>(object));
    if (is(ProgressBar::staticMetaObject))
        return new ProgressBarAccessible(static_cast<ProgressBar*>(object));
    if (is(ClickableImage::staticMetaObject))
        return new ClickableImageAccessible(static_cast<ClickableImage*>(object));
    if (is(TextBox::staticMetaObject)) return makeTextBoxAccessible(static_cast<TextBox*>(object));
    if (is(Announcer::staticMetaObject))
        return new QAccessibleWidget(static_cast<Announcer*>(object), QAccessible::Notification);
    if (is(PictureBox::staticMetaObject))
        return new QAccessibleWidget(static_cast<PictureBox*>(object), QAccessible::Graphic);
    if (is(Line::staticMetaObject))
        return new QAccessibleWidget(static_cast<Line*>(object), QAccessible::Separator);
    // A window made of a plain widget would be an anonymous filler; it is a window. Asked for at its own
    // class, before the base class that would make it a filler. Popups (the menus) and dialogs are Qt's
    // and keep their own roles.
    const QMetaObject* meta = object->metaObject();
    if (object->isWidgetType() && className == QLatin1String(meta->className()) &&
        meta->superClass() == &QWidget::staticMetaObject) {
        auto* window = static_cast<QWidget*>(object);
        if (window->windowType() == Qt::Window || window->windowType() == Qt::Tool)
            return new QAccessibleWidget(window, QAccessible::Window);
    }
    return nullptr;
}

}  // namespace

void installAccessibility() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    QAccessible::installFactory(makeAccessible);
    hidePasswordTyping();
}

}  // namespace controls
