// Sound effects: sounds declared in sound files, each decoded once into one
// or more buffer copies so that a sound can overlap itself, played by name
// at the master volume.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "framework/Signal.h"
#include "framework/Singleton.h"
#include "platform/DSound.h"

class TransformNode;
struct OggVorbis_File;

// One sound and its buffer copies.
struct SoundDef {
  float volume = 1.0f;
  std::uint8_t looped = 0;
  float music_volume = -1.0f;  // the music level while ducked
  float music_time = 0.0f;     // seconds of ducking; 0 none
  char category = 0;
  std::int32_t count = 0;
  std::vector<SoundHandle> buffers;  // owned
  std::string name;
};

// Orders names without letter case: "Click" and "click" are one sound.
struct NoCaseLess {
  bool operator()(const std::string& a, const std::string& b) const;
};

class SoundManager : public Singleton<SoundManager> {
 public:
  SoundManager();
  ~SoundManager() override;

  // The one device of the process, null until started; music buffers are
  // made through it too.
  static IDirectSound8* GetDirectSound() { return directSound_; }
  // Starts the device; a device that is there already is kept.
  bool InitDirectSound();

  // Reads the sound file and makes the sound's copies (def.count, at least
  // one); logs and skips the sound when the file is missing or does not
  // decode. A sound whose name is known already is dropped. True when added.
  bool AddSound(SoundDef def, const char* fileName);
  const SoundDef* FindSound(const char* name) const;
  std::size_t GetSoundCount() const { return sounds_.size(); }

  SoundHandle Play(const char* name);
  void Stop(SoundHandle handle);
  bool IsPlaying(SoundHandle handle);
  void Restart(SoundHandle handle);
  void SetVolume(SoundHandle handle, float volume);
  float GetVolume(SoundHandle handle);
  void SetMasterVolume(float volume) { masterVolume_ = volume; }
  float GetMasterVolume() const { return masterVolume_; }
  void PlayCategory(char category);

  // Called every frame; sounds need nothing then.
  virtual void Update(float dt);

  // Signal 5: a slider whose name starts with "snd" sets the master volume
  // and sounds "default" at it.
  void OnControlChanged(TransformNode* control);

  // Whole-sound buffers for effects; CreateOggBuffer also makes and fills a
  // music ring (see OggStreamingParams). NO_SOUND_HANDLE when the file does
  // not decode or there is no device.
  static SoundHandle CreateWavBuffer(const char* file);
  static SoundHandle CreateOggBuffer(const char* file, OggVorbis_File* decoder);

 private:
  static inline IDirectSound8* directSound_ = nullptr;

  std::map<std::string, SoundDef, NoCaseLess> sounds_;
  SignalConnection sliderConnection_;
  float masterVolume_ = 0.75f;
  bool comStarted_ = false;
};

// Plays a sound by name; a volume below 1 replaces the sound's own volume.
SoundHandle PlaySound(const char* name, float volume);

// Volume (0 to 1) to hundredths of a decibel and back.
std::int32_t VolumeToAttenuation(float volume);
float AttenuationToVolume(std::int32_t attenuation);

// Releases a buffer by its handle; NO_SOUND_HANDLE and stale handles are
// ignored.
void ReleaseSoundBuffer(SoundHandle handle);
