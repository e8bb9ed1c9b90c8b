// The renderer's font table: adding fonts from their files.
#include <algorithm>
#include <string>
#include <vector>

#include "framework/Application.h"
#include "framework/Log.h"
#include "render/Gfx.h"
#include "render/gfxFont.h"

namespace {
// Font files being read by AddFont, innermost last: a font file that
// declares itself, directly or through another font file, would otherwise
// be read again and again without end.
std::vector<std::string> g_fontFiles;
}  // namespace

int Gfx::AddFont(const char* name, const char* file) {
  const std::string fontName = name ? name : "";
  for (auto it = fonts_.begin(); it != fonts_.end(); ++it) {
    if (it->name == fontName) {
      // Texts and laid-out glyphs may still point at the old font.
      replacedFonts_.push_back(it->font);
      Out_log("Font:%s exist. File is:%s", fontName.c_str(), file ? file : "");
      fonts_.erase(it);
      break;
    }
  }
  const int id = static_cast<int>(fonts_.size());
  fonts_.push_back(FontEntry{fontName, new gfxFont()});
  if (!file) return id;
  if (std::find(g_fontFiles.begin(), g_fontFiles.end(), file) != g_fontFiles.end()) {
    Out_log("Data file is being loaded already:%s", file);
    return id;
  }
  if (Application* app = GetApp()) {
    g_fontFiles.emplace_back(file);
    app->LoadDataFile(file, nullptr);
    g_fontFiles.pop_back();
  }
  return id;
}
