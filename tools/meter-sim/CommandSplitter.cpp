/*
 * Scans buffered bytes for T, Z or M followed by R, keeping an unresolved last letter for the next
 * feed; settle later turns a held lone T into a command and drops anything else held.
 */
#include "CommandSplitter.h"

std::vector<std::string> CommandSplitter::feed(const char *data, std::size_t size)
{
    m_buffer.append(data, size);
    std::vector<std::string> commands;
    std::size_t i = 0;
    while (i < m_buffer.size()) {
        const char c = m_buffer[i];
        if (c != 'T' && c != 'Z' && c != 'M') {
            ++i; // noise, line ends, stray "R"
            continue;
        }
        if (i + 1 >= m_buffer.size())
            break; // the next byte decides
        if (m_buffer[i + 1] == 'R') {
            commands.push_back(std::string(1, c) + 'R');
            i += 2;
        } else {
            if (c == 'T')
                commands.emplace_back("T");
            ++i;
        }
    }
    m_buffer.erase(0, i);
    return commands;
}

std::vector<std::string> CommandSplitter::settle()
{
    std::vector<std::string> commands;
    if (m_buffer == "T")
        commands.emplace_back("T");
    m_buffer.clear();
    return commands;
}
