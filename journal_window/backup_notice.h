#pragma once

#include <QString>

#include "platform/host.h"

class QWidget;

namespace journal_window {

// The launcher makes the day's backup before the program starts. When it cannot, it says why in
// WENDLE_JOURNAL_BACKUP_FAILED; a program started from the desktop's menu has no terminal where that
// could be read, so the program shows it once, in its window.

// The reason the launcher gave, or empty. The variable is removed, so that it is told once and no
// program started from this one hears it again.
QString takeBackupFailure();

// A warning over `parent` that today's backup could not be made, and why.
void tellBackupFailure(platform::Host& host, QWidget* parent, const QString& reason);

}  // namespace journal_window
