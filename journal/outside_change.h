#pragma once

#include <sys/types.h>
#include <time.h>

#include <cstdint>
#include <string>

namespace journal {

// What the program last saw of the journal file: which file it is (device and inode), its length and its
// change time. A sync tool (Syncthing, Nextcloud, Dropbox) that brings in the other machine's copy either
// renames a new file over the journal's name, so that the name points at another inode while the open
// descriptor still holds the old one, or writes the file in place, which moves its change time.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec changed{};
    bool operator==(const FileIdentity& other) const;
};

enum class OutsideChange : uint8_t {
    None,
    // The same file, changed by another program: its length or change time moved.
    Changed,
    // The name stands for another file now: the open descriptor holds one nobody else sees.
    Replaced,
};

// Watches the open journal file for a change that this program did not make. The look costs one fstat of
// the descriptor and one fstatat of the name, and reads nothing, so that it can run before every store.
// Change times on Linux move in steps of the kernel's tick: another program's write that keeps the length
// and lands within the same tick as this program's last write goes unseen.
class OutsideWatch {
public:
    // From now on the journal open on `fd`, named `name` in the folder open on `folderFd`, is watched;
    // what it is now is what this program has seen. Throws StoreError where it cannot be asked.
    void watch(int folderFd, int fd, std::string name, std::string path);
    // The journal's name stands for a new file that this program put there (a deletion's copy), open on
    // `fd`: watched from now on.
    void follow(int fd) {
        fd_ = fd;
        noteOwnWrite();
    }
    bool watching() const { return fd_ >= 0; }

    // What happened to the file since this program last saw it. A name that stands for no file any more
    // (removed by another program) is a StoreError: writing on through the descriptor would store into
    // a file nobody can open again.
    OutsideChange look() const;
    // This program has just written the file: what it is now is seen.
    void noteOwnWrite();

private:
    int folderFd_ = -1;
    int fd_ = -1;
    std::string name_;
    std::string path_;
    FileIdentity seen_;
};

}  // namespace journal
