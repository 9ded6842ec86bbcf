#pragma once
// The pieces of compact JSON text, written straight into a string byte for byte as the JSON library's
// stream writer writes them with no indentation and raw UTF-8: '"', '\\' and control characters escaped,
// everything else as it is. The reply writer (ProtoObjectText.h) builds its objects from them. Any thread;
// nothing here is shared.
#include <cstdint>
#include <string>
#include <string_view>

// The text as a JSON string, quotes included.
void AppendJsonString(std::string& out, std::string_view text);

// An integer in decimal digits (a JSON number; in quotes it is the wire's integer text).
void AppendDecimal(std::string& out, std::int64_t value);
void AppendDecimal(std::string& out, std::uint64_t value);
