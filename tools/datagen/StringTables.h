// The string tables: written by hand as UTF-8 text, which diffs and merges,
// and made here into the UTF-16LE files with a byte-order mark that the
// program reads.
#pragma once

#include <string>

namespace datagen {

// Every "Data/Text/*.txt" below sourceRoot, converted to the same path below
// outRoot (line ends kept). False, with the reason on the error stream, when
// a file is not UTF-8 or cannot be read or written.
bool WriteStringTables(const std::string& sourceRoot, const std::string& outRoot);

}  // namespace datagen
