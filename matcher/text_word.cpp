#include "matcher/text_word.h"

namespace matcher {
namespace {

#include "matcher/word_table.inc"

}  // namespace

WordClass wordClass(char32_t c) {
    if (c >= kWordLimit) return WordClass::Other;
    return static_cast<WordClass>(kWordClasses[kWordStage[c / kWordBlock]][c % kWordBlock]);
}

}  // namespace matcher
