// What one request line costs the window thread at the value bound: the count of its values, and the
// reading of those within the bound as the plug-in module reads them (each into a fresh tree, discarded
// after it). Lines of about 200 000 values in every shape that makes the
// reading slow (numbers, which the JSON library reads; long numbers it reads as doubles; long keys with a
// common head; escaped strings; deep nesting), up to the framer's 16 MiB, and lines past the bound, which
// are only counted now and were read whole before. The median of several rounds is reported.
//
// Usage: bench_line_bound [rounds]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "selvane/codecs/JsonReader.h"
#include "selvane/frame/RequestValueBound.h"

namespace {

using Clock = std::chrono::steady_clock;

// A 1015 request whose stock list is the given elements: 4 values besides them.
std::string Snapshot(std::size_t count, const std::function<std::string(std::size_t)>& element) {
    std::string line = R"({"Version":"1","Protocol":"1015","ReqParam":{"StockArr":[)";
    for (std::size_t i = 0; i < count; ++i) {
        if (i != 0) line += ',';
        line += element(i);
    }
    return line + "]}}";
}

// The values a snapshot line may hold within the bound besides its header's four.
constexpr std::size_t kElements = kMaxRequestValues - 4;

std::string Digits(std::size_t i, std::size_t width) {
    std::string text = std::to_string(i + 1);
    return std::string(width - text.size(), '9') + text;
}

std::string LongKeys() {
    std::string line = R"({"Version":"1","Protocol":"1015","ReqParam":{"StockArr":{)";
    const std::string head(60, 'k');
    for (std::size_t i = 0; i < kElements; ++i) {
        if (i != 0) line += ',';
        line += '"' + head + Digits(i, 12) + "\":null";
    }
    return line + "}}}";
}

// Arrays nested 900 deep, one after the other, each holding the next: 900 values per nest.
std::string DeepNests() {
    constexpr std::size_t kDepth = 900;
    std::string nest = std::string(kDepth, '[') + std::string(kDepth, ']');
    return Snapshot(kElements / kDepth, [&](std::size_t) { return nest; });
}

// A string of eight escapes, four of them quotes.
std::string Escaped() {
    std::string text = "\"";
    for (int i = 0; i < 4; ++i) text += R"(\u00e9\")";
    return text + "\"";
}

std::string MillionKeys() {
    std::string line = R"({"Version":"1","Protocol":"1015","ReqParam":{"StockArr":{)";
    for (std::size_t i = 0; i < 1000000; ++i) {
        if (i != 0) line += ',';
        line += '"' + Digits(i, 9) + "\":1";
    }
    return line + "}}}";
}

struct Shape {
    const char* name;
    std::string line;
};

std::vector<Shape> Shapes() {
    return {
        {"within: 1015 of 66 665 stocks",
         Snapshot(66665, [](std::size_t) { return std::string(R"({"Market":"1","StockCode":"00700"})"); })},
        {"within: 199 996 small numbers", Snapshot(kElements, [](std::size_t) { return std::string("1"); })},
        {"within: 199 996 numbers of 20 digits",
         Snapshot(kElements, [](std::size_t i) { return Digits(i, 20); })},
        {"within: 199 996 numbers of 79 digits (doubles)",
         Snapshot(kElements, [](std::size_t i) { return Digits(i, 79); })},
        {"within: 199 996 numbers with exponents",
         Snapshot(kElements,
                  [](std::size_t i) { return "1.2345678901234567e-" + std::to_string(300 + i % 20); })},
        {"within: 199 996 keys of 72 bytes, one head", LongKeys()},
        {"within: 199 996 strings of 8 escapes each",
         Snapshot(kElements, [](std::size_t) { return Escaped(); })},
        {"within: 199 996 strings of 79 bytes",
         Snapshot(kElements, [](std::size_t i) { return '"' + Digits(i, 77) + '"'; })},
        {"within: nests 900 deep", DeepNests()},
        {"past: 1015 of 2 000 000 numbers (4 MB)",
         Snapshot(2000000, [](std::size_t) { return std::string("1"); })},
        {"past: 1 000 000 keys (14 MB)", MillionKeys()},
    };
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    JsonReader reader;
    std::printf("%-48s %10s %9s %10s %12s %12s\n", "line", "bytes", "values", "count ms", "read ms",
                "count+read");
    for (const Shape& shape : Shapes()) {
        std::vector<double> countMs;
        std::vector<double> readMs;
        std::size_t values = 0;
        bool read = false;
        for (int round = 0; round < rounds; ++round) {
            const Clock::time_point start = Clock::now();
            values = CountJsonValues(shape.line, kMaxRequestValues);
            const Clock::time_point counted = Clock::now();
            countMs.push_back(Ms(counted - start));
            // Lines past the bound are read only to show what they cost before they were refused.
            Json::Value tree;
            read = reader.Read(shape.line.data(), static_cast<int>(shape.line.size()), tree);
            JsonReader::Discard(tree);
            readMs.push_back(Ms(Clock::now() - counted));
        }
        const bool within = values <= kMaxRequestValues;
        std::printf("%-48s %10zu %9zu %10.3f %12.1f %12.1f%s\n", shape.name, shape.line.size(), values,
                    Median(countMs), Median(readMs),
                    within ? Median(countMs) + Median(readMs) : Median(countMs),
                    read ? "" : "  (read failed)");
    }
    std::printf(
        "count+read: what the window thread spends on the line now (a line past the bound is only\n"
        "counted); read: what it spent before, when every line was read.\n");
    return 0;
}
