// Spell checking in the journal window: the Spelling menu beside the others, the marks in Text3, and the
// person's word list in the journal's folder.
#include <QMenuBar>

#include "controls/text_box.h"
#include "journal_window/form1.h"
#include "platform/messages.h"
#include "spelling/spell_checking.h"
#include "store/file_io.h"
#include "store/journal_files.h"
#include "store/store_error.h"

namespace journal_window {

void Form1::createSpelling() {
    spelling_ = new spelling::SpellChecking(ui_.Text3, this);
    // Before Help, which stays the last menu of the bar.
    menuBar()->insertMenu(ui_.mnuHelp->menuAction(), spelling_->menu());
    // A word list that cannot be read or written costs only the words added: the entry is not touched,
    // so the program goes on, and says so.
    connect(spelling_, &spelling::SpellChecking::wordListFailed, this,
            [this](const store::StoreError& error) {
                platform::warn(
                    host_, this,
                    QStringLiteral("Wendle Journal 95 cannot %1 %2: %3. The words you add to the dictionary "
                                   "are kept only until the program ends.")
                        .arg(QString::fromStdString(error.operation()), QString::fromStdString(error.file()),
                             QString::fromStdString(error.reason())));
            });
}

void Form1::startSpelling() {
    // A word list in the clear beside an encrypted journal would tell the words of the diary: there the
    // words added are kept for the run only.
    spelling_->useWordList(journal_.holdsText() ? std::string()
                                                : store::pathIn(journal_.folder(), store::kWordListName));
}

}  // namespace journal_window
