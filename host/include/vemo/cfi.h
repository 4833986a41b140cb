// File names: joining folders and names, and what a folder holds.
#pragma once
#include <string>
#include <vector>

// The name in the folder: the name alone for an empty folder or a name that
// is a path already ("/" first), else folder "/" name (one separator).
std::string CFI_merge_filespec(const char* folder, const char* name);
// The names of the entries of the folder (files and folders, without "."
// and ".."), in no particular order; none when it cannot be read. A caller
// that tries many names reads the folder once and tests against this list.
std::vector<std::string> CFI_ask_folder_entries(const char* folder);
