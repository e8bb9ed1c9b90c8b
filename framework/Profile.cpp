#include "framework/Profile.h"

#include <cstdio>
#include <cstring>

#include "audio/MusicManager.h"
#include "audio/SoundManager.h"
#include "framework/Application.h"
#include "framework/Documents.h"
#include "framework/Log.h"
#include "gui/PanelControl.h"
#include "platform/FileSystem.h"
#include "platform/Win32.h"
#include "render/device/Gfx.h"

std::int32_t g_NextProfileId = 1;
std::int32_t g_CopyNumber = 0;

namespace {

constexpr const char* kPlayerSuffix = ".prf";

// The smallest number of bytes one entry of a list in the common file
// takes: a pair is a key and a string length, a name a string length. A
// count that needs more than the bytes left cannot be true.
constexpr std::int64_t kMinPairBytes = 8;
constexpr std::int64_t kMinNameBytes = 4;

// The common file up to the record's own data, read apart from the store so
// that a file that does not add up changes nothing.
struct CommonHead {
  std::vector<Profile::Pair> pairs;
  float soundVolume = 0;
  float musicVolume = 0;
  std::int32_t fullScreen = 0;
  std::int32_t nextId = 0;
  std::int32_t copyNumber = 0;
  std::int32_t current = -1;
  std::vector<std::string> names;
};

// Null when the head reads whole, else why it was refused.
const char* ReadCommonHead(Saver& in, CommonHead& head) {
  std::uint32_t pairCount = 0;
  if (!in.ReadUInt(&pairCount)) return "cut short";
  // The product is taken in 64 bits so that it cannot wrap: a count of 0x20000000 times 8 would be
  // 0 in 32 bits and pass. The test comes before the resize, which would otherwise allocate for a
  // damaged count.
  if (static_cast<std::int64_t>(pairCount) * kMinPairBytes > in.BytesLeft())
    return "more pairs than the file can hold";
  head.pairs.resize(pairCount);
  for (Profile::Pair& pair : head.pairs)
    if (!in.ReadInt(&pair.key) || !in.ReadString(pair.text)) return "cut short";
  // These six reads go untested because a read past the end leaves the file short and the ones
  // after it fail too; the IsShort test below catches them together.
  in.ReadFloat(&head.soundVolume);
  in.ReadFloat(&head.musicVolume);
  in.ReadInt(&head.fullScreen);
  in.ReadInt(&head.nextId);
  in.ReadInt(&head.copyNumber);
  in.ReadInt(&head.current);
  std::int32_t nameCount = 0;
  if (!in.ReadInt(&nameCount) || in.IsShort()) return "cut short";
  // A negative count must go before the cast to size_t, which would make it huge. With 10 bytes
  // left, 2 names may pass but 3 would need 12.
  if (nameCount < 0 || static_cast<std::int64_t>(nameCount) * kMinNameBytes > in.BytesLeft())
    return "more names than the file can hold";
  head.names.resize(static_cast<std::size_t>(nameCount));
  for (std::string& name : head.names)
    if (!in.ReadString(name)) return "cut short";
  // -1 is accepted and means that no player is current; with 3 names the range is -1 to 2.
  if (head.current < -1 || head.current >= nameCount) return "current player outside the list";
  return nullptr;
}

// A refused name as its log line shows it: a control byte in it, a line
// end or a NUL among them, would break or cut the line, and shows as '?'.
std::string Printable(const std::string& name) {
  std::string out = name;
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) == 0x7F) c = '?';
  return out;
}

const char* AppTitle() {
  Application* app = GetApp();
  if (app && app->GetTitle()) return app->GetTitle();
  return g_AppTitle;
}

}  // namespace

Profile::Profile() = default;

Profile::~Profile() {
  delete record_;
  delete common_;
  delete[] slots_;
}

bool Profile::IsSafeName(const std::string& name) {
  if (name.empty() || name.size() > kMaxNameBytes || name == "." || name == "..") return false;
  for (const char c : name) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if (c == '/' || c == '\\' || byte < 0x20 || byte == 0x7F) return false;
  }
  return true;
}

std::string Profile::PlayerPath(const std::string& name) const {
  return folder_ + "/" + name + kPlayerSuffix;
}

std::int32_t Profile::FindName(const char* name) const {
  if (!name) return -1;
  for (std::size_t i = 0; i < names_.size(); ++i)
    if (names_[i] == name) return static_cast<std::int32_t>(i);
  return -1;
}

// The caller owns the result and has to delete the old record_ before putting a new one in its
// place.
ProfileUnique* Profile::MakeRecord() {
  if (!uniqueFactory_) return nullptr;
  ProfileUnique* record = uniqueFactory_();
  if (record) record->Init(common_);
  return record;
}

// --- set-up ---

bool Profile::Init(const char* dataFile, const char* fallbackFolder) {
  const std::string documents = GetDocumentsPath(AppTitle());
  if (documents.empty())
    folder_ = fallbackFolder ? fallbackFolder : "";
  else
    folder_ = documents + "/Profiles";
  // The result is not looked at, since the call also fails when the folder is already there. Only
  // the last folder of the path is made, so its parent must exist.
  CreateDirectoryA(folder_.c_str(), nullptr);
  // Init may run again: the old record goes first, and the null keeps common_ from pointing at it
  // when there is no factory.
  delete common_;
  common_ = nullptr;
  if (!commonFactory_) return false;
  common_ = commonFactory_();
  return common_ && common_->Init(dataFile);
}

bool Profile::Load() {
  if (!LoadCommon()) return false;
  // A list whose every player lost its file leaves nobody to play as.
  if (current_ < 0) return false;
  return LoadProfile(names_[current_].c_str());
}

bool Profile::Save() {
  if (current_ < 0) return false;
  // Both results are taken before they are joined, so a failed common file does not keep the
  // player's file from being written.
  const bool common = SaveCommon();
  const bool player = SaveProfile();
  return common && player;
}

// --- the common file ---

bool Profile::LoadCommon() {
  if (!common_) return false;
  const std::string path = folder_ + "/" + kCommonFile;
  if (!OpenRead(path)) return false;
  std::int32_t version = 0;
  if (!ReadInt(&version)) {
    Close();
    Out_log("Profile file refused:%s: cut short", path.c_str());
    return false;
  }
  if (version != kCommonVersion) {
    Close();
    return false;
  }
  CommonHead head;
  if (const char* why = ReadCommonHead(*this, head)) {
    Close();
    Out_log("Profile file refused:%s: %s", path.c_str(), why);
    return false;
  }

  pairs_ = std::move(head.pairs);
  SoundManager::Instance()->SetMasterVolume(head.soundVolume);
  MusicManager::Instance()->SetVolume(head.musicVolume);
  if (Gfx::Exists()) Gfx::Instance()->SetFullscreen(head.fullScreen != 0);
  if (Application* app = GetApp()) app->SetWindowed(head.fullScreen == 0);
  g_NextProfileId = head.nextId;
  g_CopyNumber = head.copyNumber;
  current_ = head.current;
  names_ = std::move(head.names);
  const bool result = common_->Load(this);
  Close();

  bool dropped = false;
  for (std::size_t i = 0; i < names_.size();) {
    Saver probe;
    const bool safe = IsSafeName(names_[i]);
    // Whatever such a name points at, inside the folder or outside it, is
    // neither read nor touched.
    if (!safe) Out_log("Profile name refused:%s", Printable(names_[i]).c_str());
    if (safe && probe.OpenRead(PlayerPath(names_[i]))) {
      ++i;
      continue;
    }
    names_.erase(names_.begin() + static_cast<std::ptrdiff_t>(i));
    dropped = true;
  }
  if (dropped) {
    current_ = names_.empty() ? -1 : 0;
    SaveCommon();
  }
  return result;
}

bool Profile::SaveCommon() {
  if (!common_) return false;
  if (!OpenWrite(folder_ + "/" + kCommonFile)) return false;
  // The order here must match ReadCommonHead, with the shared record's data last. A change of
  // layout needs a new kCommonVersion, or existing files would be misread. The single results are
  // ignored because Close reports a failed write.
  WriteInt(kCommonVersion);
  WriteUInt(static_cast<std::uint32_t>(pairs_.size()));
  for (const Pair& pair : pairs_) {
    WriteInt(pair.key);
    WriteString(pair.text);
  }
  WriteFloat(SoundManager::Instance()->GetMasterVolume());
  WriteFloat(MusicManager::Instance()->GetVolume());
  bool windowed = true;
  if (Gfx::Exists())
    windowed = Gfx::Instance()->IsWindowed();
  else if (Application* app = GetApp())
    windowed = app->IsWindowed();
  WriteInt(windowed ? 0 : 1);
  WriteInt(g_NextProfileId);
  WriteInt(g_CopyNumber);
  WriteInt(current_);
  WriteInt(static_cast<std::int32_t>(names_.size()));
  for (const std::string& name : names_) WriteString(name);
  // When the record refuses, Abandon drops the new file and the previous common.dat remains.
  if (!common_->Save(this)) {
    Abandon();
    return false;
  }
  return Close();
}

// --- the players' files ---

Profile::FileRead Profile::ReadPlayerFile(const std::string& name, ProfileUnique* record) {
  const std::string path = PlayerPath(name);
  if (!record->OpenRead(path)) return FileRead::MISSING;
  std::int32_t id = 0;
  std::uint32_t word = 0;
  const bool head = record->ReadInt(&id) && record->ReadUInt(&word);
  // The header is stored before the Load so that it outlives damaged data behind it; LoadProfile
  // carries it over to a new record.
  if (head) {
    record->SetProfileId(static_cast<std::uint32_t>(id));
    record->SetHeaderWord(word);
  }
  // The record is passed to its own Load because it is also the open file. IsShort is asked as
  // well, since a Load may give true after running past the end and taking zeros.
  const bool loaded = head && record->Load(record) && !record->IsShort();
  const bool cut = record->IsShort();
  record->Close();
  if (loaded) return FileRead::LOADED;
  Out_log("Profile file refused:%s: %s", path.c_str(), cut ? "cut short" : "its record refused it");
  return FileRead::DAMAGED;
}

bool Profile::LoadProfile(const char* name) {
  // The name must match in letter case too. current_ is left alone, so the caller sets it to the
  // same player.
  if (FindName(name) < 0) return false;
  delete record_;
  record_ = MakeRecord();
  if (!record_) return false;
  switch (ReadPlayerFile(name, record_)) {
    case FileRead::LOADED: return true;
    case FileRead::MISSING: return false;
    case FileRead::DAMAGED: break;
  }
  // Whatever the record took from the damaged part goes; the header stays.
  ProfileUnique* fresh = MakeRecord();
  if (!fresh) return false;
  fresh->SetProfileId(record_->GetProfileId());
  fresh->SetHeaderWord(record_->GetHeaderWord());
  delete record_;
  record_ = fresh;
  return false;
}

bool Profile::SaveProfile() {
  if (current_ < 0 || !record_) return false;
  if (!record_->OpenWrite(PlayerPath(names_[current_]))) return false;
  record_->WriteInt(static_cast<std::int32_t>(record_->GetProfileId()));
  record_->WriteUInt(record_->GetHeaderWord());
  if (!record_->Save(record_)) {
    record_->Abandon();
    return false;
  }
  return record_->Close();
}

// A separate Saver does the reading, so record_ is not disturbed. The id is read only to get past
// it, and a stored word of 0 looks the same as a failed read.
std::uint32_t Profile::ReadProfileHeader(std::int32_t index) {
  const char* name = GetName(index);
  if (!name || !IsSafeName(name)) return 0;
  Saver file;
  if (!file.OpenRead(PlayerPath(name))) return 0;
  std::int32_t id = 0;
  std::uint32_t word = 0;
  if (!file.ReadInt(&id) || !file.ReadUInt(&word)) return 0;
  return word;
}

// --- players ---

int Profile::CreateProfile(const char* name) {
  if (!name || !IsSafeName(name)) {
    Out_log("Profile name refused:%s", name ? Printable(name).c_str() : "");
    return PROFILE_NAME_REFUSED;
  }
  const std::int32_t existing = FindName(name);
  if (existing >= 0) {
    SelectProfile(existing);
    return PROFILE_EXISTS;
  }
  names_.push_back(name);
  current_ = static_cast<std::int32_t>(names_.size()) - 1;
  delete record_;
  record_ = MakeRecord();
  if (record_ && ReadPlayerFile(name, record_) == FileRead::LOADED) {
    // A file the list did not know (its common file was refused): the
    // player's progress is kept, and later players get ids above its own.
    const std::int64_t id = static_cast<std::int32_t>(record_->GetProfileId());
    if (id >= g_NextProfileId && id < INT32_MAX)
      g_NextProfileId = static_cast<std::int32_t>(id + 1);
    SaveCommon();
    return PROFILE_MADE;
  }
  delete record_;
  record_ = MakeRecord();
  if (record_) {
    record_->SetProfileId(static_cast<std::uint32_t>(g_NextProfileId));
    record_->SetHeaderWord(0);
  }
  if (g_NextProfileId < INT32_MAX) ++g_NextProfileId;
  SaveProfile();
  SaveCommon();
  return PROFILE_MADE;
}

int Profile::SelectProfile(std::int32_t index) {
  if (index < 0 || index >= GetProfileCount()) return PROFILE_NOT_FOUND;
  // Set before the load: a player whose file cannot be read is current all the same, although the
  // result is PROFILE_NOT_FOUND.
  current_ = index;
  return LoadProfile(names_[index].c_str()) ? PROFILE_MADE : PROFILE_NOT_FOUND;
}

int Profile::DeleteProfile(std::int32_t index) {
  if (index < 0 || index >= GetProfileCount()) return PROFILE_NOT_FOUND;
  PlatformDeleteExactFile(PlayerPath(names_[index]).c_str());
  names_.erase(names_.begin() + index);
  if (index != current_) {
    // The same player stays current, one place further up when an earlier
    // one went.
    if (index < current_) --current_;
    return PROFILE_MADE;
  }
  if (names_.empty()) {
    current_ = -1;
    delete record_;
    record_ = nullptr;
    return PROFILE_LAST_DELETED;
  }
  if (current_ >= GetProfileCount()) current_ = GetProfileCount() - 1;
  LoadProfile(names_[current_].c_str());
  return PROFILE_CURRENT_DELETED;
}

const char* Profile::GetCurrentName() const { return GetName(current_); }

const char* Profile::GetName(std::int32_t index) const {
  if (index < 0 || index >= GetProfileCount()) return nullptr;
  return names_[index].c_str();
}

std::int32_t Profile::GetCurrentId() const {
  if (current_ < 0 || !record_) return -1;
  return static_cast<std::int32_t>(record_->GetProfileId());
}

// --- the online client ---

bool Profile::FillScores(OnlineScores* request) {
  return common_ ? common_->FillScores(request) : false;
}

const char* Profile::GetModeName(int mode) { return common_ ? common_->GetModeName(mode) : "Mode"; }

void Profile::SetCopyNumber(std::int32_t value) {
  if (value < 1 || g_CopyNumber != 0) return;
  g_CopyNumber = value;
  // Without a current player Save writes nothing, and the number waits in g_CopyNumber for a later
  // SaveCommon.
  Save();
}

// --- the player list ---

void Profile::SetListSlots(PanelControl* next, PanelControl* previous, std::int32_t slotCount) {
  // The new array starts with null entries, so SetListSlot has to follow for each control. page_
  // is kept.
  delete[] slots_;
  slots_ = nullptr;
  nextButton_ = next;
  previousButton_ = previous;
  slotCount_ = slotCount > 0 ? slotCount : 0;
  if (slotCount_) slots_ = new PanelControl*[slotCount_]();
  slotPlayers_.assign(static_cast<std::size_t>(slotCount_), -1);
}

void Profile::SetListSlot(std::int32_t i, PanelControl* control) {
  if (i >= 0 && i < slotCount_) slots_[i] = control;
}

void Profile::SetListColours(std::uint32_t current, std::uint32_t other) {
  currentColour_ = current;
  otherColour_ = other;
}

void Profile::RefreshList(bool toCurrentPage) {
  if (slotCount_ < 1) return;
  if (toCurrentPage) page_ = current_ / slotCount_;
  // Rounds up: with 5 slots, 11 players give 10 / 5 + 1 = 3 pages and 10 players give 9 / 5 + 1 =
  // 2.
  pageCount_ = (GetProfileCount() - 1) / slotCount_ + 1;
  for (std::int32_t i = 0; i < slotCount_; ++i) {
    const std::int32_t n = page_ * slotCount_ + i;
    // Stored even when n lies past the last player; SelectFromControl tests it against the list as
    // it is by then.
    slotPlayers_[i] = n;
    PanelControl* slot = slots_[i];
    if (!slot) continue;
    if (n >= 0 && n < GetProfileCount()) {
      slot->SetEnabled(true);
      char text[512];
      std::snprintf(text, sizeof text, "%i %s", n + 1, names_[n].c_str());
      slot->SetText(text);
      slot->GetTextSprite()->SetColor(n == current_ ? currentColour_ : otherColour_);
    } else {
      slot->SetEnabled(false);
      slot->SetText("");
    }
  }
  if (previousButton_) previousButton_->SetEnabled(page_ != 0);
  if (nextButton_) nextButton_->SetEnabled(page_ != pageCount_ - 1);
}

void Profile::SetPage(std::int32_t page) {
  // pageCount_ is 0 until the first RefreshList, so no page is taken before it. The controls show
  // the new page only after another RefreshList.
  if (page >= 0 && page < pageCount_) page_ = page;
}

void Profile::SelectFromControl(PanelControl* control) {
  for (std::int32_t i = 0; i < slotCount_; ++i) {
    // The test for null matters because slots not yet filled are null too and would match.
    if (slots_[i] != control || !control) continue;
    const std::int32_t n = slotPlayers_[i];
    // record_ still holds the former player's data, so ReloadCurrent has to come before the next
    // save.
    if (n >= 0 && n < GetProfileCount()) current_ = n;
    return;
  }
}
