// Background music: Ogg Vorbis files streamed through two players, so that a
// change of music cross-fades from one to the other, looping endlessly; sound
// effects may duck it for a while. A thread of its own refills the rings and
// drives the fades every 20 ms.
//
// Locks: the music lock guards the players, their buffers, decoders and
// volumes. The decoders read through the file layer, so the file layer's
// lock is taken inside the music lock, and the sound device's own lock
// inside both; nothing takes them the other way round.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "audio/VorbisFile.h"
#include "framework/Signal.h"
#include "framework/Singleton.h"
#include "platform/DSound.h"

class TransformNode;

struct MusicDef {
  std::string file;
  float volume = 0.0f;
};

class MusicManager : public Singleton<MusicManager> {
 public:
  static constexpr int kPlayers = 2;
  // The music thread's period, and the step it advances the streams by.
  static constexpr float kStepSeconds = 0.02f;

  MusicManager();
  ~MusicManager() override;

  // Starts the named music on the other player and fades over to it. The
  // player's ring, or NO_SOUND_HANDLE for an unknown name, the music that
  // plays already (in any letter case), or a file that does not decode.
  SoundHandle Play(const char* name);
  void Stop(SoundHandle handle);
  // The window's activation: both players stop; the current one plays on.
  virtual void Pause();
  virtual void Resume();
  void SetVolume(float volume);
  float GetVolume() const { return volume_; }
  // Lowers the music to `volume` of its level for `time` seconds; ducks
  // that overlap keep the lower level and the longer time.
  void Duck(float time, float volume);
  // A fade of no time would never bring new music in: refused (false).
  bool SetFadeTime(float seconds);
  float GetFadeTime() const { return fadeTime_; }
  const char* GetCurrentName() const { return currentName_.c_str(); }

  // Signal 6: a slider whose name starts with "mus" sets the volume.
  void OnControlChanged(TransformNode* control);

  // The music definitions: the first one of a name stays ("Music exists:%s");
  // a file that does not open is not added ("Music file don't exist:%s").
  bool AddMusic(const char* name, const char* file, float volume);
  const MusicDef* FindMusic(const char* name) const;

  // Starts the music thread, once; it runs until the manager is destroyed.
  void StartThread();
  bool IsThreadRunning() const { return thread_.joinable(); }
  // Opens the file on the current player and fills its ring's first block.
  SoundHandle OpenStream(const char* file);
  // One step of the music thread: refills, fades and ducking.
  void UpdateStream(float dt);

  // What the players do now, for tests and the benchmark.
  SoundHandle GetPlayerBuffer(int player) const;
  int GetCurrentPlayer() const { return current_; }
  float GetFadeLeft() const;
  float GetDuckFactor() const;

 private:
  struct Player {
    SoundHandle buffer = NO_SOUND_HANDLE;
    std::int32_t lastBlock = 0;
    OggVorbis_File decoder{};
    bool decoderOpen = false;
    float volume = 1.0f;
  };

  void SetPlayerVolume(const Player& player, float volume);
  void CloseDecoder(Player& player);
  void StopThread();
  void ThreadMain();

  Player players_[kPlayers];
  int current_ = 0;
  std::string currentName_;
  std::string playingName_;
  float fadeLeft_ = -1.0f;
  std::map<std::string, MusicDef> defs_;
  SignalConnection sliderConnection_;
  float volume_ = 0.75f;
  float fadeTime_ = 3.0f;
  float duckFactor_ = 1.0f;
  float duckTimeLeft_ = -1.0f;

  // The music lock; the same thread may take it again.
  mutable std::recursive_mutex lock_;
  std::thread thread_;
  std::mutex wakeLock_;
  std::condition_variable wake_;
  std::atomic<bool> stopThread_{false};
};

SoundHandle PlayMusic(const char* name);
