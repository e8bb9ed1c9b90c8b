// The data pack: a directory tree of entries whose names, and optionally
// whose contents, are Huffman-coded, read through one shared stream by up to
// 256 handles at a time.
#pragma once

#include <cstdint>
#include <cstdio>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "framework/HuffmanTable.h"

namespace file {

struct HuffmanNode {
  std::uint8_t symbol = 0;
  HuffmanNode* left = nullptr;   // bit 0
  HuffmanNode* right = nullptr;  // bit 1

  HuffmanNode() = default;
  HuffmanNode(const HuffmanNode&) = delete;
  HuffmanNode& operator=(const HuffmanNode&) = delete;
  ~HuffmanNode();
  bool IsLeaf() const { return !left && !right; }
};

struct PackEntry {
  std::string name;          // the last path segment
  std::uint32_t offset = 0;  // absolute offset in the pack file
  std::uint32_t size = 0;    // bytes, or code bits when compressed
  std::uint8_t compressed = 0;
};

struct PackDirectory {
  std::string name;
  std::vector<PackEntry> entries;
  std::vector<PackDirectory> subdirectories;

  // The first entry / subdirectory of a name, so a lookup costs one probe per
  // path segment however wide the folder is; null when there is none.
  PackEntry* FindEntry(const std::string& entryName);
  PackDirectory* FindSubdirectory(const std::string& dirName);
  PackEntry& AppendEntry(const std::string& entryName);
  PackDirectory& AppendSubdirectory(const std::string& dirName);

 private:
  std::unordered_map<std::string, std::size_t> entryIndex_;
  std::unordered_map<std::string, std::size_t> subdirectoryIndex_;
};

// One slot of the static handle table. A handle is the slot's address.
struct PackHandle {
  std::uint32_t position;  // read position inside the entry
  std::uint32_t offset;    // absolute offset of the entry's first byte
  std::uint32_t size;      // readable bytes (decoded length when compressed)
  std::uint8_t compressed;
  std::uint8_t* decoded;   // whole decoded contents of a compressed entry
  // Set from open to close: an entry of size 0 must not look free.
  std::uint8_t inUse;
};

constexpr int kPackHandleCount = 256;
// Longest name (after language substitution) that fits the name buffers.
constexpr std::size_t kMaxFileName = 511;

class Storage {
 public:
  Storage();
  virtual ~Storage();
  Storage(const Storage&) = delete;
  Storage& operator=(const Storage&) = delete;

  // Opens a standalone pack (base 0). False when it cannot be used; `error`
  // then says why the file was refused, and stays empty when there is none.
  bool Open(const char* path, std::string* error = nullptr);
  // Takes `file` as the pack file (also on failure) and reads the header at
  // `base`; every count, length and offset is checked against the file.
  bool ReadHeader(std::FILE* file, std::uint32_t base, std::string* error = nullptr);

  // Decodes `bitCount` code bits read from the pack file's current position.
  // The result is a malloc'd buffer of length + 1 bytes (a NUL behind the
  // output); false when the bits cannot be read.
  bool HuffmanDecode(std::uint8_t** out, std::uint32_t bitCount, std::uint32_t* length);
  // The code tree of the open pack (null before a header was read).
  const HuffmanNode* GetCodeTree() const { return tree_; }

  PackEntry* AddFile(const char* path);
  PackDirectory* AddDirectory(const std::string& name);

  // Pack lookup of a file name (lower-cased first); null when the name or a
  // folder on its way is missing, or every slot is in use. Caller holds the lock.
  PackHandle* OpenEntry(const char* name);
  // Whether `handle` is an open pack handle; makes it the current one.
  bool Select(const void* handle);
  // These act on the current handle.
  std::int32_t Read(void* buffer, std::uint32_t elementSize, std::int32_t count);
  int Seek(std::int32_t offset, int origin);
  std::int32_t Tell() const;
  int Close(PackHandle* handle);
  // The rest of the current entry in place (see FileView), when at least
  // `minimum` bytes are left: a coded entry's decoded bytes, or a stored
  // entry's pages of the pack file mapped (`*mapBase` and `*mapLength` then
  // say what to unmap; null base else). `*bytes` is the count; null when
  // fewer are left or the map fails. The position does not move.
  const std::uint8_t* View(std::size_t minimum, std::size_t* bytes, void** mapBase,
                           std::size_t* mapLength);

  void Lock() { lock_.lock(); }
  void Unlock() { lock_.unlock(); }

  const PackDirectory& GetRoot() const { return root_; }
  std::size_t GetOpenHandleCount() const { return openHandles_.size(); }

 private:
  bool ReadTree(HuffmanNode* node, int depth, std::string* error);
  void ReleaseSlot(PackHandle* handle);
  // Puts the pack file at `offset` unless it stands there already.
  bool SeekFile(std::int64_t offset);

  PackDirectory root_;
  PackDirectory* current_ = nullptr;
  std::set<PackHandle*> openHandles_;
  PackHandle* currentHandle_ = nullptr;
  std::FILE* file_ = nullptr;
  std::recursive_mutex lock_;
  HuffmanNode* tree_ = nullptr;
  HuffmanTable table_;
  std::size_t treeNodes_ = 0;
  // Where the pack file stands, -1 when not known. Handles move only their
  // own positions; the file follows when it is read, so opening, selecting
  // and seeking cost no stream seek of their own.
  std::int64_t fileAt_ = -1;
  std::int64_t fileSize_ = 0;
};

// The one storage (null when no pack is open).
Storage* GetStorage();
// Destroys the current storage, if any, and installs `storage`.
void SetStorage(Storage* storage);

PackHandle* AllocPackHandle();
// Whether `p` is the address of a slot of the handle table, open or not.
bool IsPackHandleSlot(const void* p);

void LockStorage();
void UnlockStorage();

// Scans `path` for the pack marker and opens the pack behind it.
bool OpenAppendedPack(const char* path);

}  // namespace file
