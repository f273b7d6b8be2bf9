#pragma once

namespace store {

// The names of the files in the journal's folder, in one place. Every part of the program and of its
// tools spells a name through these.

// The journal, in the format of entry_file.h.
inline constexpr char kJournalName[] = "entries.dat";
// The copy a deletion builds and then renames over the journal (see journal_rebuild.h).
inline constexpr char kScratchName[] = "entries.tmp";
// The one-record redo file of a record write that was cut off (see entry_file.h).
inline constexpr char kRedoName[] = "entries.redo";
// The sealed journal (see record_shape.h), with its own redo file and its own deletion copy, so that
// nothing made for one journal is ever taken for the other's: a plain start never sees them.
inline constexpr char kSealedName[] = "entries.sealed";
inline constexpr char kSealedRedoName[] = "entries.sealed-redo";
inline constexpr char kSealedScratchName[] = "entries.sealed-tmp";
// A new header of the sealed journal on its way into it, while a new password is set (see
// journal/sealed_password.h).
inline constexpr char kSealedHeaderRedoName[] = "entries.sealed-header";
// The names of a conversion between the two journals (see journal/conversion.h). While these stand, a
// conversion was cut off:
//   entries.sealed.partial   the sealed journal being written; thrown away at the next start
//   entries.dat.partial      the plain journal a decryption writes, with password.dat.partial, its
//                            password; thrown away while entries.sealed stands, put in place once it
//                            is gone
inline constexpr char kSealedPartialName[] = "entries.sealed.partial";
inline constexpr char kJournalPartialName[] = "entries.dat.partial";
inline constexpr char kPasswordPartialName[] = "password.dat.partial";
// For each record of entries.dat, a hash of what it held when both machines last held the same journal,
// so that a copy changed on another machine can be merged record by record (see entry_base.h). Each
// copy of the folder names its own after this stem and the folder's identity
// (store::baseNameOf, "entries.base-" and 16 hex digits), since a sync tool carries every machine's base
// to the others; a new base is written under that name and "-tmp" first and renamed over it.
inline constexpr char kBaseName[] = "entries.base";
// The mark of a program that has the journal open, naming its machine and since when, for a start on
// another machine that shares the folder through a sync tool (see journal/open_mark.h).
inline constexpr char kOpenMarkName[] = "entries.open";
// The draft of the entry being typed (see entry_draft.h).
inline constexpr char kDraftName[] = "entries.draft";
// The sealed journal's draft (see sealed_draft.h): its records only ever sealed.
inline constexpr char kSealedDraftName[] = "entries.sealed-draft";

// The person's own words for the spelling checker, one a line in UTF-8 (see spelling/word_list.h).
inline constexpr char kWordListName[] = "words.txt";

// The password records (see password/password_file.h).
inline constexpr char kPasswordName[] = "password.dat";
// A new password is written here first and then renamed over password.dat, so that the folder holds the
// old password or the new one at every instant. It exists only while a password is being set, or after
// that was cut off; the next set removes such a leftover, and the gate never looks at it.
inline constexpr char kPasswordScratchName[] = "password.tmp";

// The folder of the daily backups (see backup/backups.h), and the stamp in each backup that tells which
// journal it copied.
inline constexpr char kBackupsName[] = "backups";
inline constexpr char kStampName[] = "entries.stamp";

}  // namespace store
