// Helpers shared by every test binary: a private home folder per process,
// paths of the source and build trees, and small file utilities.
#pragma once

#include <string>
#include <vector>

namespace testenv {

// The per-process scratch folder; HOME, the documents, cache and runtime
// folders all live below it, so no test touches the real home folder.
const std::string& ScratchDir();

// A new empty folder below the scratch folder.
std::string MakeTempDir(const std::string& stem);

// Source tree (for fixtures) and build tree (for the executable).
std::string SourcePath(const std::string& relative);
std::string ExePath();

bool WriteFile(const std::string& path, const std::string& bytes);
bool WriteFile(const std::string& path, const std::vector<unsigned char>& bytes);
std::string ReadFile(const std::string& path);
// The file's lines without their line ends; none for a missing file.
std::vector<std::string> ReadLines(const std::string& path);
bool FileExists(const std::string& path);

}  // namespace testenv
