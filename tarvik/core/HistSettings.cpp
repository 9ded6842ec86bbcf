/*
 * Reads the plugin settings from an INI file below the program folder. The getters go through
 * ReadIniString, which loads and scans the file anew each time, so an edit counts from the next
 * call unless the caller keeps the value. A missing file, a missing key and an empty value all
 * come back as an empty string, or as 0 for numbers.
 */
#include "tarvik/core/HistSettings.h"

#include <climits>
#include <mutex>
#include <vector>

#include "common/Utf8.h"
#include "platform/Folders.h"
#include "tarvik/core/HistTextUtil.h"

namespace {

const wchar_t kPluginHostSection[] = L"pluginhost";
const wchar_t kBlanks[] = L" \t\v\f\r\n";

std::mutex g_programDirLock;
std::wstring g_programDirOverride;

std::wstring Trim(const std::wstring& text) {
    size_t first = text.find_first_not_of(kBlanks);
    if (first == std::wstring::npos) return std::wstring();
    size_t last = text.find_last_not_of(kBlanks);
    return text.substr(first, last - first + 1);
}

// A line ends at LF or CR LF, as Linux editors and Windows ones write it; a lone CR ends none.
std::vector<std::wstring> SplitLines(const std::wstring& text) {
    std::vector<std::wstring> lines;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find(L'\n', start);
        if (end == std::wstring::npos) {
            lines.push_back(text.substr(start));
            return lines;
        }
        // For "a\r\nb" the LF is at 2 and the cut at 1. The end > start test keeps an empty line
        // from looking at a character before its own start.
        const size_t cut = end > start && text[end - 1] == L'\r' ? end - 1 : end;
        lines.push_back(text.substr(start, cut - start));
        start = end + 1;
    }
}

// Decimal number at the start of the text: blanks, a sign, digits; saturates at the int bounds.
int LeadingInt(const std::wstring& text) {
    size_t pos = text.find_first_not_of(kBlanks);
    if (pos == std::wstring::npos) return 0;
    bool negative = false;
    if (text[pos] == L'+' || text[pos] == L'-') negative = text[pos++] == L'-';
    long long value = 0;
    for (; pos < text.size() && text[pos] >= L'0' && text[pos] <= L'9'; ++pos) {
        value = value * 10 + (text[pos] - L'0');
        // Capping in each round keeps long digit runs from overflowing. The cap is INT_MAX + 1 so
        // that, negated, INT_MIN can still be reached.
        if (value > static_cast<long long>(INT_MAX) + 1) value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative) value = -value;
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

std::wstring ReadPluginHost(const wchar_t* key) {
    return ReadIniString(GetPluginIniPath(), kPluginHostSection, key);
}

int ReadPluginHostInt(const wchar_t* key) {
    return ReadIniInt(GetPluginIniPath(), kPluginHostSection, key);
}

// 2230 becomes 22 and 30, 930 becomes 9 and 30. The parts are not checked against a clock: 2575
// gives 25 and 75.
void SplitHourMinute(int value, int& hour, int& minute) {
    hour = value / 100 % 100;
    minute = value % 100;
}

// The result must end with "/", as GetPluginIniPath appends to it directly; this holds for a test
// override too.
std::wstring ProgramDir() {
    {
        std::lock_guard<std::mutex> guard(g_programDirLock);
        if (!g_programDirOverride.empty()) return g_programDirOverride;
    }
    std::wstring dir = Utf8ToWide(platform::GetProgramDirectory().c_str());
    return dir;
}

}  // namespace

// The first matching key after the section line wins, and names are compared case-sensitively.
// Since later sections count too, a key missing from its own section can be answered by a
// following one.
std::wstring ReadIniString(const std::wstring& file, const std::wstring& section, const std::wstring& key) {
    std::wstring text;
    if (!ReadTextFileAuto(file, text)) return std::wstring();
    const std::wstring sectionTag = L"[" + section + L"]";
    bool inSection = false;  // never cleared: later sections are searched as well
    for (const std::wstring& line : SplitLines(text)) {
        if (line.empty() || line[0] == L';') continue;
        size_t equals = line.find(L'=');
        // Before the section is found, a line with "=" falls through to the tag test, which
        // accepts the tag anywhere in the line.
        if (equals != std::wstring::npos && inSection) {
            if (Trim(line.substr(0, equals)) == key) return Trim(line.substr(equals + 1));
        } else if (line.find(sectionTag) != std::wstring::npos) {
            inSection = true;
        }
    }
    return std::wstring();
}

int ReadIniInt(const std::wstring& file, const std::wstring& section, const std::wstring& key) {
    return LeadingInt(ReadIniString(file, section, key));
}

std::wstring GetPluginIniPath() {
    return ProgramDir() + L"plugin/vkplugin.ini";
}

// A missing file or key reads as 0, so downloading is off unless it is switched on.
bool IsDownloadHistEnabled() {
    return ReadPluginHostInt(L"download_hist_enable") != 0;
}

void GetDownloadHistTimeStart(int& hour, int& minute) {
    SplitHourMinute(ReadPluginHostInt(L"download_hist_time_start"), hour, minute);
}

void GetDownloadHistTimeEnd(int& hour, int& minute) {
    SplitHourMinute(ReadPluginHostInt(L"download_hist_time_end"), hour, minute);
}

std::wstring GetDownloadKLineType() {
    return ReadPluginHost(L"download_kline_type");
}

std::wstring GetDownloadMarket() {
    return ReadPluginHost(L"download_market");
}

std::wstring GetHistDataDirSetting() {
    return ReadPluginHost(L"hist_data_dir");
}

std::wstring GetHistDataServerUrl() {
    std::wstring url = ReadPluginHost(L"hist_data_server_url");
    while (!url.empty() && url.back() == L'/') url.pop_back();
    // The default also replaces a value made up only of slashes, as nothing is left of it.
    return url.empty() ? std::wstring(kDefaultHistDataServerUrl) : url;
}

// An empty dir removes the override and brings back the real program folder.
void SetHistProgramDirForTest(const std::wstring& dir) {
    std::lock_guard<std::mutex> guard(g_programDirLock);
    g_programDirOverride = dir;
}
