#pragma once

#include <cstdint>
#include <string>

// AES-128 block operations (FIPS-197) on a raw 16-byte key.
namespace aes128 {
using Schedule = uint32_t[44];
void ExpandKey(const uint8_t key[16], Schedule schedule);
void EncryptBlock(const Schedule schedule, uint8_t block[16]);
void DecryptBlock(const Schedule schedule, uint8_t block[16]);
}  // namespace aes128

// AES-128 in ECB mode, in place, with the service's default key.
//
// The default key is a setting, never part of the code: the environment
// variable BEXON_AES_KEY, else the file named by BEXON_AES_KEY_FILE (default
// "$HOME/.config/BexonService/aes.key"), which must belong to the user and
// be readable by its owner only. The key must be exactly 16 ASCII digits;
// anything else is refused. Without a key the cipher deciphers nothing.
class CAES {
public:
    CAES();
    ~CAES();
    CAES(const CAES&) = delete;
    CAES& operator=(const CAES&) = delete;

    // Copies at most 16 characters over the start of the key.
    void SetKey(const char* key);
    bool checkKeyLen(int length) const { return length == 16; }

    // Both return false when the buffer was left unchanged (bad length or
    // no key); an encrypted frame must then be treated as invalid.
    bool Aes(uint8_t* buffer, int length);
    bool DeAes(uint8_t* buffer, int length);

    bool hasKey() const { return m_hasKey; }

    // Re-reads the default key setting; true when a valid key is set.
    static bool LoadDefaultKey();

private:
    bool run(uint8_t* buffer, int length, bool encipher);

    char m_key[17] = {0};
    bool m_hasKey = false;
    aes128::Schedule m_schedule = {0};
};
