#include "journal/draft_writer.h"

#include <utility>

namespace journal {

DraftWriter::DraftWriter() : thread_([this] { run(); }) {}

DraftWriter::~DraftWriter() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void DraftWriter::onDone(std::function<void()> done) {
    const std::lock_guard lock(mutex_);
    done_ = std::move(done);
}

void DraftWriter::post(std::function<void()> write) {
    {
        const std::lock_guard lock(mutex_);
        waiting_ = std::move(write);
    }
    wake_.notify_one();
}

void DraftWriter::settle() {
    std::unique_lock lock(mutex_);
    waiting_ = nullptr;
    idle_.wait(lock, [this] { return !writing_; });
}

void DraftWriter::drain() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return !writing_ && !waiting_; });
}

std::optional<DraftOutcome> DraftWriter::takeOutcome() {
    const std::lock_guard lock(mutex_);
    return std::exchange(outcome_, std::nullopt);
}

void DraftWriter::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || waiting_; });
        if (!waiting_) return;
        const std::function<void()> write = std::exchange(waiting_, nullptr);
        writing_ = true;
        lock.unlock();
        DraftOutcome outcome;
        try {
            write();
        } catch (const store::StoreError& error) {
            outcome.failure = error;
        }
        lock.lock();
        writing_ = false;
        outcome_ = std::move(outcome);
        const std::function<void()> done = done_;
        idle_.notify_all();
        // Told outside the lock: the listener may take the outcome at once.
        lock.unlock();
        if (done) done();
        lock.lock();
    }
}

}  // namespace journal
