/*
 * Reads and replaces whole files by path, accepts only regular files, and tells listeners about
 * finished and failed writes. StoredFile sits on top: Load clears leftover temporaries before
 * reading, KeepAside moves unusable content to a new name, and Save goes through WriteFileAtomic.
 * Load and KeepAside can set a flag that makes each later Save return false, so Load belongs
 * before the first Save. The failure count and both listeners share one process-wide state behind
 * a mutex, which is released before a listener runs.
 */
#include "platform/services/SafeFile.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <system_error>

#include "platform/services/Log.h"

namespace numerge::platform {

namespace {

std::string KindOf(mode_t mode) {
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISLNK(mode)) return "a symbolic link";
    return "not a plain file";
}

struct FailureState {
    std::mutex mutex;
    uint64_t count = 0;
    std::function<void(const std::string&)> listener;
    std::function<void(const std::string&)> written;  // told of every file put in place
};

FailureState& Failures() {
    static FailureState* state = new FailureState;  // reported to from destructors at exit too
    return *state;
}

void Written(const std::string& path) {
    // Copied under the lock and called without it, so the listener may itself call
    // SetWrittenListener; std::mutex cannot be locked twice by one thread.
    std::function<void(const std::string&)> written;
    {
        FailureState& s = Failures();
        std::lock_guard lock(s.mutex);
        written = s.written;
    }
    if (written) written(path);
}

}  // namespace

int OpenGameFile(const std::string& path, int flags, std::string& why) {
    // Non-blocking, so that opening a FIFO cannot wait for a writer; no link is followed.
    const int fd = ::open(path.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) {
        const int err = errno;
        struct stat st {};
        // O_NOFOLLOW makes open fail with ELOOP when the last part of the path is a link. lstat
        // then looks at the link itself, which gives "it is a symbolic link" instead of the
        // system's wording.
        why = err == ELOOP && ::lstat(path.c_str(), &st) == 0 ? "it is " + KindOf(st.st_mode)
                                                              : std::strerror(err);
        errno = err;
        return -1;
    }
    struct stat st {};
    // Checks the open descriptor, not the path, so the file tested is the one returned even if the
    // name is replaced meanwhile.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        why = "it is " + KindOf(st.st_mode);
        ::close(fd);
        errno = EINVAL;
        return -1;
    }
    // Reads and writes of a plain file block as usual.
    const int fl = ::fcntl(fd, F_GETFL);
    if (fl >= 0) ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
    return fd;
}

GameFileRead ReadGameFile(const std::string& path, size_t maxBytes) {
    GameFileRead result;
    struct stat st {};
    // Only an absent name, or a path that runs through something other than a folder, counts as
    // Missing. Other errors are Refused, which makes StoredFile leave the file alone.
    if (::lstat(path.c_str(), &st) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) return result;  // Missing
        result.status = GameFileRead::Status::Refused;
        result.why = std::strerror(errno);
        return result;
    }
    result.status = GameFileRead::Status::Refused;
    const int fd = OpenGameFile(path, O_RDONLY, result.why);
    if (fd < 0) return result;
    if (::fstat(fd, &st) == 0 && static_cast<uint64_t>(st.st_size) > maxBytes) {
        ::close(fd);
        result.why = "it holds " + std::to_string(st.st_size) + " bytes, more than it ever would";
        return result;
    }
    std::string bytes;
    char buffer[1 << 14];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            result.why = std::string("it cannot be read: ") + std::strerror(errno);
            ::close(fd);
            return result;
        }
        if (n == 0) break;
        bytes.append(buffer, static_cast<size_t>(n));
        // Checked again because the file may grow after fstat. With maxBytes 100, exactly 100
        // bytes pass and 101 are refused.
        if (bytes.size() > maxBytes) {
            ::close(fd);
            result.why = "it holds more bytes than it ever would";
            return result;
        }
    }
    ::close(fd);
    result.status = GameFileRead::Status::Read;
    result.bytes = std::move(bytes);
    result.why.clear();
    return result;
}

void WriteFileAtomic(const std::string& path, const void* data, size_t size) {
    static std::atomic<unsigned> serial{0};
    std::string temp;
    int fd = -1;
    // A taken name gives EEXIST and the next serial is tried, 17 tries in all (attempt 0 to 16);
    // another error throws at once.
    for (int attempt = 0; fd < 0; ++attempt) {
        temp = path + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(serial++);
        // Exclusive: a name already taken (by a file, a link, anything) is never written through.
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && (errno != EEXIST || attempt >= 16))
            throw std::system_error(errno, std::generic_category(), "cannot create " + temp);
    }
    // Always throws, so the code after a call to it does not run. errno is saved first because
    // close and unlink may change it.
    auto fail = [&](const std::string& what) {
        const int err = errno;
        if (fd >= 0) ::close(fd);
        ::unlink(temp.c_str());
        throw std::system_error(err, std::generic_category(), what + " " + path);
    };
    const auto* p = static_cast<const char*>(data);
    size_t left = size;
    // write may take fewer bytes than asked: if 4 of 10 are taken, the next pass offers the other
    // 6. With size 0 the loop is skipped and an empty file is put in place.
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            fail("cannot write");
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    // Must come before the rename, or a crash could leave the target's name on data that never
    // reached the disk.
    if (::fsync(fd) != 0) fail("cannot flush");
    const int closed = ::close(fd);
    // Cleared even when close failed, so that fail does not close a number another thread may have
    // been given since.
    fd = -1;
    if (closed != 0) fail("cannot close");
    if (::rename(temp.c_str(), path.c_str()) != 0) fail("cannot replace");
    // Make the rename itself durable. Some file systems cannot sync a folder; the file is in place.
    const size_t cut = path.find_last_of('/');
    // "a/b.dat" gives "a", "/b.dat" gives "/" and "b.dat" gives ".".
    const std::string folder = cut == std::string::npos ? "." : cut == 0 ? "/" : path.substr(0, cut);
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    Written(path);
}

namespace {

// A temporary file is named <file>.tmp-<process id>-<serial>; it is stale unless the process that
// writes it is still running (another copy of the game, on the same folder).
bool WriterIsRunning(const std::string& suffix) {
    const size_t dash = suffix.find('-');
    // For "4711-3" this is "4711". The limit of nine digits below keeps the value within long and
    // pid_t.
    const std::string digits = suffix.substr(0, dash);
    if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const pid_t pid = static_cast<pid_t>(std::stol(digits));
    // This process's own id counts as stale, which also clears leftovers of a dead process that
    // had the same id. Call the removal before this process starts writing the path.
    if (pid <= 0 || pid == ::getpid()) return false;
    // Signal 0 delivers nothing and only tests for the process; EPERM means it exists but may not
    // be signalled.
    return ::kill(pid, 0) == 0 || errno == EPERM;
}

}  // namespace

void RemoveStaleTemporaries(const std::string& path) {
    namespace fs = std::filesystem;
    const fs::path target(path);
    const std::string prefix = target.filename().string() + ".tmp-";
    std::error_code ec;
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    // With error codes, a missing or unreadable folder ends the loop instead of throwing. Removal
    // errors go to their own code, so one file that cannot be deleted does not stop the scan.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        std::error_code ignored;
        if (name.rfind(prefix, 0) == 0 && it->is_regular_file(ignored) &&
            !WriterIsRunning(name.substr(prefix.size())))
            fs::remove(it->path(), ignored);
    }
}

void ReportWriteFailure(const std::string& message) {
    Log::Warning(message);
    std::function<void(const std::string&)> listener;
    {
        FailureState& s = Failures();
        std::lock_guard lock(s.mutex);
        ++s.count;
        // Copied for a call outside the lock, so the listener may ask for WriteFailureCount or
        // replace itself.
        listener = s.listener;
    }
    if (listener) listener(message);
}

uint64_t WriteFailureCount() {
    FailureState& s = Failures();
    std::lock_guard lock(s.mutex);
    return s.count;
}

void SetWriteFailureListener(std::function<void(const std::string& message)> listener) {
    FailureState& s = Failures();
    std::lock_guard lock(s.mutex);
    s.listener = std::move(listener);
}

void SetWrittenListener(std::function<void(const std::string& path)> listener) {
    FailureState& s = Failures();
    std::lock_guard lock(s.mutex);
    s.written = std::move(listener);
}

std::string KeepFileAside(const std::string& path) {
    constexpr int kMaxCandidates = 1000;
    for (int n = 1; n <= kMaxCandidates; ++n) {
        const std::string target = path + ".damaged-" + std::to_string(n);
        // A hard link fails rather than replace an existing name; then the file's own name goes.
        if (::link(path.c_str(), target.c_str()) == 0) {
            ::unlink(path.c_str());
            Written(target);
            return target;
        }
        // Only EEXIST moves on to the next number at once; other link errors fall through to the
        // rename, whose own error is the one thrown.
        if (errno == EEXIST) continue;
        // File systems without hard links: check, then rename (one writer, the game itself).
        if (::access(target.c_str(), F_OK) == 0) continue;
        if (::rename(path.c_str(), target.c_str()) == 0) {
            Written(target);
            return target;
        }
        throw std::system_error(errno, std::generic_category(), "cannot keep " + path + " aside");
    }
    throw std::system_error(EEXIST, std::generic_category(), "too many kept copies beside " + path);
}

std::optional<std::string> StoredFile::Load(const std::string& path) {
    RemoveStaleTemporaries(path);
    GameFileRead read = ReadGameFile(path, m_maxBytes);
    if (read.status == GameFileRead::Status::Read) return std::move(read.bytes);
    if (read.status == GameFileRead::Status::Refused) {
        // Not cleared again in this object. A missing file also returns nothing but leaves the
        // flag unset, so Save may create it.
        m_untouchable = true;
        Log::Warning("The file of " + m_what + " '" + path + "' cannot be read (" + read.why +
                     "); the defaults are used, and it is left as it is and not written over.");
    }
    return std::nullopt;
}

void StoredFile::KeepAside(const std::string& path, const std::string& why, const std::string& fallback) {
    try {
        const std::string kept = KeepFileAside(path);
        Log::Warning("The file of " + m_what + " '" + path + "' " + why + "; it is kept as '" + kept +
                     "' and " + fallback + ".");
    } catch (const std::exception& e) {
        m_untouchable = true;
        Log::Warning("The file of " + m_what + " '" + path + "' " + why + " and cannot be kept aside (" +
                     e.what() + "); " + fallback + ", and it is not written over.");
    }
}

bool StoredFile::Save(const std::string& path, const std::string& bytes) {
    if (m_untouchable) return false;  // as the one warning said
    try {
        WriteFileAtomic(path, bytes);
        m_failing = false;
        return true;
    } catch (const std::exception& e) {
        // Two failures in a row give one report; a success between them clears m_failing, and the
        // second is reported too.
        if (!m_failing)
            ReportWriteFailure("Writing " + m_what + " to '" + path +
                               "' failed, the previous file is kept: " + e.what());
        m_failing = true;
        return false;
    }
}

}  // namespace numerge::platform
