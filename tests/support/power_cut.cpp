#include "tests/support/power_cut.h"

#include <gtest/gtest.h>
#include <unistd.h>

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

struct FileModel {
    bool durableName = true;  // the name is on the disk
    bool cacheName = true;    // the name stands in the folder now
    std::string durable;      // the bytes on the disk for sure
    std::vector<Write> pending;
};

using Model = std::map<std::string, FileModel>;

std::string gFolder;
Model gNow;
Model gPicture;
bool gTaken = false;
int gCalls = 0;
int gCutAt = 0;
std::map<int, std::string> gFiles;
std::set<int> gFolderFds;

const store::SysCalls& real() { return store::realSysCalls(); }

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

void apply(std::string& file, const Write& write, const std::function<bool(size_t page)>& keep) {
    if (write.truncate) {
        if (keep(0)) file.resize(static_cast<size_t>(write.offset), '\0');
        return;
    }
    const auto at = static_cast<size_t>(write.offset);
    size_t done = 0;
    while (done < write.bytes.size()) {
        const size_t here = at + done;
        const size_t chunk = std::min(write.bytes.size() - done, kPage - here % kPage);
        if (keep(here / kPage)) {
            if (file.size() < here + chunk) file.resize(here + chunk, '\0');
            file.replace(here, chunk, write.bytes, done, chunk);
        }
        done += chunk;
    }
}

int cutOpen(const char* path, int flags, mode_t mode) {
    count();
    const std::string name = nameIn(path);
    const bool existed = ::access(path, F_OK) == 0;
    const int fd = real().open(path, flags, mode);
    if (fd < 0 || name.empty()) return fd;
    if (name == "/") {
        gFolderFds.insert(fd);
        return fd;
    }
    auto known = gNow.find(name);
    if (!existed) {
        if (known != gNow.end() && known->second.durableName)
            ADD_FAILURE() << name << " was made again before its removal was flushed; not modelled";
        gNow[name] = FileModel{false, true, {}, {}};
    } else if (known == gNow.end()) {
        gNow[name] = FileModel{true, true, contentOf(path), {}};
    }
    gFiles[fd] = name;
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
        gNow[file->second].pending.push_back(
            Write{false, o, std::string(static_cast<const char*>(b), static_cast<size_t>(put))});
    }
    return put;
}

void flushed(int fd) {
    if (auto file = gFiles.find(fd); file != gFiles.end()) {
        FileModel& model = gNow[file->second];
        for (const Write& w : model.pending) apply(model.durable, w, [](size_t) { return true; });
        model.pending.clear();
    }
    if (gFolderFds.count(fd) != 0) {
        for (auto& [name, model] : gNow) model.durableName = model.cacheName;
    }
}

int cutFsync(int fd) {
    count();
    const int result = real().fsync(fd);
    if (result == 0) flushed(fd);
    return result;
}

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

int cutClose(int fd) {
    count();
    gFiles.erase(fd);
    gFolderFds.erase(fd);
    return real().close(fd);
}

int cutRename(const char* a, const char* b) {
    count();
    if (!nameIn(a).empty() || !nameIn(b).empty()) ADD_FAILURE() << "a rename in the folder is not modelled";
    return real().rename(a, b);
}

int cutUnlink(const char* p) {
    count();
    const int result = real().unlink(p);
    const std::string name = nameIn(p);
    if (result == 0 && !name.empty()) {
        if (auto known = gNow.find(name); known != gNow.end()) known->second.cacheName = false;
    }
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
    if (result == 0 && file != gFiles.end()) gNow[file->second].pending.push_back(Write{true, l, {}});
    return result;
}

ssize_t cutCopyFileRange(int a, off_t* ao, int b, off_t* bo, size_t c, unsigned f) {
    count();
    if (gFiles.count(b) != 0) ADD_FAILURE() << "copy_file_range into the folder is not modelled";
    return real().copy_file_range(a, ao, b, bo, c, f);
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
    return real().renameat(a, p, b, q);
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

}  // namespace

PowerCut::PowerCut(const std::string& folder, int cutAt) {
    gFolder = withoutSlashes(folder);
    gNow.clear();
    gPicture.clear();
    gTaken = false;
    gCalls = 0;
    gCutAt = cutAt;
    gFiles.clear();
    gFolderFds.clear();
    for (const auto& entry : std::filesystem::directory_iterator(gFolder)) {
        if (entry.is_regular_file())
            gNow[entry.path().filename().string()] =
                FileModel{true, true, contentOf(entry.path().string()), {}};
    }
    // Files the program holds open already, such as the journal, are followed from here on too.
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        const std::string target = std::filesystem::read_symlink(entry.path(), error).string();
        const std::string name = error ? std::string() : nameIn(target.c_str());
        if (name.empty()) continue;
        const int fd = std::stoi(entry.path().filename().string());
        if (name == "/") {
            gFolderFds.insert(fd);
        } else if (gNow.count(name) != 0) {
            gFiles[fd] = name;
        }
    }
    store::sysCalls() = store::SysCalls{
        cutOpen,   cutPread,   cutPwrite,  cutFsync,    cutFstat,     cutClose,     cutRename,
        cutUnlink, cutOpendir, cutReaddir, cutClosedir, cutFdatasync, cutFtruncate, cutCopyFileRange,
        cutFlock,  cutOpenat,  cutMkdirat, cutRenameat, cutUnlinkat,  cutLinkat,    cutFdopendir};
}

PowerCut::~PowerCut() = default;

int PowerCut::calls() const { return gCalls; }

void PowerCut::takePicture() {
    if (gTaken) return;
    gPicture = gNow;
    gTaken = true;
}

PowerCut::Disk PowerCut::disk(const PageChoice& keep, bool namesKept) const {
    EXPECT_TRUE(gTaken) << "no picture taken";
    Disk disk;
    size_t write = 0;
    for (const auto& [name, model] : gPicture) {
        std::string bytes = model.durable;
        for (const Write& w : model.pending) {
            const size_t index = write++;
            apply(bytes, w, [&](size_t page) { return keep(index, page); });
        }
        const bool there = model.durableName == model.cacheName
                               ? model.cacheName
                               : (namesKept ? model.cacheName : model.durableName);
        if (there) disk[name] = std::move(bytes);
    }
    return disk;
}

size_t PowerCut::unflushedWrites() const {
    size_t n = 0;
    for (const auto& [name, model] : gPicture) n += model.pending.size();
    return n;
}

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

void PowerCut::materialize(const Disk& disk, const std::string& folder) {
    // A file that stays is written over, not made anew: its inode is part of what the program checks.
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (disk.count(entry.path().filename().string()) == 0) std::filesystem::remove_all(entry.path());
    }
    for (const auto& [name, bytes] : disk) {
        std::ofstream out(folder + "/" + name, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) ADD_FAILURE() << "cannot write " << name;
    }
}

}  // namespace testing_support
