#pragma once
// Bucket of a database file: its position in a process-wide list of the paths seen so far, mod 4.
// The same file always gets the same bucket, so the same writer thread.
#include <string>

inline constexpr int kDbBucketCount = 4;

int GetDbBucketIndex(const std::wstring& dbPath);
