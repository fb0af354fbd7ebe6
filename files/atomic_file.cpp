/*
 * Data is written to the temporary, and commit closes it before renaming it over the target. An
 * empty part_ means there is nothing to rename or remove, which lets discard run again harmlessly.
 * If a write throws in writeAtomically, the destructor does the cleanup.
 */
#include "files/atomic_file.h"

#include <cerrno>
#include <system_error>
#include <utility>

#include "files/errors.h"

namespace vantimor {

AtomicFile::AtomicFile(std::filesystem::path path, std::string what) : path_(std::move(path)), what_(std::move(what)) {
    std::error_code error;
    const auto status = std::filesystem::status(path_, error);
    const bool direct = std::filesystem::exists(status) && !std::filesystem::is_regular_file(status);
    if (!direct) {
        part_ = path_;
        part_ += ".part";
    }
    errno = 0;
    stream_.open(direct ? path_ : part_, std::ios::binary | std::ios::trunc);
    if (!stream_)
        throw OutputError{direct ? "cannot write " + what_ + systemReason()
                                 : "cannot create " + part_.string() + " for " + what_ + systemReason()};
}

AtomicFile::~AtomicFile() { discard(); }

void AtomicFile::discard() {
    if (part_.empty()) return;
    stream_.close();
    std::error_code error;
    std::filesystem::remove(part_, error);
    part_.clear();
}

void AtomicFile::commit() {
    errno = 0;
    // Closing flushes what is still buffered, so a full disk may show only here, before the older
    // file is replaced.
    stream_.close();
    if (!stream_) {
        // The reason is read before discard, whose own file calls may change errno.
        const std::string reason = systemReason();
        discard();
        throw OutputError{"cannot write " + what_ + reason};
    }
    if (part_.empty()) return;
    std::error_code error;
    std::filesystem::rename(part_, path_, error);
    if (error) {
        discard();
        throw OutputError{"cannot write " + what_ + ": " + error.message()};
    }
    // With the name cleared, the destructor won't delete a later file called the same.
    part_.clear();
}

void writeAtomically(const std::filesystem::path& path, std::string_view bytes, const std::string& what) {
    AtomicFile file(path, what);
    errno = 0;
    file.stream().write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!file.stream()) throw OutputError{"cannot write " + what + systemReason()};
    file.commit();
}

}  // namespace vantimor
