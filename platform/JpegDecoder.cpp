// The JPEG decoder kit over libjpeg-turbo. libjpeg reports errors through an
// error_exit that must not return (its default ends the process), so every
// call into it runs under a setjmp that the handler long-jumps back to; only
// plain data lives in the frames it jumps over. The source manager pulls its
// bytes from the stream and ends a stream that stops early with the fake
// end-of-image marker libjpeg expects, so a cut file still decodes.
#include "platform/JpegDecoder.h"

#include <csetjmp>
#include <cstddef>
#include <cstdio>

// libjpeg's headers need size_t and FILE declared before them.
#include <jerror.h>
#include <jpeglib.h>

namespace {

constexpr std::size_t kInputBytes = 64 * 1024;
// Progressive files may hold any number of scans; each costs a pass over all
// coefficients, so a file of thousands of empty scans is refused.
constexpr int kMaxScans = 1000;
// libjpeg's whole-image buffers (progressive files) stay below this.
constexpr long kMaxMemory = 512L * 1024 * 1024;

}  // namespace

struct JpegDecoderState {
  jpeg_decompress_struct cinfo;
  jpeg_error_mgr error;
  jpeg_source_mgr source;
  jpeg_progress_mgr progress;
  std::jmp_buf jump;
  jpeg_decoder_stream* stream = nullptr;
  int errorCode = 0;
  bool created = false;
  bool headerRead = false;
  bool started = false;
  bool finished = false;
  JSAMPARRAY row = nullptr;
  JOCTET input[kInputBytes];
};

namespace {

using State = JpegDecoderState;

State* StateOf(j_common_ptr cinfo) { return static_cast<State*>(cinfo->client_data); }

[[noreturn]] void Fail(State* s, int code) {
  if (s->errorCode == 0) s->errorCode = code != 0 ? code : JPGD_FAILED;
  std::longjmp(s->jump, 1);
}

void ErrorExit(j_common_ptr cinfo) { Fail(StateOf(cinfo), cinfo->err->msg_code); }

// Warnings (corrupt data, a premature end) are not printed.
void OutputMessage(j_common_ptr) {}

void InitSource(j_decompress_ptr) {}

boolean FillInputBuffer(j_decompress_ptr cinfo) {
  State* s = StateOf(reinterpret_cast<j_common_ptr>(cinfo));
  bool eof = false;
  std::int32_t n = s->stream->Read(s->input, static_cast<std::int32_t>(kInputBytes), &eof);
  if (n < 0) Fail(s, JPGD_STREAM_READ_ERROR);
  if (n == 0) {
    WARNMS(cinfo, JWRN_JPEG_EOF);
    s->input[0] = 0xFF;
    s->input[1] = JPEG_EOI;
    n = 2;
  }
  s->source.next_input_byte = s->input;
  s->source.bytes_in_buffer = static_cast<std::size_t>(n);
  return TRUE;
}

void SkipInputData(j_decompress_ptr cinfo, long count) {
  if (count <= 0) return;
  jpeg_source_mgr* src = cinfo->src;
  while (count > static_cast<long>(src->bytes_in_buffer)) {
    count -= static_cast<long>(src->bytes_in_buffer);
    FillInputBuffer(cinfo);
  }
  src->next_input_byte += count;
  src->bytes_in_buffer -= static_cast<std::size_t>(count);
}

void TermSource(j_decompress_ptr) {}

void ProgressMonitor(j_common_ptr cinfo) {
  if (cinfo->is_decompressor &&
      reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > kMaxScans)
    Fail(StateOf(cinfo), JPGD_TOO_MANY_SCANS);
}

}  // namespace

jpeg_decoder::jpeg_decoder(jpeg_decoder_stream* stream) : state_(new State()) {
  State* s = state_;
  s->stream = stream;
  if (!stream) {
    s->errorCode = JPGD_STREAM_READ_ERROR;
    return;
  }
  stream->Attach();
  s->cinfo.err = jpeg_std_error(&s->error);
  s->error.error_exit = ErrorExit;
  s->error.output_message = OutputMessage;
  s->cinfo.client_data = s;
  if (setjmp(s->jump)) return;
  jpeg_create_decompress(&s->cinfo);
  s->created = true;
  s->cinfo.mem->max_memory_to_use = kMaxMemory;
  s->source.init_source = InitSource;
  s->source.fill_input_buffer = FillInputBuffer;
  s->source.skip_input_data = SkipInputData;
  s->source.resync_to_restart = jpeg_resync_to_restart;
  s->source.term_source = TermSource;
  s->cinfo.src = &s->source;
  s->progress.progress_monitor = ProgressMonitor;
  s->cinfo.progress = &s->progress;
  jpeg_read_header(&s->cinfo, TRUE);
  s->headerRead = true;
}

jpeg_decoder::~jpeg_decoder() {
  if (state_->created) jpeg_destroy_decompress(&state_->cinfo);
  if (state_->stream) state_->stream->Detach();
  delete state_;
}

int jpeg_decoder::GetErrorCode() const { return state_->errorCode; }
int jpeg_decoder::GetWidth() const {
  return state_->headerRead ? static_cast<int>(state_->cinfo.image_width) : 0;
}
int jpeg_decoder::GetHeight() const {
  return state_->headerRead ? static_cast<int>(state_->cinfo.image_height) : 0;
}
int jpeg_decoder::GetNumComponents() const {
  return state_->headerRead ? state_->cinfo.num_components : 0;
}
int jpeg_decoder::GetBytesPerPixel() const { return 4; }

int jpeg_decoder::Begin(bool blueFirst) {
  State* s = state_;
  if (s->errorCode != 0) return JPGD_FAILED;
  if (!s->headerRead || s->started ||
      (s->cinfo.num_components != 1 && s->cinfo.num_components != 3)) {
    s->errorCode = JPGD_NOT_DECODABLE;
    return JPGD_FAILED;
  }
  if (setjmp(s->jump)) return JPGD_FAILED;
  s->cinfo.out_color_space = blueFirst ? JCS_EXT_BGRA : JCS_EXT_RGBA;
  jpeg_start_decompress(&s->cinfo);
  s->started = true;
  s->row = (*s->cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&s->cinfo), JPOOL_IMAGE,
                                         s->cinfo.output_width * 4, 1);
  return JPGD_OKAY;
}

int jpeg_decoder::Decode(const void** scanLine, std::uint32_t* scanLineLength) {
  const int status = state_->started ? DecodeInto(state_->row[0]) : JPGD_FAILED;
  if (status == JPGD_OKAY) {
    if (scanLine) *scanLine = state_->row[0];
    if (scanLineLength) *scanLineLength = state_->cinfo.output_width * 4;
  }
  return status;
}

int jpeg_decoder::DecodeInto(void* destination) {
  State* s = state_;
  if (s->errorCode != 0 || !s->started || !destination) return JPGD_FAILED;
  if (s->finished) return JPGD_DONE;
  if (setjmp(s->jump)) return JPGD_FAILED;
  if (s->cinfo.output_scanline >= s->cinfo.output_height) {
    jpeg_finish_decompress(&s->cinfo);
    s->finished = true;
    return JPGD_DONE;
  }
  JSAMPROW row = static_cast<JSAMPROW>(destination);
  if (jpeg_read_scanlines(&s->cinfo, &row, 1) != 1) Fail(s, JPGD_FAILED);
  return JPGD_OKAY;
}
