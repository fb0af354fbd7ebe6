#include "files/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <utility>

#include "files/errors.h"

namespace vantimor {

namespace {

constexpr int linkLimit = 40;  // as the kernel's own
constexpr long procFileSystem = 0x9fa0;  // PROC_SUPER_MAGIC

bool onProc(const std::filesystem::path& folder) {
    struct statfs fs {};
    return ::statfs(folder.empty() ? "." : folder.c_str(), &fs) == 0 && fs.f_type == procFileSystem;
}

// A link that fileBehind could not follow to its end.
bool unfollowedLink(const std::filesystem::path& file) {
    struct stat status {};
    return ::lstat(file.c_str(), &status) == 0 && S_ISLNK(status.st_mode) && !onProc(file.parent_path());
}

// The temporaries not yet renamed or removed, for the signal handler: the one
// state of the process that a handler can reach is a global one, and it holds
// only pointers set and cleared atomically.
struct Temporaries {
    static constexpr std::size_t slots = 16;
    std::atomic<const char*> names[slots];
    char program[64];
};
Temporaries temporaries{};

void track(const std::string& name) {
    for (auto& slot : temporaries.names) {
        const char* none = nullptr;
        if (slot.compare_exchange_strong(none, name.c_str())) return;
    }
    // More at once than the slots: this one is removed on every failure but a signal.
}

void untrack(const std::string& name) {
    for (auto& slot : temporaries.names) {
        const char* mine = name.c_str();
        slot.compare_exchange_strong(mine, nullptr);
    }
}

void writeError(const char* text) {
    const std::size_t size = std::strlen(text);
    for (std::size_t done = 0; done < size;) {
        const ssize_t n = ::write(STDERR_FILENO, text + done, size - done);
        if (n <= 0) return;
        done += static_cast<std::size_t>(n);
    }
}

constexpr struct {
    int number;
    const char* name;
} endingSignals[] = {{SIGINT, "SIGINT"}, {SIGTERM, "SIGTERM"}, {SIGHUP, "SIGHUP"}};

// Only async-signal-safe calls. The handler is reset on entry, so that the
// signal raised again ends the process as it would have.
extern "C" void onEndingSignal(int number) {
    const int savedErrno = errno;
    for (auto& slot : temporaries.names)
        if (const char* name = slot.exchange(nullptr)) ::unlink(name);
    for (const auto& s : endingSignals) {
        if (s.number != number) continue;
        writeError(temporaries.program);
        writeError(": stopped by ");
        writeError(s.name);
        writeError("\n");
    }
    errno = savedErrno;
    ::raise(number);
}

::mode_t newFileMode() {
    const ::mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

}  // namespace

EndingSignalsHeld::EndingSignalsHeld() {
    sigset_t held;
    sigemptyset(&held);
    for (const auto& s : endingSignals) sigaddset(&held, s.number);
    ::sigprocmask(SIG_BLOCK, &held, &before_);
}

EndingSignalsHeld::~EndingSignalsHeld() { ::sigprocmask(SIG_SETMASK, &before_, nullptr); }

std::filesystem::path fileBehind(const std::filesystem::path& path) {
    std::filesystem::path file = path;
    for (int links = 0;; ++links) {
        struct stat status {};
        if (::lstat(file.c_str(), &status) != 0 || !S_ISLNK(status.st_mode) || onProc(file.parent_path()))
            return file;
        if (links == linkLimit) return file;  // still a link: refused by the caller
        std::error_code error;
        const std::filesystem::path target = std::filesystem::read_symlink(file, error);
        if (error) return file;
        file = target.is_absolute() ? target : file.parent_path() / target;
    }
}

AtomicFile::AtomicFile(const std::filesystem::path& path, std::string what)
    : target_(fileBehind(path)), what_(std::move(what)) {
    if (unfollowedLink(target_)) throw OutputError{"cannot write " + what_ + ": " + std::strerror(ELOOP)};
    struct stat status {};
    const bool exists = ::stat(target_.c_str(), &status) == 0;
    if (exists && S_ISDIR(status.st_mode)) throw OutputError{"cannot write " + what_ + ": " + std::strerror(EISDIR)};
    const bool straight = (exists && !S_ISREG(status.st_mode)) || onProc(target_.parent_path());
    errno = 0;
    if (straight) {
        // A file reached through /proc is one that a descriptor holds (standard
        // output sent to a file): written on at its end, as through that
        // descriptor, so that ">>" appends and ">" (already emptied) fills it.
        const bool heldFile = exists && S_ISREG(status.st_mode);
        stream_.open(path, std::ios::binary | (heldFile ? std::ios::app : std::ios::trunc));
        if (!stream_) throw OutputError{"cannot write " + what_ + systemReason()};
        return;
    }
    part_ = target_.string() + ".XXXXXX.part";
    int fd = -1;
    {
        const EndingSignalsHeld held;
        fd = ::mkstemps(part_.data(), 5);
        if (fd >= 0) track(part_);
    }
    if (fd < 0) {
        const std::string reason = systemReason();
        part_.clear();
        throw OutputError{"cannot create a temporary file beside " + target_.string() + " for " + what_ + reason};
    }
    const ::mode_t mode = exists ? status.st_mode & 07777 : newFileMode();
    const bool moded = ::fchmod(fd, mode) == 0;
    ::close(fd);
    if (moded) stream_.open(part_, std::ios::binary | std::ios::trunc);
    if (!moded || !stream_) {
        const std::string reason = systemReason();
        discard();
        throw OutputError{"cannot create a temporary file beside " + target_.string() + " for " + what_ + reason};
    }
}

AtomicFile::~AtomicFile() { discard(); }

void AtomicFile::discard() {
    if (part_.empty()) return;
    stream_.close();
    ::unlink(part_.c_str());
    untrack(part_);
    part_.clear();
}

void AtomicFile::commit() {
    errno = 0;
    stream_.close();
    if (!stream_) {
        const std::string reason = systemReason();
        discard();
        throw OutputError{"cannot write " + what_ + reason};
    }
    if (part_.empty()) return;
    if (::rename(part_.c_str(), target_.c_str()) != 0) {
        const std::string reason = systemReason();
        discard();
        throw OutputError{"cannot write " + what_ + reason};
    }
    untrack(part_);
    part_.clear();
}

void writeAtomically(const std::filesystem::path& path, std::string_view bytes, const std::string& what) {
    AtomicFile file(path, what);
    errno = 0;
    file.stream().write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!file.stream()) throw OutputError{"cannot write " + what + systemReason()};
    file.commit();
}

void removeTemporariesOnSignals(const char* program) {
    std::strncpy(temporaries.program, program, sizeof temporaries.program - 1);
    for (const auto& s : endingSignals) {
        struct sigaction old {};
        if (::sigaction(s.number, nullptr, &old) == 0 && old.sa_handler != SIG_DFL) continue;
        struct sigaction action {};
        action.sa_handler = onEndingSignal;
        action.sa_flags = SA_RESETHAND;
        sigfillset(&action.sa_mask);
        ::sigaction(s.number, &action, nullptr);
    }
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
}

}  // namespace vantimor
