#include "journal_window/backup_notice.h"

#include <QtGlobal>

#include "platform/messages.h"

namespace journal_window {

namespace {
constexpr char kVariable[] = "WENDLE_JOURNAL_BACKUP_FAILED";
}  // namespace

QString takeBackupFailure() {
    const QString reason = qEnvironmentVariable(kVariable).trimmed();
    qunsetenv(kVariable);
    return reason;
}

void tellBackupFailure(platform::Host& host, QWidget* parent, const QString& reason) {
    // The reason is the system's, with the file it names: "cannot write ...: No space left on device".
    QString said = reason;
    if (said.endsWith(QLatin1Char('.'))) said.chop(1);
    platform::warn(
        host, parent,
        QStringLiteral("Today's backup of the journal could not be made: %1. The journal opens all "
                       "the same; the next start tries again.")
            .arg(said));
}

}  // namespace journal_window
