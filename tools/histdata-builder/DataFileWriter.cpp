/*
 * Lays out length-prefixed groups behind a six-byte header: the Build functions serialize their
 * messages and pass them with their true count to FrameDataFile, which appends each through
 * AppendGroupFrame.
 */
#include "tools/histdata-builder/DataFileWriter.h"

namespace histbuild {

namespace {

// Highest byte first: 258 in 4 bytes gives 00 00 01 02. The shift is signed so that it can fall
// below zero and end the loop; bytes must be 1 to 4.
void AppendBigEndian(std::string& out, uint32_t value, int bytes) {
    for (int shift = (bytes - 1) * 8; shift >= 0; shift -= 8)
        out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

template <class Group>
std::string BuildFromMessages(const std::vector<Group>& groups) {
    std::vector<std::string> frames;
    for (const Group& group : groups) frames.push_back(group.SerializeAsString());
    return FrameDataFile(frames, static_cast<int32_t>(frames.size()));
}

}  // namespace

void AppendGroupFrame(std::string& file, int32_t length, const std::string& bytes) {
    AppendBigEndian(file, static_cast<uint32_t>(length), 4);
    file += bytes;
}

// One 5-byte group gives 2 + 4 + 4 + 5 = 15 bytes; no groups give the bare 6-byte header.
std::string FrameDataFile(const std::vector<std::string>& groups, int32_t declaredCount, uint16_t word) {
    std::string file;
    AppendBigEndian(file, word, 2);
    AppendBigEndian(file, static_cast<uint32_t>(declaredCount), 4);
    for (const std::string& group : groups) AppendGroupFrame(file, static_cast<int32_t>(group.size()), group);
    return file;
}

std::string BuildKLineDataFile(const std::vector<APKline::KlineGroup>& groups) {
    return BuildFromMessages(groups);
}

std::string BuildExRightDataFile(const std::vector<ExRightGroup>& groups) {
    return BuildFromMessages(groups);
}

}  // namespace histbuild
