// The store of player profiles: the players' names, the current player with
// its record, and one record that all players share, in the folder
// "Profiles" of the user's documents. The common file "common.dat" also
// keeps the volumes, the full-screen flag, the next profile id and the
// online copy number; each player has "<name>.prf".
//
// A player's name becomes a file name in the folder, so a name that could
// reach outside it or cannot be a file name there is refused wherever it
// comes from; every other name is taken as it is, byte for byte. Names are
// compared exactly: two that differ only in letter case are two players
// with two files. A damaged common file is refused as a whole, never half
// read.
#pragma once

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "framework/ProfileCommon.h"
#include "framework/ProfileUnique.h"
#include "framework/Saver.h"
#include "framework/Singleton.h"

class OnlineScores;
class PanelControl;

// A function that makes a new record of the application's kind; the store
// owns what it makes.
template <class Record>
using ProfileFactory = Record* (*)();

// The id the next new player gets; restored from the common file.
extern std::int32_t g_NextProfileId;
// The copy number the online service gave (0 = none); restored from the
// common file.
extern std::int32_t g_CopyNumber;

class Profile : public Singleton<Profile>, public Saver {
 public:
  // What CreateProfile, SelectProfile and DeleteProfile give.
  enum Result : int {
    PROFILE_MADE = 0,             // CreateProfile: a new player; DeleteProfile: another one went
    PROFILE_EXISTS = 1,           // CreateProfile: the player was there and is selected
    PROFILE_CURRENT_DELETED = 2,  // a neighbour is current now
    PROFILE_NAME_REFUSED = 3,     // the name cannot be a file name
    PROFILE_NOT_FOUND = 4,        // index outside the list, or the file cannot be loaded
    PROFILE_LAST_DELETED = 7,     // no player is left
  };
  static constexpr const char* kCommonFile = "common.dat";
  static constexpr std::int32_t kCommonVersion = 3;
  // The longest name whose file, "<name>.prf", and the ".new" file a save
  // writes beside it both fit a file name.
  static constexpr std::size_t kMaxNameBytes = NAME_MAX - (sizeof ".prf.new" - 1);

  Profile();
  // Deletes both records and the list's slot array.
  ~Profile() override;

  void SetCommonFactory(ProfileFactory<ProfileCommon> factory) { commonFactory_ = factory; }
  void SetUniqueFactory(ProfileFactory<ProfileUnique> factory) { uniqueFactory_ = factory; }
  // Makes the folder; then the common record and its Init (dataFile). False
  // without a common factory, else that Init's result. The fallback folder
  // is used only when the documents path comes back empty.
  bool Init(const char* dataFile, const char* fallbackFolder);
  // The common file, then the current player's file. False when either
  // cannot be read, and when no player is current afterwards.
  bool Load();
  // The common file and the current player's file; false without a current
  // player or when either save fails.
  bool Save();

  // PROFILE_EXISTS (the player of that name is selected; nothing is
  // written), PROFILE_MADE (both files written) or PROFILE_NAME_REFUSED
  // (and the log line "Profile name refused:%s"). A name whose file is
  // there but not in the list (a common file that was refused) takes that
  // file's record rather than writing over it.
  int CreateProfile(const char* name);
  // PROFILE_MADE or PROFILE_NOT_FOUND.
  int SelectProfile(std::int32_t index);
  // PROFILE_NOT_FOUND, PROFILE_MADE (another player went),
  // PROFILE_CURRENT_DELETED or PROFILE_LAST_DELETED.
  int DeleteProfile(std::int32_t index);
  int DeleteCurrent() { return DeleteProfile(current_); }
  int ReloadCurrent() { return SelectProfile(current_); }

  // The files themselves.
  bool LoadCommon();
  bool SaveCommon();
  bool LoadProfile(const char* name);
  bool SaveProfile();

  const char* GetCurrentName() const;             // null when none
  const char* GetName(std::int32_t index) const;  // null outside the list
  // -1 without a current player or record.
  std::int32_t GetCurrentId() const;
  std::int32_t GetCurrentIndex() const { return current_; }
  std::int32_t GetProfileCount() const { return static_cast<std::int32_t>(names_.size()); }
  // The second header word of that player's file, read without loading it;
  // 0 when the file cannot be read.
  std::uint32_t ReadProfileHeader(std::int32_t index);
  // Null without a current player.
  ProfileUnique* GetCurrentProfile() const { return current_ >= 0 ? record_ : nullptr; }
  ProfileCommon* GetCommonProfile() const { return common_; }
  const std::string& GetFolder() const { return folder_; }
  struct Pair {
    std::int32_t key;
    std::string text;
  };
  // Kept from the common file and written back unchanged.
  const std::vector<Pair>& GetPairs() const { return pairs_; }

  // For the online client.
  bool FillScores(OnlineScores* request);
  const char* GetModeName(int mode);
  // Stored and saved once: only a value of 1 or more while none is stored.
  void SetCopyNumber(std::int32_t value);
  std::int32_t GetCopyNumber() const { return g_CopyNumber; }

  // The optional player list: slot controls show one page of players.
  void SetListSlots(PanelControl* next, PanelControl* previous, std::int32_t slotCount);
  void SetListSlot(std::int32_t i, PanelControl* control);
  void SetListColours(std::uint32_t current, std::uint32_t other);
  void RefreshList(bool toCurrentPage);
  void NextPage() { SetPage(page_ + 1); }
  void PrevPage() { SetPage(page_ - 1); }
  // Taken only when 0 <= page < page count.
  void SetPage(std::int32_t page);
  std::int32_t GetPage() const { return page_; }
  std::int32_t GetPageCount() const { return pageCount_; }
  // The player the slot control shows becomes current, without loading.
  void SelectFromControl(PanelControl* control);

  // A name that stays a file inside the folder: at least one byte and at
  // most kMaxNameBytes, none of them '/', '\\' or a control byte (NUL
  // among them), and neither "." nor "..".
  static bool IsSafeName(const std::string& name);

 private:
  enum class FileRead { MISSING, LOADED, DAMAGED };
  std::string PlayerPath(const std::string& name) const;
  std::int32_t FindName(const char* name) const;
  // A new record from the factory, initialised; null without a factory.
  ProfileUnique* MakeRecord();
  // Reads the player's file into the record: the header words, then the
  // record's data.
  FileRead ReadPlayerFile(const std::string& name, ProfileUnique* record);

  ProfileFactory<ProfileCommon> commonFactory_ = nullptr;
  ProfileFactory<ProfileUnique> uniqueFactory_ = nullptr;
  ProfileUnique* record_ = nullptr;  // owned
  ProfileCommon* common_ = nullptr;  // owned
  std::vector<std::string> names_;
  std::int32_t current_ = -1;
  std::int32_t page_ = 0;
  std::int32_t pageCount_ = 0;
  std::string folder_;
  std::vector<Pair> pairs_;
  std::int32_t slotCount_ = 0;
  PanelControl* nextButton_ = nullptr;
  PanelControl* previousButton_ = nullptr;
  PanelControl** slots_ = nullptr;  // owned array, slotCount_ entries
  // The player index each slot shows; -1 for an empty slot.
  std::vector<std::int32_t> slotPlayers_;
  std::uint32_t currentColour_ = 0xFFC00000u;
  std::uint32_t otherColour_ = 0xFF000000u;
};
