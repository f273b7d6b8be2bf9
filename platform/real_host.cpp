#include "platform/real_host.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QVBoxLayout>
#include <QWidget>

namespace platform {

MessageAnswer RealHost::messageBox(QWidget* parent, const QString& text, const QString& title,
                                   MessageIcon icon, MessageButtons buttons) {
    QMessageBox box(parent);
    box.setObjectName(QStringLiteral("messageBox"));
    box.setWindowTitle(title);
    // Plain text always: a file or folder name with what looks like markup in it ("<b>", "&amp;") is shown
    // as it is written, never guessed to be rich text and shown as some other name.
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    switch (icon) {
        case MessageIcon::None: box.setIcon(QMessageBox::NoIcon); break;
        case MessageIcon::Exclamation: box.setIcon(QMessageBox::Warning); break;
        case MessageIcon::Critical: box.setIcon(QMessageBox::Critical); break;
    }
    if (buttons == MessageButtons::YesNo) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        // Every question of the program confirms a step that cannot be undone: Enter, or a key held down
        // when the box comes up, answers No, and Yes takes a click or Alt+Y.
        box.setDefaultButton(QMessageBox::No);
        box.setEscapeButton(QMessageBox::No);
    } else {
        box.setStandardButtons(QMessageBox::Ok);
    }
    const int chosen = box.exec();
    if (buttons == MessageButtons::YesNo)
        return chosen == QMessageBox::Yes ? MessageAnswer::Yes : MessageAnswer::No;
    return MessageAnswer::Ok;
}

void RealHost::showToCopy(QWidget* parent, const QString& text, const QString& toCopy, const QString& title) {
    QDialog box(parent);
    box.setObjectName(QStringLiteral("copyBox"));
    box.setWindowTitle(title);
    auto* layout = new QVBoxLayout(&box);
    auto* label = new QLabel(text, &box);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setMinimumWidth(label->fontMetrics().averageCharWidth() * 60);
    layout->addWidget(label);
    // A field of its own, read-only: focused with all of it selected, so that Ctrl+C copies it and a
    // screen reader reads it out, character by character where asked.
    auto* field = new QLineEdit(toCopy, &box);
    field->setReadOnly(true);
    field->setAccessibleName(title);
    field->setMinimumWidth(field->fontMetrics().horizontalAdvance(toCopy) + 24);
    label->setBuddy(field);
    layout->addWidget(field);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &box);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &box, &QDialog::accept);
    layout->addWidget(buttons);
    field->setFocus();
    field->selectAll();
    box.exec();
    // The field's copy of the text, before its memory is given back.
    field->setText(QString(toCopy.size(), QLatin1Char(' ')));
}

QString RealHost::inputBox(QWidget* parent, const QString& prompt, const QString& title, bool masked) {
    QInputDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("inputBox"));
    dialog.setWindowTitle(title);
    dialog.setLabelText(prompt);
    // The prompt as written, as a message box shows its text.
    for (QLabel* label : dialog.findChildren<QLabel*>()) label->setTextFormat(Qt::PlainText);
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setTextEchoMode(masked ? QLineEdit::Password : QLineEdit::Normal);
    dialog.setTextValue(QString());
    if (dialog.exec() != QDialog::Accepted) return {};
    return dialog.textValue();
}

void RealHost::beep() { QApplication::beep(); }

QDateTime RealHost::now() { return QDateTime::currentDateTime(); }

QString RealHost::folder() { return QDir::currentPath(); }

void RealHost::endProgram() { endWith(exitStatus_); }

void RealHost::endProgramAfterFailure() {
    exitStatus_ = 1;
    endWith(exitStatus_);
}

void RealHost::endWith(int status) {
    // Hide every window at once, so nothing more shows, then leave every running event loop, modal ones too.
    // The status is what QApplication::exec, and so main, returns.
    for (QWidget* window : QApplication::topLevelWidgets()) window->hide();
    QCoreApplication::exit(status);
}

}  // namespace platform
