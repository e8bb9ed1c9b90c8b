// Opening files the way the program's original file system behaves: '\' and
// '/' both separate folders, the letter case of existing names does not
// matter, and a folder never opens as a file.
#pragma once

#include <cstddef>
#include <cstdint>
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

// The user's own files (the profiles), where two names that differ only in
// letter case are two files: each name is taken exactly as written ('\'
// still separates folders) and never matched to another one.
// fopen of that name; a folder never opens as a file.
std::FILE* PlatformOpenExactFile(const char* name, const char* mode);
// `from` takes the place of `to`, replacing a file there, and the folder's
// entry is written to the disk; false when either step fails.
bool PlatformReplaceExactFile(const char* from, const char* to);
// Removes that file; false when there is none (a folder is never removed).
bool PlatformDeleteExactFile(const char* name);

// Flushes the stream and has the system write its bytes to the disk; false
// when either step fails (a full disk shows here at the latest).
bool PlatformFlushFile(std::FILE* file);

// Up to `bytes` of an open file read from `offset`, in one system call where
// the system gives them so, without moving the stream or its buffer: the
// count read, fewer at the end of the file or on an error.
std::size_t PlatformReadAt(std::FILE* file, std::uint64_t offset, void* buffer, std::size_t bytes);

// An open file's bytes from `offset` on, at most `maximum` of them, mapped
// read-only rather than read, when there are at least `minimum` (the map
// starts at the page below the offset): a reader that wants them in an order
// of its own copies them once, from the file's pages. Null, with nothing
// mapped, when there are fewer or the system cannot map the file; the caller
// reads instead. The pages are the file's own, so a file cut short by someone
// else while mapped would fault: what is handed out was all there at the
// call. `*bytes` is the count mapped from the offset; undo with
// PlatformUnmapFile(*base, *length).
const std::uint8_t* PlatformMapFile(std::FILE* file, std::uint64_t offset, std::size_t minimum,
                                    std::size_t maximum, std::size_t* bytes, void** base,
                                    std::size_t* length);
void PlatformUnmapFile(void* base, std::size_t length);
