/*
 * Plays music from two looping ring buffers and changes between them with a cross-fade. Play flips
 * current_, opens the file on that player and starts it silent; the thread then runs UpdateStream,
 * which refills the rings and moves the volumes, so a new piece stays silent until those steps
 * run. Callers and the thread share the players under lock_, which is recursive because Play calls
 * OpenStream, and UpdateStream calls Stop, with it held. wakeLock_ serves only the thread's sleep
 * and its end.
 */
#include "audio/MusicManager.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "audio/ISliderValue.h"
#include "audio/SoundManager.h"
#include "framework/File.h"
#include "framework/Log.h"
#include "framework/SignalManager.h"
#include "framework/StringUtil.h"
#include "render/scene/TransformNode.h"

using Hold = std::lock_guard<std::recursive_mutex>;

MusicManager::MusicManager() {
  // Music buffers are made through the sound manager's device.
  SoundManager::Instance();
  sliderConnection_.Connect(GetSignal(SIGNAL_SLIDER_CHANGING), &MusicManager::OnControlChanged, this);
}

MusicManager::~MusicManager() {
  // The thread goes first: it must not find the buffers gone.
  StopThread();
  {
    Hold hold(lock_);
    for (Player& p : players_) {
      ReleaseSoundBuffer(p.buffer);
      p.buffer = NO_SOUND_HANDLE;
      CloseDecoder(p);
    }
  }
  sliderConnection_.Disconnect();
}

void MusicManager::CloseDecoder(Player& player) {
  // The flag lets this be called for a player that has no stream, or twice in a row: OggClear runs
  // once for each decoder opened.
  if (!player.decoderOpen) return;
  OggClear(&player.decoder);
  player.decoderOpen = false;
}

void MusicManager::SetPlayerVolume(const Player& player, float volume) {
  if (IDirectSoundBuffer8* b = SoundBufferOf(player.buffer)) b->SetVolume(VolumeToAttenuation(volume));
}

SoundHandle MusicManager::GetPlayerBuffer(int player) const {
  if (player < 0 || player >= kPlayers) return NO_SOUND_HANDLE;
  Hold hold(lock_);
  return players_[player].buffer;
}

float MusicManager::GetFadeLeft() const {
  Hold hold(lock_);
  return fadeLeft_;
}

float MusicManager::GetDuckFactor() const {
  Hold hold(lock_);
  return duckFactor_;
}

SoundHandle MusicManager::Play(const char* name) {
  if (!name) return NO_SOUND_HANDLE;
  Hold hold(lock_);
  auto it = defs_.find(name);
  if (it == defs_.end() || StrICmpNull(name, playingName_.c_str()) == 0) return NO_SOUND_HANDLE;
  // Set before the file is opened, so a piece whose file gives nothing also counts as the one
  // playing, and a second request for it returns at the check above. That check ignores letter
  // case, while the lookup in defs_ needs the exact name.
  playingName_ = name;
  // Flips between 0 and 1 and must come before OpenStream, which works on the current player. The
  // piece heard until now becomes the other player, the one UpdateStream fades out.
  current_ = 1 - current_;
  fadeLeft_ = fadeTime_;
  const SoundHandle h = OpenStream(it->second.file.c_str());
  Player& p = players_[current_];
  // OpenStream has just filled block 0, so the first refill is due in block 1.
  p.lastBlock = 0;
  // Without a ring (no decoder, or a file that gives nothing) the fade
  // still takes the old music out.
  if (IDirectSoundBuffer8* b = SoundBufferOf(h)) {
    // A reused ring may have stopped anywhere, so it goes back to the block just filled. It starts
    // at no volume, and the fade brings it up.
    b->SetCurrentPosition(0);
    b->SetVolume(VolumeToAttenuation(0.0f));
    b->Play(0, 0, DSBPLAY_LOOPING);
  }
  p.volume = it->second.volume;
  currentName_ = name;
  return h;
}

SoundHandle MusicManager::OpenStream(const char* file) {
  if (!IsVorbisFileBound()) return NO_SOUND_HANDLE;
  Hold hold(lock_);
  Player& p = players_[current_];
  // The stream this player had before is closed, its file with it.
  CloseDecoder(p);
  // CreateOggBuffer takes these shared parameters instead of arguments. They are reset right after
  // the call; left set, they would make the next sound effect a stream written into this ring.
  OggStreamingParams& params = GetOggStreamingParams();
  params.streaming = true;
  params.reuse = p.buffer;
  const SoundHandle h = SoundManager::CreateOggBuffer(file, &p.decoder);
  params = OggStreamingParams();
  // A ring that the new music could not fill is of no more use.
  if (h == NO_SOUND_HANDLE) ReleaseSoundBuffer(p.buffer);
  p.buffer = h;
  // On failure CreateOggBuffer has closed the decoder or never opened it, so the flag may follow
  // the handle alone.
  p.decoderOpen = h != NO_SOUND_HANDLE;
  return h;
}

void MusicManager::Stop(SoundHandle handle) {
  if (handle == NO_SOUND_HANDLE) return;
  Hold hold(lock_);
  // Only a handle that belongs to a player is stopped; the handle of a sound effect matches none
  // and is ignored.
  for (const Player& p : players_)
    if (p.buffer == handle)
      if (IDirectSoundBuffer8* b = SoundBufferOf(handle)) b->Stop();
}

void MusicManager::Pause() {
  Hold hold(lock_);
  for (const Player& p : players_)
    if (IDirectSoundBuffer8* b = SoundBufferOf(p.buffer)) b->Stop();
}

void MusicManager::Resume() {
  Hold hold(lock_);
  if (IDirectSoundBuffer8* b = SoundBufferOf(players_[current_].buffer)) {
    b->SetVolume(VolumeToAttenuation(volume_));
    // No position is set, so the piece goes on from where Pause stopped it.
    b->Play(0, 0, DSBPLAY_LOOPING);
  }
  Stop(players_[1 - current_].buffer);
}

void MusicManager::SetVolume(float volume) {
  Hold hold(lock_);
  volume_ = volume;
  // During a fade the value is only stored, and the next UpdateStream step mixes it into both
  // players.
  if (fadeLeft_ <= 0) SetPlayerVolume(players_[current_], volume);
}

void MusicManager::Duck(float time, float volume) {
  Hold hold(lock_);
  // The idle values, -1 and 1.0, let a first duck through unchanged. A duck of 2 s to 0.5 joined
  // at once by one of 1 s to 0.3 gives 2 s at 0.3. A volume above 1 cannot raise the music.
  duckTimeLeft_ = std::max(duckTimeLeft_, time);
  duckFactor_ = std::min(duckFactor_, volume);
}

bool MusicManager::SetFadeTime(float seconds) {
  // Written as a negation so that NaN is refused too; fadeTime_ is a divisor in UpdateStream.
  if (!(seconds > 0)) return false;
  Hold hold(lock_);
  fadeTime_ = seconds;
  return true;
}

void MusicManager::OnControlChanged(TransformNode* control) {
  if (!control || std::strncmp(control->GetName(), "mus", 3) != 0) return;
  if (const auto* slider = dynamic_cast<const ISliderValue*>(control)) SetVolume(slider->GetValue());
}

bool MusicManager::AddMusic(const char* name, const char* file, float volume) {
  if (!name) return false;
  if (defs_.count(name)) {
    Out_log("Music exists:%s", name);
    return false;
  }
  // Opened only to see that it is there; OpenStream opens it again whenever the music is played.
  FileHandle f = file ? FileOpen(file, "rb") : nullptr;
  if (!f) {
    Out_log("Music file don't exist:%s", file ? file : "");
    return false;
  }
  FileClose(f);
  MusicDef def;
  def.file = file;
  def.volume = volume;
  defs_.emplace(name, std::move(def));
  return true;
}

// Definitions are never removed and map entries do not move, so the pointer holds for as long as
// the manager lives.
const MusicDef* MusicManager::FindMusic(const char* name) const {
  if (!name) return nullptr;
  auto it = defs_.find(name);
  return it == defs_.end() ? nullptr : &it->second;
}

void MusicManager::UpdateStream(float dt) {
  Hold hold(lock_);
  for (Player& p : players_) {
    IDirectSoundBuffer8* b = SoundBufferOf(p.buffer);
    DWORD status = 0;
    if (!b || FAILED(b->GetStatus(&status))) continue;
    if ((status & DSBSTATUS_BUFFERLOST) && FAILED(b->Restore())) continue;
    // A stopped player is not refilled, so its decoder waits at the place where the ring stopped.
    if (!(status & DSBSTATUS_PLAYING)) continue;
    DWORD play = 0, write = 0;
    if (FAILED(b->GetCurrentPosition(&play, &write))) continue;
    // The block after the one the mixer is taking from now.
    std::int32_t block = static_cast<std::int32_t>(write / kOggBlockBytes) + 1;
    if (block >= static_cast<std::int32_t>(kOggRingBlocks)) block = 0;
    // The same block comes up for as long as the write cursor stays in the one before it. Filling
    // it again would move the decoder on and lose music.
    if (block == p.lastBlock) continue;
    void* part = nullptr;
    DWORD bytes = 0;
    if (p.decoderOpen &&
        SUCCEEDED(b->Lock(static_cast<DWORD>(block) * kOggBlockBytes, kOggBlockBytes, &part, &bytes,
                          nullptr, nullptr, 0))) {
      FillOggLooping(static_cast<std::uint8_t*>(part), static_cast<std::int32_t>(bytes), &p.decoder);
      b->Unlock(part, bytes, nullptr, 0);
    }
    p.lastBlock = block;
  }

  Player& current = players_[current_];
  Player& other = players_[1 - current_];
  if (fadeLeft_ > 0) {
    fadeLeft_ -= dt;
    // Runs from 1 down to 0. One second into a fade of 3 s it is 2/3: with volume_ 0.75, both
    // pieces at 1 and no duck, the new one plays at 0.25 and the old one at 0.5.
    const float f = fadeLeft_ / fadeTime_;
    if (f > 0) {
      SetPlayerVolume(current, (1 - f) * volume_ * current.volume * duckFactor_);
      SetPlayerVolume(other, f * volume_ * other.volume * duckFactor_);
    } else {
      SetPlayerVolume(current, volume_ * current.volume * duckFactor_);
      // Stopped, not released: the next music on this player reuses it.
      Stop(other.buffer);
    }
  }

  // The time runs down during a fade as well, but the volume is then left to the fade above, which
  // already includes the duck factor. Once below zero, this block is skipped until the next Duck.
  if (duckTimeLeft_ >= 0) {
    duckTimeLeft_ -= dt;
    if (fadeLeft_ <= 0) SetPlayerVolume(current, volume_ * current.volume * duckFactor_);
    if (duckTimeLeft_ < 0) {
      duckFactor_ = 1.0f;
      if (fadeLeft_ <= 0) SetPlayerVolume(current, volume_ * current.volume);
    }
  }
}

void MusicManager::StartThread() {
  if (thread_.joinable()) return;
  stopThread_ = false;
  thread_ = std::thread(&MusicManager::ThreadMain, this);
}

void MusicManager::StopThread() {
  if (!thread_.joinable()) return;
  {
    // Without this lock the flag could change between the thread's test and its sleep; the wake-up
    // would be missed and the join would wait out the period.
    std::lock_guard<std::mutex> hold(wakeLock_);
    stopThread_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

void MusicManager::ThreadMain() {
  // Never logs and never calls the application: only the streams.
  std::unique_lock<std::mutex> wait(wakeLock_);
  while (!stopThread_) {
    wait.unlock();
    // The step is fixed, not measured, so fades and ducks last a little longer than their seconds
    // when steps run late. wakeLock_ is free meanwhile, so StopThread can set its flag during a
    // refill.
    UpdateStream(kStepSeconds);
    wait.lock();
    wake_.wait_for(wait, std::chrono::milliseconds(20), [this] { return stopThread_.load(); });
  }
}

SoundHandle PlayMusic(const char* name) { return MusicManager::Instance()->Play(name); }
