// The renderer's font table: adding fonts from their files.
#include <algorithm>
#include <string>
#include <vector>

#include "framework/Application.h"
#include "framework/Log.h"
#include "render/device/Gfx.h"
#include "render/text/gfxFont.h"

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
  // The application refuses a font file that is being loaded already.
  if (Application* app = GetApp()) app->LoadDataFile(file, nullptr);
  return id;
}
