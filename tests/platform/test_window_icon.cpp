// Window icons: numbered icon resources are pictures in the resource folder,
// read once and shared; pictures that are missing, broken or too large give
// no icon.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstdint>
#include <string>

#include "platform/Platform.h"
#include "platform/Win32.h"
#include "tests/render/PngWriter.h"
#include "tests/support/TestEnv.h"

namespace {

// An RGBA picture whose every pixel differs from its neighbours.
imagetest::Bytes Picture(int w, int h) {
  imagetest::PngPicture p;
  p.width = w;
  p.height = h;
  p.colourType = PNG_COLOR_TYPE_RGB_ALPHA;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < 4; ++c) p.rows.push_back(static_cast<std::uint8_t>(x * 40 + y * 90 + c * 17));
  return imagetest::PngFile(p);
}

class WindowIcon : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = testenv::MakeTempDir("icons");
    PlatformSetResourceFolder(folder.c_str());
  }
  void TearDown() override { PlatformSetResourceFolder(nullptr); }
  void Put(const std::string& name, const imagetest::Bytes& bytes) {
    ASSERT_TRUE(testenv::WriteFile(folder + "/" + name, bytes));
  }

  std::string folder;
};

TEST_F(WindowIcon, ANumberedIconIsThePictureOfThatNumberReadOnce) {
  Put("icon101.png", Picture(3, 2));
  HICON icon = LoadIconA(nullptr, MAKEINTRESOURCEA(101));
  ASSERT_NE(icon, nullptr);
  auto* surface = reinterpret_cast<SDL_Surface*>(icon);
  ASSERT_EQ(surface->w, 3);
  ASSERT_EQ(surface->h, 2);
  ASSERT_EQ(surface->format->format, static_cast<Uint32>(SDL_PIXELFORMAT_RGBA32));
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x)
      for (int c = 0; c < 4; ++c) {
        const auto* row = static_cast<const std::uint8_t*>(surface->pixels) + y * surface->pitch;
        EXPECT_EQ(row[x * 4 + c], static_cast<std::uint8_t>(x * 40 + y * 90 + c * 17))
            << x << "," << y << " channel " << c;
      }
  // Shared: the same icon again, and not the caller's to destroy.
  EXPECT_EQ(LoadIconA(nullptr, MAKEINTRESOURCEA(101)), icon);
  EXPECT_FALSE(DestroyIcon(icon));

  // A window takes it as its icon.
  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProcA;
  wc.lpszClassName = "KesIconTest";
  ASSERT_NE(RegisterClassA(&wc), 0);
  HWND window = CreateWindowExA(0, "KesIconTest", "KesIconTest", 0, 0, 0, 32, 32, nullptr,
                                nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  SendMessageA(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
  DestroyWindow(window);
  UnregisterClassA("KesIconTest", nullptr);
}

TEST_F(WindowIcon, MissingBrokenOrOversizedPicturesGiveNoIcon) {
  const imagetest::Bytes good = Picture(4, 4);
  Put("icon7.png", imagetest::Bytes(good.begin(), good.begin() + good.size() / 2));
  Put("icon8.png", Picture(kMaxIconSide + 1, 1));
  Put("icon9.png", Picture(kMaxIconSide, 1));
  EXPECT_EQ(LoadIconA(nullptr, MAKEINTRESOURCEA(6)), nullptr);  // no file
  EXPECT_EQ(LoadIconA(nullptr, MAKEINTRESOURCEA(7)), nullptr);  // cut short
  EXPECT_EQ(LoadIconA(nullptr, MAKEINTRESOURCEA(8)), nullptr);  // one pixel too wide
  HICON limit = LoadIconA(nullptr, MAKEINTRESOURCEA(9));
  ASSERT_NE(limit, nullptr);
  EXPECT_EQ(reinterpret_cast<SDL_Surface*>(limit)->w, kMaxIconSide);
  EXPECT_EQ(LoadIconA(nullptr, "icon9"), nullptr);  // names are not numbers
  EXPECT_EQ(PlatformIconFromPng(nullptr, 10), nullptr);
  EXPECT_EQ(PlatformIconFromPng(good.data(), 8), nullptr);

  // A picture that turns up later is found once the folder is set again.
  Put("icon6.png", good);
  PlatformSetResourceFolder(folder.c_str());
  EXPECT_NE(LoadIconA(nullptr, MAKEINTRESOURCEA(6)), nullptr);

  // One made from bytes belongs to the caller.
  HICON own = PlatformIconFromPng(good.data(), good.size());
  ASSERT_NE(own, nullptr);
  EXPECT_TRUE(DestroyIcon(own));
}

}  // namespace
