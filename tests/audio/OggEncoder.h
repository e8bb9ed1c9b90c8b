// Ogg Vorbis files made in code through the encoder library, for the audio
// tests and the music benchmark (which links the encoder for that alone).
#pragma once

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace audiotest {

using Bytes = std::vector<std::uint8_t>;

// An Ogg Vorbis file of the interleaved samples. Empty on failure.
inline Bytes EncodeOgg(int channels, long rate, const std::vector<float>& samples,
                       float quality = 0.5f) {
  Bytes out;
  vorbis_info vi;
  vorbis_info_init(&vi);
  // Only vi exists at this point, so a refused setup clears it alone and returns the empty result.
  if (vorbis_encode_init_vbr(&vi, channels, rate, quality) != 0) {
    vorbis_info_clear(&vi);
    return out;
  }
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_dsp_state vd;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block vb;
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, 20240);
  ogg_page og;
  ogg_packet op;
  auto putPage = [&out](const ogg_page& page) {
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
  };
  ogg_packet header, comments, codebooks;
  vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
  // The three headers go in first and in this order, as a Vorbis stream requires. Flushing ends
  // their pages where pageout would wait for a full one, so the audio starts on a page of its own.
  ogg_stream_packetin(&os, &header);
  ogg_stream_packetin(&os, &comments);
  ogg_stream_packetin(&os, &codebooks);
  while (ogg_stream_flush(&os, &og)) putPage(og);

  // Takes out whatever the encoder has ready after a write. That may be nothing, as samples are
  // held back until a block is complete.
  auto drain = [&] {
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      while (vorbis_bitrate_flushpacket(&vd, &op)) {
        ogg_stream_packetin(&os, &op);
        while (ogg_stream_pageout(&os, &og)) putPage(og);
      }
    }
  };
  // Whole frames only: 5 samples in 2 channels make 2 frames, and the last sample is left out.
  const long frames = static_cast<long>(samples.size()) / channels;
  for (long at = 0; at < frames;) {
    const int n = static_cast<int>(std::min<long>(1024, frames - at));
    float** buffer = vorbis_analysis_buffer(&vd, n);
    for (int i = 0; i < n; ++i)
      for (int c = 0; c < channels; ++c)
        buffer[c][i] = samples[static_cast<std::size_t>((at + i) * channels + c)];
    vorbis_analysis_wrote(&vd, n);
    drain();
    at += n;
  }
  // Writing 0 samples marks the end, which lets the encoder give up its last blocks. Empty input
  // gets here too and gives a file with headers but no sound.
  vorbis_analysis_wrote(&vd, 0);
  drain();
  while (ogg_stream_flush(&os, &og)) putPage(og);

  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  return out;
}

}  // namespace audiotest
