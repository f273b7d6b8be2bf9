#!/bin/sh
# Stands in for the program in the launcher's tests: writes where and how it was started to the file
# that STUB_RECORD names, so that no display is needed. It first waits, as the program's load would, for
# the day's backup running beside it, here to its very end (the backup's mark on backups/), so that the
# tests find the backups as the backup left them.
[ ! -d backups ] || flock -s backups true
{
    echo "cwd=$(pwd)"
    echo "umask=$(umask)"
    echo "QT_QPA_PLATFORM=${QT_QPA_PLATFORM-(unset)}"
    echo "WENDLE_JOURNAL_BACKUP_FAILED=${WENDLE_JOURNAL_BACKUP_FAILED-(unset)}"
} >"$STUB_RECORD"
