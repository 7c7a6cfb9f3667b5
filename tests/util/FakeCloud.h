// An in-memory cloud storage for the file-layer tests.
#pragma once

#include "util/CloudStorage.h"
#include "util/FileSystem.h"

#include <map>
#include <string>
#include <vector>

// Keeps cloud files as byte vectors in a map keyed by exact name, and registers itself as the
// cloud storage from construction to destruction. Tests fill and inspect the public members
// directly, and use them to disable the cloud or make writes fail. Const calls note what they were
// asked in mutable members, so a test can check which requests arrived.
class FakeCloud : public Util::CloudStorage
{
public:
    explicit FakeCloud(std::string root) : m_root(std::move(root)) { Util::SetCloudStorage(this); }
    ~FakeCloud() override { Util::SetCloudStorage(nullptr); }

    const std::string& GetSaveRoot() const override { return m_root; }
    bool IsCloudEnabled() const override { return enabled; }
    bool CloudExists(const std::string& name) const override { return files.count(name) != 0; }
    uint64_t CloudFileSize(const std::string& name) const override
    {
        // A claim wins over the stored bytes: one stored byte claimed as 2ull << 30 reports
        // 2147483648.
        if (auto claimed = claimedSizes.find(name); claimed != claimedSizes.end())
            return claimed->second;
        auto it = files.find(name);
        return it == files.end() ? 0 : it->second.size();
    }
    bool CloudRead(const std::string& name, std::vector<uint8_t>& data,
                   uint64_t maxSize) const override
    {
        // Counted before the lookup, so refused reads count too and 0 means no read was tried.
        ++reads;
        auto it = files.find(name);
        // A file of exactly maxSize bytes passes; a refusal leaves data as it was.
        if (it == files.end() || it->second.size() > maxSize)
            return false;
        data = it->second;
        return true;
    }
    bool CloudWrite(const std::string& name, const void* data, size_t size) override
    {
        if (failWrites)
            return false;
        const auto* bytes = static_cast<const uint8_t*>(data);
        // Indexing creates a missing entry, so a write of size 0 still makes a file.
        files[name].assign(bytes, bytes + size);
        return true;
    }
    bool CloudDelete(const std::string& name) override { return files.erase(name) != 0; }
    bool CloudTouch(const std::string& name) override { return CloudWrite(name, "", 0); }
    void CloudListFiles(const std::string& pattern, std::vector<FileListEntry>& out) const override
    {
        lastPattern = pattern;
        for (const auto& [name, bytes] : files)
        {
            if (Filepath::GetDirectory(name) == Filepath::GetDirectory(pattern) &&
                Filepath::GetExtension(name) == Filepath::GetExtension(pattern))
                out.push_back({Filepath::StripExtension(Filepath::GetFileName(name)),
                               Filepath::GetFileName(name)});
        }
    }
    std::string Text(const std::string& name) const
    {
        auto it = files.find(name);
        return it == files.end() ? std::string("<missing>")
                                 : std::string(it->second.begin(), it->second.end());
    }

    bool enabled = true;
    bool failWrites = false;
    std::map<std::string, std::vector<uint8_t>> files;
    mutable std::string lastPattern;
    // Sizes CloudFileSize reports instead of the stored bytes' (a huge file without the bytes).
    std::map<std::string, uint64_t> claimedSizes;
    mutable int reads = 0;

private:
    std::string m_root;
};
