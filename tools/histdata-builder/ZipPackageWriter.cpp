/*
 * Writes zip archives through minizip and can add a huge run of zeros to an entry without holding
 * or compressing it whole. Plain entries are handed to minizip to compress or store. Entries with
 * a zero tail are deflated here with zlib, as pieces that can be joined end to end, and go into
 * the archive raw, together with a size and CRC worked out alongside. Failures travel up as false,
 * but an opened entry or archive is still closed on the way.
 */
#include "tools/histdata-builder/ZipPackageWriter.h"

#include <minizip/zip.h>
#include <zlib.h>

#include <algorithm>
#include <climits>

namespace histbuild {

namespace {

constexpr uint32_t kFixedDosDate = 0x58210000;  // a fixed date keeps the archives byte-identical between runs
// A negative value asks zlib for deflate data without its own header and checksum, which is the
// form zip entries hold; 15 stands for a 32 KB window.
constexpr int kRawDeflateWindowBits = -15;
constexpr uint64_t kZeroPieceBytes = 1 << 20;
constexpr uint32_t kZip64Above = 0xffffffffu;

// Raw deflate of data, ended by a full flush (flush Z_FULL_FLUSH) or as the final block (Z_FINISH). After a
// full flush the next piece may come from another stream: nothing refers back across it.
bool DeflatePiece(const std::string& data, int flush, std::string& out) {
    z_stream stream{};
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, kRawDeflateWindowBits, 8, Z_DEFAULT_STRATEGY) !=
        Z_OK)
        return false;
    // One deflate call has to take all input, so the buffer has the worst-case size plus some room
    // for the flush marker.
    std::string buffer(deflateBound(&stream, data.size()) + 16, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(buffer.data());
    stream.avail_out = static_cast<uInt>(buffer.size());
    const int result = deflate(&stream, flush);
    // A finished stream reports Z_STREAM_END and a flushed one Z_OK; input left over means that
    // the piece is incomplete.
    const bool ok = (flush == Z_FINISH ? result == Z_STREAM_END : result == Z_OK) && stream.avail_in == 0;
    out.append(buffer.data(), buffer.size() - stream.avail_out);
    deflateEnd(&stream);
    return ok;
}

// The compressed bytes and CRC of content followed by zeroTail zero bytes.
bool DeflateWithZeroTail(const ZipEntrySpec& entry, std::string& out, uLong& crc) {
    crc = crc32(0, reinterpret_cast<const Bytef*>(entry.content.data()),
                static_cast<uInt>(entry.content.size()));
    if (!DeflatePiece(entry.content, Z_FULL_FLUSH, out)) return false;
    // A tail shorter than 1 MiB makes the piece just as long as the tail, so the loop below then
    // runs once.
    const std::string zeros(static_cast<size_t>(std::min(entry.zeroTail, kZeroPieceBytes)), '\0');
    std::string piece;
    if (!DeflatePiece(zeros, Z_FULL_FLUSH, piece)) return false;
    const uLong pieceCrc =
        crc32(0, reinterpret_cast<const Bytef*>(zeros.data()), static_cast<uInt>(zeros.size()));
    // A tail of 2621440 bytes takes the 1048576-byte piece twice and then a rest of 524288,
    // compressed separately.
    for (uint64_t left = entry.zeroTail; left > 0;) {
        if (left < zeros.size()) {
            const std::string rest(static_cast<size_t>(left), '\0');
            if (!DeflatePiece(rest, Z_FULL_FLUSH, out)) return false;
            crc = crc32_combine64(
                crc, crc32(0, reinterpret_cast<const Bytef*>(rest.data()), static_cast<uInt>(left)),
                static_cast<z_off64_t>(left));
            break;
        }
        out += piece;
        // Works out the CRC of the joined data from both CRCs and the second length, without going
        // over the zeros again.
        crc = crc32_combine64(crc, pieceCrc, static_cast<z_off64_t>(zeros.size()));
        left -= zeros.size();
    }
    // The pieces so far end in flushes, not in a final block; this empty last block is what tells
    // a reader that the stream is over.
    return DeflatePiece(std::string(), Z_FINISH, out);
}

bool AddZeroTailedEntry(zipFile zip, const ZipEntrySpec& entry, const zip_fileinfo& info) {
    std::string compressed;
    uLong crc = 0;
    if (!DeflateWithZeroTail(entry, compressed, crc)) return false;
    const uint64_t size = entry.content.size() + entry.zeroTail;
    // The 1 after the level selects raw mode: minizip takes the bytes as already compressed. The
    // last argument turns on zip64 from 0xffffffff bytes, a value the 32-bit size field reserves
    // as its zip64 mark.
    if (zipOpenNewFileInZip2_64(zip, entry.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                Z_BEST_COMPRESSION, 1, size >= kZip64Above ? 1 : 0) != ZIP_OK)
        return false;
    bool written = true;
    for (size_t at = 0; written && at < compressed.size();) {
        // minizip takes the length as unsigned int, so longer data goes in several parts.
        const unsigned part = static_cast<unsigned>(std::min<size_t>(compressed.size() - at, UINT_MAX));
        written = zipWriteInFileInZip(zip, compressed.data() + at, part) == ZIP_OK;
        at += part;
    }
    // The close stands first so that it also runs after a failed write. In raw mode minizip cannot
    // know the uncompressed size and CRC, so they are passed here.
    return zipCloseFileInZipRaw64(zip, size, crc) == ZIP_OK && written;
}

bool AddEntry(zipFile zip, const ZipEntrySpec& entry) {
    zip_fileinfo info = {};
    info.dosDate = kFixedDosDate;
    // For stored entries zeroTail is ignored.
    if (entry.deflate && entry.zeroTail > 0) return AddZeroTailedEntry(zip, entry, info);
    const int method = entry.deflate ? Z_DEFLATED : 0;
    const int level = entry.deflate ? Z_DEFAULT_COMPRESSION : 0;
    if (zipOpenNewFileInZip64(zip, entry.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, method, level,
                              0) != ZIP_OK)
        return false;
    bool written =
        entry.content.empty() ||
        zipWriteInFileInZip(zip, entry.content.data(), static_cast<unsigned>(entry.content.size())) == ZIP_OK;
    return zipCloseFileInZip(zip) == ZIP_OK && written;
}

}  // namespace

bool WriteZipPackage(const std::string& zipPath, const std::vector<ZipEntrySpec>& entries) {
    zipFile zip = zipOpen64(zipPath.c_str(), APPEND_STATUS_CREATE);
    if (!zip) return false;
    bool ok = true;
    // After one failure the remaining entries are skipped, but zipClose still runs to release the
    // handle, so a partial archive can stay at zipPath.
    for (const ZipEntrySpec& entry : entries) ok = ok && AddEntry(zip, entry);
    return zipClose(zip, nullptr) == ZIP_OK && ok;
}

}  // namespace histbuild
