#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include "store/store_error.h"

namespace journal {

// How the draft's last write went: written, or the error that stopped it.
struct DraftOutcome {
    std::optional<store::StoreError> failure;
};

// The one thread that writes the draft, so that its flush never holds up a key or a paint. It writes one
// draft at a time, the newest it was given: a draft given while another still waits takes its place.
// Whatever writes the journal or empties the draft calls settle() first, which drops the draft still
// waiting and waits for the one being written, so that no draft lands after a store that should have
// emptied it and no store is overtaken by an older draft.
class DraftWriter {
public:
    DraftWriter();
    // Writes the draft still waiting, if any: a window that goes without ending normally leaves the
    // newest draft it took for the next start.
    ~DraftWriter();
    DraftWriter(const DraftWriter&) = delete;
    DraftWriter& operator=(const DraftWriter&) = delete;

    // `done` runs on the writer's thread after each write, once its outcome can be taken.
    void onDone(std::function<void()> done);
    // Writes the draft on the writer's thread, in the place of one that waits.
    void post(std::function<void()> write);
    // Drops the draft that waits and waits for the one being written.
    void settle();
    // Waits until every draft given is written.
    void drain();
    // The outcome of the last write since the last take, if any.
    std::optional<DraftOutcome> takeOutcome();

private:
    void run();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::function<void()> waiting_;
    bool writing_ = false;
    bool stopping_ = false;
    std::optional<DraftOutcome> outcome_;
    std::function<void()> done_;
    std::thread thread_;
};

}  // namespace journal
