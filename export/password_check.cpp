#include "export/password_check.h"

#include <fcntl.h>
#include <signal.h>
#include <string.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>

#include "export/journal_reader.h"
#include "password/password_file.h"
#include "store/code_page.h"
#include "store/entry_file.h"
#include "store/file_io.h"
#include "store/fixed_text.h"
#include "store/store_error.h"

namespace journal_export {
namespace {

// Far beyond what a 20-character record can match, even at three UTF-8 bytes a character.
constexpr size_t kLongestAnswer = 1024;

// UTF-8 to the code page, one byte a character; a character it lacks, a character beyond the 16-bit
// range and a byte that is no UTF-8 all become "?".
std::string codePageOf(const std::string& utf8) {
    std::string out;
    out.reserve(utf8.size());
    size_t i = 0;
    while (i < utf8.size()) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        size_t length = lead < 0x80           ? 1
                        : (lead >> 5) == 0x6  ? 2
                        : (lead >> 4) == 0xE  ? 3
                        : (lead >> 3) == 0x1E ? 4
                                              : 0;
        char32_t code = length == 1   ? lead
                        : length == 2 ? lead & 0x1F
                        : length == 3 ? lead & 0x0F
                                      : lead & 0x07;
        bool valid = length != 0 && i + length <= utf8.size();
        for (size_t k = 1; valid && k < length; ++k) {
            const auto next = static_cast<unsigned char>(utf8[i + k]);
            valid = (next & 0xC0) == 0x80;
            code = (code << 6) | (next & 0x3F);
        }
        if (!valid) {
            out.push_back('?');
            ++i;
            continue;
        }
        out.push_back(
            code <= 0xFFFF ? static_cast<char>(store::encodeCodePageChar(static_cast<char16_t>(code))) : '?');
        i += length;
    }
    return out;
}

class ReadOnlyFile {
public:
    explicit ReadOnlyFile(const std::string& path) : path_(path) { fd_ = openPlainFile(path, length_); }
    ~ReadOnlyFile() { ::close(fd_); }
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

    int fd() const { return fd_; }
    int64_t length() const { return length_; }
    const std::string& path() const { return path_; }

private:
    std::string path_;
    int fd_ = -1;
    int64_t length_ = 0;
};

// The terminal being asked, for the signal handler to put back.
int askingFd = -1;
struct termios askingSettings;

void restoreTerminalAndDie(int signal) {
    if (askingFd >= 0) tcsetattr(askingFd, TCSANOW, &askingSettings);
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

void readLine(int fd, std::string& answer) {
    answer.clear();
    bool tooLong = false;
    for (;;) {
        char c;
        const ssize_t got = ::read(fd, &c, 1);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0 || c == '\n') break;
        if (answer.size() < kLongestAnswer) {
            answer.push_back(c);
        } else {
            tooLong = true;
        }
    }
    if (!answer.empty() && answer.back() == '\r') answer.pop_back();
    // A longer answer matches no record; keep it non-empty so that it reads as wrong, not as missing.
    if (tooLong) {
        forget(answer);
        answer.assign(kLongestAnswer + 1, '\x01');
    }
}

}  // namespace

void forget(std::string& secret) {
    explicit_bzero(secret.data(), secret.size());
    secret.clear();
}

bool passwordMatches(const std::string& folder, const std::string& typed) {
    ReadOnlyFile file(store::pathIn(folder, store::kPasswordName));
    std::string answer = codePageOf(typed);
    std::string upperTyped = store::upperCaseBytes(answer);
    forget(answer);
    // The gate's own count and rule, over the file opened read-only.
    const int32_t count = store::recordCount(file.length(), password::kPasswordRecordLength);
    const bool matched = password::PasswordRecordsHold(file.fd(), file.path(), count, upperTyped);
    forget(upperTyped);
    return matched;
}

bool askPasswordOnTerminal(std::string& answer) {
    const int fd = ::open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return false;
    struct termios settings;
    const bool isTerminal = tcgetattr(fd, &settings) == 0;
    if (isTerminal) {
        askingSettings = settings;
        askingFd = fd;
        for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) ::signal(sig, restoreTerminalAndDie);
        struct termios silent = settings;
        silent.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        silent.c_lflag |= ECHONL;  // the Enter still moves to the next line
        tcsetattr(fd, TCSAFLUSH, &silent);
    }
    static constexpr char kPrompt[] = "Enter password: ";
    [[maybe_unused]] const ssize_t ignored = ::write(fd, kPrompt, sizeof kPrompt - 1);
    readLine(fd, answer);
    if (isTerminal) {
        tcsetattr(fd, TCSAFLUSH, &settings);
        askingFd = -1;
        for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) ::signal(sig, SIG_DFL);
    }
    ::close(fd);
    return true;
}

void readPasswordLine(int fd, std::string& answer) { readLine(fd, answer); }

}  // namespace journal_export
