/*
 * Passes high-score calls on to the one client it owns and answers in its place while there is
 * none. Connect has to come first, since a score added before it is dropped. Update must then keep
 * running, because the results of the client's workers reach the main thread through it.
 */
#include "online/OnlineScores.h"

#include "framework/Profile.h"

OnlineScores::OnlineScores() = default;

OnlineScores::~OnlineScores() { Disconnect(); }

bool OnlineScores::Connect(const char* host, const char* path, const char* birthmark) {
  // The old client's tables and places go with it, and its destructor waits for a running worker.
  Disconnect();
  client_ = new OnlineWininet(this, host, path, birthmark);
  return client_->CanWork();
}

void OnlineScores::Disconnect() {
  // Taken out first: a listener of the client's signal may call back in.
  OnlineWininet* doomed = client_;
  client_ = nullptr;
  delete doomed;
}

void OnlineScores::AddScore(std::uint32_t table, const char* mode, const char* player,
                            std::int32_t score, std::int32_t id) {
  if (client_) client_->AddScore(table, mode, player, score, id);
}

void OnlineScores::AddScore(std::uint32_t table, int mode, const char* player, std::int32_t score,
                            std::int32_t id) {
  // The client keys its tables by mode name, so the index is translated first.
  if (client_) client_->AddScore(table, Profile::Instance()->GetModeName(mode), player, score, id);
}

bool OnlineScores::Request(std::int32_t kind) { return client_ && client_->Request(kind); }

std::int32_t OnlineScores::GetCount(std::uint32_t table, const char* mode) {
  return client_ ? client_->GetCount(table, mode) : 0;
}

bool OnlineScores::GetEntry(std::uint32_t table, const char* mode, std::int32_t index,
                            const char** name, std::int32_t* score, std::int32_t* id) {
  if (client_) return client_->GetEntry(table, mode, index, name, score, id);
  // The outputs are cleared just as the client clears them for an entry it lacks.
  if (name) *name = nullptr;
  if (score) *score = 0;
  if (id) *id = 0;
  return false;
}

std::int32_t OnlineScores::GetPlace(std::int32_t period, const char* mode) {
  return client_ ? client_->GetPlace(period, mode) : -1;
}

bool OnlineScores::HasError() { return client_ && client_->HasError(); }

void OnlineScores::Update() {
  if (client_) client_->Update();
}
