/*
 * Builds the JSON of an index from pairs of file name and update time, and writes index content
 * below the root of the test environment.
 */
#pragma once
// Index files for the tests, written into the test's own folder.
#include <fstream>
#include <string>
#include <vector>

#include "support/TarvikTestEnv.h"

struct IndexEntry {
    const char* fileName;
    const char* updateTime;
};

inline std::string IndexJson(const std::vector<IndexEntry>& entries) {
    std::string list;
    for (const IndexEntry& entry : entries) {
        // Names and times are pasted in without escaping, so they must be free of quotes and
        // backslashes.
        list += std::string(list.empty() ? "" : ",") + R"({"FileSize":10,"FileName":")" + entry.fileName +
                R"(","UpdateTime":")" + entry.updateTime + R"(","CheckCode":"00","FileUrl":"http://x/)" +
                entry.fileName + R"("})";
    }
    return R"({"Version":1,"MetaList":[)" + list + "]}";
}

inline std::wstring WriteIndexFile(const HistTestEnv& env, const std::string& content,
                                   const char* name = "index.dat") {
    const std::string path = env.Root() + "/" + name;
    // The temporary stream closes at the end of this statement, so the content is in the file
    // before the path is returned.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
    return HistTestEnv::Widen(path);
}
