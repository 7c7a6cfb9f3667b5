// The engine's exception for broken data files and failed set-up, caught at the loaders' edges.
#pragma once

#include <exception>
#include <string>

namespace Util
{
class BrevException : public std::exception
{
public:
    // A null message is stored as "NULL".
    explicit BrevException(const char* message) : m_message(message ? message : "NULL") {}
    explicit BrevException(const std::string& message) : m_message(message) {}
    const char* what() const noexcept override { return m_message.c_str(); }
    const std::string& GetMessage() const { return m_message; }

private:
    std::string m_message;
};
} // namespace Util
