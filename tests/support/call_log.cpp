#include "tests/support/call_log.h"

#include <unistd.h>

#include <utility>

namespace testing_support {
namespace {

std::vector<std::string> gLog;
std::string gFolderName;

const store::SysCalls& real() { return store::realSysCalls(); }

std::string nameOf(const std::string& path) {
    std::string trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
    const size_t slash = trimmed.find_last_of('/');
    const std::string name = slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
    return !gFolderName.empty() && name == gFolderName ? "<folder>" : name;
}

std::string nameOfFd(int fd) {
    char link[4096];
    const ssize_t n = readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), link, sizeof link);
    return n < 0 ? "?" : nameOf(std::string(link, static_cast<size_t>(n)));
}

int loggedOpen(const char* p, int f, mode_t m) {
    const int fd = real().open(p, f, m);
    gLog.push_back("open " + nameOf(p));
    return fd;
}
ssize_t loggedPread(int fd, void* b, size_t c, off_t o) {
    gLog.push_back("pread " + nameOfFd(fd) + " @" + std::to_string(o));
    return real().pread(fd, b, c, o);
}
ssize_t loggedPwrite(int fd, const void* b, size_t c, off_t o) {
    gLog.push_back("pwrite " + nameOfFd(fd) + " @" + std::to_string(o));
    return real().pwrite(fd, b, c, o);
}
int loggedFsync(int fd) {
    gLog.push_back("fsync " + nameOfFd(fd));
    return real().fsync(fd);
}
int loggedFdatasync(int fd) {
    gLog.push_back("fdatasync " + nameOfFd(fd));
    return real().fdatasync(fd);
}
int loggedFtruncate(int fd, off_t l) {
    gLog.push_back("ftruncate " + nameOfFd(fd) + " " + std::to_string(l));
    return real().ftruncate(fd, l);
}
int loggedRename(const char* a, const char* b) {
    gLog.push_back("rename " + nameOf(a) + " " + nameOf(b));
    return real().rename(a, b);
}
int loggedUnlink(const char* p) {
    gLog.push_back("unlink " + nameOf(p));
    return real().unlink(p);
}
ssize_t loggedCopyFileRange(int a, off_t* ao, int b, off_t* bo, size_t c, unsigned f) {
    gLog.push_back("copy_file_range " + nameOfFd(a) + " " + nameOfFd(b));
    return real().copy_file_range(a, ao, b, bo, c, f);
}

}  // namespace

CallLog::CallLog(const std::string& folder) {
    gLog.clear();
    gFolderName.clear();
    if (!folder.empty()) gFolderName = nameOf(folder);
    store::SysCalls& calls = store::sysCalls();
    calls.open = loggedOpen;
    calls.pread = loggedPread;
    calls.pwrite = loggedPwrite;
    calls.fsync = loggedFsync;
    calls.fdatasync = loggedFdatasync;
    calls.ftruncate = loggedFtruncate;
    calls.rename = loggedRename;
    calls.unlink = loggedUnlink;
    calls.copy_file_range = loggedCopyFileRange;
}

CallLog::~CallLog() {
    gLog.clear();
    gFolderName.clear();
}

void CallLog::note(const std::string& line) { gLog.push_back(line); }

std::vector<std::string> CallLog::take() { return std::exchange(gLog, {}); }

}  // namespace testing_support
