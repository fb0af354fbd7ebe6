// An output file written under a temporary name beside it (NAME.part) and
// renamed to its own name once complete, so that a file under its own name is
// always whole and a failed run leaves an older one as it was. A device or a
// pipe, which cannot be renamed to, is written directly.
#pragma once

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
    AtomicFile(std::filesystem::path path, std::string what);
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

    std::filesystem::path path_, part_;  // part_: empty when written directly, or once renamed
    std::string what_;
    std::ofstream stream_;
};

// The whole file at once, through an AtomicFile.
void writeAtomically(const std::filesystem::path& path, std::string_view bytes, const std::string& what);

}  // namespace vantimor
