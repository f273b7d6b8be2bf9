#include "journal/outside_change.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "store/store_error.h"
#include "store/sys_calls.h"

namespace journal {
namespace {

FileIdentity identityOf(const struct stat& info) {
    FileIdentity identity;
    identity.device = info.st_dev;
    identity.inode = info.st_ino;
    identity.size = info.st_size;
    identity.changed = info.st_ctim;
    return identity;
}

}  // namespace

bool FileIdentity::operator==(const FileIdentity& other) const {
    return device == other.device && inode == other.inode && size == other.size &&
           changed.tv_sec == other.changed.tv_sec && changed.tv_nsec == other.changed.tv_nsec;
}

void OutsideWatch::watch(int folderFd, int fd, std::string name, std::string path) {
    folderFd_ = folderFd;
    fd_ = fd;
    name_ = std::move(name);
    path_ = std::move(path);
    noteOwnWrite();
}

void OutsideWatch::noteOwnWrite() {
    if (fd_ < 0) return;
    struct stat info {};
    if (store::sysCalls().fstat(fd_, &info) != 0) store::failWithErrno(path_, "look at");
    seen_ = identityOf(info);
}

OutsideChange OutsideWatch::look() const {
    if (fd_ < 0) return OutsideChange::None;
    struct stat held {};
    if (store::sysCalls().fstat(fd_, &held) != 0) store::failWithErrno(path_, "look at");
    struct stat named {};
    if (store::sysCalls().fstatat(folderFd_, name_.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0)
        store::failWithErrno(path_, "find");
    if (named.st_dev != held.st_dev || named.st_ino != held.st_ino) return OutsideChange::Replaced;
    return identityOf(held) == seen_ ? OutsideChange::None : OutsideChange::Changed;
}

}  // namespace journal
