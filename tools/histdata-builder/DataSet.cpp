/*
 * Turns the package descriptions held in memory into zip bytes, lists them in an index and writes
 * both out, either as a folder or as one wrap archive. Both outputs go through BuildPackages,
 * which zips each package by way of a scratch file and takes size and checksum from the very bytes
 * it returns. K-line packages are handled before ex-right ones, and each list gets its own index.
 * The first failure stops the work, sets error and leaves in place what was already written.
 */
#include "tools/histdata-builder/DataSet.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace histbuild {

bool WriteBinaryFile(const std::string& path, const std::string& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(file);
}

// When the file cannot be opened, bytes keeps its old content.
bool ReadBinaryFile(const std::string& path, std::string& bytes) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return !file.bad();
}

// The archive is written to a file and read back because WriteZipPackage works on a path. The
// scratch file is removed after a failure too, and a failed removal does not change the result.
bool CDataSet::PackageBytes(const PackageSpec& package, const std::string& scratchPath, std::string& bytes) {
    bool ok = WriteZipPackage(scratchPath, package.entries) && ReadBinaryFile(scratchPath, bytes);
    std::error_code ignored;
    std::filesystem::remove(scratchPath, ignored);
    return ok;
}

bool CDataSet::BuildPackages(const std::vector<PackageSpec>& packages, const std::string& scratchDir,
                             const std::string& baseUrl, std::vector<BuiltFile>& files, std::string& index,
                             std::string& error) const {
    // Entries follow the order of packages. The index is set only once every package is built,
    // while files may already hold some of them after a failure.
    std::vector<IndexEntry> entries;
    for (const PackageSpec& package : packages) {
        BuiltFile file{package.fileName, {}};
        // The added suffix keeps the scratch file from overwriting a finished file of the same
        // name in scratchDir.
        if (!PackageBytes(package, scratchDir + "/" + package.fileName + ".building", file.bytes)) {
            error = "cannot build package " + package.fileName;
            return false;
        }
        IndexEntry entry;
        entry.FileSize = static_cast<int64_t>(file.bytes.size());
        entry.FileName = package.fileName;
        entry.CheckCode = Md5Hex(file.bytes);
        entry.UpdateTime = package.updateTime;
        entry.FileUrl = baseUrl + "/files/" + package.fileName;
        entries.push_back(entry);
        files.push_back(std::move(file));
    }
    index = BuildIndexJson(entries);
    return true;
}

bool CDataSet::Write(const std::string& folder, const std::string& baseUrl, std::string& error) const {
    std::error_code code;
    std::filesystem::create_directories(folder + "/files", code);
    if (code) {
        error = "cannot create " + folder + "/files: " + code.message();
        return false;
    }
    const struct {
        const std::vector<PackageSpec>& packages;
        const char* indexName;
    } lists[] = {{m_klPackages, "data_index"}, {m_exrPackages, "exright_index"}};
    for (const auto& list : lists) {
        std::vector<BuiltFile> files;
        std::string index;
        if (!BuildPackages(list.packages, folder, baseUrl, files, index, error)) return false;
        // Stock files go out before their index, so a failure among them leaves this run's index
        // unwritten instead of naming files that are not there.
        for (const BuiltFile& file : files) {
            if (!WriteBinaryFile(folder + "/files/" + file.name, file.bytes)) {
                error = "cannot write " + folder + "/files/" + file.name;
                return false;
            }
        }
        if (!WriteBinaryFile(folder + "/" + list.indexName, index)) {
            error = std::string("cannot write ") + folder + "/" + list.indexName;
            return false;
        }
    }
    return true;
}

bool CDataSet::WriteWrapPackage(const std::string& zipPath, const std::string& date,
                                const std::string& baseUrl, std::string& error) const {
    const std::string scratchDir = std::filesystem::path(zipPath).parent_path().string();
    std::vector<ZipEntrySpec> entries;
    const struct {
        const std::vector<PackageSpec>& packages;
        std::string indexName;
    } lists[] = {{m_klPackages, "kl_index_" + date + ".dat"}, {m_exrPackages, "exr_index_" + date + ".dat"}};
    for (const auto& list : lists) {
        std::vector<BuiltFile> files;
        std::string index;
        // A bare file name has an empty parent path; without the "." the scratch path would start
        // with "/" and land in the root folder.
        if (!BuildPackages(list.packages, scratchDir.empty() ? "." : scratchDir, baseUrl, files, index,
                           error))
            return false;
        // The index is text and gets deflated; the stock files are zip archives already, so they
        // are stored as they are.
        entries.push_back(ZipEntrySpec{list.indexName, index, true});
        for (BuiltFile& file : files)
            entries.push_back(ZipEntrySpec{file.name, std::move(file.bytes), false});
    }
    if (!WriteZipPackage(zipPath, entries)) {
        error = "cannot write " + zipPath;
        return false;
    }
    return true;
}

}  // namespace histbuild
