#pragma once
// File and text helpers of the history-data program.

#include <cstddef>
#include <string>

// Reads a whole text file: UTF-8 when its first byte is 0xEF (a full EF BB BF is skipped), else code page
// 936. A file that cannot be opened gives false and an empty text.
bool ReadTextFileAuto(const std::wstring& path, std::wstring& text);
bool ReadUtf8TextFile(const std::wstring& path, std::wstring& text);
bool ReadAnsiTextFile(const std::wstring& path, std::wstring& text);
std::wstring GbkToWide(const std::string& bytes);

// Formats into a buffer of 32 wide characters / 64 bytes, cut to fit.
void FormatShortText(wchar_t (&buffer)[32], const wchar_t* format, ...);
void FormatText64(char (&buffer)[64], const char* format, ...);

// File-system form of a wide path (UTF-8).
std::string HistPathToNarrow(const std::wstring& path);
// Cuts text to at most maxBytes bytes without splitting a UTF-8 character.
void CutUtf8Text(std::string& text, size_t maxBytes);
