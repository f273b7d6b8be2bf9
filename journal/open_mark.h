#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace journal {

// The mark a running program leaves in the journal's folder, entries.open, so that the same folder synced
// to another machine (Syncthing, Nextcloud, Dropbox) tells a program started there that the journal is
// open here. The folder's lock holds only on one machine; this mark is what crosses to the others. It is
// a hint, not a lock: a start that finds it asks the person, and nothing is refused on its word alone.
//
// The file is a few lines of text:
//   wendle-journal-open 1
//   host=<this machine's name>
//   since=<when the journal was opened, seconds since 1970 UTC>
//   refreshed=<when the program last said it still runs, the same>
// A program refreshes it every kOpenMarkRefreshSeconds and removes it on every normal way out; one left by
// a crash or a power cut goes stale after kOpenMarkFreshSeconds without a refresh, and is then ignored.
inline constexpr int64_t kOpenMarkRefreshSeconds = 2 * 60;
// Five refreshes missed, which leaves room for a sync tool's delay and the two machines' clocks.
inline constexpr int64_t kOpenMarkFreshSeconds = 10 * 60;

struct OpenMarkHolder {
    // Only printable ASCII; anything else in the file reads as "?", so that a name from another machine
    // can never put markup or a second line into a message.
    std::string host;
    int64_t since = 0;
    int64_t refreshed = 0;
};

// This machine's name (gethostname), as the mark names it.
std::string thisHostName();

// The mark in the folder open on `folderFd` (`folder` names it in messages); none where there is no
// mark, or where it does not read as one (a mark cut short by a crash is no mark). Nothing of the mark
// is ever a failure that ends the program: it is a hint, and where the folder cannot be read or written
// the journal's own files come next and tell it. So a mark that cannot be read, or something other than
// a plain file in its place, is no mark.
std::optional<OpenMarkHolder> readOpenMark(int folderFd, const std::string& folder);

// Whether the mark says that the journal is open on another machine now: another host's, refreshed at
// most kOpenMarkFreshSeconds before `now` (or after it, by a clock ahead of this one's).
bool openElsewhere(const OpenMarkHolder& mark, const std::string& thisHost, int64_t now);

// This program's own mark, from the claim to the release.
class OpenMark {
public:
    OpenMark() = default;
    OpenMark(const OpenMark&) = delete;
    OpenMark& operator=(const OpenMark&) = delete;

    // Writes this program's mark, over any other. A failure is not told (see readOpenMark); the refresh
    // tries again.
    void claim(int folderFd, const std::string& folder, const std::string& host, int64_t now);
    // Writes the mark again with `now` as its refresh. A failure is not told: the mark is a hint, and a
    // full disk must not end the program; the next refresh tries again.
    void refresh(int64_t now);
    // Removes the mark where it is still this program's (another machine's that a sync tool brought in
    // meanwhile stays). Failures are not told, for the same reason.
    void release();
    bool held() const { return folderFd_ >= 0; }
    const OpenMarkHolder& mark() const { return mark_; }

private:
    void write();

    int folderFd_ = -1;
    std::string folder_;
    OpenMarkHolder mark_;
};

}  // namespace journal
