// The guard of an unreadable profile: a copy aside before the first save replaces it.
#include "progress/ProfileGuard.h"

#include "util/Crc.h"
#include "util/FileIO.h"
#include "util/FileSystem.h"
#include "util/InputLimits.h"
#include "util/Log.h"

namespace
{
std::string Describe(const Filepath::Path& path)
{
    return path.GetAlias().empty() ? path.GetPath() : path.ToString();
}

// Texts for the player (data/localize.dat).
constexpr const char* kNoticeProfileKept = "$01400";
constexpr const char* kNoticeProfileUntouched = "$01401";
constexpr const char* kNoticeSaveFailed = "$01405";
constexpr const char* kNoticeNewerOnDisk = "$01411";
} // namespace

void ProfileGuard::SetStatus(Status status, const Filepath::Path& path)
{
    m_status = status;
    m_path = path;
    m_backup.Clear();
    m_stamp = StampOf(path);
    m_newerOnDisk = false;
    m_decided = false;
    m_saveAllowed = true;
    m_notice.clear();
}

ProfileGuard::Stamp ProfileGuard::StampOf(const Filepath::Path& path)
{
    Stamp stamp;
    if (!Filepath::Exists(path))
        return stamp;
    stamp.exists = true;
    // A link or a file too large to be a profile is told apart by its size alone; neither is
    // read.
    if (Filepath::IsLink(path) || !Util::FileSizeOf(path, &stamp.size) ||
        stamp.size > Limits::kMaxPlayerFileSize)
        return stamp;
    Util::FileHandle file = Util::FileOpenAtMost(path, Limits::kMaxPlayerFileSize);
    if (!file)
        return stamp;
    const std::vector<uint8_t>& bytes = file->Contents();
    Util::Crc crc;
    crc.Process(bytes.data(), bytes.size());
    stamp.size = bytes.size();
    stamp.checksum = crc.GetChecksum();
    Util::FileCloseRead(file);
    return stamp;
}

void ProfileGuard::NoteWritten()
{
    m_stamp = StampOf(m_path);
}

bool ProfileGuard::MaySave()
{
    if (m_newerOnDisk)
        return false;
    // A profile that is gone (a wipe of the cloud files) holds no progress to keep; one that
    // is there and differs from what this copy last saw was written by someone else.
    const Stamp now = StampOf(m_path);
    if (now.exists && now != m_stamp)
    {
        m_newerOnDisk = true;
        Warning("The profile %s was changed by another copy of the game since this one read or "
                "saved it; it is left as it is and this copy saves no progress until restarted",
                Describe(m_path).c_str());
        m_notice = kNoticeNewerOnDisk;
        m_noticeDetail.clear();
        return false;
    }
    if (m_status != Status::Unreadable)
        return true;
    if (!m_decided)
    {
        m_decided = true;
        m_saveAllowed = Preserve();
        if (m_saveAllowed)
        {
            Warning("The profile %s could not be read; it was kept as %s and a new one is saved",
                    Describe(m_path).c_str(), Describe(m_backup).c_str());
            m_notice = kNoticeProfileKept;
        }
        else
        {
            Warning("The profile %s could not be read nor copied aside; it is left untouched and "
                    "progress is not saved in this session",
                    Describe(m_path).c_str());
            m_notice = kNoticeProfileUntouched;
        }
    }
    return m_saveAllowed;
}

std::string ProfileGuard::TakeNotice(std::string* detail)
{
    std::string notice;
    notice.swap(m_notice);
    if (detail)
        *detail = m_noticeDetail;
    m_noticeDetail.clear();
    return notice;
}

void ProfileGuard::NoteSaveFailed(const std::string& reason)
{
    // Once a session: the player needs to know progress is not kept, not every time.
    if (m_failureTold || !m_saveAllowed)
        return;
    m_failureTold = true;
    m_notice = kNoticeSaveFailed;
    m_noticeDetail = reason;
}

Filepath::Path ProfileGuard::FreeBackupName() const
{
    return Filepath::FreeNumberedName(m_path, ".bak", kMaxBackups);
}

bool ProfileGuard::MoveAside()
{
    const Filepath::Path candidate = FreeBackupName();
    if (candidate.IsEmpty() || !Filepath::Rename(m_path, candidate))
        return false;
    m_backup = candidate;
    return true;
}

// The copy goes to a name nobody uses yet, so no earlier backup is ever replaced, and it is
// read back before the original may be overwritten.
bool ProfileGuard::Preserve()
{
    // A link is moved aside as it is (its target is never read), and so is a file too large to
    // be a profile: both cost nothing, where a copy would read the target or gigabytes.
    uint64_t size = 0;
    if (Filepath::IsLink(m_path) ||
        (Util::FileSizeOf(m_path, &size) && size > Limits::kMaxPlayerFileSize))
        return MoveAside();
    Util::FileHandle source = Util::FileOpenAtMost(m_path, Limits::kMaxPlayerFileSize);
    if (!source)
        return false;
    const std::vector<uint8_t> bytes = source->Contents();
    Util::FileCloseRead(source);
    const Filepath::Path candidate = FreeBackupName();
    if (candidate.IsEmpty() || !Util::WriteWholeFile(candidate, bytes.data(), bytes.size()))
        return false;
    Util::FileHandle check = Util::FileOpen(candidate, "rb");
    const bool same = check && check->Contents() == bytes;
    Util::FileCloseRead(check);
    if (!same)
        return false;
    m_backup = candidate;
    return true;
}
