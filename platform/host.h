#pragma once

#include <QDateTime>
#include <QFile>
#include <QString>
#include <string>

class QWidget;

namespace platform {

enum class MessageIcon { None, Exclamation, Critical };
enum class MessageButtons { Ok, YesNo };
enum class MessageAnswer { Ok, Yes, No };

// The application title that every message box without a title of its own carries.
inline const QString kApplicationTitle = QStringLiteral("Wendle Journal 95");

// What the windows need from outside: dialogs, the beep, the clock, the folder of the journal's files and
// ending the program. The program hands the real one to the title window, which passes it on; tests hand
// in a scripted one, so no window ever opens a dialog or reads the clock by itself.
class Host {
public:
    virtual ~Host() = default;

    // A modal message box; returns the button chosen. No is a Yes/No box's default button, and its answer
    // when the box is closed without one.
    virtual MessageAnswer messageBox(QWidget* parent, const QString& text, const QString& title,
                                     MessageIcon icon, MessageButtons buttons) = 0;
    // A modal input dialog with one line and an empty default; returns the text typed, or the empty text
    // on Cancel or when the dialog is closed. A masked dialog hides what is typed.
    virtual QString inputBox(QWidget* parent, const QString& prompt, const QString& title, bool masked) = 0;
    // A message with a text the person must copy out by hand, such as a recovery key: `text`, then
    // `toCopy` in a read-only field of its own, focused and selected, so that it can be copied and a
    // screen reader reads it out, and OK. A host without such a box shows both in a plain message box.
    virtual void showToCopy(QWidget* parent, const QString& text, const QString& toCopy,
                            const QString& title) {
        messageBox(parent, text + QStringLiteral("\n\n") + toCopy, title, MessageIcon::None,
                   MessageButtons::Ok);
    }
    virtual void beep() = 0;

    virtual QDateTime now() = 0;
    // The folder that holds entries.dat, entries.tmp and password.dat.
    virtual QString folder() = 0;

    // Ends the program at once: every window closes and no further event runs. Records written before are
    // already in their files. The caller stops its own steps right after this returns. The program's exit
    // status is 0.
    virtual void endProgram() = 0;
    // Ends the program as endProgram does, after a failure that the user has been shown: the exit status
    // is 1, and stays 1 whatever ends the program afterwards, so that a launcher or a script sees that the
    // journal could not be worked on. A host without an exit status only ends.
    virtual void endProgramAfterFailure() { endProgram(); }
};

// The host's folder as the file system spells it, for building the paths of the journal's files.
inline std::string folderPath(Host& host) { return QFile::encodeName(host.folder()).toStdString(); }

}  // namespace platform
