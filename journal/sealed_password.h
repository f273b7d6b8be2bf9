#pragma once

#include <string>
#include <string_view>

#include "journal/conversion.h"
#include "sealed/journal_header.h"
#include "sealed/secret_key.h"

namespace journal {

class Journal;

// The password menu's steps on the journal the window holds open, under the lock it holds.

// A new password for the sealed journal: its data key wrapped again under `newPassword` (UTF-8, taken
// byte for byte, of any length but empty), with a new salt. No record is rewritten, and the recovery key
// still opens the journal. The header goes in through entries.sealed-header, so that a kill or a power
// cut at any call leaves the old header or the new one, never a damaged one (rewrapSealedHeader). Throws
// std::invalid_argument for an empty password or a journal that is not sealed, store::StoreError where a
// call fails.
void setSealedPassword(Journal& journal, std::string_view newPassword,
                       sealed::KdfCost cost = sealed::kDefaultCost);

// The same on the folder's entries.sealed, for the journal of `key`, whose lock the caller holds.
//
// entries.sealed-header, numbers little-endian:
//
//   offset  size  field
//        0     8  "WJHEAD01"
//        8     8  the inode of entries.sealed, 64-bit unsigned
//       16  4096  its header before the write
//     4112  4096  its header after the write
//     8208     4  CRC-32 of every byte before it
//
// What a cut leaves at each step:
//   before entries.sealed-header is flushed   the old header, and perhaps a part of the side file,
//                                             which the next start removes;
//   while the header is written               the side file, whole: the next start writes the new header;
//   after the journal is flushed              the new header; the side file, if still there, is removed.
void rewrapSealedHeader(const std::string& folder, const sealed::JournalKey& key,
                        std::string_view newPassword, sealed::KdfCost cost = sealed::kDefaultCost);

// What the start made of entries.sealed-header.
enum class HeaderRewrite {
    None,       // there was none
    Finished,   // the new header is in place
    Discarded,  // cut off before the journal was touched, for another file, or the header changed since
                // by another hand: removed, the journal left as it was
};

// Run under the lock before the sealed journal's header is read. A whole side file for this very file
// (its inode) is finished where each sector of the header holds its old bytes or its new ones, byte by
// byte (what a kill or a cut leaves), or where a sector the write wrote holds other bytes and the machine
// started after both files were last changed (a power cut while the disk wrote it); anything else is
// another hand's change, and the header stays as it is found. The side file is then removed. One that is
// not a plain file throws StoreError naming it.
HeaderRewrite finishHeaderRewrite(const std::string& folder);

// "Encrypt Journal..." on the plain journal the window holds: its file is closed, the journal sealed
// under the lock the window holds (encryptJournal's steps), and opened again: sealed where that was
// done, plain as before where it was refused. Throws what encryptJournal throws; the journal is then
// closed, as the program ends.
EncryptOutcome encryptOpenJournal(Journal& journal, std::string_view password,
                                  sealed::KdfCost cost = sealed::kDefaultCost);

// Disable Password on the sealed journal the window holds: decrypted with the key it was opened with
// (decryptJournal's steps, no password.dat written), then opened again as the plain journal. Where it is
// refused (an entry damaged, or the code page unable to hold one without `fold`), nothing changes and
// the sealed journal stays open.
DecryptOutcome decryptOpenJournal(Journal& journal, const FoldUnkept& fold);

}  // namespace journal
