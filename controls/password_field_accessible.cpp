#include "controls/password_field_accessible.h"

#include <QAccessible>
#include <QLineEdit>

namespace controls {
namespace {

QAccessible::UpdateHandler handedOnTo = nullptr;
void passOn(QAccessibleEvent* event);

bool hidesItsText(QObject* object) {
    const auto* field = qobject_cast<const QLineEdit*>(object);
    return field != nullptr && field->echoMode() != QLineEdit::Normal;
}

QString stars(const QString& text) { return QString(text.size(), QLatin1Char('*')); }

// The toolkit has one slot for a handler and none for a chain: the one before is put back for the time
// of the call, so that the event takes the way it would have taken without this one.
void handOn(QAccessibleEvent* event) {
    QAccessible::installUpdateHandler(handedOnTo);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(passOn);
}

void passOn(QAccessibleEvent* event) {
    QObject* object = event->object();
    if (!hidesItsText(object)) {
        handOn(event);
        return;
    }
    switch (event->type()) {
        case QAccessible::TextInserted: {
            const auto* typed = static_cast<const QAccessibleTextInsertEvent*>(event);
            QAccessibleTextInsertEvent hidden(object, typed->changePosition(), stars(typed->textInserted()));
            handOn(&hidden);
            return;
        }
        case QAccessible::TextRemoved: {
            const auto* removed = static_cast<const QAccessibleTextRemoveEvent*>(event);
            QAccessibleTextRemoveEvent hidden(object, removed->changePosition(),
                                              stars(removed->textRemoved()));
            handOn(&hidden);
            return;
        }
        case QAccessible::TextUpdated: {
            const auto* updated = static_cast<const QAccessibleTextUpdateEvent*>(event);
            QAccessibleTextUpdateEvent hidden(object, updated->changePosition(),
                                              stars(updated->textRemoved()), stars(updated->textInserted()));
            handOn(&hidden);
            return;
        }
        default: handOn(event); return;
    }
}

}  // namespace

void hidePasswordTyping() {
    const QAccessible::UpdateHandler before = QAccessible::installUpdateHandler(passOn);
    if (before != passOn) handedOnTo = before;
}

}  // namespace controls
