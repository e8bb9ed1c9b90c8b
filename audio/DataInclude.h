// A sound or music element outside its list names another data file to load
// at once. A file that is being loaded already is refused, so that a file
// that names itself (or a ring of files) cannot include itself without end.
#pragma once

// Loads the data file through the application, which refuses one that is
// being loaded already; false when it is refused or does not load.
bool IncludeDataFile(const char* name);
