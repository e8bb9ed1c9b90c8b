// The Direct3D 8 renderer: the device and its display modes, the frame, the
// quad and line buffers with the batched flush, and the textures.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "platform/D3D8.h"
#include "platform/D3DX8.h"
#include "platform/HandleTable.h"
#include "render/device/Gfx.h"
#include "render/image/TextureCache.h"

class Gfx_DX8 : public Gfx {
 public:
  // Buffer sizes: the quad buffer holds 32768 quads, one frame uses at most
  // kMaxFrameQuads of them; the line buffer holds 8192 vertices, one frame
  // at most kMaxLineVertices.
  static constexpr std::uint32_t kQuadBufferQuads = 32768;
  static constexpr std::uint32_t kMaxFrameQuads = kQuadTableSize - 1;
  static constexpr std::uint32_t kLineBufferVertices = 8192;
  static constexpr std::uint32_t kMaxLineVertices = 4094;

  Gfx_DX8();
  ~Gfx_DX8() override;

  bool Init(int width, int height, bool windowed, int bitsPerPixel, bool vsync,
            bool depthBuffer) override;
  void Render() override;
  void SetResolution(int width, int height) override;
  std::uint32_t LoadTextureTile(const char* name, int tileX, int tileY,
                                math::rect& bounds) override;
  std::uint32_t CreateTexture(int width, int height, int ignored) override;
  math::vector2 GetTextureSize(std::uint32_t texture) override;
  void ReleaseTexture(std::uint32_t texture) override;
  std::uint32_t* LockTexture(std::uint32_t texture, int& pitch) override;
  void UnlockTexture(std::uint32_t texture) override;
  bool SaveTexture(std::uint32_t texture, const char* file) override;
  void AddCustomDraw(ICustomDraw* object) override;
  QuadVertex* AddQuad(const Quad& quad) override;
  QuadVertex* AddQuadFaded(const Quad& quad) override;
  void AddLine(const math::vector2& a, const math::vector2& b, std::uint32_t argb) override;
  std::uint32_t CreateMesh(const std::vector<MeshVertex>& vertices,
                           const std::vector<MeshFace>& faces) override;
  void ReleaseMesh(std::uint32_t mesh) override;
  void SetTexture(int stage, std::uint32_t texture) override;
  void DrawMesh(int subset, std::uint32_t mesh) override;
  void SetWorldMatrix(const math::matrix4& m) override;
  math::matrix4 GetWorldMatrix() override;
  void SetProjectionMatrix(const math::matrix4& m) override;
  math::matrix4 GetProjectionMatrix() override;
  void Flush() override;
  bool RestoreDevice() override;
  void RegisterTextureByName(std::uint32_t texture, const char* name) override;
  void RegisterTexture(std::uint32_t texture, std::uint32_t hash) override;
  std::uint32_t FindTexture(const char* name) override;

  IDirect3DDevice8* GetDevice() const { return device_; }
  const D3DCAPS8& GetCaps() const { return caps_; }
  bool NeedsReset() const { return needsReset_ != 0; }
  // The device object behind a texture handle; null for none.
  IDirect3DTexture8* GetTextureObject(std::uint32_t texture) const;
  // How many textures the cache knows by name.
  std::size_t GetCachedTextureCount() const { return textureCache_.Size(); }
  const D3DPRESENT_PARAMETERS& GetPresentParameters(bool windowed) const {
    return windowed ? windowedParams_ : fullScreenParams_;
  }
  const D3DXMATRIX& GetOrthoProjection() const { return ortho_; }
  const D3DXMATRIX& GetPerspectiveProjection() const { return perspective_; }

  // How much a full-screen format is preferred (0: not at all).
  static int FormatRank(D3DFORMAT format);

 private:
  enum class Restore { Done, Lost, Failed };

  Restore RestoreDeviceAs();
  HRESULT ResetDevice();
  void ReleaseBuffers();
  bool CreateBuffers();
  void ApplyTransformsAndStates();
  void PlaceWindow();
  void UpdateFullscreenCheckBoxes();
  // The next quad of the frame: its index, or -1 when none can be had.
  int AllocQuad(QuadVertex*& out);
  void SetBlendMode(std::uint32_t mode);
  bool BeginScene();
  void EndScene();
  void BeginCustomState();
  void EndCustomState();
  void BindQuadStream();
  void ReleaseDeviceObjects();
  // Forgets the frame's sprites, quads, lines and custom draws, and lets go
  // of the buffers' locks.
  void DropQueuedDrawing();

  IDirect3D8* d3d_ = nullptr;
  IDirect3DDevice8* device_ = nullptr;
  IDirect3DVertexBuffer8* quadBuffer_ = nullptr;
  IDirect3DIndexBuffer8* indexBuffer_ = nullptr;
  IDirect3DVertexBuffer8* lineBuffer_ = nullptr;
  D3DPRESENT_PARAMETERS windowedParams_{};
  D3DPRESENT_PARAMETERS fullScreenParams_{};
  D3DCAPS8 caps_{};
  std::uint8_t needsReset_ = 0;
  IDirect3DSurface8* renderTarget_ = nullptr;
  IDirect3DSurface8* depthSurface_ = nullptr;
  D3DXMATRIX perspective_;
  D3DXMATRIX ortho_;

  // Whether the device was last set up for a window (the mode that works
  // when a switch fails).
  bool deviceWindowed_ = true;
  QuadVertex* quadLocked_ = nullptr;  // the frame's part of the quad buffer
  // Texture handles stand for device textures, mesh handles for meshes;
  // the custom-draw objects queued this frame have ids of their own.
  HandleTable<IDirect3DTexture8> textures_;
  std::uint32_t highestTexture_ = 0;
  HandleTable<ID3DXMesh> meshes_;
  std::uint32_t highestMesh_ = 0;
  std::vector<ICustomDraw*> customDraws_;
  TextureCache textureCache_;
  // The texture of every tile that its picture does not reach, in no cache;
  // made on first use, and the renderer keeps one reference to it.
  std::uint32_t emptyTile_ = kNoTexture;
  // Stores the hash on the texture and enters it; name null: by hash only.
  void EnterTexture(std::uint32_t texture, std::uint32_t hash, const char* name);
  // The hash stored on a texture; 0 when none.
  static std::uint32_t StoredHash(IDirect3DTexture8* texture);
};
