// Opening files the way the program's original file system behaves: '\' and
// '/' both separate folders, the letter case of existing names does not
// matter, and a folder never opens as a file.
#pragma once

#include <cstdio>
#include <string>

// fopen with those rules. The exact name is tried first; when it does not
// exist, each segment is matched against the folder's entries without regard
// to ASCII letter case (the first match in name order wins). Modes that
// create a file keep the last segment as given when nothing matches it.
std::FILE* PlatformOpenFile(const char* name, const char* mode);

// The existing path that `name` denotes under the rules above, or an empty
// string when some segment matches nothing.
std::string PlatformResolvePath(const char* name);

// Flushes the stream and has the system write its bytes to the disk; false
// when either step fails (a full disk shows here at the latest).
bool PlatformFlushFile(std::FILE* file);
