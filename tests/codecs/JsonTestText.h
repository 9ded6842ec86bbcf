#pragma once
// Small helpers of the codec tests: JSON text in, JSON text out.
#include <gtest/gtest.h>

#include <string>

#include "selvane/codecs/ProtoParseBase.h"

inline Json::Value ParseText(const std::string& text) {
    Json::Value root;
    EXPECT_TRUE(CProtoParseBase::ParseJsonText(text.data(), static_cast<int>(text.size()), root)) << text;
    return root;
}

// Compact text without the terminator.
inline std::string CompactText(const Json::Value& root) {
    std::string text;
    EXPECT_TRUE(CProtoParseBase::SerializeJson(root, text));
    if (text.size() >= 4 && text.compare(text.size() - 4, 4, "\r\n\r\n") == 0) text.resize(text.size() - 4);
    return text;
}
