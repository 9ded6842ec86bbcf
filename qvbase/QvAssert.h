#pragma once

// Records a failed check and returns. Only the source file, the line and the text of the condition are
// recorded, never the values involved (they may be credentials).
void QvAssert_Log(const char* file, int line, const char* condition = nullptr);

// Receives every failed check instead of the default line on standard error.
using QvAssertHook = void (*)(const char* file, int line, const char* condition);

// Installs hook (null restores the standard-error line) and returns the hook it replaces.
QvAssertHook QvAssert_SetHook(QvAssertHook hook);
