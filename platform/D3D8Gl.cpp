// The Direct3D 8 device over OpenGL 2.1 (compatibility profile) on the SDL
// window's own context. The device's states are applied lazily at each draw.
//
// How the two conventions are bridged:
// - Direct3D puts pixel centres on whole coordinates, GL on halves; the
//   projection moves everything by half a pixel right and down, so a quad
//   snapped to .5 positions maps texels to pixels one to one. Direct3D's
//   depth runs 0..1 after projection, GL's -1..1; the projection maps it too.
// - Vertex colours are ARGB words, bytes B, G, R, A in memory, which GL 2.1
//   reads as R, G, B, A; a small vertex program swaps them back. Fragments
//   go through the fixed pipeline (texture stage, alpha test, blend), except
//   that the stage every sprite uses (texture times diffuse colour, both for
//   colour and alpha) has fragment programs of its own: the fixed stage
//   samples with a projective coordinate, which a software rasteriser pays
//   for at every pixel. Under a blend whose source factor is the source
//   alpha, that program gives its colour already multiplied by its alpha and
//   the blend takes it once (alpha itself still blends as asked): the same
//   pixels for less work at each of them.
// - The depth buffer is cleared when a draw first needs it, not at the
//   clear: a 2D frame that never tests depth, or whose every test must pass
//   against what was cleared, never touches it.
// - Textures keep their pixels in memory (Texture); GL gets a copy at each
//   unlock. With no texture bound, stage 0 sees a 1 x 1 white texture, as
//   Direct3D's untextured stage does.
#include <SDL2/SDL.h>
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/D3D8Device.h"
#include "platform/D3D8Test.h"
#include "platform/FramePacer.h"
#include "platform/TestControl.h"
#include "platform/D3DX8.h"
#include "platform/SdlWindow.h"

namespace d3d8impl {

namespace {

// --- Display modes ---------------------------------------------------------------

D3DFORMAT FormatOf(Uint32 sdl) {
  switch (sdl) {
    case SDL_PIXELFORMAT_ARGB8888:
      return D3DFMT_A8R8G8B8;
    case SDL_PIXELFORMAT_RGB888:
      return D3DFMT_X8R8G8B8;
    case SDL_PIXELFORMAT_ARGB1555:
      return D3DFMT_A1R5G5B5;
    case SDL_PIXELFORMAT_RGB555:
      return D3DFMT_X1R5G5B5;
    case SDL_PIXELFORMAT_RGB565:
      return D3DFMT_R5G6B5;
    default:
      return SDL_BITSPERPIXEL(sdl) >= 24 ? D3DFMT_X8R8G8B8 : D3DFMT_UNKNOWN;
  }
}

struct Mode {
  D3DDISPLAYMODE d3d;
  SDL_DisplayMode sdl;
};

bool DesktopOf(int display, Mode& out) {
  SDL_DisplayMode m{};
  if (SDL_GetDesktopDisplayMode(display, &m) != 0) return false;
  if (m.w <= 0 || m.h <= 0) {
    SDL_Rect r{0, 0, 0, 0};
    if (SDL_GetDisplayBounds(display, &r) != 0 || r.w <= 0 || r.h <= 0) return false;
    m.w = r.w;
    m.h = r.h;
  }
  D3DFORMAT f = FormatOf(m.format);
  if (f == D3DFMT_UNKNOWN) f = D3DFMT_X8R8G8B8;
  out.sdl = m;
  out.d3d = {static_cast<UINT>(m.w), static_cast<UINT>(m.h),
             static_cast<UINT>(m.refresh_rate > 0 ? m.refresh_rate : 0), f};
  return true;
}

// The full-screen modes of a display. A display that lists none that can be
// used (the headless drivers list one empty mode) offers its desktop.
std::vector<Mode> ListModes(int display) {
  std::vector<Mode> out;
  if (!PlatformEnsureVideo()) return out;
  const int n = SDL_GetNumDisplayModes(display);
  for (int i = 0; i < n; ++i) {
    SDL_DisplayMode m{};
    if (SDL_GetDisplayMode(display, i, &m) != 0 || m.w <= 0 || m.h <= 0) continue;
    const D3DFORMAT f = FormatOf(m.format);
    if (f == D3DFMT_UNKNOWN) continue;
    out.push_back({{static_cast<UINT>(m.w), static_cast<UINT>(m.h),
                    static_cast<UINT>(m.refresh_rate > 0 ? m.refresh_rate : 0), f},
                   m});
  }
  if (out.empty()) {
    Mode desk;
    if (DesktopOf(display, desk)) {
      desk.d3d.Format = D3DFMT_X8R8G8B8;
      out.push_back(desk);
    }
  }
  return out;
}

// --- GL entry points beyond 1.1 ----------------------------------------------------

struct GlProcs {
  PFNGLCREATESHADERPROC CreateShader = nullptr;
  PFNGLSHADERSOURCEPROC ShaderSource = nullptr;
  PFNGLCOMPILESHADERPROC CompileShader = nullptr;
  PFNGLGETSHADERIVPROC GetShaderiv = nullptr;
  PFNGLGETSHADERINFOLOGPROC GetShaderInfoLog = nullptr;
  PFNGLDELETESHADERPROC DeleteShader = nullptr;
  PFNGLCREATEPROGRAMPROC CreateProgram = nullptr;
  PFNGLATTACHSHADERPROC AttachShader = nullptr;
  PFNGLLINKPROGRAMPROC LinkProgram = nullptr;
  PFNGLGETPROGRAMIVPROC GetProgramiv = nullptr;
  PFNGLGETPROGRAMINFOLOGPROC GetProgramInfoLog = nullptr;
  PFNGLUSEPROGRAMPROC UseProgram = nullptr;
  PFNGLDELETEPROGRAMPROC DeleteProgram = nullptr;
  PFNGLBLENDFUNCSEPARATEPROC BlendFuncSeparate = nullptr;

  template <class F>
  static bool Get(F& f, const char* name) {
    f = reinterpret_cast<F>(SDL_GL_GetProcAddress(name));
    return f != nullptr;
  }
  bool Load() {
    return Get(CreateShader, "glCreateShader") && Get(ShaderSource, "glShaderSource") &&
           Get(CompileShader, "glCompileShader") && Get(GetShaderiv, "glGetShaderiv") &&
           Get(GetShaderInfoLog, "glGetShaderInfoLog") && Get(DeleteShader, "glDeleteShader") &&
           Get(CreateProgram, "glCreateProgram") && Get(AttachShader, "glAttachShader") &&
           Get(LinkProgram, "glLinkProgram") && Get(GetProgramiv, "glGetProgramiv") &&
           Get(GetProgramInfoLog, "glGetProgramInfoLog") && Get(UseProgram, "glUseProgram") &&
           Get(DeleteProgram, "glDeleteProgram") && Get(BlendFuncSeparate, "glBlendFuncSeparate");
  }
};

const char* const kVertexProgram =
    "#version 120\n"
    "void main() {\n"
    "  gl_Position = ftransform();\n"
    "  gl_FrontColor = gl_Color.bgra;\n"
    "  gl_TexCoord[0] = gl_MultiTexCoord0;\n"
    "}\n";

// Texture times diffuse colour, the stage the renderer's quads use. The
// sampler is unit 0 (a uniform's first value).
const char* const kModulateVertexProgram =
    "#version 120\n"
    "varying vec4 colour;\n"
    "varying vec2 texCoord;\n"
    "void main() {\n"
    "  gl_Position = ftransform();\n"
    "  colour = gl_Color.bgra;\n"
    "  texCoord = gl_MultiTexCoord0.xy;\n"
    "}\n";
const char* const kModulateFragmentProgram =
    "#version 120\n"
    "uniform sampler2D picture;\n"
    "varying vec4 colour;\n"
    "varying vec2 texCoord;\n"
    "void main() {\n"
    "  gl_FragColor = texture2D(picture, texCoord) * colour;\n"
    "}\n";
const char* const kPremultipliedFragmentProgram =
    "#version 120\n"
    "uniform sampler2D picture;\n"
    "varying vec4 colour;\n"
    "varying vec2 texCoord;\n"
    "void main() {\n"
    "  vec4 c = texture2D(picture, texCoord) * colour;\n"
    "  gl_FragColor = vec4(c.rgb * c.a, c.a);\n"
    "}\n";

// Whether stage 0 is texture times diffuse for colour and alpha alike.
bool IsModulateStage(const DWORD* st) {
  return st[D3DTSS_COLOROP] == D3DTOP_MODULATE && st[D3DTSS_COLORARG1] == D3DTA_TEXTURE &&
         st[D3DTSS_COLORARG2] == D3DTA_DIFFUSE && st[D3DTSS_ALPHAOP] == D3DTOP_MODULATE &&
         st[D3DTSS_ALPHAARG1] == D3DTA_TEXTURE && st[D3DTSS_ALPHAARG2] == D3DTA_DIFFUSE;
}

// Whether a depth test passes wherever the buffer holds `value`: every
// fragment that is drawn lies between the near (0) and far (1) planes.
bool PassesEverywhere(DWORD func, float value) {
  switch (func) {
    case D3DCMP_ALWAYS:
      return true;
    case D3DCMP_LESSEQUAL:
      return value >= 1.0f;
    case D3DCMP_GREATEREQUAL:
      return value <= 0.0f;
    default:
      return false;
  }
}

// --- Direct3D values to GL ------------------------------------------------------------

GLenum BlendFactor(DWORD f, bool source) {
  switch (f) {
    case D3DBLEND_ZERO:
      return GL_ZERO;
    case D3DBLEND_ONE:
      return GL_ONE;
    case D3DBLEND_SRCCOLOR:
      return GL_SRC_COLOR;
    case D3DBLEND_INVSRCCOLOR:
      return GL_ONE_MINUS_SRC_COLOR;
    case D3DBLEND_SRCALPHA:
      return GL_SRC_ALPHA;
    case D3DBLEND_INVSRCALPHA:
      return GL_ONE_MINUS_SRC_ALPHA;
    case D3DBLEND_DESTALPHA:
      return GL_DST_ALPHA;
    case D3DBLEND_INVDESTALPHA:
      return GL_ONE_MINUS_DST_ALPHA;
    case D3DBLEND_DESTCOLOR:
      return GL_DST_COLOR;
    case D3DBLEND_INVDESTCOLOR:
      return GL_ONE_MINUS_DST_COLOR;
    case D3DBLEND_SRCALPHASAT:
      // GL has no saturated factor on the destination side.
      return source ? GL_SRC_ALPHA_SATURATE : GL_SRC_ALPHA;
    case D3DBLEND_BOTHSRCALPHA:
      return GL_SRC_ALPHA;
    case D3DBLEND_BOTHINVSRCALPHA:
      return GL_ONE_MINUS_SRC_ALPHA;
    default:
      return source ? GL_ONE : GL_ZERO;
  }
}

// The source factor of a state's blend.
GLenum SourceFactor(const DWORD* renderStates) {
  return BlendFactor(renderStates[D3DRS_SRCBLEND], true);
}

GLenum CompareFunc(DWORD f) {
  switch (f) {
    case D3DCMP_NEVER:
      return GL_NEVER;
    case D3DCMP_LESS:
      return GL_LESS;
    case D3DCMP_EQUAL:
      return GL_EQUAL;
    case D3DCMP_LESSEQUAL:
      return GL_LEQUAL;
    case D3DCMP_GREATER:
      return GL_GREATER;
    case D3DCMP_NOTEQUAL:
      return GL_NOTEQUAL;
    case D3DCMP_GREATEREQUAL:
      return GL_GEQUAL;
    default:
      return GL_ALWAYS;
  }
}

// The alpha reference is a byte, and Direct3D compares whole bytes; GL
// compares a float, which some drivers round to a byte first. A quarter of
// a step off the byte, towards the side the comparison excludes, gives the
// byte comparison both ways: half a step would round up to the next byte.
float AlphaReference(DWORD func, DWORD ref) {
  const float r = static_cast<float>(ref & 0xFF);
  switch (func) {
    case D3DCMP_LESSEQUAL:
    case D3DCMP_GREATER:
      return (r + 0.25f) / 255.0f;
    case D3DCMP_LESS:
    case D3DCMP_GREATEREQUAL:
      return (r - 0.25f) / 255.0f;
    default:
      return r / 255.0f;
  }
}

GLint AddressMode(DWORD a) {
  switch (a) {
    case D3DTADDRESS_WRAP:
      return GL_REPEAT;
    case D3DTADDRESS_MIRROR:
      return GL_MIRRORED_REPEAT;
    case D3DTADDRESS_BORDER:
      return GL_CLAMP_TO_BORDER;
    default:
      return GL_CLAMP_TO_EDGE;
  }
}

// One level only, so minification never asks for mipmaps.
GLint Filter(DWORD f) { return f == D3DTEXF_POINT ? GL_NEAREST : GL_LINEAR; }

GLenum Primitive(D3DPRIMITIVETYPE t) {
  switch (t) {
    case D3DPT_POINTLIST:
      return GL_POINTS;
    case D3DPT_LINELIST:
      return GL_LINES;
    case D3DPT_LINESTRIP:
      return GL_LINE_STRIP;
    case D3DPT_TRIANGLESTRIP:
      return GL_TRIANGLE_STRIP;
    case D3DPT_TRIANGLEFAN:
      return GL_TRIANGLE_FAN;
    default:
      return GL_TRIANGLES;
  }
}

GLint ArgSource(DWORD arg) {
  switch (arg & D3DTA_SELECTMASK) {
    case D3DTA_TEXTURE:
      return GL_TEXTURE;
    case D3DTA_TFACTOR:
      return GL_CONSTANT;
    default:  // diffuse, current (the diffuse colour on stage 0), specular
      return GL_PRIMARY_COLOR;
  }
}

GLint ArgOperand(DWORD arg, bool alpha) {
  const bool complement = (arg & D3DTA_COMPLEMENT) != 0;
  if (alpha || (arg & D3DTA_ALPHAREPLICATE))
    return complement ? GL_ONE_MINUS_SRC_ALPHA : GL_SRC_ALPHA;
  return complement ? GL_ONE_MINUS_SRC_COLOR : GL_SRC_COLOR;
}

// How far everything moves right and down, in pixels: half a pixel, less a
// 256th. Geometry on whole coordinates (a quad from (0, 0) to (1, 1)) then
// has its edges just short of GL's pixel centres instead of on them, so it
// covers the pixels Direct3D's top-left rule gives whatever way GL breaks the
// tie; a 256th is the rasteriser's finest step, and too little to move a
// texel sampled 1:1 by a level.
constexpr float kPixelShift = 0.5f - 1.0f / 256.0f;

class GlDriver;
GlDriver* g_lastDriver = nullptr;     // the one ReadBackBuffer reads
// A frame asked for by CaptureNextPresent, and the one taken at Present.
bool g_captureAsked = false;
std::vector<std::uint32_t> g_captured;
int g_capturedWidth = 0, g_capturedHeight = 0;
const GlDriver* g_glOwner = nullptr;  // the one whose state the GL context holds

class GlDriver final : public Driver {
 public:
  ~GlDriver() override;

  HRESULT Start(HWND window, D3DPRESENT_PARAMETERS& params) override;
  HRESULT Reset(D3DPRESENT_PARAMETERS& params) override;
  bool HasDepth() const override { return depth_; }
  DWORD MaxTextureSize() const override { return maxTexture_; }
  HRESULT Present() override;
  HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z) override;
  HRESULT Draw(const DrawCall& call, const DeviceState& state) override;
  void TextureCreated(Texture& texture) override;
  void TextureChanged(Texture& texture, const RECT& area) override;
  void TextureDestroyed(Texture& texture) override;

  std::vector<std::uint32_t> ReadBack(int x, int y, int width, int height);

 private:
  bool Current();
  void Forget();
  // A program of the two shaders (no fragment shader: null); 0 when it
  // cannot be made, the reason on the error stream.
  GLuint LinkProgram(const char* vertex, const char* fragment);
  void UseProgram(GLuint program);
  // Clears the depth buffer now if a clear of it is still owed.
  void SettleDepth();
  HRESULT ApplyMode(D3DPRESENT_PARAMETERS& params);
  void ApplyPacing();
  // The refresh rate of the window's display; 0 when it reports none.
  int RefreshRate() const;
  void UpdateViewport();
  void ApplyMatrices(const DeviceState& s, bool pretransformed);
  // premultiplied: the fragments' colour comes multiplied by their alpha.
  void ApplyStates(const DeviceState& s, bool premultiplied);
  void ApplyTexture(const DeviceState& s);
  void ApplyStage(const DeviceState& s);
  void BindTexture(GLuint name);
  void Enable(GLenum cap, bool on, int& cache);
  void ClientArray(GLenum array, bool on, int& cache);

  HWND window_ = nullptr;
  SDL_Window* sdl_ = nullptr;
  SDL_GLContext gl_ = nullptr;
  GlProcs gl;
  GLuint program_ = 0;          // the vertex program over the fixed stage
  GLuint modulateProgram_ = 0;  // the sprites' stage; 0 when it could not be made
  GLuint premultipliedProgram_ = 0;  // the same, its colour times its alpha
  GLuint usedProgram_ = 0;      // 0: not known
  GLuint white_ = 0;
  GLint depthBits_ = 0;
  bool depth_ = false;
  DWORD maxTexture_ = 1024;
  UINT bbWidth_ = 0, bbHeight_ = 0;
  int drawableHeight_ = 0;
  bool viewportDirty_ = true;

  // The mode's presents: in a window, whether they are to wait for the
  // display (vsync_), and whether they do while pacing is allowed as it
  // stands (paced_).
  bool windowed_ = true;
  bool vsync_ = false;
  bool paced_ = false;
  FramePacer pacer_;

  // What the GL context holds (-1 / invalid: not known).
  int matrixKind_ = -1;  // 0 transformed, 1 pixel
  D3DMATRIX world_{}, view_{}, projection_{};
  int blend_ = -1, alphaTest_ = -1, depthTest_ = -1, cull_ = -1;
  int colorArray_ = -1, texArray_ = -1;
  GLenum blendSrc_ = 0, blendSrcAlpha_ = 0, blendDst_ = 0;
  GLenum alphaFunc_ = 0;
  float alphaRef_ = -1;
  GLenum depthFunc_ = 0;
  int depthMask_ = -1;
  GLenum cullFace_ = 0;
  GLuint boundTexture_ = 0xFFFFFFFFu;
  DWORD stage_[6] = {0, 0, 0, 0, 0, 0};
  DWORD textureFactor_ = 0;
  bool stageKnown_ = false;
  bool factorKnown_ = false;

  // The depth buffer as the device sees it: after a whole clear it holds
  // depthValue_ everywhere until a draw writes depth (depthUniform_), and
  // the clear itself may still be owed to GL (depthOwed_).
  bool depthUniform_ = false;
  bool depthOwed_ = false;
  float depthValue_ = 1.0f;
};

// Every driver, so that one taking over a context can settle what the
// others on it still owe to its depth buffer.
std::vector<GlDriver*> g_drivers;

GlDriver::~GlDriver() {
  if (g_lastDriver == this) g_lastDriver = nullptr;
  if (Current()) {
    if (white_) glDeleteTextures(1, &white_);
    gl.UseProgram(0);
    if (program_) gl.DeleteProgram(program_);
    if (modulateProgram_) gl.DeleteProgram(modulateProgram_);
    if (premultipliedProgram_) gl.DeleteProgram(premultipliedProgram_);
  }
  if (g_glOwner == this) g_glOwner = nullptr;
  g_drivers.erase(std::remove(g_drivers.begin(), g_drivers.end(), this), g_drivers.end());
}

// The context goes with its window; after that there is nothing to draw on
// and every GL object is gone with it.
bool GlDriver::Current() {
  if (!gl_ || PlatformGlContext(window_) != gl_) return false;
  if (SDL_GL_GetCurrentContext() != gl_) SDL_GL_MakeCurrent(sdl_, gl_);
  if (g_glOwner != this) {
    // Another device drew on this context: what it holds is not known, and
    // the depth clears the devices on it still owe are made now, before
    // either draws again.
    for (GlDriver* d : g_drivers)
      if (d->gl_ == gl_) {
        d->SettleDepth();
        d->depthUniform_ = false;
      }
    Forget();
    g_glOwner = this;
    UseProgram(program_);
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glEnableClientState(GL_VERTEX_ARRAY);
  }
  return true;
}

GLuint GlDriver::LinkProgram(const char* vertex, const char* fragment) {
  const char* sources[2] = {vertex, fragment};
  const GLenum kinds[2] = {GL_VERTEX_SHADER, GL_FRAGMENT_SHADER};
  const GLuint program = gl.CreateProgram();
  GLint ok = 1;
  char log[512] = "";
  for (int i = 0; i < 2 && ok; ++i) {
    if (!sources[i]) continue;
    const GLuint shader = gl.CreateShader(kinds[i]);
    gl.ShaderSource(shader, 1, &sources[i], nullptr);
    gl.CompileShader(shader);
    gl.GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok)
      gl.AttachShader(program, shader);
    else
      gl.GetShaderInfoLog(shader, sizeof log, nullptr, log);
    // Attached, it lives as long as the program.
    gl.DeleteShader(shader);
  }
  if (ok) {
    gl.LinkProgram(program);
    gl.GetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) gl.GetProgramInfoLog(program, sizeof log, nullptr, log);
  }
  if (!ok) {
    std::fprintf(stderr, "d3d8: %s program: %s\n", fragment ? "sprite" : "vertex", log);
    gl.DeleteProgram(program);
    return 0;
  }
  return program;
}

void GlDriver::UseProgram(GLuint program) {
  if (program == usedProgram_) return;
  gl.UseProgram(program);
  usedProgram_ = program;
}

void GlDriver::SettleDepth() {
  if (!depthOwed_) return;
  depthOwed_ = false;
  glClearDepth(depthValue_);
  // GL clears depth only where writing is allowed; Direct3D always does.
  glDepthMask(GL_TRUE);
  glClear(GL_DEPTH_BUFFER_BIT);
  glDepthMask(depthMask_ == 0 ? GL_FALSE : GL_TRUE);
  if (depthMask_ < 0) depthMask_ = 1;
}

void GlDriver::Forget() {
  matrixKind_ = -1;
  blend_ = alphaTest_ = depthTest_ = cull_ = colorArray_ = texArray_ = depthMask_ = -1;
  blendSrc_ = blendSrcAlpha_ = blendDst_ = alphaFunc_ = depthFunc_ = cullFace_ = 0;
  alphaRef_ = -1;
  boundTexture_ = 0xFFFFFFFFu;
  stageKnown_ = factorKnown_ = false;
  viewportDirty_ = true;
  usedProgram_ = 0;
}

HRESULT GlDriver::Start(HWND window, D3DPRESENT_PARAMETERS& params) {
  window_ = window;
  sdl_ = PlatformSdlWindow(window);
  gl_ = PlatformGlContext(window);
  if (!sdl_ || !gl_) return D3DERR_NOTAVAILABLE;
  if (SDL_GL_MakeCurrent(sdl_, gl_) != 0) return D3DERR_NOTAVAILABLE;
  if (!gl.Load()) return D3DERR_NOTAVAILABLE;

  program_ = LinkProgram(kVertexProgram, nullptr);
  if (!program_) return D3DERR_NOTAVAILABLE;
  // Without these every stage goes through the fixed one, only more slowly.
  modulateProgram_ = LinkProgram(kModulateVertexProgram, kModulateFragmentProgram);
  if (modulateProgram_)
    premultipliedProgram_ = LinkProgram(kModulateVertexProgram, kPremultipliedFragmentProgram);
  if (std::find(g_drivers.begin(), g_drivers.end(), this) == g_drivers.end())
    g_drivers.push_back(this);

  glGetIntegerv(GL_DEPTH_BITS, &depthBits_);
  GLint maxSize = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
  maxTexture_ = static_cast<DWORD>(std::clamp<GLint>(maxSize, 64, 8192));

  glGenTextures(1, &white_);
  glBindTexture(GL_TEXTURE_2D, white_);
  const GLubyte white[4] = {255, 255, 255, 255};
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);

  g_glOwner = nullptr;
  if (!Current()) return D3DERR_NOTAVAILABLE;
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glDisable(GL_DITHER);

  const HRESULT hr = ApplyMode(params);
  if (hr == D3D_OK) g_lastDriver = this;
  return hr;
}

HRESULT GlDriver::Reset(D3DPRESENT_PARAMETERS& params) {
  if (!Current()) return D3DERR_NOTAVAILABLE;
  return ApplyMode(params);
}

// Window or full screen, the swap interval and the back-buffer size. The
// context (and every texture) stays.
HRESULT GlDriver::ApplyMode(D3DPRESENT_PARAMETERS& params) {
  const bool fullNow = (SDL_GetWindowFlags(sdl_) & SDL_WINDOW_FULLSCREEN) != 0;
  if (!params.Windowed) {
    int display = SDL_GetWindowDisplayIndex(sdl_);
    if (display < 0) display = 0;
    const Mode* chosen = nullptr;
    const std::vector<Mode> modes = ListModes(display);
    for (const Mode& m : modes) {
      if (m.d3d.Width != params.BackBufferWidth || m.d3d.Height != params.BackBufferHeight)
        continue;
      if (params.FullScreen_RefreshRateInHz != 0 &&
          m.d3d.RefreshRate != params.FullScreen_RefreshRateInHz)
        continue;
      // A 32-bit back buffer may go on an X8R8G8B8 mode.
      const bool sameFormat =
          m.d3d.Format == params.BackBufferFormat ||
          (params.BackBufferFormat == D3DFMT_A8R8G8B8 && m.d3d.Format == D3DFMT_X8R8G8B8);
      if (!sameFormat) continue;
      chosen = &m;
      break;
    }
    if (!chosen) return D3DERR_INVALIDCALL;
    SDL_DisplayMode mode = chosen->sdl;
    if (SDL_SetWindowDisplayMode(sdl_, &mode) != 0) return D3DERR_INVALIDCALL;
    if (!fullNow && SDL_SetWindowFullscreen(sdl_, SDL_WINDOW_FULLSCREEN) != 0)
      return D3DERR_NOTAVAILABLE;
  } else if (fullNow) {
    if (SDL_SetWindowFullscreen(sdl_, 0) != 0) return D3DERR_NOTAVAILABLE;
  }

  // A window's default interval waits for the display as a full screen's
  // does; only "immediate" presents back to back.
  windowed_ = params.Windowed != FALSE;
  vsync_ = params.FullScreen_PresentationInterval != D3DPRESENT_INTERVAL_IMMEDIATE;
  if (windowed_) {
    ApplyPacing();
  } else {
    paced_ = false;
    pacer_.Begin(false, true);
    SDL_GL_SetSwapInterval(vsync_ ? 1 : 0);
  }

  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(sdl_, &w, &h);
  if (params.BackBufferWidth == 0) params.BackBufferWidth = static_cast<UINT>(std::max(w, 1));
  if (params.BackBufferHeight == 0) params.BackBufferHeight = static_cast<UINT>(std::max(h, 1));
  if (params.BackBufferFormat == D3DFMT_UNKNOWN) {
    Mode desk;
    params.BackBufferFormat = DesktopOf(0, desk) ? desk.d3d.Format : D3DFMT_X8R8G8B8;
  }
  if (params.BackBufferCount == 0) params.BackBufferCount = 1;
  bbWidth_ = params.BackBufferWidth;
  bbHeight_ = params.BackBufferHeight;
  depth_ = params.EnableAutoDepthStencil && depthBits_ > 0;
  if (!depth_) glDisable(GL_DEPTH_TEST);
  Forget();
  g_glOwner = this;
  return D3D_OK;
}

// A window's swap interval and pacer: adaptive where the driver offers it
// (a late frame shows at once rather than a whole period later), else one
// refresh; back to back without vsync, or while pacing is not allowed.
void GlDriver::ApplyPacing() {
  paced_ = vsync_ && FramePacingAllowed();
  bool swapWaits = false;
  if (paced_)
    swapWaits = SDL_GL_SetSwapInterval(-1) == 0 || SDL_GL_SetSwapInterval(1) == 0;
  else
    SDL_GL_SetSwapInterval(0);
  pacer_.Begin(paced_, swapWaits);
}

int GlDriver::RefreshRate() const {
  SDL_DisplayMode mode{};
  const int display = SDL_GetWindowDisplayIndex(sdl_);
  if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0) return 0;
  return mode.refresh_rate;
}

// The back buffer is the top-left part of the drawable (they differ only
// while a window is being resized).
void GlDriver::UpdateViewport() {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(sdl_, &w, &h);
  drawableHeight_ = h;
  glViewport(0, h - static_cast<int>(bbHeight_), static_cast<GLsizei>(bbWidth_),
             static_cast<GLsizei>(bbHeight_));
  viewportDirty_ = false;
}

HRESULT GlDriver::Present() {
  if (!Current()) return D3D_OK;
  // What the back buffer holds after the swap is not defined: a capture is
  // taken before it.
  if (g_captureAsked && g_lastDriver == this) {
    g_captured = ReadBack(0, 0, static_cast<int>(bbWidth_), static_cast<int>(bbHeight_));
    g_capturedWidth = static_cast<int>(bbWidth_);
    g_capturedHeight = static_cast<int>(bbHeight_);
    g_captureAsked = false;
  }
  // The frame's commands go to the driver here, whatever the swap does: on
  // a surface without a screen (headless, a pbuffer) the swap does nothing,
  // and a software driver would go on gathering every frame's commands until
  // something forced them out, which takes it seconds and gigabytes.
  glFlush();
  if (windowed_ && vsync_ && paced_ != FramePacingAllowed()) ApplyPacing();
  SDL_GL_SwapWindow(sdl_);
  if (paced_) pacer_.Presented(RefreshRate());
  viewportDirty_ = true;
  testcontrol::FrameShown();
  return D3D_OK;
}

HRESULT GlDriver::Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z) {
  if (!Current()) return D3D_OK;
  if (viewportDirty_) UpdateViewport();
  GLbitfield bits = 0;
  if (flags & D3DCLEAR_TARGET) {
    glClearColor(((color >> 16) & 0xFF) / 255.0f, ((color >> 8) & 0xFF) / 255.0f,
                 (color & 0xFF) / 255.0f, ((color >> 24) & 0xFF) / 255.0f);
    bits |= GL_COLOR_BUFFER_BIT;
  }
  if ((flags & D3DCLEAR_ZBUFFER) && count == 0) {
    // Owed until a draw needs the buffer; an earlier clear still owed is
    // overtaken by this one.
    depthValue_ = std::clamp(z, 0.0f, 1.0f);
    depthUniform_ = true;
    depthOwed_ = true;
    flags &= ~static_cast<DWORD>(D3DCLEAR_ZBUFFER);
  }
  if (flags & D3DCLEAR_ZBUFFER) {
    // Rectangles over a whole clear still owed: that one first.
    SettleDepth();
    depthUniform_ = false;
    // GL clears depth only where writing is allowed; Direct3D always does.
    glClearDepth(std::clamp(z, 0.0f, 1.0f));
    glDepthMask(GL_TRUE);
    bits |= GL_DEPTH_BUFFER_BIT;
  }
  if (count == 0) {
    if (bits) glClear(bits);
  } else {
    glEnable(GL_SCISSOR_TEST);
    for (DWORD i = 0; i < count; ++i) {
      const LONG x1 = std::max<LONG>(rects[i].x1, 0);
      const LONG y1 = std::max<LONG>(rects[i].y1, 0);
      const LONG x2 = std::min<LONG>(rects[i].x2, static_cast<LONG>(bbWidth_));
      const LONG y2 = std::min<LONG>(rects[i].y2, static_cast<LONG>(bbHeight_));
      if (x2 <= x1 || y2 <= y1) continue;
      glScissor(x1, drawableHeight_ - y2, x2 - x1, y2 - y1);
      glClear(bits);
    }
    glDisable(GL_SCISSOR_TEST);
  }
  if (flags & D3DCLEAR_ZBUFFER) {
    glDepthMask(depthMask_ == 0 ? GL_FALSE : GL_TRUE);
    if (depthMask_ < 0) depthMask_ = 1;
  }
  return D3D_OK;
}

void GlDriver::Enable(GLenum cap, bool on, int& cache) {
  if (cache == static_cast<int>(on)) return;
  if (on)
    glEnable(cap);
  else
    glDisable(cap);
  cache = on;
}

void GlDriver::ClientArray(GLenum array, bool on, int& cache) {
  if (cache == static_cast<int>(on)) return;
  if (on)
    glEnableClientState(array);
  else
    glDisableClientState(array);
  cache = on;
}

void GlDriver::ApplyMatrices(const DeviceState& s, bool pretransformed) {
  const float w = static_cast<float>(bbWidth_), h = static_cast<float>(bbHeight_);
  if (pretransformed) {
    if (matrixKind_ == 1) return;
    // Pixels to clip space, y downwards, depth 0..1, with the half-pixel move.
    D3DMATRIX p{};
    p._11 = 2.0f / w;
    p._22 = -2.0f / h;
    p._33 = 2.0f;
    p._41 = 2.0f * kPixelShift / w - 1.0f;
    p._42 = 1.0f - 2.0f * kPixelShift / h;
    p._43 = -1.0f;
    p._44 = 1.0f;
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(&p.m[0][0]);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    matrixKind_ = 1;
    return;
  }
  if (matrixKind_ == 0 && !std::memcmp(&world_, &s.world, sizeof world_) &&
      !std::memcmp(&view_, &s.view, sizeof view_) &&
      !std::memcmp(&projection_, &s.projection, sizeof projection_))
    return;
  world_ = s.world;
  view_ = s.view;
  projection_ = s.projection;
  // After the projection: x and y move by (almost) half a pixel right and
  // down, z := 2z - w (depth 0..1 to GL's -1..1).
  D3DXMATRIX fix;
  fix._11 = 1.0f;
  fix._22 = 1.0f;
  fix._33 = 2.0f;
  fix._41 = 2.0f * kPixelShift / w;
  fix._42 = -2.0f * kPixelShift / h;
  fix._43 = -1.0f;
  fix._44 = 1.0f;
  // A Direct3D matrix, rows as vectors, has the memory layout of the GL
  // matrix that does the same to column vectors.
  const D3DXMATRIX projection = D3DXMATRIX(s.projection) * fix;
  const D3DXMATRIX modelView = D3DXMATRIX(s.world) * D3DXMATRIX(s.view);
  glMatrixMode(GL_PROJECTION);
  glLoadMatrixf(&projection.m[0][0]);
  glMatrixMode(GL_MODELVIEW);
  glLoadMatrixf(&modelView.m[0][0]);
  matrixKind_ = 0;
}

void GlDriver::ApplyStates(const DeviceState& s, bool premultiplied) {
  const DWORD* rs = s.renderStates;
  Enable(GL_BLEND, rs[D3DRS_ALPHABLENDENABLE] != 0, blend_);
  if (blend_) {
    const GLenum src = SourceFactor(rs);
    GLenum dst = BlendFactor(rs[D3DRS_DESTBLEND], false);
    if (rs[D3DRS_SRCBLEND] == D3DBLEND_BOTHSRCALPHA) dst = GL_ONE_MINUS_SRC_ALPHA;
    if (rs[D3DRS_SRCBLEND] == D3DBLEND_BOTHINVSRCALPHA) dst = GL_SRC_ALPHA;
    const GLenum colourSrc = premultiplied ? GL_ONE : src;
    if (colourSrc != blendSrc_ || src != blendSrcAlpha_ || dst != blendDst_) {
      gl.BlendFuncSeparate(colourSrc, dst, src, dst);
      blendSrc_ = colourSrc;
      blendSrcAlpha_ = src;
      blendDst_ = dst;
    }
  }
  Enable(GL_ALPHA_TEST, rs[D3DRS_ALPHATESTENABLE] != 0, alphaTest_);
  if (alphaTest_) {
    const GLenum func = CompareFunc(rs[D3DRS_ALPHAFUNC]);
    const float ref = AlphaReference(rs[D3DRS_ALPHAFUNC], rs[D3DRS_ALPHAREF]);
    if (func != alphaFunc_ || ref != alphaRef_) {
      glAlphaFunc(func, ref);
      alphaFunc_ = func;
      alphaRef_ = ref;
    }
  }
  // Depth is written only where it is tested. A test that must pass
  // everywhere against a buffer as it was cleared is left out, and so is
  // the clear while nothing else needs it.
  bool depthTest = depth_ && rs[D3DRS_ZENABLE] != D3DZB_FALSE;
  if (depthTest && !rs[D3DRS_ZWRITEENABLE] && depthUniform_ &&
      PassesEverywhere(rs[D3DRS_ZFUNC], depthValue_))
    depthTest = false;
  if (depthTest) {
    SettleDepth();
    if (rs[D3DRS_ZWRITEENABLE]) depthUniform_ = false;
  }
  Enable(GL_DEPTH_TEST, depthTest, depthTest_);
  if (depthTest_) {
    const GLenum func = CompareFunc(rs[D3DRS_ZFUNC]);
    if (func != depthFunc_) {
      glDepthFunc(func);
      depthFunc_ = func;
    }
  }
  const int mask = rs[D3DRS_ZWRITEENABLE] != 0;
  if (mask != depthMask_) {
    glDepthMask(mask ? GL_TRUE : GL_FALSE);
    depthMask_ = mask;
  }
  // Both name the winding as it looks on screen; with GL's front faces
  // counter-clockwise, Direct3D's "cull counter-clockwise" culls the front.
  const DWORD cull = rs[D3DRS_CULLMODE];
  Enable(GL_CULL_FACE, cull == D3DCULL_CW || cull == D3DCULL_CCW, cull_);
  if (cull_) {
    const GLenum face = cull == D3DCULL_CCW ? GL_FRONT : GL_BACK;
    if (face != cullFace_) {
      glFrontFace(GL_CCW);
      glCullFace(face);
      cullFace_ = face;
    }
  }
}

void GlDriver::BindTexture(GLuint name) {
  if (name == boundTexture_) return;
  glBindTexture(GL_TEXTURE_2D, name);
  boundTexture_ = name;
}

void GlDriver::ApplyTexture(const DeviceState& s) {
  auto* t = static_cast<Texture*>(s.textures[0]);
  if (!t || !t->driverName) {
    BindTexture(white_);
    return;
  }
  BindTexture(t->driverName);
  const DWORD* st = s.stageStates[0];
  if (t->appliedAddressU != st[D3DTSS_ADDRESSU]) {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, AddressMode(st[D3DTSS_ADDRESSU]));
    t->appliedAddressU = st[D3DTSS_ADDRESSU];
  }
  if (t->appliedAddressV != st[D3DTSS_ADDRESSV]) {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, AddressMode(st[D3DTSS_ADDRESSV]));
    t->appliedAddressV = st[D3DTSS_ADDRESSV];
  }
  if (t->appliedMag != st[D3DTSS_MAGFILTER]) {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, Filter(st[D3DTSS_MAGFILTER]));
    t->appliedMag = st[D3DTSS_MAGFILTER];
  }
  if (t->appliedMin != st[D3DTSS_MINFILTER]) {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, Filter(st[D3DTSS_MINFILTER]));
    t->appliedMin = st[D3DTSS_MINFILTER];
  }
}

void GlDriver::ApplyStage(const DeviceState& s) {
  const DWORD* st = s.stageStates[0];
  const DWORD now[6] = {st[D3DTSS_COLOROP], st[D3DTSS_COLORARG1], st[D3DTSS_COLORARG2],
                        st[D3DTSS_ALPHAOP], st[D3DTSS_ALPHAARG1], st[D3DTSS_ALPHAARG2]};
  const DWORD factor = s.renderStates[D3DRS_TEXTUREFACTOR];
  if (!factorKnown_ || factor != textureFactor_) {
    const GLfloat c[4] = {((factor >> 16) & 0xFF) / 255.0f, ((factor >> 8) & 0xFF) / 255.0f,
                          (factor & 0xFF) / 255.0f, ((factor >> 24) & 0xFF) / 255.0f};
    glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, c);
    textureFactor_ = factor;
    factorKnown_ = true;
  }
  if (stageKnown_ && !std::memcmp(now, stage_, sizeof now)) return;
  std::memcpy(stage_, now, sizeof now);
  stageKnown_ = true;

  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
  // One channel group (colour or alpha) of the stage.
  auto group = [](DWORD op, DWORD a1, DWORD a2, bool alpha) {
    const GLenum combine = alpha ? GL_COMBINE_ALPHA : GL_COMBINE_RGB;
    const GLenum src0 = alpha ? GL_SOURCE0_ALPHA : GL_SOURCE0_RGB;
    const GLenum src1 = alpha ? GL_SOURCE1_ALPHA : GL_SOURCE1_RGB;
    const GLenum opd0 = alpha ? GL_OPERAND0_ALPHA : GL_OPERAND0_RGB;
    const GLenum opd1 = alpha ? GL_OPERAND1_ALPHA : GL_OPERAND1_RGB;
    const GLenum scale = alpha ? GL_ALPHA_SCALE : GL_RGB_SCALE;
    GLint mode = GL_MODULATE;
    GLfloat factor = 1.0f;
    switch (op) {
      case D3DTOP_DISABLE:  // the stage passes the diffuse colour on
        mode = GL_REPLACE;
        a1 = D3DTA_DIFFUSE;
        break;
      case D3DTOP_SELECTARG1:
        mode = GL_REPLACE;
        break;
      case D3DTOP_SELECTARG2:
        mode = GL_REPLACE;
        a1 = a2;
        break;
      case D3DTOP_MODULATE2X:
        factor = 2.0f;
        break;
      case D3DTOP_MODULATE4X:
        factor = 4.0f;
        break;
      case D3DTOP_ADD:
        mode = GL_ADD;
        break;
      case D3DTOP_ADDSIGNED:
        mode = GL_ADD_SIGNED;
        break;
      case D3DTOP_SUBTRACT:
        mode = GL_SUBTRACT;
        break;
      default:
        break;
    }
    glTexEnvi(GL_TEXTURE_ENV, combine, mode);
    glTexEnvi(GL_TEXTURE_ENV, src0, ArgSource(a1));
    glTexEnvi(GL_TEXTURE_ENV, opd0, ArgOperand(a1, alpha));
    glTexEnvi(GL_TEXTURE_ENV, src1, ArgSource(a2));
    glTexEnvi(GL_TEXTURE_ENV, opd1, ArgOperand(a2, alpha));
    glTexEnvf(GL_TEXTURE_ENV, scale, factor);
  };
  group(now[0], now[1], now[2], false);
  group(now[3], now[4], now[5], true);
}

HRESULT GlDriver::Draw(const DrawCall& call, const DeviceState& state) {
  if (!Current()) return D3D_OK;
  if (viewportDirty_) UpdateViewport();
  const DWORD* rs = state.renderStates;
  const bool modulate = modulateProgram_ && IsModulateStage(state.stageStates[0]);
  const bool premultiplied = modulate && premultipliedProgram_ &&
                             rs[D3DRS_ALPHABLENDENABLE] && SourceFactor(rs) == GL_SRC_ALPHA;
  ApplyMatrices(state, call.layout.pretransformed);
  ApplyStates(state, premultiplied);
  ApplyTexture(state);
  ApplyStage(state);
  UseProgram(premultiplied ? premultipliedProgram_ : modulate ? modulateProgram_ : program_);

  const BYTE* v = call.vertices;
  const GLsizei stride = static_cast<GLsizei>(call.stride);
  // x, y, z; a pre-transformed vertex's rhw is left out (w = 1).
  glVertexPointer(3, GL_FLOAT, stride, v);
  ClientArray(GL_COLOR_ARRAY, call.layout.diffuse >= 0, colorArray_);
  if (call.layout.diffuse >= 0)
    glColorPointer(4, GL_UNSIGNED_BYTE, stride, v + call.layout.diffuse);
  else
    glColor4ub(255, 255, 255, 255);  // no colour in the vertex: opaque white
  ClientArray(GL_TEXTURE_COORD_ARRAY, call.layout.texCoord >= 0, texArray_);
  if (call.layout.texCoord >= 0)
    glTexCoordPointer(2, GL_FLOAT, stride, v + call.layout.texCoord);
  else
    glTexCoord2f(0.0f, 0.0f);

  const GLenum mode = Primitive(call.type);
  if (call.indices)
    glDrawElements(mode, static_cast<GLsizei>(call.indexCount),
                   call.index32 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT, call.indices);
  else
    glDrawArrays(mode, 0, static_cast<GLsizei>(call.vertexCount));
  return D3D_OK;
}

void GlDriver::TextureCreated(Texture& t) {
  if (!Current()) return;
  GLuint name = 0;
  glGenTextures(1, &name);
  BindTexture(name);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // X8R8G8B8 has no alpha: it reads as opaque.
  const GLint internal = t.format() == D3DFMT_X8R8G8B8 ? GL_RGB8 : GL_RGBA8;
  glTexImage2D(GL_TEXTURE_2D, 0, internal, static_cast<GLsizei>(t.width()),
               static_cast<GLsizei>(t.height()), 0, GL_BGRA, GL_UNSIGNED_BYTE, t.pixels());
  t.driverName = name;
  t.appliedAddressU = t.appliedAddressV = D3DTADDRESS_CLAMP;
  t.appliedMag = t.appliedMin = D3DTEXF_LINEAR;
}

void GlDriver::TextureChanged(Texture& t, const RECT& area) {
  if (!t.driverName || !Current()) return;
  BindTexture(t.driverName);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(t.width()));
  const DWORD* from = t.pixels() + static_cast<std::size_t>(area.top) * t.width() +
                      static_cast<std::size_t>(area.left);
  glTexSubImage2D(GL_TEXTURE_2D, 0, area.left, area.top, area.right - area.left,
                  area.bottom - area.top, GL_BGRA, GL_UNSIGNED_BYTE, from);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
}

void GlDriver::TextureDestroyed(Texture& t) {
  if (!t.driverName) return;
  if (Current()) {
    if (boundTexture_ == t.driverName) boundTexture_ = 0xFFFFFFFFu;
    glDeleteTextures(1, &t.driverName);
  }
  t.driverName = 0;
}

std::vector<std::uint32_t> GlDriver::ReadBack(int x, int y, int width, int height) {
  std::vector<std::uint32_t> out;
  if (width <= 0 || height <= 0 || x < 0 || y < 0 || x + width > static_cast<int>(bbWidth_) ||
      y + height > static_cast<int>(bbHeight_) || !Current())
    return out;
  int dw = 0, dh = 0;
  SDL_GL_GetDrawableSize(sdl_, &dw, &dh);
  std::vector<std::uint32_t> rows(static_cast<std::size_t>(width) * height);
  glReadBuffer(GL_BACK);
  glReadPixels(x, dh - y - height, width, height, GL_BGRA, GL_UNSIGNED_BYTE, rows.data());
  out.resize(rows.size());
  // GL's rows run from the bottom.
  for (int r = 0; r < height; ++r)
    std::memcpy(&out[static_cast<std::size_t>(r) * width],
                &rows[static_cast<std::size_t>(height - 1 - r) * width],
                static_cast<std::size_t>(width) * 4);
  return out;
}

// --- The adapter -------------------------------------------------------------------------

// The product and version (the GL version's first two numbers) and the
// driver's own version that follows it ("4.5 (Compatibility Profile) Mesa
// 22.3.6" gives 4.5.22.3).
LARGE_INTEGER VersionOf(const char* text) {
  unsigned parts[4] = {0, 0, 0, 0};
  int found = 0;
  const char* p = text;
  // The GL version: major.minor[.release].
  if (std::sscanf(p, "%u.%u", &parts[0], &parts[1]) == 2) found = 2;
  while (*p && *p != ' ') ++p;
  // The first dotted number after it.
  for (; *p && found == 2; ++p) {
    if (*p >= '0' && *p <= '9' && (p == text || p[-1] == ' ')) {
      if (std::sscanf(p, "%u.%u", &parts[2], &parts[3]) >= 1) found = 4;
    }
  }
  LARGE_INTEGER v{};
  v.HighPart = static_cast<LONG>(((parts[0] & 0xFFFF) << 16) | (parts[1] & 0xFFFF));
  v.LowPart = ((parts[2] & 0xFFFF) << 16) | (parts[3] & 0xFFFF);
  return v;
}

struct GlStrings {
  bool known = false;
  std::string vendor, renderer, version;
};

bool ReadStrings(GlStrings& s) {
  const auto* vendor = reinterpret_cast<const char*>(glGetString(GL_VENDOR));
  const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  if (!vendor || !renderer || !version) return false;
  s.vendor = vendor;
  s.renderer = renderer;
  s.version = version;
  s.known = true;
  return true;
}

// The strings of the GL that windows get: read on the current context, or on
// a hidden window's made for the purpose when there is none yet.
const GlStrings& Strings() {
  static GlStrings s;
  if (s.known || !PlatformEnsureVideo()) return s;
  if (SDL_GL_GetCurrentContext() && ReadStrings(s)) return s;
  PlatformRequestGlContext();
  SDL_Window* w = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (!w) return s;
  if (SDL_GLContext c = SDL_GL_CreateContext(w)) {
    PlatformPinLoadedLibraries();
    ReadStrings(s);
    SDL_GL_DeleteContext(c);
  }
  SDL_DestroyWindow(w);
  return s;
}

class SdlAdapter final : public Adapter {
 public:
  HRESULT Identifier(D3DADAPTER_IDENTIFIER8& out) override {
    const GlStrings& s = Strings();
    if (!s.known) return D3DERR_NOTAVAILABLE;
    std::snprintf(out.Driver, sizeof out.Driver, "%s", s.vendor.c_str());
    std::snprintf(out.Description, sizeof out.Description, "%s", s.renderer.c_str());
    out.DriverVersion = VersionOf(s.version.c_str());
    return D3D_OK;
  }
  std::vector<D3DDISPLAYMODE> Modes() override {
    std::vector<D3DDISPLAYMODE> out;
    for (const Mode& m : ListModes(0)) out.push_back(m.d3d);
    return out;
  }
  HRESULT DesktopMode(D3DDISPLAYMODE& out) override {
    Mode m;
    if (!PlatformEnsureVideo() || !DesktopOf(0, m)) return D3DERR_NOTAVAILABLE;
    out = m.d3d;
    return D3D_OK;
  }
  std::unique_ptr<Driver> MakeDriver() override { return std::make_unique<GlDriver>(); }
};

}  // namespace

}  // namespace d3d8impl

IDirect3D8* Direct3DCreate8(UINT sdkVersion) {
  using namespace d3d8impl;
  if (std::shared_ptr<d3dtest::Recorder> rec = TakeInstalledRecorder()) {
    const HRESULT hr =
        sdkVersion == D3D_SDK_VERSION ? rec->Scripted(Op::Direct3DCreate8) : D3DERR_INVALIDCALL;
    IDirect3D8* d3d = hr == D3D_OK ? CreateRecordingDirect3D(rec) : nullptr;
    d3dtest::Call c{};
    c.op = Op::Direct3DCreate8;
    c.result = hr;
    c.args = std::vector<std::uint64_t>{sdkVersion, d3dtest::Address(d3d)};
    rec->Note(std::move(c));
    return d3d;
  }
  if (sdkVersion != D3D_SDK_VERSION || !PlatformEnsureVideo()) return nullptr;
  return new Direct3D(std::make_shared<SdlAdapter>(), nullptr);
}

std::vector<std::uint32_t> d3dtest::ReadBackBuffer(int x, int y, int width, int height) {
  if (!d3d8impl::g_lastDriver) return {};
  return d3d8impl::g_lastDriver->ReadBack(x, y, width, height);
}

void d3dtest::CaptureNextPresent() {
  d3d8impl::g_captureAsked = true;
  d3d8impl::g_captured.clear();
}

std::vector<std::uint32_t> d3dtest::TakePresentedFrame(int* width, int* height) {
  using namespace d3d8impl;
  std::vector<std::uint32_t> frame;
  frame.swap(g_captured);
  *width = frame.empty() ? 0 : g_capturedWidth;
  *height = frame.empty() ? 0 : g_capturedHeight;
  return frame;
}
