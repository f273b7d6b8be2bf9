/*
 * Opening fills a SealedJournal with the file, its raw header and the counts that follow from its
 * length, all without a key. Unlocking turns that header and a password into the key. The walk
 * then decrypts one record per call through the journal's descriptor and a reference to the key,
 * so both must last as long as the walk.
 */
#include "export/sealed_journal.h"

#include <span>

#include "sealed/sealed_record.h"
#include "store/file_io.h"
#include "store/record_shape.h"

namespace journal_export {
namespace {

constexpr store::RecordShape kShape = store::kSealedJournal.shape;

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

}  // namespace

void openSealedJournal(SealedJournal& journal, const std::string& path) {
    journal.file.path = path;
    journal.file.fd = openPlainFile(path, journal.file.length);
    journal.header.resize(sealed::kHeaderSize);
    // Cut to the bytes really read, so that a short file is judged on those alone and the size
    // test below holds.
    journal.header.resize(
        store::readAt(journal.file.fd, path, journal.header.data(), journal.header.size(), 0));
    journal.status = sealed::examineHeader(journal.header);
    if (journal.status != sealed::HeaderStatus::NotSealed && journal.header.size() >= 12) {
        uint32_t version = 0;
        // Lowest byte first: 02 01 00 00 gives 258.
        for (int i = 0; i < 4; ++i) version |= uint32_t{journal.header[8 + i]} << (8 * i);
        journal.version = version;
    }
    journal.file.entryCount = kShape.countOf(journal.file.length);
    journal.entryCount = journal.file.entryCount;
    const int64_t past = journal.file.length - kShape.headerLength;
    // A header, two records and 5 bytes give 5; a file ending inside its header gives 0, not a
    // negative remainder.
    journal.partRecordBytes = past > 0 ? past % kShape.recordLength : 0;
}

sealed::OpenedHeader unlockSealedJournal(const SealedJournal& journal, const std::string& password) {
    return sealed::openWithPassword(journal.header, password);
}

SealedEntryWalk::SealedEntryWalk(const SealedJournal& journal, const sealed::JournalKey& key)
    : key_(key),
      length_(journal.file.length),
      records_(journal.file.fd, journal.file.path, 1, journal.entryCount, kShape) {}

bool SealedEntryWalk::next(journal::EntryView& entry, bool& damaged) {
    const unsigned char* bytes = records_.next();
    if (bytes == nullptr) return false;
    const int32_t n = records_.number();
    opened_ = {};
    damaged = false;
    // A record starting at or past the end is left empty and undamaged; one that starts before it
    // but runs over is damaged.
    if (kShape.offsetOf(n) < length_) {
        damaged =
            !records_.wholeInFile() ||
            !sealed::openRecord(key_, std::span(bytes, static_cast<size_t>(kShape.recordLength)), opened_);
        if (damaged) opened_ = {};
    }
    entry.number = n;
    entry.day = trimmed(opened_.day);
    entry.date = trimmed(opened_.date);
    entry.text = trimmed(opened_.text);
    entry.rating = opened_.rating;
    return true;
}

}  // namespace journal_export
