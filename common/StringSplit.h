#pragma once
#include <string>
#include <vector>

// Splits text at any of the delimiter characters into its non-empty tokens. 0 (out untouched) when text or
// delimiters is empty; else out holds the tokens in order and the result is 1.
int SplitString(const std::wstring& text, const std::wstring& delimiters, std::vector<std::wstring>& out);
