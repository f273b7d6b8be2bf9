// Writes an encrypted journal for the tools' tests, with texts of any script that no plain journal can
// hold, under the least cost of the password's derivation so that the tests run fast:
//
//   make_sealed_journal FILE PASSWORD < entries
//
// Each line of standard input is one entry: day, date, rating and text, separated by tabs; in the text,
// "\n" stands for a line feed and "\r" for a carriage return. A line "-" leaves a hole of zero bytes
// where that record would be, as a write that never reached the disk leaves one.
#include <sodium.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "sealed/journal_header.h"
#include "sealed/sealed_record.h"

namespace {

std::string unescaped(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == 'n' || text[i + 1] == 'r')) {
            out += text[++i] == 'n' ? '\n' : '\r';
        } else {
            out += text[i];
        }
    }
    return out;
}

std::vector<std::string> fields(const std::string& line) {
    std::vector<std::string> out(1);
    for (char c : line) {
        if (c == '\t') {
            out.emplace_back();
        } else {
            out.back() += c;
        }
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_sealed_journal FILE PASSWORD < entries\n");
        return 2;
    }
    const sealed::KdfCost cheap{crypto_pwhash_argon2id_OPSLIMIT_MIN, crypto_pwhash_argon2id_MEMLIMIT_MIN};
    const sealed::NewJournal made = sealed::createHeader(argv[2], cheap);
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(made.header.data()),
              static_cast<std::streamsize>(made.header.size()));
    for (std::string line; std::getline(std::cin, line);) {
        if (line == "-") {
            const std::vector<char> hole(sealed::kSealedRecordSize, 0);
            out.write(hole.data(), static_cast<std::streamsize>(hole.size()));
            continue;
        }
        const std::vector<std::string> f = fields(line);
        if (f.size() != 4) {
            std::fprintf(stderr, "make_sealed_journal: not four fields: %s\n", line.c_str());
            return 2;
        }
        const sealed::SealedEntry entry{f[0], f[1], unescaped(f[3]), static_cast<int16_t>(std::stoi(f[2]))};
        const std::vector<unsigned char> record = sealed::sealRecord(made.key, entry);
        out.write(reinterpret_cast<const char*>(record.data()), static_cast<std::streamsize>(record.size()));
    }
    out.close();
    if (!out) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
