#pragma once
// Comparison of two value trees as exactly as the JSON library keeps them: kind, value (doubles bit for
// bit, strings byte for byte), member order, offsets into the text. The reader tests and the reader's
// differential fuzz target use it.
#include <json/value.h>

#include <cstring>
#include <string>

// Empty when the trees are the same; otherwise where and how they first differ.
inline std::string JsonTreeDifference(const Json::Value& a, const Json::Value& b,
                                      const std::string& path = "$") {
    if (a.type() != b.type()) return path + ": kind";
    if (a.getOffsetStart() != b.getOffsetStart() || a.getOffsetLimit() != b.getOffsetLimit())
        return path + ": offsets";
    switch (a.type()) {
        case Json::nullValue:
            return {};
        case Json::intValue:
            return a.asInt64() == b.asInt64() ? std::string() : path + ": integer";
        case Json::uintValue:
            return a.asUInt64() == b.asUInt64() ? std::string() : path + ": unsigned integer";
        case Json::realValue: {
            const double x = a.asDouble();
            const double y = b.asDouble();
            return std::memcmp(&x, &y, sizeof x) == 0 ? std::string() : path + ": double bits";
        }
        case Json::booleanValue:
            return a.asBool() == b.asBool() ? std::string() : path + ": boolean";
        case Json::stringValue: {
            const char* aBegin = nullptr;
            const char* aEnd = nullptr;
            const char* bBegin = nullptr;
            const char* bEnd = nullptr;
            a.getString(&aBegin, &aEnd);
            b.getString(&bBegin, &bEnd);
            const bool same = aEnd - aBegin == bEnd - bBegin &&
                              std::memcmp(aBegin, bBegin, static_cast<std::size_t>(aEnd - aBegin)) == 0;
            return same ? std::string() : path + ": string";
        }
        case Json::arrayValue:
        case Json::objectValue:
            break;
    }
    if (a.size() != b.size()) return path + ": size";
    auto x = a.begin();
    auto y = b.begin();
    for (; x != a.end() && y != b.end(); ++x, ++y) {
        std::string step;
        if (a.isArray()) {
            if (x.index() != y.index()) return path + ": index";
            step = path + "[" + std::to_string(x.index()) + "]";
        } else {
            const char* xEnd = nullptr;
            const char* yEnd = nullptr;
            const char* xKey = x.memberName(&xEnd);
            const char* yKey = y.memberName(&yEnd);
            const std::string key(xKey, xEnd);
            if (key != std::string(yKey, yEnd)) return path + ": key";
            step = path + "." + key;
        }
        std::string difference = JsonTreeDifference(*x, *y, step);
        if (!difference.empty()) return difference;
    }
    return x == a.end() && y == b.end() ? std::string() : path + ": members";
}
