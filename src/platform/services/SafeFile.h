#pragma once
// The files of the game's own folders (the save, the settings, the statistics, the preference store,
// the lock), read and written so that nothing in a file's place can hurt: a FIFO, a device or a
// symbolic link named like one of them is refused (never read, waited on or written through), and a
// whole-file write goes to a new temporary file beside the target (created exclusively, never
// through a link), is flushed to the disk and renamed over the target, so that an interrupted or
// failed write (a crash, a full disk) leaves the previous file as it was.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace numerge::platform {

// What reading one of the game's files found.
struct GameFileRead {
    enum class Status { Missing, Read, Refused };
    Status status = Status::Missing;
    std::string bytes;  // Read: the whole file
    std::string why;    // Refused: why, in words ("it is a FIFO", "Permission denied")
};

// Reads the whole file at `path`, at most `maxBytes` of it (a larger one is refused). Never blocks on
// a FIFO and never follows a link in the file's own place.
GameFileRead ReadGameFile(const std::string& path, size_t maxBytes);

// Opens the game's file at `path` with `flags` (O_RDWR | O_CREAT, say), refusing anything but a
// regular file: the descriptor, or -1 with the reason in `why`.
int OpenGameFile(const std::string& path, int flags, std::string& why);

// The atomic whole-file write: a temporary file "<path>.tmp-<process id>-<serial>" beside the target,
// written, flushed, renamed over it, then the folder flushed. The folder must exist. On failure the
// temporary file is removed, the target is left untouched and std::system_error says why.
void WriteFileAtomic(const std::string& path, const void* data, size_t size);
inline void WriteFileAtomic(const std::string& path, const std::string& bytes) {
    WriteFileAtomic(path, bytes.data(), bytes.size());
}

// Deletes temporary files of WriteFileAtomic for `path` left behind by an interrupted process (never
// one whose writing process still runs).
void RemoveStaleTemporaries(const std::string& path);

// Failed writes of the game's files in this process. Whoever meets one reports it here (once per
// file and failure, not at every retry): it is counted, and the listener (numerge-cli's error
// stream) hears of it.
void ReportWriteFailure(const std::string& message);
uint64_t WriteFailureCount();
void SetWriteFailureListener(std::function<void(const std::string& message)> listener);

// Told of every file WriteFileAtomic put in place and every copy KeepFileAside made, after the fact
// (the web game stores each in the browser's storage at once). Empty: nobody is told.
void SetWrittenListener(std::function<void(const std::string& path)> listener);

// Keeps a file that could not be used aside as "<path>.damaged-1" (then "-2", "-3"... when that name
// is taken), never replacing a copy kept earlier; returns the new path. Throws std::system_error
// when it cannot be moved.
std::string KeepFileAside(const std::string& path);

// A small file of the game's that is read whole at first use and written whole again and again (the
// settings, the statistics): the one way both are kept.
//  - a file that cannot be read (no permission, an I/O error, a FIFO, a device or a link in its
//    place) is left as it is, one warning says so, and it is never written over in this process;
//  - one whose content the owner cannot use is kept aside (KeepFileAside), with one warning;
//  - a failed write keeps the previous file and is reported once (ReportWriteFailure), and again
//    only after a write succeeded in between.
class StoredFile {
public:
    // `what` names the file for the player ("the settings"); larger files are refused.
    StoredFile(std::string what, size_t maxBytes) : m_what(std::move(what)), m_maxBytes(maxBytes) {}

    // The file's bytes; nothing when there is none or it cannot be read. Temporary files of writes
    // that a killed process left beside it go first.
    std::optional<std::string> Load(const std::string& path);
    // The loaded content could not be used: the file goes aside and `fallback` ("the defaults are
    // used") ends the warning.
    void KeepAside(const std::string& path, const std::string& why, const std::string& fallback);
    // Writes the bytes atomically; false when nothing was written (refused or failed).
    bool Save(const std::string& path, const std::string& bytes);
    // The file is not written over (it could not be read).
    bool Untouchable() const { return m_untouchable; }

private:
    std::string m_what;
    size_t m_maxBytes;
    bool m_untouchable = false;
    bool m_failing = false;
};

}  // namespace numerge::platform
