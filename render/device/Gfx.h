// The renderer interface and the owner of everything drawn: the root of the
// node tree, the frame's draw list of sprites, the screen brightness that
// dims fadeable models, the five cursors, the tables of model definitions
// and fonts, and the window mode. The one implementation is Gfx_DX8.
#pragma once

#include <cstdint>
#include <deque>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/Matrix4.h"
#include "framework/Signal.h"
#include "framework/Singleton.h"
#include "framework/Timer.h"
#include "framework/Vector2.h"
#include "platform/Win32.h"
#include "render/scene/ModelDefinition.h"
#include "render/device/Quad.h"

class Gfx;
class PanelControlProgress;
class Sprite;
class TransformNode;
class gfxFont;
namespace math {
class rect;
}

// Told when a progressive load has finished: callback(argument, 0).
using LoadingCallback = void (*)(void* argument, int value);

// A mesh handle that names no mesh.
constexpr std::uint32_t kNoMesh = 0xFFFFFFFFu;

// An object drawn by its own code at its place in the frame's depth order,
// with depth testing and writing on while it draws.
class ICustomDraw {
 public:
  virtual ~ICustomDraw() = default;
  virtual void DrawCustom(Gfx* gfx) = 0;
};

// Told before the device is reset and after it has been restored.
class IDeviceResource {
 public:
  virtual ~IDeviceResource() = default;
  virtual void OnDeviceLost(Gfx* gfx) = 0;
  virtual void OnDeviceRestored(Gfx* gfx) = 0;
};

// The vertices and faces CreateMesh takes.
struct MeshVertex {
  float x, y, z;
  float nx, ny, nz;
  float u, v;
};
static_assert(sizeof(MeshVertex) == 32, "mesh vertex layout");
struct MeshFace {
  std::uint32_t i0, i1, i2;
  std::uint32_t attribute;
};

struct FontEntry {
  std::string name;
  gfxFont* font = nullptr;
};

class Gfx : public Singleton<Gfx> {
 public:
  static constexpr int kCursorCount = 5;
  static constexpr std::uint32_t kQuadTableSize = 8192;
  static constexpr std::uint32_t kDrawListStart = 8192;

  Gfx();
  ~Gfx() override;

  // The base part (BaseInit) runs first, then the device is built.
  virtual bool Init(int width, int height, bool windowed, int bitsPerPixel, bool vsync,
                    bool depthBuffer) = 0;
  // One frame.
  virtual void Render() = 0;
  virtual void SetResolution(int width, int height);
  virtual std::uint32_t LoadTextureTile(const char* name, int tileX, int tileY,
                                        math::rect& bounds) = 0;
  virtual std::uint32_t CreateTexture(int width, int height, int ignored) = 0;
  // (-1, -1) for no texture.
  virtual math::vector2 GetTextureSize(std::uint32_t texture) = 0;
  // Drops one reference.
  virtual void ReleaseTexture(std::uint32_t texture) = 0;
  virtual std::uint32_t* LockTexture(std::uint32_t texture, int& pitch) = 0;
  virtual void UnlockTexture(std::uint32_t texture) = 0;
  virtual bool SaveTexture(std::uint32_t texture, const char* file);
  virtual void AddCustomDraw(ICustomDraw* object) = 0;
  // The queued quad's four vertices, which the caller may still change
  // until the flush; null when the quad could not be queued.
  virtual QuadVertex* AddQuad(const Quad& quad) = 0;
  // The same, with the colours dimmed by the screen brightness.
  virtual QuadVertex* AddQuadFaded(const Quad& quad) = 0;
  virtual void AddLine(const math::vector2& a, const math::vector2& b, std::uint32_t argb) = 0;
  // -1 when the mesh cannot be made.
  virtual std::uint32_t CreateMesh(const std::vector<MeshVertex>& vertices,
                                   const std::vector<MeshFace>& faces) = 0;
  virtual void ReleaseMesh(std::uint32_t mesh) = 0;
  // Always texture stage 0, whatever stage is asked for.
  virtual void SetTexture(int stage, std::uint32_t texture) = 0;
  virtual void DrawMesh(int subset, std::uint32_t mesh) = 0;
  virtual void SetWorldMatrix(const math::matrix4& m) = 0;
  virtual math::matrix4 GetWorldMatrix() = 0;
  virtual void SetProjectionMatrix(const math::matrix4& m) = 0;
  virtual math::matrix4 GetProjectionMatrix() = 0;
  // Walks the node tree from the root: transforms, then every active node
  // collects its sprites into the draw list.
  virtual void TraverseScene();
  // Draws the frame's queued quads and lines.
  virtual void Flush();
  // Rebuilds everything that depends on the device; false while it cannot.
  virtual bool RestoreDevice() = 0;
  virtual void RegisterTextureByName(std::uint32_t texture, const char* name) = 0;
  virtual void RegisterTexture(std::uint32_t texture, std::uint32_t hash) = 0;
  // The cached texture of that name with a reference added, else -1.
  virtual std::uint32_t FindTexture(const char* name) = 0;

  // The renderer, also while it is being destroyed (when the singleton
  // getter would make a new one); null when there is none.
  static Gfx* Current();

  void SetWindow(HWND window, RECT* windowedRect, RECT* fullScreenRect, std::uint32_t windowedStyle,
                 std::uint32_t fullScreenStyle);
  static HWND GetWindow();
  // The node named "root" that Init makes; parentless nodes go under it.
  TransformNode* GetRoot() const { return root_; }
  void GetResolution(int& width, int& height) const {
    width = width_;
    height = height_;
  }
  bool IsWindowed() const { return windowed_ != 0; }
  void SetClearColor(std::uint32_t argb) { clearColor_ = argb; }
  std::uint32_t GetClearColor() const { return clearColor_; }
  // Acts only when the mode changes; the device follows once the window
  // has been handed over.
  void SetFullscreen(bool fullScreen);
  void ToggleFullscreen() { SetFullscreen(windowed_ != 0); }

  // The frame's sprites, collected by the nodes' Collect. The pointers are
  // borrowed for one frame.
  void AddToDrawList(Sprite* sprite);
  std::uint32_t GetDrawListCount() const { return drawCount_; }
  std::uint32_t GetDrawListCapacity() const { return drawCapacity_; }
  Sprite* const* GetDrawList() const { return drawList_; }

  // Brightness: paused, the screen dims to 119 at 255 a second; resumed, it
  // comes back to 255.
  static constexpr float kBrightnessLow = 119.0f;
  static constexpr float kBrightnessHigh = 255.0f;
  void OnPause(bool paused);
  void SetBrightnessMin();
  void SetBrightnessMax();
  float GetBrightness() const { return brightness_; }
  int GetBrightnessSpeed() const { return brightnessSpeed_; }

  // Cursors: 0 the system arrow, 1 hover, 2 pressed, 3 busy, 4 wait. While
  // busy only 3 and 4 reach the screen; 0-2 are remembered for later.
  void SelectCursor(int index, bool force);
  void SetBusy(bool busy);
  void SetWaitCursor();
  void EndBusy() { SetBusy(false); }
  bool IsBusy() const { return busy_ != 0; }
  // A node drawn as cursor index in place of the system's cursor.
  void SetCursorSprite(TransformNode* node, int index);
  void SetCursorModel(const char* modelName, int index);
  TransformNode* GetCursorSprite(int index) const;
  void UseSystemCursor(bool on);
  bool IsSystemCursor() const { return systemCursor_ != 0; }
  HCURSOR GetCursorHandle(int index) const;
  int GetShownCursor() const { return shownCursor_; }
  int GetRequestedCursor() const { return requestedCursor_; }

  // The model table; an id is an index into it.
  ModelDefinition* GetModelDef(int id);
  int FindModelId(const char* name) const;
  const char* GetModelName(int id) const;
  std::vector<math::vector2> GetModelPoints(int id) const;
  // The table takes over what the definition points to. A name already in
  // use keeps its first definition: the new one is freed and logged.
  void AddModel(const char* name, const ModelDefinition& definition);
  // Another name for a model, resolved by ResolveReferences (at the end of
  // a "Models" element), so the model may be defined later in the file.
  void AddReference(const char* id, const char* ref);
  // Each pending name gets the id its model has now (-1 when unknown).
  void ResolveReferences();
  std::size_t GetPendingReferenceCount() const { return pendingReferences_.size(); }

  // The font table; an id is an index into it.
  // Appends a new font and fills it from its file at once; the id is its
  // index. A font of the same name leaves the table first (the later ones
  // move up), but lives on until shutdown, since texts may still hold it.
  int AddFont(const char* name, const char* file);
  int GetFontIndex(const char* name) const;
  gfxFont* GetFont(int id) const;
  bool IsFontTableEmpty() const { return fonts_.empty(); }
  int GetFontCount() const { return static_cast<int>(fonts_.size()); }

  // --- textures by name, tiles and progressive loading ----------------------
  // Textures hold at most kMaxTextureSize pixels a side; larger pictures are
  // cut into tiles of that size that start every kTileStep pixels, so that
  // neighbouring tiles share one column or row.
  static constexpr int kMaxTextureSize = 1024;
  static constexpr int kTileStep = 1023;

  // The texture of an image file, shared through the cache: the first of
  // ".tga", ".dds", ".png", ".jpg", ".psd" in the name picks the reader (a
  // JPEG takes its alpha from the GIF file of the same name when there is
  // one). The result carries one reference for the caller; -1 and the log
  // line "Texture not found:" when the file cannot be made a texture.
  std::uint32_t LoadTexture(const char* name);
  // A texture of the next powers of two from 32 up, zero-filled, with the
  // picture (rows width pixels apart) at its top left; -1 for a picture
  // wider or taller than kMaxTextureSize. bits is not used.
  std::uint32_t CreateTextureFromPixels(std::uint32_t* pixels, int width, int height, int bits);
  // The cache key of a name; 0 for an empty or null name.
  static std::uint32_t HashName(const char* name);
  // Drops the picture that tiles are cut from.
  void FreeDecodedImage();
  // The picture's size in pixels, (-1, -1) when it cannot be read.
  math::vector2 GetImageSize(const char* name);
  // The bounds of the pixels with some alpha: left, top, right + 1 and
  // bottom + 1; (width + 1, -1, 0, 0) when there is none.
  RECT GetOpaqueBounds(const std::uint32_t* pixels, int width, int height) const;

  // Texture names by load block. A name whose mask is 0 belongs to every
  // block; a name added again gets the new bits as well.
  void AddTextureName(const char* name, std::uint32_t mask);
  // Queues the names of the blocks of mask and starts the loading.
  void QueueTextureBlock(std::uint32_t mask);
  // The same, with a progress bar to move (may be null) and a callback for
  // the end.
  void BeginLoading(std::uint32_t mask, PanelControlProgress* progress, LoadingCallback callback,
                    void* argument);
  // A bar that goes before the loading ends (its panel has closed) is
  // moved no more; the loading goes on without one.
  void ForgetLoadProgress(const PanelControlProgress* progress);
  // Loads what the progressive loading has queued, a little each frame:
  // textures until 0.1 s of loading have been counted, at least one.
  void ProcessLoadQueue();
  // Every registered name at once; the textures stay cached. Returns 0.
  int LoadRegisteredTextures();
  std::uint32_t GetTextureNameCount() const {
    return static_cast<std::uint32_t>(textureNames_.size());
  }
  bool IsLoading() const { return loadingState_ == 1; }
  std::size_t GetLoadQueueSize() const { return loadQueue_.size(); }

  // Textures made from a JPEG colour picture, registered under generated
  // names "tmptxt_<n>" that stay valid until the next call of the same
  // operation. Shaded: the colour under the opaque part of a PNG shade of
  // the same size, lit by the shade's brightness and taking its alpha; out
  // receives the bounds of that part. Grey: the colour's brightness times
  // factor (0 to 1). Null when the pictures cannot be had.
  const char* MakeShadedTexture(const char* colourFile, const char* shadeFile, RECT& out);
  const char* MakeGreyTexture(const char* colourFile, float factor);

  // Resampling filters over 32-bit ARGB pixels (render/image/GfxFilter.h).
  class Filter;
  class SquareFilter;
  // Box-filters the source texture's sourceRect extent onto the destination
  // texture's destRect extent; the whole destination texture is written.
  // Nothing is written when either texture cannot be locked.
  void ResampleTexture(std::uint32_t source, std::uint32_t dest, const math::rect& sourceRect,
                       const math::rect& destRect);

  void AddDeviceResource(IDeviceResource* listener);
  void RemoveDeviceResource(IDeviceResource* listener);

  // A cross of two lines, size pixels wide.
  void DrawCross(const math::vector2& centre, std::uint32_t argb, int size);

 protected:
  // The part of Init shared by every renderer: mode and size, the root node,
  // the pause signal and the cursors.
  bool BaseInit(int width, int height, bool windowed);
  // Releases what the renderer owns; runs once, from the first destructor
  // that gets to it.
  void Shutdown();
  // Sorts the draw list by depth key and has every sprite queue its quads.
  void DrawSortedList();
  // Depth keys ascending, equal keys in the order the sprites were made.
  static bool CompareDrawOrder(const Sprite* a, const Sprite* b);
  // Puts the draw list in that order.
  void SortDrawList();
  // Run bookkeeping for one queued entry.
  void AddBatch(std::uint32_t texture, std::uint32_t blend, bool custom);
  // Forgets the frame's quads, lines and runs.
  void ResetFrame();
  void ShowCursorIndex(int index);

  std::uint32_t clearColor_ = 0xFF000000u;
  std::uint8_t windowed_ = 1;
  TransformNode* root_ = nullptr;  // one reference
  int height_ = 600;
  int width_ = 800;
  RECT* windowedRect_ = nullptr;
  RECT* fullScreenRect_ = nullptr;
  std::uint32_t windowedStyle_ = 0;
  std::uint32_t fullScreenStyle_ = 0;
  QuadEntry* quadEntries_ = nullptr;  // kQuadTableSize entries
  std::vector<FontEntry> fonts_;
  std::vector<gfxFont*> replacedFonts_;  // deleted at shutdown
  Sprite** drawList_ = nullptr;
  std::uint32_t drawCount_ = 0;
  std::uint32_t drawCapacity_ = 0;
  std::uint32_t quadsQueued_ = 0;
  std::uint32_t linesQueued_ = 0;  // vertices
  LineVertex* lineLocked_ = nullptr;  // while the line buffer is locked
  SignalConnection pauseConnection_;
  float brightness_ = 255.0f;
  int brightnessSpeed_ = 0;
  TransformNode* cursorNodes_[kCursorCount] = {};
  HCURSOR cursorHandles_[kCursorCount] = {};
  int rememberedCursor_ = 0;
  int requestedCursor_ = 0;
  int shownCursor_ = 0;
  std::uint8_t busy_ = 0;
  std::list<IDeviceResource*> deviceResources_;
  std::uint8_t systemCursor_ = 1;
  // Sprites keep pointers to definitions, so they must not move as the
  // table grows.
  std::deque<ModelDefinition> models_;
  std::map<std::string, int> modelNames_;
  struct ModelReference {
    std::string id;
    std::string ref;
  };
  std::vector<ModelReference> pendingReferences_;
  // The entry queued last, the finished run lengths and the run being built.
  QuadEntry lastEntry_;
  std::vector<std::uint32_t> runs_;
  std::uint32_t currentRun_ = 0;

  // A decoded picture; its block, from an image loader, goes with it.
  struct PixelsFree {
    void operator()(std::uint32_t* pixels) const;
  };
  struct DecodedImage {
    std::unique_ptr<std::uint32_t, PixelsFree> pixels;
    int width = 0;
    int height = 0;
    int bits = 0;
  };
  // The colour picture of a file, decoded once for the generated textures;
  // null when the file does not open.
  const DecodedImage* GetColourImage(const char* file);
  // A new "tmptxt_<n>" name in buffer.
  const char* NextGeneratedName(char* buffer, std::size_t size);

  // The colour pictures by file name; kept for the whole run.
  std::map<std::string, DecodedImage> colourImages_;
  int generatedTextures_ = 0;
  std::map<std::string, std::uint32_t> textureNames_;
  void* loadArgument_ = nullptr;
  LoadingCallback loadCallback_ = nullptr;
  PanelControlProgress* loadProgress_ = nullptr;
  int loadTotal_ = 0;
  int loadingState_ = 0;
  std::vector<std::string> loadQueue_;  // taken from the back
  Stopwatch loadWatch_;
  double loadSeconds_ = 0;
  // The picture tiles are cut from, kept until FreeDecodedImage or until a
  // tile of another picture is asked for.
  DecodedImage tileImage_;
  std::string tileImageName_;

 private:
  // Lists this long and longer are radix-sorted.
  static constexpr std::uint32_t kRadixSortFrom = 64;
  struct SortRecord {
    std::uint32_t key;
    std::uint64_t serial;
    Sprite* sprite;
  };
  std::vector<SortRecord> sortRecords_, sortScratch_;
  bool shutDown_ = false;
};

class Gfx_DX8;
template <>
struct SingletonFactory<Gfx> {
  static Gfx* Make();
};
