/*
 * Posts the local scores to a server and reads each reply into the table of its period. Request
 * gathers the data on the main thread and StartWord launches a worker; Work then builds, scrambles
 * and posts the XML and passes the reply to ParseReply. ContinueExchange starts the next period's
 * worker or ends the exchange, and Update brings the results back to the main thread. The two
 * sides share the members behind lock_, which one thread cannot take twice, so a method that locks
 * must not be called with the lock held.
 */
#include "online/OnlineWininet.h"

#include <tinyxml.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "framework/Application.h"
#include "framework/Log.h"
#include "framework/Profile.h"
#include "framework/SignalManager.h"
#include "framework/XMLDocumentLoad.h"
#include "online/OnlineScores.h"
#include "platform/Win32.h"
#include "platform/WinInet.h"

namespace {

using Lock = std::lock_guard<std::mutex>;

// More than the longest UTF-8 sequence.
constexpr std::size_t kParserPadding = 8;

// Returns literals, so the pointer StartWord keeps in periodName_ stays valid without a copy.
const char* PeriodName(std::int32_t period) {
  switch (period) {
    case OnlineWininet::PERIOD_MONTH: return "Month";
    case OnlineWininet::PERIOD_WEEK: return "Week";
    case OnlineWininet::PERIOD_DAY: return "Day";
    default: return "All";
  }
}

// ReadReplyText compares this title with the one in the reply, so it decides which replies are
// accepted as well as what is sent.
const char* AppTitle() {
  Application* app = GetApp();
  if (app && app->GetTitle()) return app->GetTitle();
  return g_AppTitle;
}

// Values go between double quotes: a name such as `x" sender_id="5` must
// stay one value, not become attributes of its own.
void AppendEscaped(std::string& out, const std::string& value) {
  // One pass over the source text, so the ampersand that an escape adds is not escaped again.
  for (char c : value) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
}

void AppendNumber(std::string& out, std::int32_t value) {
  // The longest value, -2147483648, takes 11 characters and the terminator.
  char digits[16];
  std::snprintf(digits, sizeof digits, "%i", value);
  out += digits;
}

// The opening text brings the name and the first quote, the closing text the last quote and what
// follows it. Both go in unescaped, so they must be literal markup; outside data belongs in value.
void AppendAttribute(std::string& out, const char* opening, const std::string& value,
                     const char* closing) {
  out += opening;
  AppendEscaped(out, value);
  out += closing;
}

void AppendAttribute(std::string& out, const char* opening, std::int32_t value,
                     const char* closing) {
  out += opening;
  AppendNumber(out, value);
  out += closing;
}

// False for an attribute that is missing or not a number; *value then keeps what the caller put
// there.
bool IntAttribute(const TiXmlElement* element, const char* name, std::int32_t* value) {
  int read = 0;
  if (element->QueryIntAttribute(name, &read) != TIXML_SUCCESS) return false;
  *value = read;
  return true;
}

}  // namespace

OnlineWininet::OnlineWininet(OnlineScores* owner, const char* host, const char* path,
                             const char* birthmark)
    : owner_(owner), host_(host ? host : ""), path_(path ? path : ""),
      birthmark_(birthmark ? birthmark : "") {
  // Made on the main thread before any worker, as the transport needs.
  InternetStartUp();
  // Set here too, so that a reply text read before the first Request has a title to match.
  sender_.title = AppTitle();
  OutputDebugStringA("OnlineScore create\n");
}

OnlineWininet::~OnlineWininet() {
  // Must come before the join: ContinueExchange tests the flag under the lock and then starts no
  // further period. Joining first would wait for the rest of a four-period exchange.
  abort_ = true;
  JoinWorkers();
  OutputDebugStringA("OnlineScore destroyed\n");
}

void OnlineWininet::SetBirthmark(const char* text) {
  // A worker reads the text when it builds its request, so a change made during an exchange shows
  // from the next period's request on.
  Lock hold(lock_);
  birthmark_ = text ? text : "";
}

bool OnlineWininet::IsFinished() {
  Lock hold(lock_);
  return finished_ != 0;
}

bool OnlineWininet::IsBusy() {
  Lock hold(lock_);
  return busy_;
}

// --- the tables ---

void OnlineWininet::AddScore(std::uint32_t table, const char* mode, const char* player,
                             std::int32_t score, std::int32_t id) {
  if (table >= kTableCount) return;
  Lock hold(lock_);
  // A mode comes into being with its first entry. Equal entries are all kept, in the order added;
  // a null mode is filed under the empty name.
  tables_[table][mode ? mode : ""].push_back(PlayerEntry{player ? player : "", score, id});
}

std::int32_t OnlineWininet::GetCount(std::uint32_t table, const char* mode) {
  if (table >= kTableCount || !mode) return 0;
  Lock hold(lock_);
  const auto found = tables_[table].find(mode);
  return found == tables_[table].end() ? 0 : static_cast<std::int32_t>(found->second.size());
}

bool OnlineWininet::GetEntry(std::uint32_t table, const char* mode, std::int32_t index,
                             const char** name, std::int32_t* score, std::int32_t* id) {
  if (name) *name = nullptr;
  if (score) *score = 0;
  if (id) *id = 0;
  if (table >= kTableCount || !mode || index < 0) return false;
  Lock hold(lock_);
  const auto found = tables_[table].find(mode);
  // The index was found not negative above, so the cast keeps its value; with three entries, 0 to
  // 2 pass.
  if (found == tables_[table].end() || static_cast<std::size_t>(index) >= found->second.size())
    return false;
  const PlayerEntry& entry = found->second[static_cast<std::size_t>(index)];
  if (name) *name = entry.name.c_str();
  if (score) *score = entry.score;
  if (id) *id = entry.id;
  return true;
}

std::int32_t OnlineWininet::GetPlace(std::int32_t period, const char* mode) {
  if (period < PERIOD_ALL || period > PERIOD_DAY || !mode) return -1;
  Lock hold(lock_);
  // Looked up with find because operator[] would create a record, and the answer for an unknown
  // mode would change from -1 to -2.
  const auto found = places_.find(mode);
  if (found == places_.end()) return -1;
  // A reply's place may be the lowest int, which has nothing below it.
  const std::int32_t place = found->second.place[period];
  return place == INT32_MIN ? INT32_MIN : place - 1;
}

bool OnlineWininet::HasError() {
  Lock hold(lock_);
  return error_ != 0;
}

void OnlineWininet::Update() {
  bool finished = false;
  std::int32_t copyNumber = 0;
  {
    // The flags are taken and cleared in a short hold. The lock must be free again before the
    // signal goes out, since a listener may call Request or GetEntry, which lock it themselves.
    Lock hold(lock_);
    finished = finished_ != 0;
    finished_ = 0;
    if (replyCopyNumber_ && !copyNumberHanded_) {
      copyNumber = replyCopyNumber_;
      copyNumberHanded_ = true;
    }
  }
  // The store saves the profile, which only the main thread may do.
  if (copyNumber) Profile::Instance()->SetCopyNumber(copyNumber);
  // Sent after the copy number is handed over, so a listener runs when the store has already been
  // given it.
  if (finished)
    if (Signal* signal = GetSignal(SIGNAL_ONLINE_FINISHED)) (*signal)(1);
}

// --- the request ---

bool OnlineWininet::Request(std::int32_t kind) {
  if (kind < PERIOD_ALL || kind > kRequestEveryPeriod) {
    Out_log("Online request refused:%i", kind);
    return false;
  }
  if (IsBusy()) {
    Out_log("Online request refused:%i while another runs", kind);
    return false;
  }
  // Nothing runs now, so every worker has ended or is about to.
  JoinWorkers();
  {
    // Released again before FillScores, because the scores come back through AddScore, which takes
    // the lock.
    Lock hold(lock_);
    tables_[0].clear();
  }
  Profile* profile = Profile::Instance();
  if (owner_) profile->FillScores(owner_);
  // Filled without the lock, as the profile store is called here, then copied into sender_ in one
  // step under it.
  Sender sender;
  sender.title = AppTitle();
  if (const char* name = profile->GetCurrentName()) sender.name = name;
  sender.id = profile->GetCurrentId();
  sender.copyNumber = profile->GetCopyNumber();

  Lock hold(lock_);
  sender_ = sender;
  // Kind 5 becomes word 20, the exchange bit 16 plus Day 4; kinds 1 to 4 are their own word,
  // without the bit.
  StartWord(kind == kRequestEveryPeriod ? kExchangeBit + PERIOD_DAY : kind);
  return true;
}

// The caller holds the lock, so the new worker cannot build its request or end the exchange until
// the caller lets go, by which time its thread is in workers_.
void OnlineWininet::StartWord(std::int32_t word) {
  requestWord_ = word;
  periodName_ = PeriodName(word & kPeriodMask);
  busy_ = true;
  try {
    workers_.emplace_back(&OnlineWininet::Work, this);
  } catch (const std::system_error&) {
    // No thread could be made. The request counts as failed and no longer busy; HasError tells of
    // it, not the result of Request.
    error_ = 1;
    busy_ = false;
  }
}

std::string OnlineWininet::BuildRequestText() const {
  std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  const ScoreTable& scores = tables_[0];
  // Zero means no number. sender_ is taken once per exchange, so a number brought by the Day reply
  // reaches the Week request through replyCopyNumber_.
  const std::int32_t copyNumber = sender_.copyNumber ? sender_.copyNumber : replyCopyNumber_;
  text += "<HighestScores ";
  AppendAttribute(text, "application=\"", sender_.title, "\" ");
  AppendAttribute(text, "sender_name=\"", sender_.name, "\" ");
  AppendAttribute(text, "sender_id=\"", sender_.id, "\" ");
  AppendAttribute(text, "modes=\"", static_cast<std::int32_t>(scores.size()), "\" ");
  AppendAttribute(text, "extracts=\"", periodName_, "\" ");
  AppendAttribute(text, "birthmark=\"", birthmark_, "\" ");
  AppendAttribute(text, "copy_number=\"", copyNumber, "\" ");
  AppendAttribute(text, "betta_mark=\"", betaMark_, "\">\n");
  for (const auto& [mode, entries] : scores) {
    text += "\t<Mode ";
    AppendAttribute(text, "name=\"", mode, "\" ");
    AppendAttribute(text, "length=\"", static_cast<std::int32_t>(entries.size()), "\">\n");
    for (const PlayerEntry& entry : entries) {
      text += "\t\t<Player ";
      AppendAttribute(text, "name=\"", entry.name, "\" ");
      AppendAttribute(text, "score=\"", entry.score, "\" ");
      AppendAttribute(text, "id=\"", entry.id, "\"/>\n ");
    }
    text += "\t</Mode>\n";
  }
  text += "</HighestScores>\n";
  return text;
}

// Each byte is combined by exclusive or with a key that grows by one per byte and wraps from 255
// to 0. A text beginning "<?" gives 3C with A7, which is 9B, then 3F with A8, which is 97. The
// digits and letters produced need no escaping in a form body.
std::string OnlineWininet::Scramble(const std::string& text) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string hex;
  hex.reserve(text.size() * 2);
  std::uint8_t key = kScrambleKeyStart;
  for (char c : text) {
    const std::uint8_t byte = static_cast<std::uint8_t>(c) ^ key++;
    hex += kDigits[byte >> 4];
    hex += kDigits[byte & 15];
  }
  return hex;
}

std::string OnlineWininet::Unscramble(const std::string& hex) {
  std::string text;
  text.reserve(hex.size() / 2 + 1);
  std::uint8_t key = kScrambleKeyStart;
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    // Each pair is read as strtol reads base 16, junk and all; a lone last
    // character is read by itself.
    const char pair[3] = {hex[i], i + 1 < hex.size() ? hex[i + 1] : '\0', '\0'};
    const long value = std::strtol(pair, nullptr, 16);
    // The key moves on once per pair whatever the pair held, so an unreadable pair spoils its own
    // character and not those after it. The same exclusive or undoes Scramble: 9B with A7 is 3C
    // again.
    text += static_cast<char>(static_cast<std::uint8_t>(value) ^ key++);
  }
  return text;
}

// --- the worker ---

void OnlineWininet::Work() {
  // Each early exit closes the handles opened so far, then records the failure and ends the
  // exchange.
  if (!CanWork()) return FailBeforeSending();
  HINTERNET session = InternetOpenA(kUserAgent, INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
  if (!session) return FailBeforeSending();
  // The transport keeps the address of abort_, so the object must outlive the session; the
  // destructor ensures that by joining the workers.
  InternetSetOptionA(session, INTERNET_OPTION_APP_ABORT_FLAG, &abort_, sizeof abort_);
  HINTERNET connection = InternetConnectA(session, host_.c_str(), INTERNET_DEFAULT_HTTP_PORT,
                                          nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0);
  if (!connection) {
    InternetCloseHandle(session);
    return FailBeforeSending();
  }
  HINTERNET request = HttpOpenRequestA(connection, "POST", path_.c_str(), nullptr, nullptr,
                                       nullptr, INTERNET_FLAG_KEEP_CONNECTION, 0);
  if (!request) {
    InternetCloseHandle(connection);
    InternetCloseHandle(session);
    return FailBeforeSending();
  }

  std::string body = "dat=";
  std::int32_t period = 0;
  {
    // Text and period are taken in one hold, and the transfer then runs without the lock, so the
    // main thread can read tables meanwhile.
    Lock hold(lock_);
    body += Scramble(BuildRequestText());
    period = requestWord_ & kPeriodMask;
  }
  const bool sent = HttpSendRequestA(request, kContentType, INTERNET_HEADERS_TERMINATED,
                                     body.data(), static_cast<DWORD>(body.size())) != FALSE;
  std::string reply;
  if (sent) {
    char piece[kReadPiece];
    DWORD got = 0;
    while (InternetReadFile(request, piece, sizeof piece, &got) && got) reply.append(piece, got);
  }
  // After a failed send the reply is empty and the period's old table stays. The error is set, yet
  // an exchange still goes on to its next period.
  ParseReply(reply, period);
  if (!sent) {
    Lock hold(lock_);
    error_ = 1;
  }
  InternetCloseHandle(request);
  InternetCloseHandle(connection);
  InternetCloseHandle(session);
  ContinueExchange();
}

// Leaves finished_ alone, so Update emits no signal for an exchange that ends here.
void OnlineWininet::FailBeforeSending() {
  Lock hold(lock_);
  error_ = 1;
  EndExchange();
}

void OnlineWininet::ContinueExchange() {
  Lock hold(lock_);
  if ((requestWord_ & kExchangeBit) && !abort_) {
    // An exchange counts down through the words 20, 19, 18 and 17; after 17 the next period would
    // be 0, and the exchange is finished. A single-period request lacks the bit and ends without
    // setting finished_.
    const std::int32_t next = (requestWord_ & kPeriodMask) - 1;
    if (next >= PERIOD_ALL) {
      // Decided and started under one hold of the lock, so that the
      // destructor either sees the next worker or stops it from starting.
      StartWord(kExchangeBit + next);
      // Skips EndExchange, which would clear the busy_ that StartWord has just set for the next
      // worker.
      return;
    }
    finished_ = 1;
  }
  EndExchange();
}

void OnlineWininet::EndExchange() { busy_ = false; }

void OnlineWininet::JoinWorkers() {
  // A worker may start the next one while the last is joined.
  for (;;) {
    std::thread worker;
    {
      Lock hold(lock_);
      if (workers_.empty()) return;
      // Moved out so that the join happens without the lock; the worker needs the lock to end, and
      // holding it here would leave both waiting.
      worker = std::move(workers_.front());
      workers_.pop_front();
    }
    if (worker.joinable()) worker.join();
  }
}

// --- the reply ---

void OnlineWininet::ParseReply(const std::string& reply, std::int32_t period) {
  if (reply.empty()) return;
  ReadReplyText(Unscramble(reply), period);
}

void OnlineWininet::ReadReplyText(const std::string& text, std::int32_t period) {
  if (period < PERIOD_ALL || period > PERIOD_DAY) return;
  Lock hold(lock_);
  // The period is 1 to 4 here, so table 0, which the later requests of an exchange still send, is
  // not touched.
  ScoreTable& table = tables_[period];
  table.clear();
  // TinyXML recurses once per level.
  if (MeasureXmlNesting(text.c_str()) > XMLDocumentLoad::kMaxNesting) return;
  // TinyXML steps over a UTF-8 sequence by the length its first byte gives,
  // even across the terminator; zeros after the text keep it inside.
  std::string padded = text;
  padded.append(kParserPadding, '\0');
  TiXmlDocument document;
  document.Parse(padded.c_str());
  const TiXmlElement* root = document.RootElement();
  if (document.Error() || !root || std::strcmp(root->Value(), "HighestScores") != 0) return;
  const char* application = root->Attribute("application");
  if (!application || sender_.title != application) return;

  filling_ = 1;
  std::int32_t copyNumber = 0;
  // The first number of 1 or more wins; later replies do not replace it.
  if (IntAttribute(root, "copy_number", &copyNumber) && copyNumber >= 1 && !replyCopyNumber_)
    replyCopyNumber_ = copyNumber;
  for (const TiXmlElement* mode = root->FirstChildElement("Mode"); mode;
       mode = mode->NextSiblingElement("Mode")) {
    const char* modeName = mode->Attribute("name");
    if (!modeName) continue;
    for (const TiXmlElement* child = mode->FirstChildElement(); child;
         child = child->NextSiblingElement()) {
      const char* name = child->Attribute("name");
      std::int32_t score = 0, id = 0;
      if (!name || !IntAttribute(child, "score", &score) || !IntAttribute(child, "id", &id))
        continue;
      if (std::strcmp(child->Value(), "CurrentPlayer") == 0) {
        // Without a current player no entry is the player's.
        if (sender_.name.empty() || sender_.name != name || sender_.id != id) continue;
        // Places are not emptied with the table: a reply without this element leaves the earlier
        // place standing. A new record has -1 for the other periods.
        PlaceRecord& record = places_[modeName];
        record.id[period] = id;
        // This element's score is the player's place, counted from 1.
        record.place[period] = score;
      } else if (std::strcmp(child->Value(), "Player") == 0) {
        // Entries keep the order of the reply, which is the order GetEntry's index follows.
        table[modeName].push_back(PlayerEntry{name, score, id});
      }
    }
  }
  filling_ = 0;
}
