// The full-screen pictures (the menu and play backgrounds, the logo with the
// game's name) and the window icon: night skies in the palette's blues and
// violets with soft lights, and chips drawn by the chip renderer.
#pragma once

#include <string>

namespace datagen {

// The two backgrounds and the logo are 1024 x 768, the icon 64 x 64.
bool WriteMenuBackground(const std::string& path, const std::string& boldTypeface);
bool WritePlayBackground(const std::string& path);
bool WriteLogo(const std::string& path, const std::string& regularTypeface,
               const std::string& boldTypeface);
bool WriteIcon(const std::string& path, const std::string& boldTypeface);

}  // namespace datagen
