#pragma once
// A history-data set as the server publishes it: K-line and ex-right stock files (zip archives of data
// files) and the two index files that list them.
//
// Folder layout written by Write(): <folder>/data_index, <folder>/exright_index and
// <folder>/files/<FileName>; each entry's FileUrl is baseUrl + "/files/" + FileName.

#include <string>
#include <vector>

#include "tools/histdata-builder/IndexFileWriter.h"
#include "tools/histdata-builder/ZipPackageWriter.h"

namespace histbuild {

struct PackageSpec {
    std::string fileName;    // e.g. "hk_day_01234.zip" (K-line) or "hk_01234.zip" (ex-right)
    std::string updateTime;  // index UpdateTime
    std::vector<ZipEntrySpec> entries;
};

class CDataSet {
public:
    void AddKLinePackage(PackageSpec package) { m_klPackages.push_back(std::move(package)); }
    void AddExRightPackage(PackageSpec package) { m_exrPackages.push_back(std::move(package)); }
    const std::vector<PackageSpec>& KLinePackages() const { return m_klPackages; }
    const std::vector<PackageSpec>& ExRightPackages() const { return m_exrPackages; }

    // False (with a reason in error) when a file cannot be written.
    bool Write(const std::string& folder, const std::string& baseUrl, std::string& error) const;
    // A wrap package for the import folder: both index files ("kl_index_<date>.dat", "exr_index_<date>.dat")
    // and every stock file as entries.
    bool WriteWrapPackage(const std::string& zipPath, const std::string& date, const std::string& baseUrl,
                          std::string& error) const;
    // The zip bytes of one package, as served.
    static bool PackageBytes(const PackageSpec& package, const std::string& scratchPath, std::string& bytes);

private:
    struct BuiltFile {
        std::string name;
        std::string bytes;
    };
    bool BuildPackages(const std::vector<PackageSpec>& packages, const std::string& scratchDir,
                       const std::string& baseUrl, std::vector<BuiltFile>& files, std::string& index,
                       std::string& error) const;

    std::vector<PackageSpec> m_klPackages;
    std::vector<PackageSpec> m_exrPackages;
};

bool WriteBinaryFile(const std::string& path, const std::string& bytes);
bool ReadBinaryFile(const std::string& path, std::string& bytes);

}  // namespace histbuild
