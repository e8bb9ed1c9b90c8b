// The high-score client's work: five score tables, the places of the
// current player, and the requests posted to the server on worker threads.
// A request posts the local scores (table 0) as scrambled XML and reads the
// reply into the table of its period (1 All, 2 Month, 3 Week, 4 Day).
//
// Threads: one request runs at a time, each on a worker thread of its own; a
// four-period exchange is Day, Week, Month, All, each worker starting the
// next. Workers never log and never call the application: what they need of
// the profile store is taken on the main thread when the request starts,
// and what they bring back for it (the copy number) waits for Update. The
// online lock guards everything below it in the class; no call into the
// platform or the profile store is made while it is held.
#pragma once

#include <atomic>
#include <cstdint>
#include <list>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class OnlineScores;

struct PlayerEntry {
  std::string name;
  std::int32_t score = 0;
  std::int32_t id = 0;
};

// By period (1 to 4; 0 is never used): the current player's id and place,
// counted from 1, as the server gave them. Every entry -1 when made.
struct PlaceRecord {
  std::int32_t id[5] = {-1, -1, -1, -1, -1};
  std::int32_t place[5] = {-1, -1, -1, -1, -1};
};

// Mode name to that mode's entries, in name order.
using ScoreTable = std::map<std::string, std::vector<PlayerEntry>>;

class OnlineWininet {
 public:
  static constexpr std::uint32_t kTableCount = 5;
  enum Period : std::int32_t { PERIOD_ALL = 1, PERIOD_MONTH = 2, PERIOD_WEEK = 3, PERIOD_DAY = 4 };
  // Request kind 5: the four periods in turn, then signal 18.
  static constexpr std::int32_t kRequestEveryPeriod = 5;
  // Request word: the period in bits 0-3, this bit during an exchange.
  static constexpr std::int32_t kPeriodMask = 15;
  static constexpr std::int32_t kExchangeBit = 16;
  // The first value of the running key that request and reply are
  // scrambled with; the server starts from the same one.
  static constexpr std::uint8_t kScrambleKeyStart = 0xA7;
  static constexpr const char* kUserAgent =
      "Mozilla/4.0 (compatible; MSIE 6.0b; Windows NT 5.0; .NET CLR 1.0.2914)";
  static constexpr const char* kContentType = "Content-Type: application/x-www-form-urlencoded";
  // The reply is read in pieces of at most this many bytes.
  static constexpr unsigned kReadPiece = 1023;

  // The texts are copied; null is taken as empty. owner receives the
  // profile store's scores when a request starts; it may be null.
  OnlineWininet(OnlineScores* owner, const char* host, const char* path, const char* birthmark);
  // Stops a running request (its transfer gives up at once) and waits for
  // its worker to end.
  virtual ~OnlineWininet();
  OnlineWininet(const OnlineWininet&) = delete;
  OnlineWininet& operator=(const OnlineWininet&) = delete;

  // Both the host and the object path were given. A client that cannot work
  // still takes requests; each fails before sending and sets the error.
  bool CanWork() const { return !host_.empty() && !path_.empty(); }
  void SetBirthmark(const char* text);
  // A four-period exchange has ended and Update has not signalled it yet.
  bool IsFinished();
  // A request or exchange is under way; Request refuses another meanwhile.
  bool IsBusy();

  // Appends {player, score, id} under the mode; table 5 or above: nothing.
  void AddScore(std::uint32_t table, const char* mode, const char* player, std::int32_t score,
                std::int32_t id);
  // Kind 1 to 4 asks for that period, 5 for all four (Day first). Table 0
  // is emptied and filled by the profile store's FillScores first. False,
  // with the log line "Online request refused:%i" and nothing changed, for
  // another kind, and while an earlier request still runs (its period's
  // reply would otherwise be read for the new one).
  bool Request(std::int32_t kind);
  // 0 when the table or mode does not exist.
  std::int32_t GetCount(std::uint32_t table, const char* mode);
  // False and every output 0 when the table, mode or index does not exist.
  // The name points into the table: it stays valid until the table is
  // emptied, which the next reply for that period does, so read the tables
  // between requests (after signal 18).
  bool GetEntry(std::uint32_t table, const char* mode, std::int32_t index, const char** name,
                std::int32_t* score, std::int32_t* id);
  // The current player's place in the period (1 to 4), counted from 0; -1
  // for another period or a mode without a place record, -2 for a mode
  // whose record never got this period. A reply's place of the lowest int
  // is given as it is.
  std::int32_t GetPlace(std::int32_t period, const char* mode);
  // Set by a failed request, never cleared.
  bool HasError();
  // Main thread, every frame: the copy number a reply brought goes to the
  // profile store (which keeps only the first one ever), then a finished
  // exchange emits signal 18 with 1. Nothing of the client is touched after
  // the signal, so a listener may delete it.
  void Update();

  // The reply as the server sends it: hexadecimal pairs, scrambled. An
  // empty reply changes nothing; any other empties the period's table and
  // reads the text into it.
  void ParseReply(const std::string& reply, std::int32_t period);
  // The unscrambled reply: a "HighestScores" root whose "application" is
  // the title taken when the request started, its "copy_number", and per
  // "Mode" (elements without a name are skipped) its "CurrentPlayer" and
  // "Player" elements. A text that is not such a document, or nested more
  // deeply than XMLDocumentLoad::kMaxNesting, leaves the table empty.
  // Periods outside 1 to 4: nothing.
  void ReadReplyText(const std::string& text, std::int32_t period);

  // The request's text scrambled into hexadecimal pairs, and back.
  static std::string Scramble(const std::string& text);
  static std::string Unscramble(const std::string& hex);

 private:
  // What a request says of who sends it, taken on the main thread.
  struct Sender {
    std::string title;
    std::string name;  // empty without a current player
    std::int32_t id = -1;
    std::int32_t copyNumber = 0;
  };

  // The rest run with the lock held.
  void StartWord(std::int32_t word);
  std::string BuildRequestText() const;
  void EndExchange();

  // Outside the lock.
  void Work();
  void FailBeforeSending();
  void ContinueExchange();
  void JoinWorkers();

  OnlineScores* owner_;
  const std::string host_;
  const std::string path_;
  // Read by the transport; set once, by the destructor.
  std::atomic<bool> abort_{false};

  mutable std::mutex lock_;
  std::string birthmark_;
  // Every worker started and not yet joined; the last one may still run.
  std::list<std::thread> workers_;
  bool busy_ = false;
  std::uint8_t error_ = 0;
  std::uint8_t finished_ = 0;
  // Set while a reply is read into a table; nothing reads it.
  std::uint8_t filling_ = 0;
  const char* periodName_ = "All";
  ScoreTable tables_[kTableCount];
  std::map<std::string, PlaceRecord> places_;
  std::int32_t requestWord_ = -1;
  std::int32_t betaMark_ = 0;
  Sender sender_;
  // The first copy number a reply gave, and whether Update has handed it to
  // the profile store. Until the store has one, requests carry this one.
  std::int32_t replyCopyNumber_ = 0;
  bool copyNumberHanded_ = false;
};
