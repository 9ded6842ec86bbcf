#pragma once
// Error line "<prefix> <message>" for a failed database call; the message is cut to 100 bytes first.

void LogHistDbException(const char* module, int line, const char* prefix, const char* message);
