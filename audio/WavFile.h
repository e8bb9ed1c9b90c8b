// The RIFF reader for PCM WAV files, through the file layer.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/DSound.h"

// Reads a WAV file whose "fmt " chunk comes first and whose format is PCM
// (tag 1) with channels and block align set; the "data" chunk may come after
// any other chunks. The data is never taken for longer than the file. False
// (and nothing filled) when the file is no such WAV or holds no samples.
bool ReadWavFile(const char* file, WAVEFORMATEX* format, std::vector<std::uint8_t>* data);

// The PCM bytes of a WAV file with its size, rate and channel count, or null
// when the file holds no usable data.
std::unique_ptr<std::uint8_t[]> LoadWavFile(const char* file, std::uint32_t& size,
                                            std::uint32_t& sampleRate, std::uint32_t& channels);
