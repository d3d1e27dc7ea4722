/*
 * Unpacks a gzip-compressed tar stream below an existing folder without running any tool.
 * CGzStream turns the input into plain tar bytes; CUnpack::run walks these header by header, keeps
 * long names and extended values for the member that follows, and hands each member to member(),
 * which writes or refuses it. A refused member is read past, so the walk stays aligned on blocks
 * and goes on; damage, a write failure or a passed limit stops it. Headers, data and padding all
 * draw on one byte budget.
 */
#include "platform/TarGz.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <unistd.h>
#include <vector>

#include <spdlog/spdlog.h>
#include <zlib.h>

namespace fs = std::filesystem;

namespace platform {
namespace {

constexpr size_t kBlock = 512;
// Such records are held in memory whole, so this bounds what a single header can make the program
// allocate.
constexpr uint64_t kMaxNameRecord = 65536;  // a long name or an extended header

// The inflated bytes of a gzip stream (members one after another).
class CGzStream {
public:
    // Keeps a reference to the stream, which must outlive this object. Adding 16 to the window
    // bits makes zlib expect a gzip header and trailer.
    explicit CGzStream(std::istream& in) : m_in(in)
    {
        m_ok = inflateInit2(&m_zs, 16 + MAX_WBITS) == Z_OK;
        if (!m_ok) {
            m_error = "inflate could not start";
        }
    }
    ~CGzStream() { inflateEnd(&m_zs); }
    // The zlib state refers back to its own z_stream, so a copy would not be usable and would be
    // ended twice.
    CGzStream(const CGzStream&) = delete;
    CGzStream& operator=(const CGzStream&) = delete;

    // Up to n bytes; fewer only at the end of the data or on an error.
    size_t read(uint8_t* out, size_t n)
    {
        if (!m_ok) {
            return 0;
        }
        m_zs.next_out = out;
        m_zs.avail_out = static_cast<uInt>(n);
        while (m_zs.avail_out > 0) {
            // Refills only when the last chunk is used up; input left over from one read() stays
            // in the buffer for the next.
            if (m_zs.avail_in == 0) {
                m_in.read(reinterpret_cast<char*>(m_buffer.data()), static_cast<std::streamsize>(m_buffer.size()));
                const std::streamsize got = m_in.gcount();
                if (got <= 0) {
                    // Running out of input is a proper end only just after a gzip member has
                    // ended. An empty input has ended none and therefore fails.
                    if (!m_memberEnded) {
                        fail("the compressed data ends early");
                    }
                    break;
                }
                m_zs.next_in = m_buffer.data();
                m_zs.avail_in = static_cast<uInt>(got);
            }
            // Tested after the refill, so the restart happens only when more bytes are really
            // there; the reset keeps the input position.
            if (m_memberEnded) {
                // A further gzip member follows.
                if (inflateReset(&m_zs) != Z_OK) {
                    fail("inflate could not restart");
                    break;
                }
                m_memberEnded = false;
            }
            const int ret = inflate(&m_zs, Z_NO_FLUSH);
            if (ret == Z_STREAM_END) {
                // The loop goes on after a member's end, so one read() can span two gzip members.
                m_memberEnded = true;
            } else if (ret != Z_OK) {
                fail(m_zs.msg != nullptr ? m_zs.msg : "the compressed data is not valid");
                break;
            }
        }
        // Bytes inflated before an error are still counted, so a caller compares the result with n
        // and then asks failed() for the cause.
        return n - m_zs.avail_out;
    }
    bool failed() const { return !m_ok; }
    const std::string& error() const { return m_error; }

private:
    void fail(const char* why)
    {
        // A failure is final: each later read() returns 0.
        m_ok = false;
        m_error = why;
    }

    std::istream& m_in;
    // Zeroed before inflateInit2, which reads the allocator and input fields; null allocators
    // select zlib's own.
    z_stream m_zs{};
    std::array<uint8_t, 16384> m_buffer{};
    bool m_ok = false;
    bool m_memberEnded = false;
    std::string m_error;
};

// A name for a log line: anything not printable as '?'.
std::string printable(const std::string& name)
{
    std::string out = name.substr(0, 256);
    for (char& c : out) {
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7e) {
            c = '?';
        }
    }
    return out;
}

// Header text fields end at a NUL or, when completely filled, at the field's length, so a 100-byte
// name needs no terminator.
std::string field(const uint8_t* at, size_t length)
{
    const auto* end = static_cast<const uint8_t*>(std::memchr(at, 0, length));
    return std::string(reinterpret_cast<const char*>(at), end != nullptr ? static_cast<size_t>(end - at) : length);
}

// An octal number (spaces and NULs around it) or GNU base-256.
std::optional<uint64_t> number(const uint8_t* at, size_t length)
{
    // The top bit marks the binary form, used for sizes too large for the octal digits. The next
    // bit is the sign, and the remaining six bits start the value.
    if ((at[0] & 0x80) != 0) {
        if ((at[0] & 0x40) != 0) {
            return std::nullopt;  // negative
        }
        uint64_t value = at[0] & 0x3F;
        for (size_t i = 1; i < length; ++i) {
            // Tested before the shift, which would otherwise push set bits out at the top
            // unnoticed.
            if (value > (UINT64_MAX >> 8)) {
                return std::nullopt;
            }
            value = (value << 8) | at[i];
        }
        return value;
    }
    size_t i = 0;
    while (i < length && (at[i] == ' ' || at[i] == 0)) {
        ++i;
    }
    uint64_t value = 0;
    bool digits = false;
    // Each digit adds three bits: "00000001750" gives 1000.
    for (; i < length && at[i] >= '0' && at[i] <= '7'; ++i) {
        if (value > (UINT64_MAX >> 3)) {
            return std::nullopt;
        }
        value = (value << 3) | static_cast<uint64_t>(at[i] - '0');
        digits = true;
    }
    // Only padding may follow the digits, so "12x" or "189" is rejected instead of being read as a
    // shorter number.
    for (; i < length; ++i) {
        if (at[i] != ' ' && at[i] != 0) {
            return std::nullopt;
        }
    }
    // A blank field counts as zero rather than as an error.
    if (!digits) {
        return uint64_t{0};
    }
    return value;
}

// Adds up all 512 header bytes with the checksum's own eight counted as blanks, as it was computed
// when written. The signed sum is accepted too, because some old tar programs added bytes as
// signed; the two differ only when a byte is above 0x7F.
bool checksumMatches(const uint8_t* header)
{
    const std::optional<uint64_t> stored = number(header + 148, 8);
    if (!stored) {
        return false;
    }
    uint64_t unsignedSum = 0;
    int64_t signedSum = 0;
    for (size_t i = 0; i < kBlock; ++i) {
        const uint8_t byte = i >= 148 && i < 156 ? ' ' : header[i];
        unsignedSum += byte;
        signedSum += static_cast<int8_t>(byte);
    }
    return *stored == unsignedSum || static_cast<int64_t>(*stored) == signedSum;
}

// The parts of a member name below the folder; nullopt for a name that
// may not be written ("." and empty parts are dropped).
std::optional<std::vector<std::string>> partsOf(const std::string& name)
{
    // An embedded NUL can arrive through an extended header's path; the system calls would cut the
    // name there and act on a different one than was checked.
    if (name.empty() || name.front() == '/' || name.find('\0') != std::string::npos) {
        return std::nullopt;
    }
    std::vector<std::string> parts;
    size_t at = 0;
    // Runs once more when at equals the size, which handles a trailing slash as an empty part.
    // "./a//b/" gives {"a", "b"}, and "./" gives an empty list, meaning the unpack folder itself.
    while (at <= name.size()) {
        size_t end = name.find('/', at);
        if (end == std::string::npos) {
            end = name.size();
        }
        const std::string part = name.substr(at, end - at);
        // Refused outright rather than resolved, so "a/../b" is turned down although it would stay
        // below the folder.
        if (part == "..") {
            return std::nullopt;
        }
        if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        at = end + 1;
    }
    return parts;
}

// "len key=value\n" records: the path and size of the next member.
void paxRecords(const std::string& data, std::optional<std::string>& path, bool& hasSize, uint64_t& size)
{
    size_t at = 0;
    while (at < data.size()) {
        size_t space = data.find(' ', at);
        if (space == std::string::npos) {
            return;
        }
        uint64_t length = 0;
        for (size_t i = at; i < space; ++i) {
            // The bound on length also keeps the multiplication below from overflowing, however
            // many digits there are.
            if (data[i] < '0' || data[i] > '9' || length > kMaxNameRecord) {
                return;
            }
            length = length * 10 + static_cast<uint64_t>(data[i] - '0');
        }
        // The length counts the whole record: its digits, the blank and the newline. Demanding
        // more than digits and blank keeps the subtraction below from wrapping, and the other two
        // tests keep the record inside the data.
        if (length <= space - at + 1 || at + length > data.size() || data[at + length - 1] != '\n') {
            return;
        }
        // For "12 path=abc\n" at offset 0 the blank is at 2, so 12 - 2 - 2 = 8 characters are
        // taken from offset 3: "path=abc".
        const std::string record = data.substr(space + 1, at + length - space - 2);
        // Splits at the first '=', so a path may hold further ones.
        const size_t equals = record.find('=');
        if (equals != std::string::npos) {
            const std::string key = record.substr(0, equals);
            const std::string value = record.substr(equals + 1);
            if (key == "path") {
                path = value;
            } else if (key == "size") {
                uint64_t n = 0;
                bool ok = !value.empty();
                for (char c : value) {
                    // Leaves room for one more digit before multiplying. A size that fails here is
                    // ignored, and the records after it are still read.
                    if (c < '0' || c > '9' || n > (UINT64_MAX / 10) - 9) {
                        ok = false;
                        break;
                    }
                    n = n * 10 + static_cast<uint64_t>(c - '0');
                }
                if (ok) {
                    hasSize = true;
                    size = n;
                }
            }
        }
        at += length;
    }
}

// One object serves one unpack: the inflater's position, the budget used and the result all carry
// on from member to member.
class CUnpack {
public:
    CUnpack(std::istream& in, const std::string& folder, uint64_t maxBytes, uint32_t maxMembers)
        : m_gz(in), m_folder(folder), m_maxBytes(maxBytes), m_maxMembers(maxMembers)
    {
    }

    STarUnpackResult run()
    {
        std::error_code ec;
        // Looks at the path without following a link, so a link to a folder is not accepted.
        // Nothing has been read from the archive at this point.
        if (!fs::is_directory(fs::symlink_status(m_folder, ec))) {
            m_result.error = "the unpack folder is missing";
            return m_result;
        }
        // These values come from extra headers and wait here until the next real member uses them.
        std::optional<std::string> longName;
        std::optional<std::string> paxPath;
        bool hasPaxSize = false;
        uint64_t paxSize = 0;
        int zeroBlocks = 0;
        uint32_t members = 0;
        std::array<uint8_t, kBlock> header{};
        while (true) {
            const size_t got = m_gz.read(header.data(), kBlock);
            // Must come before the short-read test, which would take a clean end between two
            // headers for a broken one.
            if (got == 0 && !m_gz.failed()) {
                m_result.complete = true;  // no end marker: the stream's end ends it
                return m_result;
            }
            if (got < kBlock) {
                return stop(m_gz.failed() ? m_gz.error() : "the archive ends inside a header");
            }
            if (!count(kBlock)) {
                return m_result;
            }
            // Has to precede the checksum test: a zero block stores 0, but its sum with eight
            // blanks is 256. Two such blocks in a row end the archive, while a single one is
            // passed over.
            if (std::all_of(header.begin(), header.end(), [](uint8_t b) { return b == 0; })) {
                if (++zeroBlocks == 2) {
                    m_result.complete = true;
                    return m_result;
                }
                continue;
            }
            zeroBlocks = 0;
            if (!checksumMatches(header.data())) {
                return stop("a header's checksum does not match");
            }
            std::optional<uint64_t> size = number(header.data() + 124, 12);
            if (!size) {
                return stop("a header's size is not valid");
            }
            // Counts each header, so a file whose long name has its own header uses up two
            // members.
            if (++members > m_maxMembers) {
                return stop("the archive holds too many members");
            }
            const char type = static_cast<char>(header[156]);
            // Both types carry data about the next member: 'x' holds extended records and 'L' a
            // long name.
            if (type == 'x' || type == 'L') {
                std::string data;
                if (!readRecord(*size, data)) {
                    return m_result;
                }
                if (type == 'L') {
                    longName = field(reinterpret_cast<const uint8_t*>(data.data()), data.size());
                } else {
                    paxRecords(data, paxPath, hasPaxSize, paxSize);
                }
                continue;
            }
            // Global records and long link targets are not used, as links are refused anyway, but
            // their data must be read past to reach the next header.
            if (type == 'g' || type == 'K') {
                if (!skip(*size)) {
                    return m_result;
                }
                continue;
            }
            std::string name = field(header.data(), 100);
            // Five characters match both the POSIX and the GNU spelling of the mark. With prefix
            // "a/b" and name "c.txt" the member is "a/b/c.txt".
            if (std::memcmp(header.data() + 257, "ustar", 5) == 0) {
                const std::string prefix = field(header.data() + 345, 155);
                if (!prefix.empty()) {
                    name = prefix + "/" + name;
                }
            }
            // The order sets the precedence: an extended path beats a long name, which beats the
            // header's own field.
            if (longName) {
                name = *longName;
            }
            if (paxPath) {
                name = *paxPath;
            }
            // Must be settled before member(), since the size also decides where the next header
            // begins.
            if (hasPaxSize) {
                size = paxSize;
            }
            // Each value applies to one member only; left in place, it would rename or resize
            // those that follow.
            longName.reset();
            paxPath.reset();
            hasPaxSize = false;
            // False means that the walk has stopped with an error set; a refused member that was
            // read past returns true.
            if (!member(type, name, *size)) {
                return m_result;
            }
        }
    }

private:
    // Leaves complete false, which together with the error text marks the result as stopped. It
    // returns the result so that run() can end in one statement.
    STarUnpackResult& stop(const std::string& why)
    {
        m_result.error = why;
        return m_result;
    }

    bool count(uint64_t bytes)
    {
        // Subtracting instead of adding avoids overflow, and m_used never passes m_maxBytes
        // because of this very test.
        if (bytes > m_maxBytes - m_used) {
            stop("the archive unpacks to more than " + std::to_string(m_maxBytes) + " bytes");
            return false;
        }
        m_used += bytes;
        return true;
    }

    // Rounds up to whole blocks: 1000 gives 1024, 1024 stays as it is and 0 stays 0. The outer
    // remainder turns a full extra block into none.
    static uint64_t padded(uint64_t size) { return size + ((kBlock - size % kBlock) % kBlock); }

    // Reads a member's data and its padding, handing the data to sink.
    template <typename Sink>
    bool data(uint64_t size, Sink&& sink)
    {
        // Tests the bare size first, because a size close to 2^64 would wrap in padded() and come
        // out small.
        if (size > m_maxBytes - m_used) {
            stop("the archive unpacks to more than " + std::to_string(m_maxBytes) + " bytes");
            return false;
        }
        const uint64_t total = padded(size);
        // The whole member is charged before its first byte is read, so an oversized one hands
        // nothing to the sink.
        if (!count(total)) {
            return false;
        }
        std::array<uint8_t, 16384> buffer{};
        uint64_t left = total;
        uint64_t payload = size;
        while (left > 0) {
            const size_t want = static_cast<size_t>(std::min<uint64_t>(left, buffer.size()));
            if (m_gz.read(buffer.data(), want) != want) {
                stop(m_gz.failed() ? m_gz.error() : "the archive ends inside a member");
                return false;
            }
            // Cuts the padding off. A size of 20000 is padded to 20480 and read as 16384 and 4096
            // bytes, of which the sink gets 16384 and 3616.
            const size_t useful = static_cast<size_t>(std::min<uint64_t>(payload, want));
            // A sink that returns false has to call stop() itself, as no error is set here.
            if (useful > 0 && !sink(buffer.data(), useful)) {
                return false;
            }
            payload -= useful;
            left -= want;
        }
        return true;
    }

    // Skipped data is still inflated and still counts against the byte budget.
    bool skip(uint64_t size)
    {
        return data(size, [](const uint8_t*, size_t) { return true; });
    }

    bool readRecord(uint64_t size, std::string& out)
    {
        if (size > kMaxNameRecord) {
            stop("a long name or extended header is too long");
            return false;
        }
        return data(size, [&out](const uint8_t* bytes, size_t n) {
            out.append(reinterpret_cast<const char*>(bytes), n);
            return true;
        });
    }

    // Call it before any of the member's data has been read, since it skips the full size from the
    // current position.
    bool refuse(const std::string& name, const char* why, uint64_t size)
    {
        spdlog::warn("platform unpack: member \"{}\" refused: {}", printable(name), why);
        ++m_result.refused;
        return skip(size);
    }

    // Makes (or finds) the folders of parts below the unpack folder; false
    // when one of them is something else.
    bool folders(const std::vector<std::string>& parts, size_t count, fs::path& at)
    {
        // Each level is looked at without following links, so a link already present on the way
        // down leads to a refusal, not to a write elsewhere. Folders made before a failing level
        // remain.
        at = m_folder;
        for (size_t i = 0; i < count; ++i) {
            at /= parts[i];
            std::error_code ec;
            const fs::file_status st = fs::symlink_status(at, ec);
            if (st.type() == fs::file_type::not_found) {
                if (!fs::create_directory(at, ec) || ec) {
                    return false;
                }
                ++m_result.folders;
            } else if (st.type() != fs::file_type::directory) {
                return false;
            }
        }
        return true;
    }

    bool member(char type, const std::string& name, uint64_t size)
    {
        const std::optional<std::vector<std::string>> parts = partsOf(name);
        if (!parts) {
            return refuse(name, "absolute name or \"..\" component", size);
        }
        // A folder entry may name the unpack folder itself, as "./" does; there are then no levels
        // to make. Any data it carries is skipped.
        if (type == '5') {
            fs::path at;
            if (!folders(*parts, parts->size(), at)) {
                return refuse(name, "its way down is not a folder of the unpack", size);
            }
            return skip(size);
        }
        // '0' and NUL, the older form, mark regular files; '7' marks a contiguous file and is
        // stored like one. Links, devices and the rest are refused.
        if (type != '0' && type != '\0' && type != '7') {
            return refuse(name, "not a regular file or folder", size);
        }
        if (parts->empty()) {
            return refuse(name, "no file name", size);
        }
        fs::path at;
        // Makes missing parents, since an archive need not list a folder before the files in it.
        if (!folders(*parts, parts->size() - 1, at)) {
            return refuse(name, "its way down is not a folder of the unpack", size);
        }
        at /= parts->back();
        std::error_code ec;
        const fs::file_status st = fs::symlink_status(at, ec);
        // A regular file already there is accepted and overwritten; a folder, link or device in
        // its place is not.
        if (st.type() != fs::file_type::not_found && st.type() != fs::file_type::regular) {
            return refuse(name, "a member of another kind holds its place", size);
        }
        // O_NOFOLLOW makes the open fail should a link have taken the place after the check above.
        // Permissions come from the fixed mode, not from the header.
        const int fd = ::open(at.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0) {
            return refuse(name, "it cannot be created", size);
        }
        bool written = true;
        const bool read = data(size, [&](const uint8_t* bytes, size_t n) {
            // write() may take only part of the bytes, so the rest is offered again until none is
            // left.
            while (n > 0) {
                const ssize_t w = ::write(fd, bytes, n);
                if (w <= 0) {
                    written = false;
                    stop("a member could not be written");
                    return false;
                }
                bytes += w;
                n -= static_cast<size_t>(w);
            }
            return true;
        });
        ::close(fd);
        // An empty file also gets here: the sink is never called, and the open alone has created
        // it.
        if (read && written) {
            ++m_result.files;
        }
        return read && written;
    }

    CGzStream m_gz;
    fs::path m_folder;
    uint64_t m_maxBytes;
    uint32_t m_maxMembers;
    // Bytes of tar stream charged so far, not bytes written to disk.
    uint64_t m_used = 0;
    STarUnpackResult m_result;
};

}  // namespace

STarUnpackResult UnpackTarGz(std::istream& in, const std::string& hostFolder, uint64_t maxBytes,
                             uint32_t maxMembers)
{
    CUnpack unpack(in, hostFolder, maxBytes, maxMembers);
    STarUnpackResult result = unpack.run();
    // Only a stopped walk is logged here. A complete result may still have refused members, so
    // callers that need all of them check that count as well.
    if (!result.complete) {
        spdlog::warn("platform unpack into {} stopped: {}", hostFolder, result.error);
    }
    return result;
}

}  // namespace platform
