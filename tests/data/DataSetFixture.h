// The game's data set as the build lays it beside the program: a renderer
// on the recording device, an application to load data files with, the
// current folder at the top of the data tree, and the log of the loads.
// Helpers read the hand-written files as XML and the pictures through the
// engine's own PNG reader.
#pragma once

#include <gtest/gtest.h>
#include <tinyxml.h>
#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/Application.h"
#include "framework/File.h"
#include "framework/ILoadable.h"
#include "framework/LoaderRegistry.h"
#include "framework/Log.h"
#include "framework/Singleton.h"
#include "platform/D3D8Test.h"
#include "platform/Win32.h"
#include "render/device/Gfx.h"
#include "render/device/Gfx_DX8.h"
#include "render/image/ImageLoaders.h"
#include "tests/support/TestEnv.h"
#include "tests/support/TestWindow.h"

namespace datatest {

// The folder the program runs in, where the build put the data tree.
inline std::string DataTree() {
  const std::string exe = testenv::ExePath();
  return exe.substr(0, exe.find_last_of('/'));
}

// A picture decoded as the engine decodes it: B, G, R, A bytes a pixel.
struct Picture {
  std::uint32_t width = 0, height = 0;
  std::vector<std::uint8_t> bytes;
  std::uint8_t Alpha(std::uint32_t x, std::uint32_t y) const {
    return bytes[(static_cast<std::size_t>(y) * width + x) * 4 + 3];
  }
};

inline Picture ReadPicture(const std::string& name) {
  Picture p;
  FileHandle f = FileOpen(name.c_str(), "rb");
  if (!f) return p;
  std::uint8_t* pixels = LoadPNG(f, &p.width, &p.height, nullptr, nullptr, 3);
  FileClose(f);
  if (pixels) {
    p.bytes.assign(pixels, pixels + static_cast<std::size_t>(p.width) * p.height * 4);
    FreeImagePixels(pixels);
  }
  return p;
}

// A data file parsed for reading what it names.
inline std::unique_ptr<TiXmlDocument> ReadXml(const std::string& name) {
  auto doc = std::make_unique<TiXmlDocument>();
  EXPECT_TRUE(doc->LoadFile(name.c_str())) << name << ": " << doc->ErrorDesc();
  return doc;
}

// Every element of a tree, depth first.
template <typename F>
void Walk(const TiXmlElement* e, F&& visit) {
  for (; e; e = e->NextSiblingElement()) {
    visit(e);
    Walk(e->FirstChildElement(), visit);
  }
}

inline std::string Attribute(const TiXmlElement* e, const char* name) {
  const char* v = e->Attribute(name);
  return v ? v : "";
}

// Stands for the configuration's "Data" loader until the panels' code
// brings it: a "Data" element without a file name does nothing.
class DataElementStandIn : public ILoadable {
 public:
  static ILoadable* Create() { return new DataElementStandIn; }
  void Load(IData*, IElementLoad*) override {}
};

class DataApp : public Application {
 public:
  DataApp() : Application(nullptr) {}
};

// A test whose files are named from the top of the data tree.
class InDataTree : public ::testing::Test {
 protected:
  void SetUp() override {
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    oldDir = cwd;
    ASSERT_EQ(chdir(DataTree().c_str()), 0);
  }
  void TearDown() override {
    if (!oldDir.empty()) { EXPECT_EQ(chdir(oldDir.c_str()), 0); }
  }

  std::string oldDir;
};

class DataSet : public InDataTree {
 protected:
  void SetUp() override {
    logPath = testenv::MakeTempDir("datalog") + "/log.txt";
    SetLogPath(logPath.c_str());
    app = std::make_unique<DataApp>();
    InDataTree::SetUp();
    if (!FindLoaderCreator("Data")) RegisterLoader("Data", &DataElementStandIn::Create);
  }
  void TearDown() override {
    SingletonDestroyList::GetOrCreate()->DestroyAll();
    d3dtest::UninstallRecorder();
    testenv::CloseWindow(window, "KesDataTest");
    app.reset();
    SetLogPath("");
    InDataTree::TearDown();
  }

  // A renderer on the recording device, so that textures can be made.
  void StartRenderer() {
    d3dtest::InstallRecorder();
    window = testenv::OpenWindow("KesDataTest", 1024, 768);
    ASSERT_NE(window, nullptr);
    windowedRect = RECT{0, 0, 1024, 768};
    fullRect = windowedRect;
    gfx = new Gfx_DX8();
    Singleton<Gfx>::Replace(gfx);
    gfx->SetWindow(window, &windowedRect, &fullRect, WS_CAPTION, WS_POPUP);
    ASSERT_TRUE(gfx->Init(1024, 768, true, 32, false, true));
  }

  // The log lines that report something the data lacks.
  std::vector<std::string> Complaints() const {
    std::vector<std::string> out;
    const std::string log = testenv::ReadFile(logPath);
    std::size_t at = 0;
    while (at < log.size()) {
      std::size_t end = log.find('\n', at);
      if (end == std::string::npos) end = log.size();
      std::string line = log.substr(at, end - at), lower = line;
      for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (lower.find("can't") != std::string::npos || lower.find("not found") != std::string::npos ||
          lower.find("exist") != std::string::npos)
        out.push_back(line);
      at = end + 1;
    }
    return out;
  }

  std::string logPath;
  std::unique_ptr<DataApp> app;
  HWND window = nullptr;
  RECT windowedRect{}, fullRect{};
  Gfx* gfx = nullptr;
};

}  // namespace datatest
