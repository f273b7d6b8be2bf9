#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "store/sys_calls.h"
#include "tests/support/fault_injection.h"

namespace backup_testing {

// What a power cut can leave of a folder and the folders inside it, as the backups and the restore use
// them: names made, removed and renamed in a folder are on the disk for sure only once that folder has
// been flushed (a rename from one folder to another once either has), and the unflushed ones reach it in
// their order, any number of them; a file holds on the disk what it held at its last flush, and a file
// never flushed holds nothing. The tree's files and folders at the start are taken as on the disk.
//
// From call number `cutAt` (from 1, counting every call of the store's table) on, every call fails with
// EIO, as if the machine had stopped there; the command under test then gives up, and the disks a power
// cut at that call could leave are made from what the model saw before it. One at a time: the model is
// shared. With Stop::Kill the process ends by SIGKILL at the cut instead, before the call is made.
class FolderPowerCut {
public:
    // How the machine stops at the cut: every call from there on fails, or the process is killed at once.
    enum class Stop { Fail, Kill };

    FolderPowerCut(const std::string& root, int cutAt, Stop stop = Stop::Fail) {
        auto& m = model();
        m = Model{};
        m.root = std::filesystem::canonical(root).string();
        m.cutAt = cutAt;
        m.kill = stop == Stop::Kill;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(m.root)) {
            const std::string path = relative(entry.path().string());
            struct stat info {};
            if (lstat(entry.path().c_str(), &info) != 0) continue;
            if (S_ISDIR(info.st_mode)) {
                m.durable[path] = Node{0, true};
            } else if (S_ISREG(info.st_mode)) {
                m.durable[path] = Node{info.st_ino, false};
                m.contents[info.st_ino] = readAll(entry.path().string());
            }
        }
        m.names = m.durable;
        store::sysCalls() = table();
    }
    FolderPowerCut(const FolderPowerCut&) = delete;
    FolderPowerCut& operator=(const FolderPowerCut&) = delete;

    int calls() const { return model().calls; }
    // The real calls again, for the next start on the disks made; the picture stays.
    void end() { store::sysCalls() = real(); }
    bool cut() const { return model().cut; }

    // The number of disks the cut can leave: the unflushed name changes kept, 0 to all of them.
    size_t disks() const { return model().pending.size() + 1; }

    // Writes the disk that keeps the first `kept` unflushed name changes into the empty folder `into`.
    void materialize(size_t kept, const std::string& into) const {
        const Model& m = model();
        std::map<std::string, Node> names = m.durable;
        size_t unflushed = 0;
        for (const Change& change : m.changes) {
            if (change.durable || unflushed++ < kept) apply(names, change);
        }
        std::map<ino_t, std::string> linked;
        for (const auto& [path, node] : names) {
            const std::string at = into + "/" + path;
            if (node.folder) {
                std::filesystem::create_directories(at);
                continue;
            }
            std::filesystem::create_directories(std::filesystem::path(at).parent_path());
            if (auto first = linked.find(node.inode); first != linked.end()) {
                std::filesystem::create_hard_link(first->second, at);
                continue;
            }
            auto content = m.contents.find(node.inode);
            std::ofstream out(at, std::ios::binary);
            if (content != m.contents.end()) out << content->second;
            linked[node.inode] = at;
        }
    }

private:
    struct Node {
        ino_t inode = 0;
        bool folder = false;
    };
    struct Change {
        enum Kind { Link, Unlink, Rename } kind;
        std::string name, to;
        Node node;
        std::vector<std::string> folders;  // the folders whose flush makes it durable
        bool durable = false;
    };
    struct Model {
        std::string root;
        int cutAt = 0;
        bool kill = false;
        int calls = 0;
        bool cut = false;
        std::map<std::string, Node> durable, names;
        std::vector<Change> changes;
        std::vector<size_t> pending;            // the changes not durable
        std::map<ino_t, std::string> contents;  // as at each file's last flush
    };
    static Model& model() {
        static Model m;
        return m;
    }
    static const store::SysCalls& real() { return store::realSysCalls(); }

    static std::string readAll(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // The path below the root, "." for the root itself, or "" for anything outside it.
    static std::string relative(const std::string& path) {
        const std::string& root = model().root;
        if (path == root) return ".";
        if (path.size() > root.size() && path.compare(0, root.size(), root) == 0 && path[root.size()] == '/')
            return path.substr(root.size() + 1);
        return {};
    }
    static std::string folderPath(int fd) {
        if (fd == AT_FDCWD) return std::filesystem::current_path().string();
        std::error_code ignored;
        return std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd), ignored).string();
    }
    static std::string resolve(int fd, const char* name) {
        const std::string n = name;
        std::string full = n.starts_with("/") ? n : folderPath(fd) + "/" + n;
        while (full.size() > 1 && full.back() == '/') full.pop_back();
        return relative(full);
    }
    static std::string parentOf(const std::string& path) {
        const size_t slash = path.find_last_of('/');
        return slash == std::string::npos ? "." : path.substr(0, slash);
    }

    static void apply(std::map<std::string, Node>& names, const Change& c) {
        if (c.kind == Change::Link) {
            names[c.name] = c.node;
        } else if (c.kind == Change::Unlink) {
            names.erase(c.name);
        } else {
            std::map<std::string, Node> moved;
            for (auto it = names.begin(); it != names.end();) {
                if (it->first == c.name || it->first.starts_with(c.name + "/")) {
                    moved[c.to + it->first.substr(c.name.size())] = it->second;
                    it = names.erase(it);
                } else {
                    ++it;
                }
            }
            // A rename over a name replaces what stood there.
            for (auto it = names.begin(); it != names.end();) {
                it = it->first == c.to || it->first.starts_with(c.to + "/") ? names.erase(it) : std::next(it);
            }
            names.insert(moved.begin(), moved.end());
        }
    }
    static void record(Change c) {
        Model& m = model();
        apply(m.names, c);
        m.pending.push_back(m.changes.size());
        m.changes.push_back(std::move(c));
    }
    // Counts the call; from the cut on, the call fails.
    static bool stopped() {
        Model& m = model();
        ++m.calls;
        if (m.cutAt > 0 && m.calls >= m.cutAt) m.cut = true;
        if (m.cut && m.kill) raise(SIGKILL);
        if (m.cut) errno = EIO;
        return m.cut;
    }
    static void flushed(int fd) {
        Model& m = model();
        const std::string path = relative(folderPath(fd));
        struct stat info {};
        if (path.empty() || real().fstat(fd, &info) != 0) return;
        if (!S_ISDIR(info.st_mode)) {
            std::string bytes(static_cast<size_t>(info.st_size), '\0');
            if (!bytes.empty() && real().pread(fd, bytes.data(), bytes.size(), 0) != info.st_size)
                ADD_FAILURE() << "cannot read back " << path;
            m.contents[info.st_ino] = std::move(bytes);
            return;
        }
        std::vector<size_t> still;
        for (size_t index : m.pending) {
            Change& c = m.changes[index];
            for (const std::string& folder : c.folders) c.durable = c.durable || folder == path;
            if (!c.durable) still.push_back(index);
        }
        m.pending = still;
    }
    static int opened(int fd, const std::string& path, bool existed) {
        if (fd >= 0 && !path.empty() && !existed) {
            struct stat info {};
            real().fstat(fd, &info);
            record(
                Change{Change::Link, path, {}, Node{info.st_ino, S_ISDIR(info.st_mode)}, {parentOf(path)}});
        }
        return fd;
    }
    static bool exists(const std::string& path) {
        struct stat info {};
        return !path.empty() && lstat((model().root + "/" + path).c_str(), &info) == 0;
    }

    static store::SysCalls table() {
        store::SysCalls t = real();
        t.open = [](const char* p, int f, mode_t mode) -> int {
            if (stopped()) return -1;
            const std::string path = resolve(AT_FDCWD, p);
            const bool existed = exists(path);
            return opened(real().open(p, f, mode), path, existed);
        };
        t.openat = [](int d, const char* p, int f, mode_t mode) -> int {
            if (stopped()) return -1;
            const std::string path = resolve(d, p);
            const bool existed = exists(path);
            return opened(real().openat(d, p, f, mode), path, existed);
        };
        t.mkdirat = [](int d, const char* p, mode_t mode) -> int {
            if (stopped()) return -1;
            const std::string path = resolve(d, p);
            const int result = real().mkdirat(d, p, mode);
            if (result == 0 && !path.empty())
                record(Change{Change::Link, path, {}, Node{0, true}, {parentOf(path)}});
            return result;
        };
        t.pread = [](int fd, void* b, size_t c, off_t o) -> ssize_t {
            return stopped() ? -1 : real().pread(fd, b, c, o);
        };
        t.pwrite = [](int fd, const void* b, size_t c, off_t o) -> ssize_t {
            return stopped() ? -1 : real().pwrite(fd, b, c, o);
        };
        t.copy_file_range = [](int a, off_t* ao, int b, off_t* bo, size_t c, unsigned f) -> ssize_t {
            return stopped() ? -1 : real().copy_file_range(a, ao, b, bo, c, f);
        };
        t.ftruncate = [](int fd, off_t l) -> int { return stopped() ? -1 : real().ftruncate(fd, l); };
        t.fsync = [](int fd) -> int {
            if (stopped()) return -1;
            const int result = real().fsync(fd);
            if (result == 0) flushed(fd);
            return result;
        };
        t.fdatasync = [](int fd) -> int {
            if (stopped()) return -1;
            const int result = real().fdatasync(fd);
            if (result == 0) flushed(fd);
            return result;
        };
        t.rename = [](const char* a, const char* b) -> int {
            if (stopped()) return -1;
            const std::string from = resolve(AT_FDCWD, a), to = resolve(AT_FDCWD, b);
            const int result = real().rename(a, b);
            if (result == 0 && !from.empty() && !to.empty())
                record(Change{Change::Rename, from, to, {}, {parentOf(from), parentOf(to)}});
            return result;
        };
        t.renameat = [](int d, const char* a, int e, const char* b) -> int {
            if (stopped()) return -1;
            const std::string from = resolve(d, a), to = resolve(e, b);
            const int result = real().renameat(d, a, e, b);
            if (result == 0 && !from.empty() && !to.empty())
                record(Change{Change::Rename, from, to, {}, {parentOf(from), parentOf(to)}});
            return result;
        };
        t.unlink = [](const char* p) -> int {
            if (stopped()) return -1;
            const std::string path = resolve(AT_FDCWD, p);
            const int result = real().unlink(p);
            if (result == 0 && !path.empty()) record(Change{Change::Unlink, path, {}, {}, {parentOf(path)}});
            return result;
        };
        t.unlinkat = [](int d, const char* p, int f) -> int {
            if (stopped()) return -1;
            const std::string path = resolve(d, p);
            const int result = real().unlinkat(d, p, f);
            if (result == 0 && !path.empty()) record(Change{Change::Unlink, path, {}, {}, {parentOf(path)}});
            return result;
        };
        t.linkat = [](int d, const char* p, int e, const char* q, int f) -> int {
            if (stopped()) return -1;
            const std::string from = resolve(d, p), to = resolve(e, q);
            const int result = real().linkat(d, p, e, q, f);
            struct stat info {};
            if (result == 0 && !to.empty() && lstat((model().root + "/" + to).c_str(), &info) == 0)
                record(Change{Change::Link, to, {}, Node{info.st_ino, false}, {parentOf(to)}});
            return result;
        };
        t.fstat = [](int fd, struct stat* s) -> int { return stopped() ? -1 : real().fstat(fd, s); };
        t.flock = [](int fd, int op) -> int { return stopped() ? -1 : real().flock(fd, op); };
        t.fdopendir = [](int fd) -> DIR* { return stopped() ? nullptr : real().fdopendir(fd); };
        t.opendir = [](const char* p) -> DIR* { return stopped() ? nullptr : real().opendir(p); };
        t.readdir = [](DIR * d) -> struct dirent* {
            if (stopped()) return nullptr;
            return real().readdir(d);
        };
        t.sync_file_range = [](int fd, off_t o, off_t c, unsigned f) -> int {
            return stopped() ? -1 : real().sync_file_range(fd, o, c, f);
        };
        // Closing always works, so that nothing stays open after the cut; a kill still comes before it.
        t.close = [](int fd) -> int {
            stopped();
            return real().close(fd);
        };
        t.closedir = [](DIR* d) -> int {
            stopped();
            return real().closedir(d);
        };
        return t;
    }

    testing_support::ScopedSysCalls restore_;
};

}  // namespace backup_testing
