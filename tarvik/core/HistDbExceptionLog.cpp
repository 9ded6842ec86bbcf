/*
 * Builds one error line from a prefix and an exception text; a null message counts as empty, and
 * the cut comes before joining, so the prefix is kept whole.
 */
#include "tarvik/core/HistDbExceptionLog.h"

#include <string>

#include "common/Utf8.h"
#include "tarvik/core/HistDataLogger.h"
#include "tarvik/core/HistTextUtil.h"

namespace {

constexpr size_t kMaxMessageBytes = 100;

}  // namespace

void LogHistDbException(const char* module, int line, const char* prefix, const char* message) {
    std::string cut = message != nullptr ? message : "";
    CutUtf8Text(cut, kMaxMessageBytes);
    std::wstring wide = Utf8ToWide((std::string(prefix) + " " + cut).c_str());
    WriteHistLog(HIST_LOG_ERROR, module, line, wide.c_str());
}
