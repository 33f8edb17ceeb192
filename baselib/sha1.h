#pragma once
// SHA-1 digest (FIPS 180-1) of a byte sequence fed one byte at a time.
#include <cstdint>
#include <string>

class VSha1 {
public:
    VSha1();

    void Update(char byte);
    // The digest as 40 lower-case hexadecimal digits. The object is spent
    // afterwards: every digest needs a fresh VSha1.
    std::string Final();

private:
    void ProcessBlock();

    uint32_t h_[5];
    std::string pending_;  // bytes of the current, incomplete block
    uint64_t bits_ = 0;    // length of the completed blocks, in bits
};
