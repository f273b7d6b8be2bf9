/*
 * Follows what a folder would hold on the disk if the power went. Wrappers put into the store's
 * table do the real call and note in a model the writes and name changes that no flush has covered
 * yet. At the chosen call, or on takePicture(), the model is copied; disk() then builds from that
 * copy one state the cut may leave, by a fate for each sector, and materialize() writes it out.
 * PowerBack fakes the clocks of the restart and PowerCutTable tallies outcomes. The model lives in
 * globals, so one PowerCut runs at a time.
 */
#include "tests/support/power_cut.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

namespace testing_support {
namespace {

constexpr size_t kPage = 4096;

struct Write {
    bool truncate = false;
    int64_t offset = 0;  // or the length a truncate cuts to
    std::string bytes;
};

// A file itself, apart from its names: what is on the disk for sure and the writes since its last flush.
struct FileModel {
    std::string durable;
    // Kept in the order they were made, since a later write may cover an earlier one.
    std::vector<Write> pending;
};

// A change of the folder's names since its last flush, in the order the program made them.
struct NameChange {
    enum Kind { Link, Unlink, Rename } kind;
    std::string name;  // the name linked or removed, or renamed from
    std::string to;    // the name renamed to
    int file = 0;      // the file linked
};

// Copying the struct copies the contents of the files too, which is what makes a picture
// independent of the calls that follow it.
struct Model {
    std::map<int, FileModel> files;      // by a number of the model's own, as an inode
    std::map<std::string, int> durable;  // the names on the disk for sure
    std::map<std::string, int> names;    // the names as they stand now
    std::vector<NameChange> changes;     // since the folder's last flush
    int nextFile = 1;

    // Numbers are not reused, and a file stays in the map after its last name is gone: an open
    // descriptor may still write to it, or an unflushed unlink may be lost.
    int add(std::string content) {
        files[nextFile] = FileModel{std::move(content), {}};
        return nextFile++;
    }
    void change(const NameChange& c) {
        apply(names, c);
        changes.push_back(c);
    }
    static void apply(std::map<std::string, int>& folder, const NameChange& c) {
        if (c.kind == NameChange::Link) {
            folder[c.name] = c.file;
        } else if (c.kind == NameChange::Unlink) {
            folder.erase(c.name);
        } else if (auto from = folder.find(c.name); from != folder.end()) {
            const int file = from->second;
            folder.erase(from);
            folder[c.to] = file;
        }
    }
};

// Globals, as the table takes plain functions that have no object to keep state in.
std::string gFolder;
Model gNow;
Model gPicture;
bool gTaken = false;
int gCalls = 0;
// 0 never matches, since count() raises gCalls before comparing, so such a run gets its picture
// only from takePicture().
int gCutAt = 0;
std::map<int, int> gFiles;  // open descriptor to file of the model
std::set<int> gFolderFds;

// The wrappers go through this and not store::sysCalls(), where they would find themselves and
// recurse.
const store::SysCalls& real() { return store::realSysCalls(); }

// Comes first in each wrapper, so the picture lacks the call that reaches the number: with gCutAt
// 3 it holds what calls 1 and 2 did.
void count() {
    ++gCalls;
    if (gCalls == gCutAt && !gTaken) {
        gPicture = gNow;
        gTaken = true;
    }
}

std::string withoutSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// The name of a file of the folder, or "" for any other path; "/" for the folder itself.
std::string nameIn(const char* path) {
    // Compared as text, with no links resolved: for the folder /tmp/x, /tmp/x/entries.dat gives
    // entries.dat, while /tmp/x/backups/a gives an empty name. No file can be named /, so that
    // answer is unambiguous.
    const std::string p = withoutSlashes(path);
    if (p == gFolder) return "/";
    const size_t slash = p.find_last_of('/');
    if (slash == std::string::npos || p.substr(0, slash) != gFolder) return {};
    return p.substr(slash + 1);
}

std::string contentOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

constexpr size_t kSector = 512;

// A byte that is neither of the two, drawn from where it lies, as a sector the disk was writing when the
// power went may read back.
char garbageFor(size_t at, char was, char written) {
    // Starts from the offset and no random source, so the same cut gives the same bytes again. The
    // loop below takes at most two steps, as it has two values to avoid.
    uint64_t h = (at + 1) * 0x9E3779B97F4A7C15ull;
    h ^= h >> 31;
    auto g = static_cast<char>(h & 0xFF);
    while (g == was || g == written) ++g;
    return g;
}

void apply(std::string& file, const Write& write, size_t index, const PowerCut::FateChoice& fate) {
    using Fate = PowerCut::Fate;
    if (write.truncate) {
        // A change of length has one fate, asked for the sector the new end falls in. Dropped and
        // Garbage both leave the length alone; a longer one fills with zeros.
        const auto sector = static_cast<size_t>(write.offset) / kSector;
        if (fate({index, sector, sector, sector}) == Fate::Kept)
            file.resize(static_cast<size_t>(write.offset), '\0');
        return;
    }
    const auto at = static_cast<size_t>(write.offset);
    const size_t first = at / kSector;
    // The - 1 needs at least one byte, which holds because the wrappers record a write only when
    // bytes moved. 6057 bytes at offset 6057 span sectors 11 to 23.
    const size_t last = (at + write.bytes.size() - 1) / kSector;
    size_t done = 0;
    while (done < write.bytes.size()) {
        const size_t here = at + done;
        // Up to the next sector border or the end of the write. In that example the first chunk is
        // 87 bytes, then come eleven of 512 and a last one of 338.
        const size_t chunk = std::min(write.bytes.size() - done, kSector - here % kSector);
        const Fate f = fate({index, here / kSector, first, last});
        if (f != Fate::Dropped) {
            // Grown only for a sector that reached the disk: a gap before it reads as zeros, and
            // dropped sectors at the end leave the file short.
            if (file.size() < here + chunk) file.resize(here + chunk, '\0');
            for (size_t k = 0; k < chunk; ++k) {
                const char written = write.bytes[done + k];
                file[here + k] = f == Fate::Kept ? written : garbageFor(here + k, file[here + k], written);
            }
        }
        done += chunk;
    }
}

int cutOpen(const char* path, int flags, mode_t mode) {
    count();
    const std::string name = nameIn(path);
    // Asked before the open, which may create the file and hide the difference.
    const bool existed = ::access(path, F_OK) == 0;
    const int fd = real().open(path, flags, mode);
    if (fd < 0 || name.empty()) return fd;
    if (name == "/") {
        gFolderFds.insert(fd);
        return fd;
    }
    auto known = gNow.names.find(name);
    // A new file begins empty, and its name is a change the folder has yet to flush.
    if (!existed) {
        const int file = gNow.add({});
        gNow.change({NameChange::Link, name, {}, file});
        gFiles[fd] = file;
    } else if (known == gNow.names.end()) {
        // Made outside the calls of the table: taken as on the disk.
        const int file = gNow.add(contentOf(path));
        gNow.names[name] = gNow.durable[name] = file;
        gFiles[fd] = file;
    } else {
        gFiles[fd] = known->second;
    }
    return fd;
}

ssize_t cutPread(int fd, void* b, size_t c, off_t o) {
    count();
    return real().pread(fd, b, c, o);
}

ssize_t cutPwrite(int fd, const void* b, size_t c, off_t o) {
    count();
    const ssize_t put = real().pwrite(fd, b, c, o);
    auto file = gFiles.find(fd);
    if (put > 0 && file != gFiles.end()) {
        gNow.files[file->second].pending.push_back(
            Write{false, o, std::string(static_cast<const char*>(b), static_cast<size_t>(put))});
    }
    return put;
}

// What a successful flush settles. A file's flush settles its content and not its name: a new file
// that was flushed can still be missing after the cut until the folder is flushed too.
void flushed(int fd) {
    if (auto file = gFiles.find(fd); file != gFiles.end()) {
        FileModel& model = gNow.files[file->second];
        for (const Write& w : model.pending)
            apply(model.durable, w, 0, [](const PowerCut::Spot&) { return PowerCut::Fate::Kept; });
        model.pending.clear();
    }
    if (gFolderFds.count(fd) != 0) {
        gNow.durable = gNow.names;
        gNow.changes.clear();
    }
}

int cutFsync(int fd) {
    count();
    const int result = real().fsync(fd);
    // After a failed flush the writes stay pending, so the disk may still hold or lack them.
    if (result == 0) flushed(fd);
    return result;
}

// Treated like fsync(), the length included: data past the old end could not be read back without
// it.
int cutFdatasync(int fd) {
    count();
    const int result = real().fdatasync(fd);
    if (result == 0) flushed(fd);
    return result;
}

int cutFstat(int fd, struct stat* s) {
    count();
    return real().fstat(fd, s);
}

int cutFstatat(int d, const char* p, struct stat* s, int f) {
    count();
    return real().fstatat(d, p, s, f);
}

int cutClose(int fd) {
    count();
    // Forgotten before the real close, since the next open may get the same number. Unflushed
    // writes stay pending, as closing flushes nothing.
    gFiles.erase(fd);
    gFolderFds.erase(fd);
    return real().close(fd);
}

int cutRename(const char* a, const char* b) {
    count();
    const std::string from = nameIn(a), to = nameIn(b);
    const int result = real().rename(a, b);
    if (result != 0 || (from.empty() && to.empty())) return result;
    // Neither move can be told as a change of this folder's names, so the test fails instead of
    // judging by a wrong picture.
    if (from.empty() || to.empty() || gNow.names.count(from) == 0) {
        ADD_FAILURE() << "a rename into or out of the folder is not modelled";
    } else {
        gNow.change({NameChange::Rename, from, to, 0});
    }
    return result;
}

int cutUnlink(const char* p) {
    count();
    const int result = real().unlink(p);
    const std::string name = nameIn(p);
    if (result == 0 && !name.empty() && gNow.names.count(name) != 0)
        gNow.change({NameChange::Unlink, name, {}, 0});
    return result;
}

DIR* cutOpendir(const char* p) {
    count();
    return real().opendir(p);
}

struct dirent* cutReaddir(DIR* d) {
    count();
    return real().readdir(d);
}

int cutClosedir(DIR* d) {
    count();
    return real().closedir(d);
}

int cutFtruncate(int fd, off_t l) {
    count();
    const int result = real().ftruncate(fd, l);
    auto file = gFiles.find(fd);
    if (result == 0 && file != gFiles.end()) gNow.files[file->second].pending.push_back(Write{true, l, {}});
    return result;
}

// A copy into a file of the folder is a write of the bytes it copied, read back from where they landed.
ssize_t cutCopyFileRange(int a, off_t* ao, int b, off_t* bo, size_t c, unsigned f) {
    count();
    auto file = gFiles.find(b);
    // Taken before the call, which moves *bo or, without it, the descriptor's own offset.
    const off_t at = file == gFiles.end() ? 0 : bo != nullptr ? *bo : ::lseek(b, 0, SEEK_CUR);
    const ssize_t copied = real().copy_file_range(a, ao, b, bo, c, f);
    if (copied > 0 && file != gFiles.end()) {
        std::string bytes(static_cast<size_t>(copied), '\0');
        if (real().pread(b, bytes.data(), bytes.size(), at) != copied)
            ADD_FAILURE() << "cannot read a copy back";
        gNow.files[file->second].pending.push_back(Write{false, at, std::move(bytes)});
    }
    return copied;
}

int cutFlock(int fd, int op) {
    count();
    return real().flock(fd, op);
}

// The calls on an open folder serve the backups, which keep their copies elsewhere: counted, passed on.
int cutOpenat(int d, const char* p, int f, mode_t m) {
    count();
    return real().openat(d, p, f, m);
}
int cutMkdirat(int d, const char* p, mode_t m) {
    count();
    return real().mkdirat(d, p, m);
}
int cutRenameat(int a, const char* p, int b, const char* q) {
    count();
    const int result = real().renameat(a, p, b, q);
    // A name moved from the folder into another one (a conflict copy into backups/) is, for the folder's
    // disk, a name removed.
    if (result == 0 && gFolderFds.count(a) != 0 && gFolderFds.count(b) == 0 && gNow.names.count(p) != 0)
        gNow.change({NameChange::Unlink, p, {}, 0});
    return result;
}
int cutUnlinkat(int d, const char* p, int f) {
    count();
    return real().unlinkat(d, p, f);
}
int cutLinkat(int a, const char* p, int b, const char* q, int f) {
    count();
    return real().linkat(a, p, b, q, f);
}
DIR* cutFdopendir(int d) {
    count();
    return real().fdopendir(d);
}

// Writing back early makes nothing durable: the disk may still hold any of the pending writes or none.
int cutSyncFileRange(int fd, off_t o, off_t c, unsigned f) {
    count();
    return real().sync_file_range(fd, o, c, f);
}

}  // namespace

// Starts from the folder as it stands, taken as fully on the disk. The wrappers go in last, so
// this setup is not counted.
PowerCut::PowerCut(const std::string& folder, int cutAt) {
    gFolder = withoutSlashes(folder);
    gNow = Model{};
    gPicture = Model{};
    gTaken = false;
    gCalls = 0;
    gCutAt = cutAt;
    gFiles.clear();
    gFolderFds.clear();
    for (const auto& entry : std::filesystem::directory_iterator(gFolder)) {
        if (entry.is_regular_file()) {
            const std::string name = entry.path().filename().string();
            gNow.names[name] = gNow.durable[name] = gNow.add(contentOf(entry.path().string()));
        }
    }
    // Files the program holds open already, such as the journal, are followed from here on too.
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        // A descriptor listed a moment ago may be gone, hence the error code. The links give
        // resolved paths, so open files are found only if the folder was named without symbolic
        // links.
        std::error_code error;
        const std::string target = std::filesystem::read_symlink(entry.path(), error).string();
        const std::string name = error ? std::string() : nameIn(target.c_str());
        if (name.empty()) continue;
        const int fd = std::stoi(entry.path().filename().string());
        if (name == "/") {
            gFolderFds.insert(fd);
        } else if (auto known = gNow.names.find(name); known != gNow.names.end()) {
            gFiles[fd] = known->second;
        }
    }
    // Filled by position, so the order must be that of the members of store::SysCalls. The clock
    // and prctl stay the real ones and are not counted.
    store::sysCalls() = store::SysCalls{cutOpen,
                                        cutPread,
                                        cutPwrite,
                                        cutFsync,
                                        cutFstat,
                                        cutClose,
                                        cutRename,
                                        cutUnlink,
                                        cutOpendir,
                                        cutReaddir,
                                        cutClosedir,
                                        cutFdatasync,
                                        cutFtruncate,
                                        cutCopyFileRange,
                                        cutFlock,
                                        cutOpenat,
                                        cutMkdirat,
                                        cutRenameat,
                                        cutUnlinkat,
                                        cutLinkat,
                                        cutFdopendir,
                                        cutSyncFileRange,
                                        real().clock_gettime,
                                        real().prctl,
                                        cutFstatat};
}

PowerCut::~PowerCut() = default;

int PowerCut::calls() const { return gCalls; }

void PowerCut::takePicture() {
    if (gTaken) return;
    gPicture = gNow;
    gTaken = true;
}

PowerCut::Disk PowerCut::disk(const PageChoice& keep, bool namesKept) const {
    return disk(keep, namesKept ? unflushedNameChanges() : 0);
}

PowerCut::Disk PowerCut::disk(const PageChoice& keep, size_t namesKept) const {
    // Sector 9 lies at byte 4608 and so in page 1; the sectors a write has in one page share a
    // fate.
    return disk(FateChoice([keep](const Spot& spot) {
                    return keep(spot.write, spot.sector * kSector / kPage) ? Fate::Kept : Fate::Dropped;
                }),
                namesKept);
}

PowerCut::Disk PowerCut::disk(const FateChoice& fate, size_t namesKept) const {
    EXPECT_TRUE(gTaken) << "no picture taken";
    std::map<std::string, int> folder = gPicture.durable;
    // Names are kept as a prefix, in order: with 3 changes and namesKept 2 the last is lost. A
    // larger number keeps them all.
    for (size_t i = 0; i < namesKept && i < gPicture.changes.size(); ++i)
        Model::apply(folder, gPicture.changes[i]);
    std::map<int, std::string> contents;
    // Runs on over the files: if file 1 has two pending writes, they are 0 and 1 and file 2 starts
    // at 2.
    size_t write = 0;
    for (const auto& [number, model] : gPicture.files) {
        std::string bytes = model.durable;
        for (const Write& w : model.pending) apply(bytes, w, write++, fate);
        contents[number] = std::move(bytes);
    }
    Disk disk;
    // Content gets onto the disk only through a name, so a flushed file whose link was lost does
    // not appear.
    for (const auto& [name, number] : folder) disk[name] = contents[number];
    return disk;
}

size_t PowerCut::unflushedWrites() const {
    size_t n = 0;
    for (const auto& [number, model] : gPicture.files) n += model.pending.size();
    return n;
}

size_t PowerCut::unflushedNameChanges() const { return gPicture.changes.size(); }

// Eight choices, five fixed and three drawn. fates() labels the first two by their place, so they
// must stay in front.
std::vector<std::pair<std::string, PowerCut::PageChoice>> PowerCut::choices(unsigned seed) {
    std::vector<std::pair<std::string, PageChoice>> all = {
        {"no unflushed page", [](size_t, size_t) { return false; }},
        {"every unflushed page", [](size_t, size_t) { return true; }},
        {"even pages", [](size_t, size_t page) { return page % 2 == 0; }},
        {"odd pages", [](size_t, size_t page) { return page % 2 == 1; }},
        {"the first unflushed write only", [](size_t write, size_t) { return write == 0; }},
    };
    for (unsigned k = 0; k < 3; ++k) {
        const uint64_t salt = (uint64_t{seed} << 8) + k;
        // A hash of write and page instead of a running generator: the answer does not depend on
        // the order of the questions, and the sectors of a page agree.
        all.emplace_back("pages drawn with salt " + std::to_string(salt), [salt](size_t write, size_t page) {
            uint64_t h = salt * 0x9E3779B97F4A7C15ull ^ (write * 0xC2B2AE3D27D4EB4Full) ^
                         (page * 0x165667B19E3779F9ull);
            h ^= h >> 29;
            h *= 0xBF58476D1CE4E5B9ull;
            h ^= h >> 32;
            return (h & 1) != 0;
        });
    }
    return all;
}

std::vector<PowerCut::NamedFate> PowerCut::fates(unsigned seed) {
    std::vector<NamedFate> all;
    for (auto& [name, keep] : choices(seed)) {
        const char* fate = all.empty() ? "dropped" : all.size() == 1 ? "kept" : "torn at pages";
        // keep is copied into the lambda, as the list it belongs to ends with the loop.
        all.push_back({fate, name, [keep = keep](const Spot& spot) {
                           return keep(spot.write, spot.sector * kSector / kPage) ? Fate::Kept
                                                                                  : Fate::Dropped;
                       }});
    }
    auto garbage = [&](std::string name, FateChoice choice) {
        all.push_back({"garbage", std::move(name), std::move(choice)});
    };
    garbage("garbage in every unflushed sector", [](const Spot&) { return Fate::Garbage; });
    // For a truncate, sector, first and last are the same, so this pattern and the next both lose
    // it.
    garbage("garbage in each write's first sector, the rest kept",
            [](const Spot& s) { return s.sector == s.first ? Fate::Garbage : Fate::Kept; });
    garbage("garbage in each write's last sector, the rest dropped",
            [](const Spot& s) { return s.sector == s.last ? Fate::Garbage : Fate::Dropped; });
    garbage("garbage in the first write, the others kept",
            [](const Spot& s) { return s.write == 0 ? Fate::Garbage : Fate::Kept; });
    garbage("garbage in odd sectors, even ones kept",
            [](const Spot& s) { return s.sector % 2 == 1 ? Fate::Garbage : Fate::Kept; });
    for (unsigned k = 0; k < 3; ++k) {
        // The 16 sets these apart from the salts of choices(): 272 to 274 for seed 1, not 256 to
        // 258.
        const uint64_t salt = (uint64_t{seed} << 8) + 16 + k;
        garbage("fates drawn with salt " + std::to_string(salt), [salt](const Spot& s) {
            uint64_t h = salt * 0x9E3779B97F4A7C15ull ^ (s.write * 0xC2B2AE3D27D4EB4Full) ^
                         (s.sector * 0x165667B19E3779F9ull);
            h ^= h >> 29;
            h *= 0xBF58476D1CE4E5B9ull;
            h ^= h >> 32;
            // Needs the three fates to be numbered 0 to 2.
            return static_cast<Fate>(h % 3);
        });
    }
    return all;
}

void PowerCut::materialize(const Disk& disk, const std::string& folder) {
    // A file that stays is written over, not made anew: its inode is part of what the program checks.
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (disk.count(entry.path().filename().string()) == 0) std::filesystem::remove_all(entry.path());
    }
    for (const auto& [name, bytes] : disk) {
        // Written past the table, so a PowerCut in place neither counts nor records it.
        std::ofstream out(folder + "/" + name, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) ADD_FAILURE() << "cannot write " << name;
    }
}

namespace {

timespec gStart{};

// The machine started at gStart and has run an hour since; the other clocks are the real ones.
int startedClock(clockid_t clock, timespec* time) {
    // Both clocks stand still, so realtime minus boottime is exactly gStart at whatever moment and
    // in whatever order they are read.
    if (clock == CLOCK_BOOTTIME) {
        *time = timespec{3600, 0};
        return 0;
    }
    if (clock == CLOCK_REALTIME) {
        *time = timespec{gStart.tv_sec + 3600, gStart.tv_nsec};
        return 0;
    }
    return store::realSysCalls().clock_gettime(clock, time);
}

bool earlier(const timespec& a, const timespec& b) {
    return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

}  // namespace

PowerBack::PowerBack(const PowerCut::Disk& disk, const std::string& folder, Start start) {
    // Before the files are looked at, as writing them sets their change times anew.
    PowerCut::materialize(disk, folder);
    // The start lies a microsecond beyond the last change of any file, or before the first.
    bool any = false;
    timespec edge{};
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        struct stat info {};
        if (::stat(entry.path().c_str(), &info) != 0) continue;
        const bool further =
            start == Start::AfterTheFiles ? earlier(edge, info.st_ctim) : earlier(info.st_ctim, edge);
        // The first file counts whatever its time: against the initial edge of 0 none would lie
        // before it.
        if (!any || further) edge = info.st_ctim;
        any = true;
    }
    if (start == Start::AfterTheFiles) {
        edge.tv_nsec += 1000;
    } else {
        edge.tv_nsec -= 1000;
    }
    // Brings the nanoseconds back into 0 to 999999999: 999999500 + 1000 becomes 500 of the next
    // second, 400 - 1000 becomes 999999400 of the one before.
    if (edge.tv_nsec >= 1000000000L) {
        edge.tv_nsec -= 1000000000L;
        ++edge.tv_sec;
    } else if (edge.tv_nsec < 0) {
        edge.tv_nsec += 1000000000L;
        --edge.tv_sec;
    }
    gStart = edge;
    store::sysCalls().clock_gettime = startedClock;
}

PowerBack::~PowerBack() = default;

namespace {

class PrintTheTable : public testing::Environment {
public:
    void TearDown() override {
        const std::string table = PowerCutTable::shared().print();
        if (table.empty()) return;
        std::fputs(table.c_str(), stdout);
        std::fflush(stdout);
    }
};

}  // namespace

PowerCutTable& PowerCutTable::shared() {
    // A pointer that is never deleted, so the table outlives TearDown() whatever the order of the
    // static destructors.
    static PowerCutTable* table = [] {
        testing::AddGlobalTestEnvironment(new PrintTheTable);
        return new PowerCutTable;
    }();
    return *table;
}

// Made before the tests run, so that gtest knows to print it at their end.
const bool kTableMade = (PowerCutTable::shared(), true);

// True for a disk not yet seen under this command and fate. The same disk under another fate
// counts again.
bool PowerCutTable::firstTime(const std::string& command, const std::string& fate,
                              const PowerCut::Disk& disk) {
    Row& row = rows_[command][fate];
    if (!row.seen.insert(disk).second) return false;
    ++row.states;
    return true;
}

// Tallies without looking for repeats, so the outcomes add up to states only if it is called once
// for each true answer of firstTime().
void PowerCutTable::count(const std::string& command, const std::string& fate, Outcome outcome) {
    Row& row = rows_[command][fate];
    switch (outcome) {
        case Outcome::Old: ++row.old; break;
        case Outcome::New: ++row.made; break;
        case Outcome::Mixed: ++row.mixed; break;
        case Outcome::Neither: ++row.neither; break;
    }
}

bool PowerCutTable::firstTimeStale(const std::string& command, const std::string& kind,
                                   const PowerCut::Disk& disk) {
    Row& row = stale_[command][kind];
    if (!row.seen.insert(disk).second) return false;
    ++row.states;
    return true;
}

void PowerCutTable::countStale(const std::string& command, const std::string& kind, bool leftAsFound) {
    Row& row = stale_[command][kind];
    ++(leftAsFound ? row.leftAsFound : row.writtenOver);
}

// Adds neither and writtenOver over the command's rows. Looked up with find(), so asking about an
// uncounted command gives 0 and adds no row.
int PowerCutTable::faults(const std::string& command) const {
    int n = 0;
    if (auto r = rows_.find(command); r != rows_.end())
        for (const auto& [fate, row] : r->second) n += row.neither;
    if (auto r = stale_.find(command); r != stale_.end())
        for (const auto& [kind, row] : r->second) n += row.writtenOver;
    return n;
}

std::string PowerCutTable::print() const {
    std::string out;
    auto line = [&](const std::vector<std::string>& cells) {
        out += "|";
        for (const std::string& c : cells) out += " " + c + " |";
        out += "\n";
    };
    // A part without rows is left out, so the text is empty when nothing was counted, which
    // TearDown() checks for.
    if (!rows_.empty()) {
        out += "\n";
        line({"command", "fate", "states", "old", "new", "each record old or new", "neither"});
        out += "|---|---|---:|---:|---:|---:|---:|\n";
        for (const auto& [command, fates] : rows_) {
            for (const auto& [fate, r] : fates)
                line({command, fate, std::to_string(r.states), std::to_string(r.old), std::to_string(r.made),
                      std::to_string(r.mixed), std::to_string(r.neither)});
        }
    }
    if (!stale_.empty()) {
        out += "\n";
        line({"command", "journal changed since the machine started", "states", "left as found",
              "written over"});
        out += "|---|---|---:|---:|---:|\n";
        for (const auto& [command, kinds] : stale_) {
            for (const auto& [kind, r] : kinds)
                line({command, kind, std::to_string(r.states), std::to_string(r.leftAsFound),
                      std::to_string(r.writtenOver)});
        }
    }
    return out;
}

}  // namespace testing_support
