// Nanoseconds to parse one request line (and free its tree) with the JSON library's reader under a lock, as
// the codec base once did, against our reader's fast path alone, the codec base's whole-text parse, and one
// reader kept from line to line whose tree is wiped after each, as the plug-in reads requests. The arms take
// turns for several rounds (the machine may be shared); the median of each is reported.
//
// Usage: bench_parse [parses per round] [rounds] [arm]   (arm: library, ours, ParseJsonText or wiped, to
// profile one)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "selvane/codecs/JsonReader.h"
#include "selvane/codecs/ProtoParseBase.h"

namespace {

struct Line {
    const char* name;
    std::string text;
};

const Line kLines[] = {
    {"1001", R"({"Version":"1","Protocol":"1001","ReqParam":{"Market":"1","StockCode":"00700"}})"},
    {"1002", R"({"Version":"1","Protocol":"1002","ReqParam":{"Num":"10","Market":"1","StockCode":"00700"}})"},
    {"6003", R"({"Version":"1","Protocol":"6003","ReqParam":{"EnvType":"1","Cookie":"1","OrderSide":"0",)"
             R"("OrderType":"0","Price":"1","Qty":"5000","StockCode":"13999"}})"},
    {"7003", R"({"Version":"1","Protocol":"7003","ReqParam":{"EnvType":"1","Cookie":"9","OrderSide":"0",)"
             R"("OrderType":"2","Price":"120350","Qty":"1","StockCode":"QLTX"}})"},
};

std::mutex g_lock;
const std::unique_ptr<Json::CharReader> g_library = JsonReader::MakeLibraryReader();

bool ParseLibrary(const std::string& text, Json::Value& root) {
    std::lock_guard guard(g_lock);
    return g_library->parse(text.data(), text.data() + text.size(), &root, nullptr);
}

bool ParseOurs(const std::string& text, Json::Value& root) {
    return JsonReader::ReadPlain(text.data(), text.data() + text.size(), root) ==
           JsonReader::Verdict::Accepted;
}

bool ParseBase(const std::string& text, Json::Value& root) {
    return CProtoParseBase::ParseJsonText(text.data(), static_cast<int>(text.size()), root);
}

// As the plug-in reads its requests: one reader for every line, the tree wiped once the line is handled.
JsonReader g_reader;

bool ParseWiped(const std::string& text, Json::Value& root) {
    const bool read = g_reader.ReadRequest(text.data(), static_cast<int>(text.size()), root);
    g_reader.DropRequest(root);
    return read;
}

struct Arm {
    const char* name;
    bool (*parse)(const std::string&, Json::Value&);
};

const Arm kArms[] = {
    {"library", ParseLibrary}, {"ours", ParseOurs}, {"ParseJsonText", ParseBase}, {"wiped", ParseWiped}};

double NanosecondsPerParse(const Arm& arm, const std::string& text, int count) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i) {
        Json::Value root;
        if (!arm.parse(text, root)) {
            std::fprintf(stderr, "%s refused a request line\n", arm.name);
            std::exit(1);
        }
    }
    const std::chrono::duration<double, std::nano> spent = std::chrono::steady_clock::now() - start;
    return spent.count() / count;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    const int count = argc > 1 ? std::atoi(argv[1]) : 200000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
    const std::string only = argc > 3 ? argv[3] : "";
    if (count <= 0 || rounds <= 0) {
        std::fprintf(stderr, "usage: bench_parse [parses per round] [rounds]\n");
        return 2;
    }
    std::printf("%-6s %12s %12s %14s %8s  (ns per line, median of %d rounds of %d)\n", "line", "library",
                "ours", "ParseJsonText", "wiped", rounds, count);
    for (const Line& line : kLines) {
        std::vector<double> figures[std::size(kArms)];
        for (int round = 0; round < rounds; ++round) {
            for (std::size_t arm = 0; arm < std::size(kArms); ++arm) {
                const bool skipped = !only.empty() && only != kArms[arm].name;
                figures[arm].push_back(skipped ? 0 : NanosecondsPerParse(kArms[arm], line.text, count));
            }
        }
        std::printf("%-6s %12.0f %12.0f %14.0f %8.0f\n", line.name, Median(figures[0]), Median(figures[1]),
                    Median(figures[2]), Median(figures[3]));
    }
    return 0;
}
