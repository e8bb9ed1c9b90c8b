// The per-user folder below the user's documents folder.
#pragma once

#include <string>

// The maker's folder name inside the documents folder; the entry function
// sets it before anything else runs.
extern const char* g_MakerFolder;

// <documents>/<maker folder>/<subfolder>, both folders created when missing;
// "Data" when the documents folder cannot be had.
std::string GetDocumentsPath(const char* subfolder);
