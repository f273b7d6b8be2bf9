#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "store/entry_record.h"
#include "store/journal_rebuild.h"

namespace journal {

// One record as a pass over the journal sees it: its number and its fields as they lie in the file (the
// text fields with their fill), valid until the reader moves on. The passes read a record only through
// these fields, so that they work unchanged over any format of record below.
struct RecordView {
    int32_t number = 0;
    // Whether the file holds the whole of the record: one beyond the end, or one the file ends inside,
    // reads in part or wholly as the empty entry.
    bool whole = false;
    // A record the format cannot read (a sealed record that does not open): its fields are empty and its
    // rating 0, and nothing is ever written back over it unasked, so that the loss is told, not hidden.
    // The legacy format reads every byte, and never sets it.
    bool damaged = false;
    std::string_view day;
    std::string_view date;
    std::string_view text;
    int16_t rating = 0;
    // The record's bytes in the format's own layout, for the format's own batch.
    const unsigned char* bytes = nullptr;
};

// An entry as a format of UTF-8 text holds it (the sealed journal): the texts without fill, in any
// script, each up to its field's characters.
struct TextEntry {
    std::string day;
    std::string date;
    std::string text;
    int16_t rating = 0;
    bool operator==(const TextEntry&) const = default;
};

// Records first to last of the journal, in ascending order, many to one read.
class RecordBlocks {
public:
    virtual ~RecordBlocks() = default;
    // The next record, or null once the last has been given. Valid until the next call.
    virtual const RecordView* next() = 0;
};

// A write of many records, fed one at a time, with a few flushes for the lot rather than two a record. A
// batch dropped without finish() (on a way out that already failed) writes nothing more.
class RecordBatch {
public:
    virtual ~RecordBatch() = default;
    virtual void add(int32_t n, const store::EntryRecord& record) = 0;
    // The record a pass has just read through the same journal (nothing written to it since), written back
    // as the journal window would store it once it had shown it: the texts without the spaces at their
    // ends, and `rating`. Nothing is written where that gives the bytes the file holds.
    virtual void addShown(const RecordView& record, int16_t rating) = 0;
    // A record of UTF-8 text, for a format that holds such (RecordFormat::holdsText).
    virtual void addText(int32_t /*n*/, const TextEntry& /*entry*/) {
        throw std::logic_error("this journal's records hold code-page fields, not UTF-8 text");
    }
    virtual void finish() = 0;
};

// The journal's records on the disk, behind the few operations every command is made of. Each write
// leaves every record it touches old or new, whatever instant a kill or a power cut comes. The legacy
// format (legacy_records.h) is the one of the old program, byte for byte; a second format plugs in here
// without the window or the passes knowing.
class RecordFormat {
public:
    virtual ~RecordFormat() = default;

    // The entries the file's length stands for, never below 1.
    virtual int32_t count() const = 0;
    // Record n; one beyond the end reads as the empty entry.
    virtual void read(int32_t n, store::EntryRecord& record) = 0;
    // Record n, 1 <= n <= count(), in place.
    virtual void write(int32_t n, const store::EntryRecord& record) = 0;
    // A new record n at the end, where n is the count after adding it.
    virtual void append(int32_t n, const store::EntryRecord& record) = 0;
    // The journal of `entryCount` entries without record n, built beside it and put in its place in one
    // step. The replaced file comes back still open, for the caller to close when the person no longer
    // waits.
    virtual store::RetiredJournal remove(int32_t n, int32_t entryCount) = 0;
    virtual std::unique_ptr<RecordBatch> batch() = 0;
    // Safe to call from several threads at once, each reading with its own reader.
    virtual std::unique_ptr<RecordBlocks> blocks(int32_t first, int32_t last) const = 0;

    // The draft of the entry being typed, in this format: what storing the window would write into record
    // n, while it differs from the record. Called on the draft's own thread (draft_writer.h), never while
    // anything else writes the journal or the draft, though reads and passes may run beside it.
    virtual void keepDraft(int32_t n, const store::EntryRecord& record) = 0;
    // The journal holds what the window shows: the draft held goes, flushed.
    virtual void clearDraft() = 0;
    // The program ends normally: the empty draft's file goes.
    virtual void removeDraft() = 0;

    // Whether the records hold UTF-8 text, read and written through readText and writeText, rather than
    // the old code page's fixed fields of store::EntryRecord (read, write, append, add, the draft).
    virtual bool holdsText() const { return false; }
    // Record n as UTF-8 text into `entry`; false, with `entry` empty, where the record is damaged. One
    // beyond the end of the file reads as the empty entry.
    virtual bool readText(int32_t /*n*/, TextEntry& /*entry*/) { throw notText(); }
    // Record n, 1 <= n <= count(), in place; nothing is written where it holds this entry already.
    virtual void writeText(int32_t /*n*/, const TextEntry& /*entry*/) { throw notText(); }
    // A new record n at the end, where n is the count after adding it.
    virtual void appendText(int32_t /*n*/, const TextEntry& /*entry*/) { throw notText(); }
    // Whether the journal file is open: it is from the open to the end, but after a deletion that failed
    // once the old file was closed, when nothing may write through it again.
    virtual bool isOpen() const = 0;

protected:
    static std::logic_error notText() {
        return std::logic_error("this journal's records hold code-page fields, not UTF-8 text");
    }
};

}  // namespace journal
