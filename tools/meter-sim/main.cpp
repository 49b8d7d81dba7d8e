// ferrodex-meter-sim: a simulated QM5 meter on a pseudo-terminal.
//
// Prints the device path of the terminal on its first line of output, then serves
// until it is stopped (Ctrl+C, SIGTERM) or hangs up. "TR" and "ZR" get no reply;
// "T" followed by "MR" gets the reading as a line such as "  12.3" CR LF, at once
// unless --delay says otherwise.

#include "CommandSplitter.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <poll.h>
#include <random>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace {

struct Options {
    double air = 0.0; // reading with no sample, before the first zero
    double sample = 25.0; // added while a sample is in the sensor
    std::string pattern = "asa"; // per measure, cycled: a = air, s = sample
    double driftPerMinute = 0.0;
    double noise = 0.0;
    unsigned seed = 1;
    // Seconds before a measure is answered. At once by default: a reply that
    // arrives within microseconds of "MR" is one the application must keep.
    double delay = 0.0;
    bool split = false;
    bool silent = false;
    bool garbage = false;
    bool flood = false;
    long hangupAfter = 0; // 0: never
    bool verbose = false;
};

volatile std::sig_atomic_t g_stop = 0;

void onSignal(int)
{
    g_stop = 1;
}

void usage(std::FILE *out)
{
    std::fputs(
        "usage: ferrodex-meter-sim [options]\n"
        "A simulated QM5 meter on a pseudo-terminal. The first line of output is the\n"
        "device path to give the application; it serves until stopped.\n"
        "\n"
        "Reading model:\n"
        "  --air V           reading in air before the first zero (default 0)\n"
        "  --sample V        added to the reading while a sample is present (default 25)\n"
        "  --pattern P       sample presence for successive measures, repeated:\n"
        "                    'a' air, 's' sample (default asa: air, sample, air)\n"
        "  --drift R         zero drift in units per minute since the last zero (default 0)\n"
        "  --noise SD        standard deviation of random noise (default 0)\n"
        "  --seed N          seed of the noise (default 1)\n"
        "Faults:\n"
        "  --delay S         answer a measure S seconds after it arrives (default 0:\n"
        "                    at once)\n"
        "  --split           send each reply in two pieces 30 ms apart\n"
        "  --silent          never answer\n"
        "  --garbage         answer with characters that hold no number\n"
        "  --flood           after a reset or zero, send characters as fast as the line\n"
        "                    takes them, until the next byte arrives\n"
        "  --hangup-after N  hang up on receiving the N-th command (TR, ZR, T, MR)\n"
        "Other:\n"
        "  --verbose         log commands and replies on standard error\n",
        out);
}

bool parseNumber(const char *text, double &value)
{
    char *end = nullptr;
    errno = 0;
    const double v = std::strtod(text, &end);
    if (errno != 0 || end == text || *end != '\0')
        return false;
    value = v;
    return true;
}

// Returns 0 to go on, or an exit code.
int parseOptions(int argc, char **argv, Options &o)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto number = [&](double &target) {
            if (i + 1 >= argc || !parseNumber(argv[i + 1], target)) {
                std::fprintf(stderr, "ferrodex-meter-sim: %s needs a number\n", arg.c_str());
                return false;
            }
            ++i;
            return true;
        };
        double n = 0;
        if (arg == "--help" || arg == "-h") {
            usage(stdout);
            return -1;
        } else if (arg == "--air") {
            if (!number(o.air))
                return 64;
        } else if (arg == "--sample") {
            if (!number(o.sample))
                return 64;
        } else if (arg == "--drift") {
            if (!number(o.driftPerMinute))
                return 64;
        } else if (arg == "--noise") {
            if (!number(o.noise) || o.noise < 0)
                return 64;
        } else if (arg == "--delay") {
            if (!number(o.delay) || o.delay < 0)
                return 64;
        } else if (arg == "--seed") {
            if (!number(n))
                return 64;
            o.seed = unsigned(n);
        } else if (arg == "--hangup-after") {
            if (!number(n) || n < 1)
                return 64;
            o.hangupAfter = long(n);
        } else if (arg == "--pattern") {
            if (i + 1 >= argc)
                return 64;
            o.pattern = argv[++i];
            if (o.pattern.empty() || o.pattern.find_first_not_of("as") != std::string::npos) {
                std::fputs("ferrodex-meter-sim: --pattern takes letters a and s\n", stderr);
                return 64;
            }
        } else if (arg == "--split") {
            o.split = true;
        } else if (arg == "--silent") {
            o.silent = true;
        } else if (arg == "--garbage") {
            o.garbage = true;
        } else if (arg == "--flood") {
            o.flood = true;
        } else if (arg == "--verbose") {
            o.verbose = true;
        } else {
            std::fprintf(stderr, "ferrodex-meter-sim: unknown option %s\n", arg.c_str());
            usage(stderr);
            return 64;
        }
    }
    return 0;
}

double secondsNow()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

struct PendingWrite {
    double due;
    std::string bytes;
};

class Meter {
public:
    explicit Meter(const Options &o)
        : m_o(o)
        , m_random(o.seed)
        , m_zeroTime(secondsNow())
    { }

    // The reply line to a measure, or empty for none.
    std::string measure()
    {
        const bool present = m_o.pattern[m_measures++ % m_o.pattern.size()] == 's';
        if (m_o.silent)
            return {};
        if (m_o.garbage)
            return "?E#rr*\r\n";
        double value = m_base + m_o.driftPerMinute * (secondsNow() - m_zeroTime) / 60.0;
        if (present)
            value += m_o.sample;
        if (m_o.noise > 0)
            value += std::normal_distribution<double>(0.0, m_o.noise)(m_random);
        char line[64];
        std::snprintf(line, sizeof line, "%6.1f\r\n", value);
        return line;
    }
    // The display reads 0 in air from now on; drift starts again.
    void zero()
    {
        m_base = 0.0;
        m_zeroTime = secondsNow();
    }

private:
    const Options &m_o;
    std::mt19937 m_random;
    double m_base = m_o.air;
    double m_zeroTime;
    unsigned long m_measures = 0;
};

std::string printable(const std::string &s)
{
    std::string out;
    for (unsigned char c : s) {
        if (c == '\r')
            out += "\\r";
        else if (c == '\n')
            out += "\\n";
        else if (c < 32 || c > 126) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        } else
            out += char(c);
    }
    return out;
}

} // namespace

int main(int argc, char **argv)
{
    Options o;
    if (const int rc = parseOptions(argc, argv, o))
        return rc < 0 ? 0 : rc;

    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
        std::perror("ferrodex-meter-sim: pseudo-terminal");
        return 1;
    }
    const char *name = ptsname(master);
    if (!name) {
        std::perror("ferrodex-meter-sim: ptsname");
        return 1;
    }
    const std::string device = name;
    // Keep the terminal's own end open, so that the application closing its port
    // after each command does not hang the line up; make it raw, so nothing is
    // echoed or translated before the application sets its own line settings.
    const int slave = open(device.c_str(), O_RDWR | O_NOCTTY);
    if (slave < 0) {
        std::perror("ferrodex-meter-sim: open terminal");
        return 1;
    }
    termios tio {};
    if (tcgetattr(slave, &tio) == 0) {
        cfmakeraw(&tio);
        tcsetattr(slave, TCSANOW, &tio);
    }

    struct sigaction sa { };
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGHUP, &sa, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    // A flood is written only as fast as the line takes it, never blocking the
    // reading of commands.
    if (o.flood && fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK) != 0) {
        std::perror("ferrodex-meter-sim: non-blocking terminal");
        return 1;
    }

    std::printf("%s\n", device.c_str());
    std::fflush(stdout);

    Meter meter(o);
    CommandSplitter splitter;
    std::deque<PendingWrite> pending;
    long commands = 0;
    double loneTSince = 0;
    // A lone "T" is settled when no byte follows within this time; the two bytes
    // of "TR" arrive about 10 ms apart even at 1200 baud.
    const double settleTime = 0.1;

    auto log = [&](const char *what, const std::string &text) {
        if (o.verbose) {
            std::fprintf(stderr, "%s %s\n", what, printable(text).c_str());
            std::fflush(stderr);
        }
    };
    bool hungUp = false;
    bool flooding = false;
    auto handle = [&](const std::string &command) {
        log("command", command);
        ++commands;
        if (o.hangupAfter > 0 && commands >= o.hangupAfter) {
            hungUp = true;
            return;
        }
        if (command == "ZR")
            meter.zero();
        if (o.flood && (command == "TR" || command == "ZR"))
            flooding = true;
        if (command != "MR")
            return;
        const std::string reply = meter.measure();
        if (reply.empty())
            return;
        const double due = secondsNow() + o.delay;
        if (o.split && reply.size() > 1) {
            const std::size_t half = reply.size() / 2;
            pending.push_back({ due, reply.substr(0, half) });
            pending.push_back({ due + 0.03, reply.substr(half) });
        } else {
            pending.push_back({ due, reply });
        }
    };

    while (!g_stop && !hungUp) {
        double wait = -1;
        const double now = secondsNow();
        if (!pending.empty())
            wait = std::max(0.0, pending.front().due - now);
        if (splitter.holdsLoneT()) {
            const double settleIn = std::max(0.0, loneTSince + settleTime - now);
            wait = wait < 0 ? settleIn : std::min(wait, settleIn);
        }
        pollfd pfd { master, short(flooding ? POLLIN | POLLOUT : POLLIN), 0 };
        const int timeoutMs = wait < 0 ? -1 : int(wait * 1000.0 + 1.0);
        const int ready = poll(&pfd, 1, timeoutMs);
        if (ready < 0 && errno != EINTR) {
            std::perror("ferrodex-meter-sim: poll");
            break;
        }
        if (ready > 0 && (pfd.revents & POLLIN)) {
            char buffer[256];
            const ssize_t n = read(master, buffer, sizeof buffer);
            if (n > 0) {
                // Any byte from the application ends a flood.
                flooding = false;
                const bool hadLoneT = splitter.holdsLoneT();
                for (const std::string &command : splitter.feed(buffer, std::size_t(n))) {
                    handle(command);
                    if (hungUp)
                        break;
                }
                if (splitter.holdsLoneT() && !hadLoneT)
                    loneTSince = secondsNow();
            }
        } else if (ready > 0 && flooding && (pfd.revents & POLLOUT)) {
            static const std::string block(4096, '#');
            if (write(master, block.data(), block.size()) < 0 && errno != EAGAIN)
                std::perror("ferrodex-meter-sim: write");
        } else if (ready > 0 && (pfd.revents & (POLLHUP | POLLERR))) {
            // Cannot happen while the terminal's end is held open; do not spin if
            // it does.
            usleep(10000);
        }
        if (hungUp)
            break;
        if (splitter.holdsLoneT() && secondsNow() - loneTSince >= settleTime)
            for (const std::string &command : splitter.settle())
                handle(command);
        while (!hungUp && !pending.empty() && pending.front().due <= secondsNow()) {
            const std::string bytes = pending.front().bytes;
            pending.pop_front();
            log("reply", bytes);
            if (write(master, bytes.data(), bytes.size()) < 0 && errno != EAGAIN)
                std::perror("ferrodex-meter-sim: write");
        }
    }

    if (hungUp) {
        std::fprintf(stderr, "ferrodex-meter-sim: hanging up after %ld commands\n", commands);
        std::fflush(stderr);
    }
    close(slave);
    close(master);
    return 0;
}
