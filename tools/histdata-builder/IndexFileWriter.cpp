/*
 * Produces the index text for a list of stock files, and the MD5 text that its CheckCode field
 * carries.
 */
#include "tools/histdata-builder/IndexFileWriter.h"

#include <json/json.h>
#include <openssl/evp.h>

#include <cstdio>

namespace histbuild {

std::string BuildIndexJson(const std::vector<IndexEntry>& entries, int version) {
    Json::Value root(Json::objectValue);
    root["Version"] = version;
    // The reference points into root, so appending to list fills the array that is written out.
    Json::Value& list = root["MetaList"] = Json::Value(Json::arrayValue);
    for (const IndexEntry& entry : entries) {
        Json::Value item(Json::objectValue);
        item["FileSize"] = Json::Int64(entry.FileSize);
        item["FileName"] = entry.FileName;
        item["CheckCode"] = entry.CheckCode;
        item["UpdateTime"] = entry.UpdateTime;
        item["FileUrl"] = entry.FileUrl;
        list.append(item);
    }
    Json::StreamWriterBuilder writer;
    writer["indentation"] = "";
    writer["emitUTF8"] = true;
    return Json::writeString(writer, root);
}

std::string Md5Hex(const std::string& bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_md5(), nullptr);
    std::string hex;
    // Two digits and the closing zero; %02x keeps a leading zero, so byte 10 becomes "0a".
    char pair[3];
    for (unsigned int i = 0; i < length; ++i) {
        std::snprintf(pair, sizeof(pair), "%02x", digest[i]);
        hex += pair;
    }
    return hex;
}

}  // namespace histbuild
