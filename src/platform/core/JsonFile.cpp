/*
 * Loads a whole file into memory and parses it, turning each failure into an error code and a
 * message that starts with the label.
 */
#include "platform/core/JsonFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <nlohmann/json.hpp>

namespace rescate {

JsonFileError ReadJsonFile(const std::string& path, const std::string& label, nlohmann::json& out,
                           std::string& error, bool allowComments) {
    // Plain POSIX reads: a stream on a directory throws from deep inside the parser.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // errno is copied first, since building the message may overwrite it.
        int e = errno;
        error = label + (e == ENOENT || e == ENOTDIR ? ": file not found" : ": cannot open: " + std::string(std::strerror(e)));
        return e == ENOENT || e == ENOTDIR ? JsonFileError::NotFound : JsonFileError::Unreadable;
    }
    struct stat st {};
    // Opening a directory read-only succeeds, so the file type has to be checked on the
    // descriptor.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        error = label + (S_ISDIR(st.st_mode) ? ": is a directory, expected a file" : ": expected a regular file");
        return JsonFileError::NotAFile;
    }
    std::string text;
    // The size is just a reservation; the loop reads until end of file, so a file that grows or
    // shrinks meanwhile is still handled.
    text.reserve(static_cast<size_t>(st.st_size));
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        // A signal interrupted the read before any data came, so it is tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            int e = errno;
            ::close(fd);
            error = label + ": cannot read: " + std::strerror(e);
            return JsonFileError::Unreadable;
        }
        if (n == 0) break;
        text.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    try {
        // Exceptions are switched on for the parser; when it throws, out keeps its earlier value.
        out = nlohmann::json::parse(text, nullptr, true, allowComments);
    } catch (const nlohmann::json::exception& e) {
        // Parse errors and numbers too large for a double alike.
        error = label + ": expected JSON: " + e.what();
        return JsonFileError::BadJson;
    }
    return JsonFileError::None;
}

}  // namespace rescate
