// A sound device with the mixer stepped by hand, and small helpers to make,
// fill and hear buffers.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/DSound.h"
#include "platform/DSoundTestHooks.h"
#include "tests/platform/DSoundBuffers.h"

namespace dstest {

// Little-endian 16-bit samples as buffer bytes.
inline std::vector<std::uint8_t> Bytes16(const std::vector<int>& samples) {
  std::vector<std::uint8_t> out;
  for (int s : samples) {
    // Casting through int16_t and then uint16_t keeps the two's complement bits, so -2 becomes
    // 0xFFFE and is stored as the bytes FE, FF.
    const auto u = static_cast<std::uint16_t>(static_cast<std::int16_t>(s));
    out.push_back(static_cast<std::uint8_t>(u & 0xFF));
    out.push_back(static_cast<std::uint8_t>(u >> 8));
  }
  return out;
}

// Output frames as one vector of interleaved samples.
inline std::vector<int> Mix(int frames) {
  // Two samples a frame, filled beforehand with 0x5555 so that a frame the mixer fails to write
  // shows up as 21845 instead of passing for silence.
  std::vector<std::int16_t> out(static_cast<std::size_t>(frames) * 2, 0x5555);
  platformtest::MixFrames(out.data(), frames);
  return std::vector<int>(out.begin(), out.end());
}

class DSoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Manual mixing is switched on before the device exists and off again only after it is
    // released, so it covers the device's whole life.
    platformtest::SetManualMixing(true);
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    ASSERT_EQ(DirectSoundCreate8(nullptr, &ds, nullptr), DS_OK);
    ASSERT_NE(ds, nullptr);
    ASSERT_EQ(ds->SetCooperativeLevel(nullptr, DSSCL_EXCLUSIVE), DS_OK);
  }
  void TearDown() override {
    // The fixture owns what Create put in this list, so a test must not drop that reference
    // itself. Buffers go before the device that made them.
    for (IDirectSoundBuffer8* b : made)
      if (b) b->Release();
    if (ds) ds->Release();
    CoUninitialize();
    platformtest::SetManualMixing(false);
  }

  // Passes a refusal back to the caller, with *out null, so that tests can check the error code.
  // On success the fixture keeps the reference.
  HRESULT Create(const WAVEFORMATEX& format, DWORD bytes, DWORD flags,
                 IDirectSoundBuffer8** out) {
    IDirectSoundBuffer* first = nullptr;
    *out = nullptr;
    const HRESULT hr = CreateBuffer(ds, format, bytes, flags, &first);
    if (FAILED(hr)) {
      EXPECT_EQ(first, nullptr);
      return hr;
    }
    EXPECT_EQ(first->QueryInterface(IID_IDirectSoundBuffer8, reinterpret_cast<void**>(out)), S_OK);
    first->Release();
    made.push_back(*out);
    return hr;
  }

  // A buffer holding exactly these bytes.
  IDirectSoundBuffer8* Make(const WAVEFORMATEX& format, const std::vector<std::uint8_t>& bytes,
                            DWORD flags = kFx) {
    IDirectSoundBuffer8* b = nullptr;
    EXPECT_EQ(Create(format, static_cast<DWORD>(bytes.size()), flags, &b), DS_OK);
    if (b) Write(b, 0, bytes);
    return b;
  }

 public:
  // Usable from plain tests too.
  static void Write(IDirectSoundBuffer8* b, DWORD offset, const std::vector<std::uint8_t>& bytes) {
    void* p1 = nullptr;
    void* p2 = nullptr;
    DWORD n1 = 0, n2 = 0;
    // A range that runs past the end wraps to the start and comes back as two pieces: 8 bytes at
    // offset 12 of a 16-byte buffer give n1 = 4 and n2 = 4.
    ASSERT_EQ(b->Lock(offset, static_cast<DWORD>(bytes.size()), &p1, &n1, &p2, &n2, 0), DS_OK);
    ASSERT_EQ(n1 + n2, bytes.size());
    std::memcpy(p1, bytes.data(), n1);
    if (n2) std::memcpy(p2, bytes.data() + n1, n2);
    ASSERT_EQ(b->Unlock(p1, n1, p2, n2), DS_OK);
  }

  // The whole buffer as it stands.
  static std::vector<std::uint8_t> Read(IDirectSoundBuffer8* b) {
    void* p1 = nullptr;
    DWORD n1 = 0;
    // With DSBLOCK_ENTIREBUFFER the byte count of 0 is ignored, and n1 receives the full size.
    EXPECT_EQ(b->Lock(0, 0, &p1, &n1, nullptr, nullptr, DSBLOCK_ENTIREBUFFER), DS_OK);
    const auto* bytes = static_cast<std::uint8_t*>(p1);
    std::vector<std::uint8_t> out(bytes, bytes + n1);
    EXPECT_EQ(b->Unlock(p1, 0, nullptr, 0), DS_OK);
    return out;
  }

  static DWORD Status(IDirectSoundBuffer8* b) {
    // Preset to a value no real status has, so a call that leaves it unwritten is noticed.
    DWORD s = 0xFFFFFFFF;
    EXPECT_EQ(b->GetStatus(&s), DS_OK);
    return s;
  }

  struct Cursors {
    DWORD play, write;
  };
  static Cursors Position(IDirectSoundBuffer8* b) {
    Cursors c{0xFFFFFFFF, 0xFFFFFFFF};
    EXPECT_EQ(b->GetCurrentPosition(&c.play, &c.write), DS_OK);
    return c;
  }

  IDirectSound8* ds = nullptr;

 protected:
  std::vector<IDirectSoundBuffer8*> made;
};

}  // namespace dstest
