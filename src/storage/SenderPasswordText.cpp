#include "storage/SenderPasswordText.h"

#include <cstdint>
#include <limits>
#include <vector>

#include <spdlog/spdlog.h>

#include "core/AES.h"

namespace {

const char kPrefix[] = "enc:";
constexpr size_t kPrefixLength = sizeof(kPrefix) - 1;
constexpr size_t kBlock = 16;

void wipe(std::vector<uint8_t>& bytes)
{
    volatile uint8_t* p = bytes.data();
    for (size_t i = 0; i < bytes.size(); ++i)
        p[i] = 0;
    bytes.clear();
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

}  // namespace

std::string ProtectSenderPassword(const std::string& password)
{
    if (password.empty())
        return std::string();
    CAES aes;
    if (!aes.hasKey()) {
        spdlog::warn("HealthSetting: no block-cipher key set; the mail sender's password is not stored");
        return std::string();
    }
    if (password.size() > static_cast<size_t>(std::numeric_limits<int>::max()) - kBlock) {
        spdlog::warn("HealthSetting: the mail sender's password is too long to store");
        return std::string();
    }
    const size_t pad = kBlock - password.size() % kBlock;
    std::vector<uint8_t> bytes(password.begin(), password.end());
    bytes.insert(bytes.end(), pad, static_cast<uint8_t>(pad));
    if (!aes.Aes(bytes.data(), static_cast<int>(bytes.size()))) {
        wipe(bytes);
        spdlog::warn("HealthSetting: the mail sender's password could not be enciphered; it is not stored");
        return std::string();
    }
    static const char digits[] = "0123456789ABCDEF";
    std::string text(kPrefix);
    text.reserve(kPrefixLength + 2 * bytes.size());
    for (uint8_t b : bytes) {
        text.push_back(digits[b >> 4]);
        text.push_back(digits[b & 0x0F]);
    }
    return text;
}

std::string UnprotectSenderPassword(const std::string& stored)
{
    if (stored.compare(0, kPrefixLength, kPrefix) != 0)
        return stored;
    const size_t digits = stored.size() - kPrefixLength;
    if (digits == 0 || digits % (2 * kBlock) != 0 ||
        digits / 2 > static_cast<size_t>(std::numeric_limits<int>::max())) {
        spdlog::warn("HealthSetting: the stored mail sender's password is not whole cipher blocks; it is read empty");
        return std::string();
    }
    std::vector<uint8_t> bytes(digits / 2);
    for (size_t i = 0; i < bytes.size(); ++i) {
        const int high = hexValue(stored[kPrefixLength + 2 * i]);
        const int low = hexValue(stored[kPrefixLength + 2 * i + 1]);
        if (high < 0 || low < 0) {
            wipe(bytes);
            spdlog::warn("HealthSetting: the stored mail sender's password is not hexadecimal; it is read empty");
            return std::string();
        }
        bytes[i] = static_cast<uint8_t>(high << 4 | low);
    }
    CAES aes;
    if (!aes.hasKey() || !aes.DeAes(bytes.data(), static_cast<int>(bytes.size()))) {
        wipe(bytes);
        spdlog::warn("HealthSetting: no block-cipher key set; the stored mail sender's password is read empty");
        return std::string();
    }
    const uint8_t pad = bytes.back();
    bool padded = pad >= 1 && pad <= kBlock;
    for (size_t i = 0; padded && i < pad; ++i)
        padded = bytes[bytes.size() - 1 - i] == pad;
    if (!padded) {
        wipe(bytes);
        spdlog::warn("HealthSetting: the stored mail sender's password has bad padding (wrong key?); it is read empty");
        return std::string();
    }
    std::string password(bytes.begin(), bytes.end() - pad);
    wipe(bytes);
    return password;
}
