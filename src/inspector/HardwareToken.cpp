/*
 * Creates the run's token, keeps it in memory and in a file, and checks requests against it.
 * makeToken writes random bytes as hex to a temporary file, renames it, and only then sets
 * g_token, which tokenMade and authorized read under g_tokenMutex. Handlers call
 * refusedWithoutToken, which passes the Authorization header to authorized and builds the 401
 * answer. Until makeToken has succeeded the token is empty and no request passes.
 */
#include "inspector/HardwareToken.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/random.h>
#include <unistd.h>

#include <nlohmann/json.hpp>
#include <spdlog/spdlog.h>

namespace hardwareaccess {
namespace {

constexpr size_t kTokenBytes = 32;

std::mutex g_tokenMutex;
std::string g_token;

// High half first: 0xA5 becomes "a5", and 32 bytes give 64 digits.
std::string hex(const std::array<unsigned char, kTokenBytes>& bytes)
{
    static const char* const kDigits = "0123456789abcdef";
    std::string text;
    for (unsigned char b : bytes) {
        text += kDigits[b >> 4];
        text += kDigits[b & 0x0F];
    }
    return text;
}

// getrandom may be interrupted by a signal or return fewer bytes than asked, so it is called until
// the array is full. On false, errno holds the cause for the caller's message.
bool randomBytes(std::array<unsigned char, kTokenBytes>& bytes)
{
    size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = getrandom(bytes.data() + got, bytes.size() - got, 0);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        got += static_cast<size_t>(n);
    }
    return true;
}

// write may take just part of the text; the loop goes on from the first byte not yet written.
bool writeAll(int fd, const std::string& text)
{
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// Compares without an early end, so that the time taken tells nothing of
// where the texts first differ.
bool sameInConstantTime(const std::string& given, const std::string& token)
{
    // A difference in length is noted here, and the loop still runs over the whole token with 0
    // for missing bytes. Given "ab" against "abc", diff starts at 1 and stays nonzero.
    unsigned char diff = given.size() == token.size() ? 0 : 1;
    for (size_t i = 0; i < token.size(); ++i) {
        const unsigned char g = i < given.size() ? static_cast<unsigned char>(given[i]) : 0;
        diff = static_cast<unsigned char>(diff | (g ^ static_cast<unsigned char>(token[i])));
    }
    // Before a token exists, an empty text would otherwise equal the empty token.
    return diff == 0 && !token.empty();
}

}  // namespace

bool enabled()
{
    const char* setting = std::getenv("BEXON_HARDWARE_EVENTS");
    // Just the exact text "off" counts; unset, empty or "OFF" leaves events enabled.
    return setting == nullptr || std::strcmp(setting, "off") != 0;
}

bool tokenMade()
{
    std::lock_guard<std::mutex> lock(g_tokenMutex);
    return !g_token.empty();
}

std::string tokenPath(const std::string& folder)
{
    const char* file = std::getenv("BEXON_HARDWARE_TOKEN_FILE");
    return file != nullptr && *file != '\0' ? std::string(file) : folder + "/" + kTokenFileName;
}

bool makeToken(const std::string& folder)
{
    std::array<unsigned char, kTokenBytes> bytes{};
    if (!randomBytes(bytes)) {
        spdlog::error("hardware events: no random bytes for the token ({}); the service does not start", std::strerror(errno));
        return false;
    }
    const std::string token = hex(bytes);
    const std::string path = tokenPath(folder);
    // Beside the target, so that rename stays within one file system and a reader finds either the
    // old file or the whole new one.
    const std::string temp = path + ".tmp";
    ::unlink(temp.c_str());
    // O_EXCL fails on an existing name, so the mode applies to a file created here; the unlink
    // above clears a leftover of an earlier run.
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        spdlog::error("hardware events: token file {} cannot be written: {}; the service does not start", path, std::strerror(errno));
        return false;
    }
    // Synced before the rename, so that after a crash the final name does not stand for contents
    // that never reached the disk.
    const bool written = writeAll(fd, token + "\n") && ::fsync(fd) == 0;
    ::close(fd);
    if (!written || std::rename(temp.c_str(), path.c_str()) != 0) {
        spdlog::error("hardware events: token file {} cannot be written: {}; the service does not start", path, std::strerror(errno));
        ::unlink(temp.c_str());
        return false;
    }
    {
        // Set last: a failure above leaves the token in memory as it was.
        std::lock_guard<std::mutex> lock(g_tokenMutex);
        g_token = token;
    }
    spdlog::info("hardware events: token in {}", path);
    return true;
}

bool authorized(const std::string& authorization)
{
    std::string token;
    {
        std::lock_guard<std::mutex> lock(g_tokenMutex);
        token = g_token;
    }
    // "Bearer" in any case, one or more blanks, then the token.
    constexpr size_t kScheme = 6;
    // Leaves at least seven characters, so authorization[at] below is in range.
    if (authorization.size() <= kScheme) {
        return false;
    }
    std::string scheme = authorization.substr(0, kScheme);
    // Taken as unsigned char because std::tolower is undefined for negative values.
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    size_t at = kScheme;
    if (scheme != "bearer" || authorization[at] != ' ') {
        return false;
    }
    while (at < authorization.size() && authorization[at] == ' ') {
        ++at;
    }
    // With nothing after the blanks, at equals the size and substr gives an empty text, which is
    // refused.
    return sameInConstantTime(authorization.substr(at), token);
}

std::optional<inspector::Response> refusedWithoutToken(const inspector::Request& request)
{
    // parseHead stores header names in lower case, so this key finds any spelling.
    auto header = request.headers.find("authorization");
    if (header != request.headers.end() && authorized(header->second)) {
        return std::nullopt;
    }
    spdlog::info("{} refused: no valid token", request.path);
    inspector::Response response;
    response.status = 401;
    response.body = nlohmann::json{{"error", "the request needs the token of the run's hardware-events.token file, "
                                             "as Authorization: Bearer <token>"}}
                        .dump() +
                    "\n";
    response.headers.emplace_back("WWW-Authenticate", "Bearer");
    return response;
}

}  // namespace hardwareaccess
