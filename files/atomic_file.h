// An output file written under a unique temporary name beside it
// (NAME.XXXXXX.part) and renamed to its own name once complete, so that a file
// under its own name is always one whole output: a failed run leaves an older
// one as it was, and of two runs writing one name the last to finish wins
// with its whole file. A link is followed: the file it leads to is replaced,
// the link stays. A device, a pipe or a terminal (or a name that leads
// through /proc, like /dev/stdout) cannot be renamed to and is written
// straight; a file reached through /proc is written on at its end.
#pragma once

#include <signal.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <string_view>

namespace vantimor {

class AtomicFile {
public:
    // `what` names the file in messages ("the trace t.jsonl"). Throws
    // OutputError when the file cannot be created.
    AtomicFile(const std::filesystem::path& path, std::string what);
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;
    ~AtomicFile();  // a file not committed leaves no temporary behind

    std::ostream& stream() { return stream_; }
    const std::string& what() const { return what_; }

    // Finishes the file under its own name; throws OutputError (and the
    // temporary goes) when it cannot.
    void commit();

private:
    void discard();

    std::filesystem::path target_;  // the file the name leads to
    std::string part_;              // the temporary: empty when written straight, or once renamed
    std::string what_;
    std::ofstream stream_;
};

// The whole file at once, through an AtomicFile.
void writeAtomically(const std::filesystem::path& path, std::string_view bytes, const std::string& what);

// Where the name leads, through its links (to the first one that does not
// exist, or one inside /proc, which stays as it is): the file that writing
// to `path` would write.
std::filesystem::path fileBehind(const std::filesystem::path& path);

// SIGINT, SIGTERM and SIGHUP remove every AtomicFile's temporary and end the
// process as the signal does, after "PROGRAM: stopped by SIGTERM" on standard
// error; a signal that is ignored, or has a handler of the host's own (which
// ends the run as the host means to), stays so. SIGPIPE and SIGXFSZ are
// ignored, so that a closed pipe or the file size limit is a write error like
// any other.
void removeTemporariesOnSignals(const char* program);

// SIGINT, SIGTERM and SIGHUP held back in this thread while it lives: none
// comes between a temporary's making and what is to remove it.
class EndingSignalsHeld {
public:
    EndingSignalsHeld();
    ~EndingSignalsHeld();
    EndingSignalsHeld(const EndingSignalsHeld&) = delete;
    EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;

private:
    sigset_t before_;
};

}  // namespace vantimor
