#pragma once
// Settings file "plugin/vkplugin.ini" below the program's folder, read by a small line parser of our own:
// UTF-8 when the file starts with 0xEF, else code page 936; a line ends at CR LF or LF (a lone CR ends
// none); ";" starts a comment.

#include <string>

std::wstring ReadIniString(const std::wstring& file, const std::wstring& section, const std::wstring& key);
int ReadIniInt(const std::wstring& file, const std::wstring& section, const std::wstring& key);

std::wstring GetPluginIniPath();

// Section "pluginhost". Each call reads the file again.
bool IsDownloadHistEnabled();
void GetDownloadHistTimeStart(int& hour, int& minute);
void GetDownloadHistTimeEnd(int& hour, int& minute);
std::wstring GetDownloadKLineType();
std::wstring GetDownloadMarket();
std::wstring GetHistDataDirSetting();

// Base address of the history-data server without a trailing "/": key "hist_data_server_url" of
// section "pluginhost", kDefaultHistDataServerUrl when missing or empty.
inline constexpr const wchar_t* kDefaultHistDataServerUrl = L"http://127.0.0.1:8080";
std::wstring GetHistDataServerUrl();

// Test seam: the folder taken as the program's folder (ends with "/"); empty restores the real one.
void SetHistProgramDirForTest(const std::wstring& dir);
