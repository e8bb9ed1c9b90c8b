/*
 * Holds the device-independent half of the renderer: scene root, draw list, run bookkeeping,
 * cursors, and the model and font tables. BaseInit makes the root and the cursors, and Shutdown
 * releases them once. In a frame, sprites gathered by AddToDrawList are sorted and drawn by
 * DrawSortedList, AddBatch groups queued entries into runs, and ResetFrame empties it all while
 * keeping the memory. Cursor calls meet in SelectCursor, which weighs the busy state before
 * anything reaches the screen.
 */
#include "render/device/Gfx.h"

#include <algorithm>
#include <functional>
#include <cstring>

#include "framework/Log.h"
#include "framework/Senszone.h"
#include "framework/SignalManager.h"
#include "framework/StringUtil.h"
#include "render/device/CursorShapes.h"
#include "render/device/Gfx_DX8.h"
#include "render/scene/Model.h"
#include "render/scene/Sprite.h"
#include "render/scene/TransformNode.h"
#include "render/text/gfxFont.h"

namespace {
HWND g_window = nullptr;
Gfx* g_current = nullptr;

// The speed of the pause fade in units a second.
constexpr int kFadeSpeed = 255;
}  // namespace

Gfx* SingletonFactory<Gfx>::Make() { return new Gfx_DX8(); }

Gfx::Gfx()
    : quadEntries_(new QuadEntry[kQuadTableSize]),
      drawList_(new Sprite*[kDrawListStart]),
      drawCapacity_(kDrawListStart) {
  runs_.reserve(4096);
  g_current = this;
}

Gfx::~Gfx() {
  // The current pointer is cleared only after this, so objects released during shutdown can still
  // reach the renderer through Current.
  Shutdown();
  if (g_current == this) g_current = nullptr;
}

Gfx* Gfx::Current() { return g_current; }

void Gfx::Shutdown() {
  if (shutDown_) return;
  // Set before anything is released, so a second call returns at once.
  shutDown_ = true;
  pauseConnection_.Disconnect();
  ClipCursor(nullptr);
  TransformNode* root = root_;
  // Cleared before the release, so that code run by dying nodes finds no root instead of one half
  // destroyed.
  root_ = nullptr;
  for (TransformNode*& n : cursorNodes_) n = nullptr;  // they live in the tree
  if (root) root->Release();
  delete[] drawList_;
  drawList_ = nullptr;
  // With the capacity at zero, AddToDrawList would allocate a new array before storing anything,
  // not write through the null pointer.
  drawCount_ = drawCapacity_ = 0;
  delete[] quadEntries_;
  quadEntries_ = nullptr;
  // Fonts and model definitions go after the node tree, since texts and sprites in it may still
  // point to them.
  for (FontEntry& f : fonts_) {
    delete f.font;
    f.font = nullptr;
  }
  for (gfxFont*& f : replacedFonts_) {
    delete f;
    f = nullptr;
  }
  for (ModelDefinition& d : models_) ReleaseModelDefinition(d);
  // Cursor 0 is the system's and stays.
  for (int i = 1; i < kCursorCount; ++i) {
    if (cursorHandles_[i]) DestroyCursor(cursorHandles_[i]);
    cursorHandles_[i] = nullptr;
  }
}

bool Gfx::SaveTexture(std::uint32_t, const char*) { return true; }

void Gfx::SetResolution(int width, int height) {
  width_ = width;
  height_ = height;
  RestoreDevice();
}

void Gfx::TraverseScene() {
  // There is no root before BaseInit or after Shutdown, and the walk is then skipped.
  if (root_) root_->Update(this);
}

void Gfx::Flush() {}

void Gfx::SetWindow(HWND window, RECT* windowedRect, RECT* fullScreenRect,
                    std::uint32_t windowedStyle, std::uint32_t fullScreenStyle) {
  g_window = window;
  // The rectangles are kept as pointers, not copied, so they must stay alive as long as the
  // renderer may use them.
  windowedRect_ = windowedRect;
  fullScreenRect_ = fullScreenRect;
  windowedStyle_ = windowedStyle;
  fullScreenStyle_ = fullScreenStyle;
}

HWND Gfx::GetWindow() { return g_window; }

bool Gfx::BaseInit(int width, int height, bool windowed) {
  windowed_ = windowed ? 1 : 0;
  width_ = width;
  height_ = height;
  // The checks here and in the cursor loop let BaseInit run again without replacing the root or
  // the cursors it already made.
  if (!root_) root_ = new TransformNode("root");
  pauseConnection_.Connect(GetSignal(SIGNAL_PAUSE_REQUEST), &Gfx::OnPause, this);
  if (!cursorHandles_[0]) cursorHandles_[0] = LoadCursorA(nullptr, MAKEINTRESOURCEA(IDC_ARROW));
  for (int i = 1; i < kCursorCount; ++i) {
    if (cursorHandles_[i]) continue;
    const CursorShape s = MakeCursorShape(i);
    cursorHandles_[i] = CreateCursor(nullptr, s.hotX, s.hotY, CursorShape::kSize,
                                     CursorShape::kSize, s.andMask, s.xorMask);
  }
  SelectCursor(0, false);
  return true;
}

void Gfx::SetFullscreen(bool fullScreen) {
  // The two flags have opposite senses, so unequal values mean the mode is already right:
  // windowed_ 1 with fullScreen false returns here.
  if ((windowed_ != 0) != fullScreen) return;
  windowed_ = fullScreen ? 0 : 1;
  // Until SetWindow has supplied the rectangles, only the wish is recorded.
  if (fullScreenRect_) RestoreDevice();
}

// --- the draw list -----------------------------------------------------------

void Gfx::AddToDrawList(Sprite* sprite) {
  if (drawCount_ == drawCapacity_) {
    // A full list doubles, 8192 to 16384 at first; a capacity of zero has to start afresh, because
    // doubling would leave it at zero.
    const std::uint32_t capacity = drawCapacity_ ? drawCapacity_ * 2 : kDrawListStart;
    Sprite** grown = new Sprite*[capacity];
    if (drawCount_) std::memcpy(grown, drawList_, drawCount_ * sizeof(Sprite*));
    delete[] drawList_;
    drawList_ = grown;
    drawCapacity_ = capacity;
  }
  drawList_[drawCount_++] = sprite;
}

bool Gfx::CompareDrawOrder(const Sprite* a, const Sprite* b) {
  const int ka = a->GetLayer(false), kb = b->GetLayer(false);
  if (ka != kb) return ka < kb;
  // The serial settles ties, so the order is the same in every frame although std::sort is not
  // stable.
  return a->GetSerial() < b->GetSerial();
}

void Gfx::SortDrawList() {
  const std::uint32_t n = drawCount_;
  if (n < kRadixSortFrom) {
    std::sort(drawList_, drawList_ + n, [](const Sprite* a, const Sprite* b) {
      return CompareDrawOrder(a, b);
    });
    return;
  }
  // The order of CompareDrawOrder, by a radix sort on the serial and then
  // (stably) on the key, so the sprites are not read again while sorting.
  // Bytes in which every sprite agrees (the top of a serial, the top of a
  // small key) cost no pass.
  constexpr int kSerialBytes = sizeof(std::uint64_t);
  // Twelve one-byte digits, least significant first: the eight bytes of the serial, then the four
  // of the key. The key is sorted last and therefore outranks the serial.
  constexpr int kDigits = kSerialBytes + 4;
  sortRecords_.resize(n);
  sortScratch_.resize(n);
  std::uint32_t counts[kDigits * 256] = {};
  // One pass can count all twelve digits, because reordering the records does not change how often
  // a byte value occurs. With the bias below, key -1 becomes 0x7FFFFFFF and key 0 becomes
  // 0x80000000, so -1 sorts first.
  for (std::uint32_t i = 0; i < n; ++i) {
    Sprite* s = drawList_[i];
    // Biased so that negative keys come first as unsigned numbers.
    const std::uint32_t key = static_cast<std::uint32_t>(s->GetLayer(false)) ^ 0x80000000u;
    const std::uint64_t serial = s->GetSerial();
    sortRecords_[i] = SortRecord{key, serial, s};
    for (int b = 0; b < kSerialBytes; ++b) ++counts[b * 256 + ((serial >> (8 * b)) & 0xFF)];
    for (int b = 0; b < 4; ++b) ++counts[(kSerialBytes + b) * 256 + ((key >> (8 * b)) & 0xFF)];
  }
  SortRecord* from = sortRecords_.data();
  SortRecord* to = sortScratch_.data();
  for (int d = 0; d < kDigits; ++d) {
    std::uint32_t* c = &counts[d * 256];
    if (std::find(c, c + 256, n) != c + 256) continue;  // one value only
    // Turns the counts into the first output position of each byte value: counts 2, 0, 3 become 0,
    // 2, 2.
    std::uint32_t sum = 0;
    for (int v = 0; v < 256; ++v) {
      const std::uint32_t k = c[v];
      c[v] = sum;
      sum += k;
    }
    const bool onKey = d >= kSerialBytes;
    const int shift = 8 * (onKey ? d - kSerialBytes : d);
    // Reading from front to back and filling each bucket upwards keeps records with equal digits
    // in their earlier order, on which the later passes depend.
    for (std::uint32_t i = 0; i < n; ++i) {
      const std::uint64_t value = onKey ? from[i].key : from[i].serial;
      to[c[(value >> shift) & 0xFF]++] = from[i];
    }
    // After each pass the newest order is in from, which may be either buffer; a skipped pass
    // leaves it where it was.
    std::swap(from, to);
  }
  for (std::uint32_t i = 0; i < n; ++i) drawList_[i] = from[i].sprite;
}

void Gfx::DrawSortedList() {
  if (drawCount_ == 0) return;
  SortDrawList();
  // A sprite's Draw may collect more sprites; only those listed now draw.
  const std::uint32_t n = drawCount_;
  // The array is reached through the member each time, because a sprite collected during Draw can
  // make AddToDrawList replace it.
  for (std::uint32_t i = 0; i < n; ++i) drawList_[i]->Draw();
}

// Counts neighbouring entries that share texture and blend. Textures 5, 5, 7 with one blend give a
// run of 2 pushed to runs_ when 7 arrives, and a current run of 1. The run being built is not in
// runs_ until the next one starts.
void Gfx::AddBatch(std::uint32_t texture, std::uint32_t blend, bool custom) {
  // A custom entry stands alone: the entry after it never joins its run,
  // whatever its texture id happens to be.
  if (!custom && !lastEntry_.custom && currentRun_ > 0 && texture == lastEntry_.texture &&
      blend == lastEntry_.blend) {
    ++currentRun_;
    return;
  }
  lastEntry_.texture = texture;
  if (!custom) lastEntry_.blend = blend;
  lastEntry_.custom = custom ? 1 : 0;
  if (currentRun_ > 0) runs_.push_back(currentRun_);
  currentRun_ = 1;
}

void Gfx::ResetFrame() {
  linesQueued_ = 0;
  drawCount_ = 0;
  quadsQueued_ = 0;
  lastEntry_ = QuadEntry();
  // A zero run makes the next AddBatch start a new one, whatever texture it brings. Clearing runs_
  // keeps its capacity for the next frame.
  currentRun_ = 0;
  runs_.clear();
}

// --- brightness ------------------------------------------------------------------

void Gfx::OnPause(bool paused) { brightnessSpeed_ = paused ? -kFadeSpeed : kFadeSpeed; }

// Jumps to the dimmed level; the zero speed ends a fade still under way, which would otherwise
// move the value on.
void Gfx::SetBrightnessMin() {
  brightness_ = kBrightnessLow;
  brightnessSpeed_ = 0;
}

void Gfx::SetBrightnessMax() {
  brightness_ = kBrightnessHigh;
  brightnessSpeed_ = 0;
}

// --- cursors -----------------------------------------------------------------------

HCURSOR Gfx::GetCursorHandle(int index) const {
  return index >= 0 && index < kCursorCount ? cursorHandles_[index] : nullptr;
}

TransformNode* Gfx::GetCursorSprite(int index) const {
  return index >= 0 && index < kCursorCount ? cursorNodes_[index] : nullptr;
}

// Indexes the tables unchecked, so the caller must have tested the range, as SelectCursor does.
void Gfx::ShowCursorIndex(int index) {
  if (!systemCursor_ && cursorNodes_[index]) {
    // Only one cursor node may be active, or two pointers would show at once.
    for (int i = 0; i < kCursorCount; ++i)
      if (cursorNodes_[i]) cursorNodes_[i]->SetActive(i == index);
  } else {
    SetCursor(cursorHandles_[index]);
  }
}

// Without force, asking again for the requested cursor does nothing. Force repeats the selection,
// which is needed when the way of showing it has changed but the index has not.
void Gfx::SelectCursor(int index, bool force) {
  if (index < 0 || index >= kCursorCount) return;
  if (force) {
    if (!systemCursor_) SetCursor(nullptr);
  } else if (index == requestedCursor_) {
    return;
  }
  const bool pointer = index <= 2;  // arrow, hover, pressed
  if (busy_) {
    if (pointer) {
      // While busy a pointer is only noted. If 3 is on screen and 1 is asked for, remembered and
      // requested become 1 and shown stays 3; SetBusy(false) then brings up 1.
      rememberedCursor_ = requestedCursor_ = index;
      return;
    }
    ShowCursorIndex(index);
  } else if (pointer) {
    ShowCursorIndex(index);
  }
  shownCursor_ = index;
  requestedCursor_ = index;
}

void Gfx::SetBusy(bool busy) {
  if (busy) {
    // Set before the selection, because SelectCursor puts 3 and 4 on screen only in the busy
    // state.
    busy_ = 1;
    SelectCursor(3, false);
    return;
  }
  if (!busy_) return;
  busy_ = 0;
  // The cursor asked for while busy is already the requested one, so only
  // a forced selection puts it back on screen.
  SelectCursor(rememberedCursor_, true);
}

// Waiting counts as busy, so it too ends through SetBusy(false).
void Gfx::SetWaitCursor() {
  busy_ = 1;
  SelectCursor(4, false);
}

void Gfx::SetCursorSprite(TransformNode* node, int index) {
  if (index < 0 || index >= kCursorCount) return;
  // One call turns off the system cursor for all indices; those without a node still fall back to
  // their handle in ShowCursorIndex.
  systemCursor_ = 0;
  SetCursor(nullptr);
  // The pointer is borrowed from the node tree; a null node empties the slot.
  cursorNodes_[index] = node;
  if (!node) return;
  // Sprites are drawn in ascending order, so this large layer puts the cursor over those with
  // smaller ones. A model is also made unfadeable, so that it keeps full brightness during a
  // pause.
  node->SetLayer(0x0FFFFFFF, true, false);
  if (Model* model = dynamic_cast<Model*>(node)) model->SetFadeable(false);
  node->SetActive(index == shownCursor_);
}

void Gfx::SetCursorModel(const char* modelName, int index) {
  Model* model = new Model();
  // The model lives in the node tree, while the cursor table only points to it.
  model->SetParent(root_);
  model->SetModelByName(modelName);
  SetCursorSprite(model, index);
}

void Gfx::UseSystemCursor(bool on) {
  systemCursor_ = on ? 1 : 0;
  if (on)
    for (TransformNode* n : cursorNodes_)
      if (n) n->SetActive(false);
  // The requested index is unchanged, so an unforced call would return without showing anything.
  SelectCursor(requestedCursor_, true);
}

// --- model and font tables ----------------------------------------------------------

ModelDefinition* Gfx::GetModelDef(int id) {
  if (id < 0 || static_cast<std::size_t>(id) >= models_.size()) return nullptr;
  return &models_[static_cast<std::size_t>(id)];
}

int Gfx::FindModelId(const char* name) const {
  if (!name) return -1;
  auto it = modelNames_.find(name);
  return it == modelNames_.end() ? -1 : it->second;
}

// Searches by value in name order, so of several names for one id the alphabetically first is
// returned: "arrow" before "pointer". An unknown id gives the text "NULL", not a null pointer.
const char* Gfx::GetModelName(int id) const {
  for (const auto& [name, mapped] : modelNames_)
    if (mapped == id) return name.c_str();
  return "NULL";
}

std::vector<math::vector2> Gfx::GetModelPoints(int id) const {
  std::vector<math::vector2> out;
  if (id < 0 || static_cast<std::size_t>(id) >= models_.size()) return out;
  const NamedPoints* p = models_[static_cast<std::size_t>(id)].points;
  // The points are copied, so the caller's vector does not depend on the definition.
  if (p && p->points) out.assign(p->points, p->points + p->count);
  return out;
}

void Gfx::AddModel(const char* name, const ModelDefinition& definition) {
  const std::string key = name ? name : "";
  if (modelNames_.count(key)) {
    Out_log("model exists:%s", key.c_str());
    // The argument is const, so a copy is handed over for release. The caller must not use what
    // its definition points to after this call, whether the name was new or not.
    ModelDefinition dropped = definition;
    ReleaseModelDefinition(dropped);
    return;
  }
  // The size before the push is the new element's index: with three models in the table the next
  // id is 3.
  modelNames_[key] = static_cast<int>(models_.size());
  models_.push_back(definition);
}

void Gfx::AddReference(const char* id, const char* ref) {
  pendingReferences_.push_back(ModelReference{id ? id : "", ref ? ref : ""});
}

// Works in the order of adding, so a reference to another reference resolves only if that one was
// added earlier or is already in the table. A name that already has an id is given the new one.
void Gfx::ResolveReferences() {
  for (const ModelReference& r : pendingReferences_)
    modelNames_[r.id] = FindModelId(r.ref.c_str());
  pendingReferences_.clear();
}

int Gfx::GetFontIndex(const char* name) const {
  // No name means the first font, if there is one.
  if (!name) return fonts_.empty() ? -1 : 0;
  for (std::size_t i = 0; i < fonts_.size(); ++i)
    if (StrCmpNull(fonts_[i].name.c_str(), name) == 0) return static_cast<int>(i);
  return -1;
}

gfxFont* Gfx::GetFont(int id) const {
  // Since GetFontIndex returns -1 for an unknown name, passing its result straight on gives the
  // first font; other ids outside the table give null.
  if (id == -1) return fonts_.empty() ? nullptr : fonts_.front().font;
  if (id < 0 || static_cast<std::size_t>(id) >= fonts_.size()) return nullptr;
  return fonts_[static_cast<std::size_t>(id)].font;
}

// --- device listeners and debug drawing ----------------------------------------------

void Gfx::AddDeviceResource(IDeviceResource* listener) {
  // A listener is held once however often it is added, so a single removal is enough.
  if (std::find(deviceResources_.begin(), deviceResources_.end(), listener) ==
      deviceResources_.end())
    deviceResources_.push_back(listener);
}

void Gfx::RemoveDeviceResource(IDeviceResource* listener) {
  auto it = std::find(deviceResources_.begin(), deviceResources_.end(), listener);
  if (it != deviceResources_.end()) deviceResources_.erase(it);
}

void Gfx::DrawCross(const math::vector2& c, std::uint32_t argb, int size) {
  const float half = static_cast<float>(size / 2);
  AddLine(math::vector2(c.x + half, c.y), math::vector2(c.x - half, c.y), argb);
  AddLine(math::vector2(c.x, c.y + half), math::vector2(c.x, c.y - half), argb);
}

// The hit polygon draws through the renderer, so it is defined here.
void Senszone::DebugDraw(std::uint32_t colour) const {
  // Current creates nothing, so drawing a polygon without a renderer simply returns.
  Gfx* gfx = Gfx::Current();
  if (!gfx || !transformed || count < 2) return;
  for (std::uint32_t i = 0; i < count; ++i)
    gfx->AddLine(transformed[i], transformed[(i + 1) % count], colour);
}
