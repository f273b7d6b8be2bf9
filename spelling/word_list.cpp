#include "spelling/word_list.h"

#include <QByteArray>

#include "store/file_io.h"

namespace spelling {

namespace {

// Closes the file on every way out; a failure to close is told only on the way that wrote.
class OpenFile {
public:
    OpenFile(int fd, const std::string& path) : fd_(fd), path_(path) {}
    ~OpenFile() {
        if (fd_ >= 0) {
            try {
                store::closeFile(fd_, path_);
            } catch (...) {
            }
        }
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    int fd() const { return fd_; }
    void close() {
        const int fd = fd_;
        fd_ = -1;
        store::closeFile(fd, path_);
    }

private:
    int fd_;
    std::string path_;
};

}  // namespace

QStringList readWordList(const std::string& path) {
    const int fd = store::openChecked(path, O_RDONLY, "open");
    if (fd < 0) return {};
    OpenFile file(fd, path);
    QByteArray bytes;
    bytes.resize(qsizetype(store::fileLength(fd, path)));
    bytes.resize(qsizetype(store::readAt(fd, path, bytes.data(), size_t(bytes.size()), 0)));
    QStringList words;
    for (const QByteArray& line : bytes.split('\n')) {
        const QString word = QString::fromUtf8(line).trimmed();
        if (!word.isEmpty()) words << word;
    }
    return words;
}

void addToWordList(const std::string& path, const QString& word) {
    OpenFile file(store::openChecked(path, O_RDWR | O_CREAT, "open"), path);
    const int64_t length = store::fileLength(file.fd(), path);
    QByteArray line = word.toUtf8() + '\n';
    if (length > 0) {
        char last = '\n';
        store::readAt(file.fd(), path, &last, 1, length - 1);
        if (last != '\n') line.prepend('\n');
    }
    store::writeAt(file.fd(), path, line.constData(), size_t(line.size()), length);
    store::syncData(file.fd(), path);
    file.close();
}

}  // namespace spelling
