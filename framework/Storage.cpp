// The data pack: header and code tree reading, Huffman decoding, the
// directory tree, and the pack side of the file functions.
#include "framework/Storage.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <new>

#include "framework/StringUtil.h"
#include "platform/FileSystem.h"

namespace file {

namespace {

// Deep enough for any tree a real code produces (256 symbols give at most
// 255 levels); it bounds the reader's recursion on a hostile pack.
constexpr int kMaxTreeDepth = 256;
// Node indices of the flattened tree are 16 bits.
constexpr std::size_t kMaxTreeNodes = 65535;
// An entry record holds at least its four 32-bit words.
constexpr std::int64_t kMinRecordBytes = 16;

// The slots are shared by every Storage, so one that goes away must hand its slots back; a slot is
// free while its inUse is 0.
PackHandle g_handles[kPackHandleCount];
Storage* g_storage = nullptr;

bool ReadU32(std::FILE* f, std::uint32_t& v) {
  unsigned char b[4];
  if (std::fread(b, 1, 4, f) != 4) return false;
  v = static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
      static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
  return true;
}

bool Fail(std::string* error, const std::string& text) {
  if (error) *error = text;
  return false;
}

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

}  // namespace

HuffmanNode::~HuffmanNode() {
  delete left;
  delete right;
}

PackEntry* PackDirectory::FindEntry(const std::string& entryName) {
  auto it = entryIndex_.find(entryName);
  return it == entryIndex_.end() ? nullptr : &entries[it->second];
}

PackDirectory* PackDirectory::FindSubdirectory(const std::string& dirName) {
  auto it = subdirectoryIndex_.find(dirName);
  return it == subdirectoryIndex_.end() ? nullptr : &subdirectories[it->second];
}

PackEntry& PackDirectory::AppendEntry(const std::string& entryName) {
  entries.emplace_back();
  entries.back().name = entryName;
  entryIndex_.emplace(entryName, entries.size() - 1);  // the first of a name stays found
  return entries.back();
}

PackDirectory& PackDirectory::AppendSubdirectory(const std::string& dirName) {
  subdirectories.emplace_back();
  subdirectories.back().name = dirName;
  subdirectoryIndex_.emplace(dirName, subdirectories.size() - 1);
  return subdirectories.back();
}

Storage::Storage() { root_.name = "root"; }

Storage::~Storage() {
  // Slots are released directly, since Close would erase from openHandles_ while this loop walks
  // it.
  for (PackHandle* h : openHandles_) ReleaseSlot(h);
  openHandles_.clear();
  currentHandle_ = nullptr;
  if (file_) std::fclose(file_);
  delete tree_;
}

bool Storage::Open(const char* path, std::string* error) {
  std::FILE* f = path ? PlatformOpenFile(path, "rb") : nullptr;
  if (!f) return Fail(error, std::string());
  return ReadHeader(f, 0, error);
}

// The tree lies in preorder: a byte with both low bits set is an inner node, followed by its left
// and then its right subtree; a zero byte is a leaf, followed by its symbol. The bytes 3, 0, 65,
// 0, 66 give a root with leaf 65 on the left and leaf 66 on the right.
bool Storage::ReadTree(HuffmanNode* node, int depth, std::string* error) {
  if (++treeNodes_ > kMaxTreeNodes) return Fail(error, "code tree too large");
  const int flags = std::fgetc(file_);
  if (flags == EOF) return Fail(error, "code tree cut short");
  // An inner node needs both children, or some code bit would lead nowhere.
  if ((flags & 3) == 1 || (flags & 3) == 2) return Fail(error, "code tree node with one child");
  if (flags & 3) {
    if (depth >= kMaxTreeDepth) return Fail(error, "code tree too deep");
    // Each child hangs on its parent before it is read, so after a failure further down it is
    // still freed with tree_.
    node->left = new HuffmanNode();
    if (!ReadTree(node->left, depth + 1, error)) return false;
    node->right = new HuffmanNode();
    if (!ReadTree(node->right, depth + 1, error)) return false;
  } else if (flags == 0) {
    const int symbol = std::fgetc(file_);
    if (symbol == EOF) return Fail(error, "code tree cut short");
    node->symbol = static_cast<std::uint8_t>(symbol);
  }
  return true;
}

// Takes over the file even when it fails; the destructor closes it later. From base on come 8
// skipped bytes, a u32 entry count, the code tree, 4 skipped bytes and the records: name length in
// bits, coded name, then compressed flag, offset and size as u32 words.
bool Storage::ReadHeader(std::FILE* file, std::uint32_t base, std::string* error) {
  if (file_ && file_ != file) std::fclose(file_);
  file_ = file;
  fileAt_ = -1;
  if (!file_) return Fail(error, "no file");
  if (std::fseek(file_, 0, SEEK_END) != 0) return Fail(error, "cannot seek");
  fileSize_ = std::ftell(file_);
  if (fileSize_ < 0 || fileSize_ < static_cast<std::int64_t>(base))
    return Fail(error, "header outside the file");
  if (std::fseek(file_, static_cast<long>(base), SEEK_SET) != 0) return Fail(error, "cannot seek");

  unsigned char reserved[8];
  std::uint32_t count = 0;
  if (std::fread(reserved, 1, 8, file_) != 8 || !ReadU32(file_, count))
    return Fail(error, "header cut short");

  delete tree_;
  tree_ = new HuffmanNode();
  treeNodes_ = 0;
  if (!ReadTree(tree_, 0, error)) return false;
  if (tree_->IsLeaf()) return Fail(error, "code tree without an inner node");
  // The entry names are coded with this same tree, so the table must stand before the first record
  // is read.
  table_.Build(*tree_);

  if (std::fread(reserved, 1, 4, file_) != 4) return Fail(error, "header cut short");
  std::int64_t here = std::ftell(file_);
  if (here < 0 || static_cast<std::int64_t>(count) * kMinRecordBytes > fileSize_ - here)
    return Fail(error, "more entries than the file can hold");

  for (std::uint32_t i = 0; i < count; ++i) {
    const std::string where = " (entry " + std::to_string(i) + ")";
    std::uint32_t nameBits = 0;
    if (!ReadU32(file_, nameBits)) return Fail(error, "entry cut short" + where);
    here = std::ftell(file_);
    // Bits round up to whole bytes, so 20 bits take 3. The 12 in the check below stands for the
    // three u32 words behind the name.
    const std::int64_t nameBytes = (static_cast<std::int64_t>(nameBits) + 7) / 8;
    if (here < 0 || nameBytes + 12 > fileSize_ - here)
      return Fail(error, "entry name outside the file" + where);
    std::uint8_t* name = nullptr;
    std::uint32_t nameLength = 0;
    if (!HuffmanDecode(&name, nameBits, &nameLength)) return Fail(error, "entry cut short" + where);
    // The name ends at its first NUL, as a C string would.
    const std::string path(reinterpret_cast<const char*>(name));
    std::free(name);

    std::uint32_t compressed = 0, offset = 0, size = 0;
    if (!ReadU32(file_, compressed) || !ReadU32(file_, offset) || !ReadU32(file_, size))
      return Fail(error, "entry cut short" + where);
    // Offsets in the pack count from base, the stored ones from the start of the file: base 5008
    // and offset 200 give 5208. The size of a compressed entry is in bits, that of a raw one in
    // bytes.
    const std::int64_t start = static_cast<std::int64_t>(base) + offset;
    const std::int64_t length =
        compressed ? (static_cast<std::int64_t>(size) + 7) / 8 : static_cast<std::int64_t>(size);
    if (start > std::numeric_limits<std::uint32_t>::max() || start + length > fileSize_)
      return Fail(error, "entry contents outside the file" + where);

    PackEntry* entry = AddFile(path.c_str());
    entry->offset = static_cast<std::uint32_t>(start);
    entry->size = size;
    entry->compressed = compressed != 0 ? 1 : 0;
  }
  current_ = &root_;
  return true;
}

// Reads from where the shared stream stands, so the caller places it first: ReadHeader is just
// behind the bit count, OpenEntry uses SeekFile. On success the caller owns *out and releases it
// with std::free.
bool Storage::HuffmanDecode(std::uint8_t** out, std::uint32_t bitCount, std::uint32_t* length) {
  *out = nullptr;
  *length = 0;
  if (table_.Empty()) return false;
  const std::size_t byteCount = (static_cast<std::size_t>(bitCount) + 7) / 8;
  std::unique_ptr<std::uint8_t[]> input(new (std::nothrow) std::uint8_t[byteCount ? byteCount : 1]);
  if (!input) return false;
  const std::size_t got = byteCount ? std::fread(input.get(), 1, byteCount, file_) : 0;
  fileAt_ = got == byteCount && fileAt_ >= 0 ? fileAt_ + static_cast<std::int64_t>(got) : -1;
  if (got != byteCount) return false;

  std::uint8_t* buffer = static_cast<std::uint8_t*>(std::malloc(table_.OutputRoom(bitCount)));
  if (!buffer) return false;
  const std::size_t produced = table_.Decode(input.get(), bitCount, buffer);
  // This NUL is not counted in the length, but ReadHeader relies on it to take a name as a C
  // string. OutputRoom must leave a byte for it behind the decoded data.
  buffer[produced] = 0;
  if (std::uint8_t* shrunk = static_cast<std::uint8_t*>(std::realloc(buffer, produced + 1)))
    buffer = shrunk;
  *out = buffer;
  *length = static_cast<std::uint32_t>(produced);
  return true;
}

PackDirectory* Storage::AddDirectory(const std::string& name) {
  if (PackDirectory* found = current_->FindSubdirectory(name)) return found;
  return &current_->AppendSubdirectory(name);
}

// For "a/b/c" this finds or makes a, then b inside it, and appends entry c there. An empty segment
// counts as a directory with an empty name. The path must not be null.
PackEntry* Storage::AddFile(const char* path) {
  current_ = &root_;
  std::string segment;
  for (const char* p = path; *p; ++p) {
    if (IsSeparator(*p)) {
      current_ = AddDirectory(segment);
      segment.clear();
    } else {
      segment += *p;
    }
  }
  PackEntry* entry = &current_->AppendEntry(segment);
  current_ = &root_;
  return entry;
}

// Walks the path as AddFile does, but in ASCII lower case and without creating directories. Null
// also means that no slot was free or that decoding failed. On success the new handle is the
// current one.
PackHandle* Storage::OpenEntry(const char* name) {
  if (!name || !file_) return nullptr;
  if (std::strlen(name) > kMaxFileName) return nullptr;
  std::string lower = name;
  ToLowerAscii(lower);

  current_ = &root_;
  std::string segment;
  for (const char* p = lower.c_str(); *p; ++p) {
    if (IsSeparator(*p)) {
      current_ = current_->FindSubdirectory(segment);
      if (!current_) {
        current_ = &root_;
        return nullptr;
      }
      segment.clear();
    } else {
      segment += *p;
    }
  }
  const PackEntry* entry = current_->FindEntry(segment);
  current_ = &root_;
  if (!entry) return nullptr;

  PackHandle* slot = AllocPackHandle();
  if (!slot) return nullptr;
  slot->inUse = 1;
  slot->position = 0;
  slot->offset = entry->offset;
  slot->size = entry->size;
  slot->compressed = entry->compressed;
  slot->decoded = nullptr;
  // Registered before decoding, so that the failure path below can give the slot back through
  // Close.
  openHandles_.insert(slot);
  currentHandle_ = slot;
  if (entry->compressed) {
    std::uint32_t decodedLength = 0;
    if (!SeekFile(entry->offset) || !HuffmanDecode(&slot->decoded, entry->size, &decodedLength)) {
      // The pack changed under us or cannot be read: no handle.
      Close(slot);
      return nullptr;
    }
    // The entry's size counted bits; from here on the handle's size is the decoded length in
    // bytes, the unit that Read, Seek and View work in.
    slot->size = decodedLength;
  }
  return slot;
}

// The address is only looked up among the open handles, not followed, so a pointer from elsewhere
// just gives false. Read, View, Seek and Tell act on the handle chosen here or by OpenEntry.
bool Storage::Select(const void* handle) {
  if (!handle) return false;
  if (handle == currentHandle_) return true;
  auto it = openHandles_.find(static_cast<PackHandle*>(const_cast<void*>(handle)));
  if (it == openHandles_.end()) return false;
  currentHandle_ = *it;
  return true;
}

// Skips the seek when the stream already stands there. A fileAt_ of -1 means the position is
// unknown, as after ReadHeader, a short read or a failed seek, and forces a real one.
bool Storage::SeekFile(std::int64_t offset) {
  if (offset == fileAt_) return true;
  if (std::fseek(file_, static_cast<long>(offset), SEEK_SET) != 0) {
    fileAt_ = -1;
    return false;
  }
  fileAt_ = offset;
  return true;
}

// Takes whole elements only: with 30 bytes left, a request for 10 elements of 4 becomes 7, so 28
// bytes are read and 2 stay. The 64-bit product keeps a large request from wrapping.
std::int32_t Storage::Read(void* buffer, std::uint32_t elementSize, std::int32_t count) {
  PackHandle* h = currentHandle_;
  if (!h || !buffer || elementSize == 0 || count <= 0) return 0;
  // A position sought past the end leaves nothing to read.
  const std::uint64_t left = h->position < h->size ? h->size - h->position : 0;
  std::uint64_t wanted = static_cast<std::uint64_t>(elementSize) * static_cast<std::uint64_t>(count);
  if (wanted > left) {
    count = static_cast<std::int32_t>(left / elementSize);
    wanted = static_cast<std::uint64_t>(elementSize) * static_cast<std::uint64_t>(count);
  }
  if (count == 0) return 0;
  if (h->compressed) {
    std::memcpy(buffer, h->decoded + h->position, wanted);
    h->position += static_cast<std::uint32_t>(wanted);
    return count;
  }
  // Read where the entry lies, leaving the shared stream where it is: one
  // system call, where a seek and a buffered read take two or three. The
  // handle advances by what the file gave.
  const std::uint64_t at = static_cast<std::uint64_t>(h->offset) + h->position;
  const std::size_t got = PlatformReadAt(file_, at, buffer, static_cast<std::size_t>(wanted));
  h->position += static_cast<std::uint32_t>(got);
  return static_cast<std::int32_t>(got / elementSize);
}

// Gives direct access to the rest of the entry without moving the position. At the end it returns
// null even for a minimum of 0; *bytes is set only when a pointer is returned.
const std::uint8_t* Storage::View(std::size_t minimum, std::size_t* bytes, void** mapBase,
                                  std::size_t* mapLength) {
  PackHandle* h = currentHandle_;
  *mapBase = nullptr;
  *mapLength = 0;
  if (!h || h->position >= h->size || h->size - h->position < minimum) return nullptr;
  const std::size_t left = h->size - h->position;
  // Decoded data is lent from the handle's own buffer: the pointer is good until Close, and
  // mapBase stays null because nothing was mapped.
  if (h->compressed) {
    *bytes = left;
    return h->decoded + h->position;
  }
  // The map reads the pack's pages, not the shared stream, which stays put.
  // A pack file cut short since its header was read gives no map.
  std::size_t mapped = 0;
  const std::uint8_t* data =
      PlatformMapFile(file_, static_cast<std::uint64_t>(h->offset) + h->position, left, left,
                      &mapped, mapBase, mapLength);
  if (data) *bytes = mapped;
  return data;
}

// Sums are made in 64 bits so they cannot wrap: size 100 with SEEK_END and -10 gives 90. A
// position past the end is accepted; Read then returns 0 and View null.
int Storage::Seek(std::int32_t offset, int origin) {
  PackHandle* h = currentHandle_;
  if (!h) return -1;
  std::int64_t target;
  switch (origin) {
    case SEEK_SET: target = offset; break;
    case SEEK_CUR: target = static_cast<std::int64_t>(h->position) + offset; break;
    case SEEK_END: target = static_cast<std::int64_t>(h->size) + offset; break;
    default: return 0;
  }
  // A position before the entry, or one a tell could not report, is refused.
  if (target < 0 || target > std::numeric_limits<std::int32_t>::max()) return -1;
  // The stream follows at the next read (a seek within a file cannot fail).
  h->position = static_cast<std::uint32_t>(target);
  return 0;
}

std::int32_t Storage::Tell() const {
  // Reads may carry the position of an entry over 2 GiB beyond a 32-bit tell.
  if (!currentHandle_ || currentHandle_->position > static_cast<std::uint32_t>(INT32_MAX)) return -1;
  return static_cast<std::int32_t>(currentHandle_->position);
}

// Leaves no handle current, even when a different one was selected, so the next Read or Seek needs
// a Select or OpenEntry first.
int Storage::Close(PackHandle* handle) {
  openHandles_.erase(handle);
  currentHandle_ = nullptr;
  ReleaseSlot(handle);
  return 0;
}

void Storage::ReleaseSlot(PackHandle* handle) {
  std::free(handle->decoded);
  handle->decoded = nullptr;
  handle->size = 0;
  handle->position = 0;
  handle->inUse = 0;
}

Storage* GetStorage() { return g_storage; }

// Takes ownership of the storage. Without the early return, setting the same pointer again would
// delete the storage that stays installed.
void SetStorage(Storage* storage) {
  if (g_storage == storage) return;
  Storage* old = g_storage;
  g_storage = storage;
  delete old;
}

// Only finds a slot; the caller must set inUse before the next call, or the same slot is handed
// out twice.
PackHandle* AllocPackHandle() {
  for (PackHandle& h : g_handles)
    if (!h.inUse) return &h;
  return nullptr;
}

// Tells whether the address lies in the slot table, not whether that slot is open. std::less
// orders unrelated pointers, which the built-in comparison does not promise.
bool IsPackHandleSlot(const void* p) {
  const auto* first = reinterpret_cast<const unsigned char*>(&g_handles[0]);
  const auto* end = reinterpret_cast<const unsigned char*>(&g_handles[kPackHandleCount]);
  const auto* q = static_cast<const unsigned char*>(p);
  return std::less_equal<const unsigned char*>()(first, q) && std::less<const unsigned char*>()(q, end);
}

// Lock and unlock each look up g_storage anew, so the storage must not be replaced between the two
// calls.
void LockStorage() {
  if (g_storage) g_storage->Lock();
}

void UnlockStorage() {
  if (g_storage) g_storage->Unlock();
}

// Looks for a pack behind a marker inside a larger file. The storage installed before is destroyed
// at once, and a failure leaves none installed.
bool OpenAppendedPack(const char* path) {
  SetStorage(new Storage());
  std::FILE* f = path ? std::fopen(path, "rb") : nullptr;
  if (!f) {
    SetStorage(nullptr);
    return false;
  }
  // The marker is kept one step off in the image and put together here, so
  // the program never holds it in one piece and the scan cannot stop inside
  // the program itself.
  static volatile const unsigned char kShifted[8] = {'P' + 1, 'A' + 1, 'C' + 1, 'K' + 1,
                                                     'F' + 1, 'I' + 1, 'L' + 1, 'E' + 1};
  unsigned char marker[8];
  for (int i = 0; i < 8; ++i) marker[i] = static_cast<unsigned char>(kShifted[i] - 1);

  bool found = false;
  int c;
  while ((c = std::getc(f)) != EOF) {
    if (c != marker[0]) continue;
    unsigned char rest[7];
    if (std::fread(rest, 1, 7, f) != 7) break;
    // No stepping back on a mismatch: the scan goes on behind these bytes.
    if (std::memcmp(rest, marker + 1, 7) == 0) {
      found = true;
      break;
    }
  }
  if (!found) {
    std::fclose(f);
    SetStorage(nullptr);
    return false;
  }
  // The pack begins right behind the marker: a marker at byte 5000 gives base 5008.
  const long base = std::ftell(f);
  if (base < 0 || base > static_cast<long>(std::numeric_limits<std::uint32_t>::max())) {
    std::fclose(f);
    SetStorage(nullptr);
    return false;
  }
  std::string error;
  if (!g_storage->ReadHeader(f, static_cast<std::uint32_t>(base), &error)) {
    std::fprintf(stderr, "%s: the pack behind the marker is damaged (%s); reading loose files only\n",
                 path, error.c_str());
    // ReadHeader has taken over f, so deleting the storage closes it; the exits above still had to
    // close it themselves.
    SetStorage(nullptr);
    return false;
  }
  return true;
}

}  // namespace file
