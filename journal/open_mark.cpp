/*
 * Keeps a small text file in the journal's folder that names the host holding the journal open,
 * when it was claimed and when last refreshed. A claim fills in the mark and writes it through the
 * same path as each later refresh, and release takes the file away again. The reading side turns
 * the file back into a holder, or into nothing where it is not a complete mark, and openElsewhere
 * judges that holder by host and age.
 */
#include "journal/open_mark.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <charconv>
#include <string_view>

#include "store/file_io.h"
#include "store/journal_files.h"
#include "store/store_error.h"
#include "store/sys_calls.h"

namespace journal {
namespace {

constexpr std::string_view kFirstLine = "wendle-journal-open 1";
// Far more than any mark this program writes: a longer file is no mark of ours.
constexpr size_t kMostBytes = 512;

// Spaces and line breaks become '?' too, so a host name always stays on its one line of the mark:
// "my host" gives "my?host". A second pass changes nothing, so a name written and read back still
// compares equal.
std::string printable(std::string_view text) {
    std::string shown(text.substr(0, 64));
    for (char& c : shown) {
        if (c < 0x21 || c > 0x7e) c = '?';
    }
    return shown;
}

// The number must fill the whole text: "12x", an empty value or one too large for 64 bits fails.
bool readNumber(std::string_view text, int64_t& number) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    return error == std::errc() && end == text.data() + text.size();
}

// Lines with an unknown key are skipped, and a repeated key counts by its last line. A last line
// without its line break voids the mark, since "refreshed=17" could be the start of a longer
// number.
std::optional<OpenMarkHolder> parse(std::string_view text) {
    OpenMarkHolder mark;
    bool first = true, host = false, since = false, refreshed = false;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        if (end == std::string_view::npos) return std::nullopt;  // cut short
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(end + 1);
        if (first) {
            if (line != kFirstLine) return std::nullopt;
            first = false;
        } else if (line.starts_with("host=")) {
            mark.host = printable(line.substr(5));
            host = !mark.host.empty();
        } else if (line.starts_with("since=")) {
            since = readNumber(line.substr(6), mark.since);
        } else if (line.starts_with("refreshed=")) {
            refreshed = readNumber(line.substr(10), mark.refreshed);
        }
    }
    if (!host || !since || !refreshed) return std::nullopt;
    return mark;
}

std::string markPath(const std::string& folder) { return store::pathIn(folder, store::kOpenMarkName); }

}  // namespace

std::string thisHostName() {
    std::array<char, 256> name{};
    // The byte held back stays zero, which ends the name even where it was cut to fit.
    if (::gethostname(name.data(), name.size() - 1) != 0) return "this machine";
    return printable(name.data());
}

std::optional<OpenMarkHolder> readOpenMark(int folderFd, const std::string& folder) {
    store::CheckedOpen opened;
    try {
        opened = store::tryOpenChecked(folderFd, store::kOpenMarkName, markPath(folder), O_RDONLY, "open");
    } catch (const store::StoreError&) {
        return std::nullopt;  // see the header
    }
    if (opened.fd < 0) return std::nullopt;
    // The one byte extra tells a file of exactly kMostBytes from a longer one.
    std::array<char, kMostBytes + 1> bytes{};
    const ssize_t got = store::sysCalls().pread(opened.fd, bytes.data(), bytes.size(), 0);
    store::sysCalls().close(opened.fd);
    if (got < 0 || static_cast<size_t>(got) > kMostBytes) return std::nullopt;
    return parse({bytes.data(), static_cast<size_t>(got)});
}

bool openElsewhere(const OpenMarkHolder& mark, const std::string& thisHost, int64_t now) {
    if (mark.host == thisHost) return false;
    const int64_t age = now - mark.refreshed;
    // A refresh time ahead of this clock counts too, within the same limit: refreshed at 1000 and
    // read at 940 gives an age of -60.
    return age <= kOpenMarkFreshSeconds && age >= -kOpenMarkFreshSeconds;
}

void OpenMark::claim(int folderFd, const std::string& folder, const std::string& host, int64_t now) {
    folderFd_ = folderFd;
    folder_ = folder;
    // `since` stays as set here through every refresh, so that with the host it tells release()
    // whether the file still holds this claim.
    mark_ = {printable(host), now, now};
    refresh(now);
}

void OpenMark::refresh(int64_t now) {
    if (!held()) return;
    mark_.refreshed = now;
    try {
        write();
    } catch (const store::StoreError&) {
        // Told nowhere: see the header.
    }
}

void OpenMark::release() {
    if (!held()) return;
    // Another machine may have written its own mark over this one, and that one must stay.
    const std::optional<OpenMarkHolder> now = readOpenMark(folderFd_, folder_);
    if (now && now->host == mark_.host && now->since == mark_.since)
        store::sysCalls().unlinkat(folderFd_, store::kOpenMarkName, 0);
    folderFd_ = -1;
}

void OpenMark::write() {
    const std::string text = std::string(kFirstLine) + "\nhost=" + mark_.host +
                             "\nsince=" + std::to_string(mark_.since) +
                             "\nrefreshed=" + std::to_string(mark_.refreshed) + "\n";
    const std::string path = markPath(folder_);
    // Opened without O_TRUNC, which would leave the file empty until the write.
    const int fd = store::openCheckedIn(folderFd_, store::kOpenMarkName, path, O_RDWR | O_CREAT);
    // One write of the whole mark, then the file cut to it: a reader sees the old mark or the new one, or
    // one cut short, which reads as none.
    const ssize_t put = store::sysCalls().pwrite(fd, text.data(), text.size(), 0);
    // Kept at once, as the calls that follow may change errno.
    const int error = errno;
    const bool cut = put == static_cast<ssize_t>(text.size()) &&
                     store::sysCalls().ftruncate(fd, static_cast<off_t>(text.size())) == 0;
    const int cutError = errno;
    store::sysCalls().close(fd);
    // A short write sets no errno, so it is reported as a full disk.
    if (put != static_cast<ssize_t>(text.size()))
        throw store::StoreError(path, "write", put < 0 ? error : ENOSPC);
    if (!cut) throw store::StoreError(path, "write", cutError);
}

}  // namespace journal
