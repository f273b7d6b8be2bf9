#include "password/password_file.h"

#include <utility>

#include "store/entry_file.h"
#include "store/file_io.h"
#include "store/sys_calls.h"

namespace password {
namespace {

int64_t recordOffset(int32_t n) {
    return static_cast<int64_t>(n - 1) * kPasswordRecordLength;
}

}  // namespace

bool PasswordFilePresent(const std::string& folder) {
    return store::isPresent(folder, kPasswordFileName);
}

void OpenPasswordFile(PasswordState& state, const std::string& folder) {
    state.PasswordRecordLength = kPasswordRecordLength;
    state.PasswordFilePath = store::pathIn(folder, kPasswordFileName);
    state.PasswordFileNo = store::openFile(state.PasswordFilePath);
    state.PasswordRecordNo = 1;
}

int32_t CountPasswords(const PasswordState& state) {
    return store::recordCount(store::fileLength(state.PasswordFileNo, state.PasswordFilePath),
                              state.PasswordRecordLength);
}

void ReadPasswordRecord(const PasswordState& state, int32_t n, PasswordRecord& record) {
    record = PasswordRecord{};
    store::readAt(state.PasswordFileNo, state.PasswordFilePath, record.PasswordText.data(),
                  record.PasswordText.size(), recordOffset(n));
}

void WritePasswordRecord(const PasswordState& state, int32_t n, const PasswordRecord& record) {
    store::writeAt(state.PasswordFileNo, state.PasswordFilePath, record.PasswordText.data(),
                   record.PasswordText.size(), recordOffset(n));
}

void SyncPasswordFile(const PasswordState& state) {
    store::syncFile(state.PasswordFileNo, state.PasswordFilePath);
}

void ClosePasswordFile(PasswordState& state) {
    store::closeFile(std::exchange(state.PasswordFileNo, -1), state.PasswordFilePath);
}

PasswordFileGuard::~PasswordFileGuard() {
    // Only reached open on a way out that already failed; that first error is the one to report.
    if (state_.PasswordFileNo >= 0) store::sysCalls().close(std::exchange(state_.PasswordFileNo, -1));
}

}  // namespace password
