#pragma once
// The data folder and the fixed places below it. Paths use "/" and folders end with "/".

#include <string>

// Data folder: "hist_data_dir" of the settings file, else <roaming app data>/Vorn/1.0/Common/HistData/.
// Fixed on the first call of the process and created with its parents.
std::wstring GetHistDataDir();
// Data folder + "DownloadCache/", created.
std::wstring GetDownloadCacheDir();
// Data folder + "kl_index_" / "exr_index_" + local date "%d%02d%02d" + ".dat".
std::wstring GetTodayKLIndexPath();
std::wstring GetTodayExrIndexPath();
// Data folder + "record_import.dat": the wrap packages already imported, one name a line.
std::wstring GetImportRecordPath();
// Creates every missing folder up to the last "/" of path; false when there is none or one cannot be made.
bool EnsureDirectoryExists(const std::wstring& path);

// Test seam: forget the data folder fixed by an earlier call, so the next call computes it again.
// Only while no other thread uses the data folder.
void ResetHistDataDirForTest();
