#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/support/fault_injection.h"

namespace testing_support {

// What a power cut can leave on the disk of one folder. Every call of the store's table goes through to
// the real files, as into the page cache, and the model beside it keeps, per file of the folder, what is
// on the disk for sure and the writes made since the file's last flush; a flush of the folder makes the
// names created, removed and renamed in it durable. Before call number `cutAt` (from 1, counting every call)
// the model takes a picture; from it any number of disks can be made afterwards, each with its own choice of
// which unflushed writes reached the disk: dropped, kept, or torn at 4 KiB pages; and, through fates(),
// sectors of 512 bytes that the disk was writing when the power went, left holding bytes that are
// neither the old nor the new ones (garbage).
//
// The folder's files at the start are taken as on the disk. One at a time: the model is shared.
class PowerCut {
public:
    // A disk: the files of the folder by name, with their bytes.
    using Disk = std::map<std::string, std::string>;
    // Whether page `page` (of the file, offset / 4096) of unflushed write number `write` (counted over the
    // whole folder, from 0) reached the disk.
    using PageChoice = std::function<bool(size_t write, size_t page)>;
    // What became of one sector (512 bytes of the file, from a multiple of 512) of an unflushed write.
    enum class Fate { Dropped, Kept, Garbage };
    struct Spot {
        size_t write;   // the unflushed write, counted over the whole folder from 0
        size_t sector;  // the sector of the file, offset / 512
        size_t first;   // the write's first and last sectors of the file
        size_t last;
    };
    using FateChoice = std::function<Fate(const Spot& spot)>;

    // `cutAt` 0 takes no picture before any call; the one at the end (picture()) still can be had.
    PowerCut(const std::string& folder, int cutAt);
    ~PowerCut();
    PowerCut(const PowerCut&) = delete;
    PowerCut& operator=(const PowerCut&) = delete;

    int calls() const;
    // Takes the picture now unless it was taken at the cut: for a cut after the last call.
    void takePicture();

    // The disk from the picture, with `keep` choosing the pages of each unflushed write and `namesKept`
    // whether the names created or removed since the folder's last flush are as the program left them
    // (true) or as they were (false).
    Disk disk(const PageChoice& keep, bool namesKept) const;
    // The same with the first `namesKept` of the changes of names since the folder's last flush (files
    // made, removed, renamed) as the program made them and the rest lost: a folder's changes reach the
    // disk in their order.
    Disk disk(const PageChoice& keep, size_t namesKept) const;
    // The same with each sector of each unflushed write dropped, kept or left as garbage.
    Disk disk(const FateChoice& fate, size_t namesKept) const;
    size_t unflushedNameChanges() const;
    // How many unflushed writes the picture holds, for the choices.
    size_t unflushedWrites() const;

    // A few choices of pages that cover the usual ways: none, all, the first or the last half of each
    // write's pages, and some drawn at random from `seed`.
    static std::vector<std::pair<std::string, PageChoice>> choices(unsigned seed);
    // The choices above as fates, named by their fate ("dropped", "kept", "torn at pages"), and choices
    // with garbage:
    // garbage in every unflushed sector, in the first or the last sector of each write with the rest kept,
    // in one write's sectors with the others dropped or kept, and all three fates drawn at random.
    struct NamedFate {
        std::string fate;  // "dropped", "kept", "torn at pages", "garbage"
        std::string name;
        FateChoice choice;
    };
    static std::vector<NamedFate> fates(unsigned seed);

    // Replaces the files of `folder` by those of `disk`; a file of the same name is written over, so that
    // it keeps its inode, as the file on the disk after a power cut is still the same file.
    static void materialize(const Disk& disk, const std::string& folder);

private:
    ScopedSysCalls restore_;
};

// The power back on: puts `disk` into `folder` (as PowerCut::materialize does) and, while it lives, has
// the store's clocks tell that this machine started after every file of the folder was last changed, as
// after a real power cut; or, with Start::BeforeTheFiles, before them: the files were changed since the
// machine came back, as by a restore or another program. The other calls are the real ones.
class PowerBack {
public:
    enum class Start { AfterTheFiles, BeforeTheFiles };
    PowerBack(const PowerCut::Disk& disk, const std::string& folder, Start start = Start::AfterTheFiles);
    ~PowerBack();
    PowerBack(const PowerBack&) = delete;
    PowerBack& operator=(const PowerBack&) = delete;

private:
    ScopedSysCalls restore_;
};

// What the next start made of the states a command's power cuts can leave, by command and fate: each
// distinct disk counted once, as it came back old, new, each record old or new (some of each, a batch
// cut between its blocks), or neither (a fault). And, for a journal changed since the machine started
// again, whether the start left it as found. The table prints at the end of the test program.
class PowerCutTable {
public:
    enum class Outcome { Old, New, Mixed, Neither };
    // The one table of the test program, printed when it ends.
    static PowerCutTable& shared();

    // False where this disk was counted for the command and fate already.
    bool firstTime(const std::string& command, const std::string& fate, const PowerCut::Disk& disk);
    void count(const std::string& command, const std::string& fate, Outcome outcome);
    bool firstTimeStale(const std::string& command, const std::string& kind, const PowerCut::Disk& disk);
    void countStale(const std::string& command, const std::string& kind, bool leftAsFound);
    // How many states of the command came back neither, or were written over though stale.
    int faults(const std::string& command) const;
    std::string print() const;

private:
    struct Row {
        std::set<PowerCut::Disk> seen;
        int states = 0;
        int old = 0;
        int made = 0;
        int mixed = 0;
        int neither = 0;
        int leftAsFound = 0;
        int writtenOver = 0;
    };
    std::map<std::string, std::map<std::string, Row>> rows_;
    std::map<std::string, std::map<std::string, Row>> stale_;
};

}  // namespace testing_support
