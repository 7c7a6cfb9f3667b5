// What a Creator asks of the player's progress: which items the player owns, and what a won
// level records and leads on to. The World's level manager answers; without it (tests, tools)
// every answer is the neutral one below.
#pragma once

#include "util/Filepath.h"

#include <cstdint>
#include <string>
#include <vector>

class CreatorProgress
{
public:
    virtual ~CreatorProgress() = default;

    // Whether the player may use the item (its unlockable is owned, or none lists it).
    virtual bool IsItemUnlocked(const std::string& blueprint)
    {
        (void)blueprint;
        return true;
    }
    virtual bool IsNextLevelUnlocked(const std::string& level)
    {
        (void)level;
        return false;
    }
    virtual bool IsHubComplete(const std::string& hub)
    {
        (void)hub;
        return false;
    }
    // The level after `level`: its designation (alias = name, path = file) and its hub.
    virtual bool FindNextLevel(const std::string& level, Filepath::Path* next, std::string* hub)
    {
        (void)level;
        (void)next;
        (void)hub;
        return false;
    }
    // The hub after the current one (`current` when nothing follows it).
    virtual std::string NextHub(const std::string& current) { return current; }
    virtual void EnterHub(const std::string& hub) { (void)hub; }
    // Records the win: level, collectibles collected, seconds; returns the credits earned.
    virtual int CompleteLevel(const std::string& level, int collected, int64_t seconds)
    {
        (void)level;
        (void)collected;
        (void)seconds;
        return 0;
    }
    // A level skipped over counts as complete.
    virtual void MarkComplete(const std::string& level) { (void)level; }
    virtual void SaveProfile() {}
    virtual void UnlockAchievements(const std::vector<std::string>& names) { (void)names; }

    // The answers with no progress behind them.
    static CreatorProgress& Neutral();
};
