/*
 * Carries a one-word request between two processes over a Unix stream socket in the data folder.
 * The listening side binds the socket and hands it to a thread, which polls it together with a
 * wake pipe; the asking side connects, sends its line and waits for the answer line. Start expects
 * the folder's lock to be held, because it removes a socket already lying at the path. Stop writes
 * to the pipe and joins the thread before it closes the descriptors that thread polls.
 */
#include "SecondLaunch.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace numerge::app {

namespace {

constexpr char kAsk[] = "raise\n";
constexpr char kDone[] = "raised\n";
constexpr int kAnswerMillis = 1000;

bool AddressOf(const std::string& path, sockaddr_un& address) {
    address = {};
    address.sun_family = AF_UNIX;
    // The closing zero must fit as well, so a path exactly as long as sun_path is refused: where
    // the field holds 108 bytes, 107 is the longest path.
    if (path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

// Reads until `want` bytes came, the peer closed or `millis` passed.
std::string ReadSome(int fd, size_t want, int millis) {
    std::string got;
    while (got.size() < want) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, millis) <= 0) break;
        char buf[16];
        // Never asks for more than is still wanted, so the result can be compared whole with the
        // expected word.
        const ssize_t n = ::read(fd, buf, std::min(sizeof buf, want - got.size()));
        if (n <= 0) break;
        got.append(buf, static_cast<size_t>(n));
    }
    return got;
}

}  // namespace

SecondLaunchListener::~SecondLaunchListener() {
    Stop();
}

bool SecondLaunchListener::Start(const std::string& folder, std::function<void()> onRaise, std::string& why) {
    Stop();
    m_path = folder + "/" + kFileName;
    sockaddr_un address;
    if (!AddressOf(m_path, address)) {
        why = "the path '" + m_path + "' is too long for a socket";
        return false;
    }
    // Whatever lies there was left by a copy that held the lock before: this one holds it now. A
    // folder or anything but a socket is left alone.
    struct stat st {};
    if (::lstat(m_path.c_str(), &st) == 0) {
        if (!S_ISSOCK(st.st_mode)) {
            why = "'" + m_path + "' is there and is not the game's socket";
            return false;
        }
        ::unlink(m_path.c_str());
    }
    m_listen = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (m_listen < 0 || ::bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(m_listen, 4) != 0 || ::pipe2(m_wake, O_CLOEXEC) != 0) {
        // errno is read before Stop, whose own calls may change it.
        why = "'" + m_path + "': " + std::strerror(errno);
        Stop();
        return false;
    }
    ::chmod(m_path.c_str(), 0600);  // the player's own launches only
    // Set before the thread starts, as Serve reads it without a lock. Stop also takes a set
    // callback as the sign that the socket file may be removed.
    m_onRaise = std::move(onRaise);
    m_thread = std::thread([this] { Serve(); });
    return true;
}

void SecondLaunchListener::Serve() {
    while (true) {
        pollfd p[2] = {{m_listen, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
        if (::poll(p, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        // The wake pipe is looked at first, so a stop wins over a launch waiting to be accepted.
        if (p[1].revents) return;
        const int client = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) continue;
        if (ReadSome(client, sizeof kAsk - 1, kAnswerMillis) == kAsk) {
            // Runs before the answer is written: the asking side learns of success after the
            // callback has returned.
            if (m_onRaise) m_onRaise();
            (void)!::write(client, kDone, sizeof kDone - 1);
        }
        ::close(client);
    }
}

// May be called again or without a Start, but not from the callback, which would make the thread
// join itself.
void SecondLaunchListener::Stop() {
    if (m_thread.joinable()) {
        (void)!::write(m_wake[1], "x", 1);
        m_thread.join();
    }
    for (int* fd : {&m_listen, &m_wake[0], &m_wake[1]}) {
        if (*fd >= 0) ::close(*fd);
        *fd = -1;
    }
    if (!m_path.empty()) {
        struct stat st {};
        if (m_onRaise && ::lstat(m_path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode)) ::unlink(m_path.c_str());
        m_path.clear();
    }
    m_onRaise = {};
}

bool AskToRaise(const std::string& folder) {
    sockaddr_un address;
    if (!AddressOf(folder + "/" + SecondLaunchListener::kFileName, address)) return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    bool raised = false;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::write(fd, kAsk, sizeof kAsk - 1) == static_cast<ssize_t>(sizeof kAsk - 1))
        raised = ReadSome(fd, sizeof kDone - 1, kAnswerMillis) == kDone;
    ::close(fd);
    return raised;
}

}  // namespace numerge::app
