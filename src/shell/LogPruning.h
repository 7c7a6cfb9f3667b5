// The dated copies of the log ("game_<date>_<time>.log", one per run) are kept for the last runs
// only, so the log folder does not grow with every start.
#pragma once

#include <string>
#include <vector>

// How many dated logs stay: this run's and the ones before it.
constexpr size_t kDatedLogsKept = 10;

// True for a name the Filedump module gives a dated log: game_YYYY_MM_DD_HH_MM_SS.log.
bool IsDatedLogName(const std::string& name);

// Deletes the oldest dated logs of the folder (a system path; in the save root, reached inside
// it) until `keep` remain; their names order them by time. Only this user's regular files with
// such a name count: links, folders and other files are never touched. Returns the names
// deleted.
std::vector<std::string> PruneDatedLogs(const std::string& folder, size_t keep);
