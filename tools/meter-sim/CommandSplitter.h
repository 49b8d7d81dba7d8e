#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Splits the byte stream a meter receives into its commands: "TR" (reset), "ZR"
// (zero), "T" (prepare to measure) and "MR" (measure). Bytes may come one at a
// time or several commands in one read; anything else is skipped.
class CommandSplitter {
public:
    std::vector<std::string> feed(const char *data, std::size_t size);
    // True while a lone "T" waits for its next byte, which decides between "T"
    // and "TR".
    bool holdsLoneT() const { return m_buffer == "T"; }
    // Settles a lone "T" that nothing has followed for a while.
    std::vector<std::string> settle();

private:
    std::string m_buffer;
};
