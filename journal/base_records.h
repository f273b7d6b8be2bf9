#pragma once

#include <memory>
#include <string>

#include "journal/record_format.h"
#include "store/entry_base.h"

namespace journal {

// The plain journal's records with their base (store/entry_base.h) kept right beside them: every write,
// append, deletion and batch that goes through passes on to the records first and then notes the hashes
// of what it wrote. The base goes to entries.base at the end of a normal run (removeDraft); it only
// helps a later merge, so where it cannot be written it is removed, and nothing else fails for it.
std::unique_ptr<RecordFormat> keepingBase(std::unique_ptr<RecordFormat> records, const std::string& folder,
                                          store::EntryBase base);
// The base that `records` keep, as it stands after the last write; null for records that keep none (the
// sealed journal's).
const store::EntryBase* baseOf(const RecordFormat& records);

}  // namespace journal
