// The high-score client as the application reaches it: a singleton that
// holds at most one client (OnlineWininet) and answers false, 0 or nothing
// while it has none. Nothing in the game creates it; the frame polls it
// once it exists.
//
// The protocol protects nothing: the request and reply are XML scrambled
// with a fixed running key and sent over plain HTTP. It is kept as it is
// because the server speaks it.
#pragma once

#include <cstdint>

#include "framework/Singleton.h"
#include "online/OnlineWininet.h"

class OnlineScores : public Singleton<OnlineScores> {
 public:
  OnlineScores();
  // Deletes the client.
  ~OnlineScores() override;

  // Deletes the client there is, then makes a new one with the three texts.
  // False when host or path is empty: the client then exists, but each of
  // its requests fails and sets the error.
  bool Connect(const char* host, const char* path, const char* birthmark);
  void Disconnect();
  bool IsConnected() const { return client_ != nullptr; }
  // Null while not connected. The facade owns it.
  OnlineWininet* GetClient() const { return client_; }

  // The mode by name, or by index as the profile store's GetModeName names
  // it. Table 0 holds what a request sends; tables 1 to 4 what came back
  // for All, Month, Week and Day.
  void AddScore(std::uint32_t table, const char* mode, const char* player, std::int32_t score,
                std::int32_t id);
  void AddScore(std::uint32_t table, int mode, const char* player, std::int32_t score,
                std::int32_t id);
  // See OnlineWininet for each of these.
  bool Request(std::int32_t kind);
  std::int32_t GetCount(std::uint32_t table, const char* mode);
  bool GetEntry(std::uint32_t table, const char* mode, std::int32_t index, const char** name,
                std::int32_t* score, std::int32_t* id);
  // -1 while not connected, as for a mode without a place.
  std::int32_t GetPlace(std::int32_t period, const char* mode);
  bool HasError();
  // Called by the frame; virtual so that tests can watch the call.
  virtual void Update();

 private:
  OnlineWininet* client_ = nullptr;  // owned
};
