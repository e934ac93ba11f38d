#pragma once
// The DES block cipher of FIPS 46-3: one 64-bit block under one 64-bit key (the low bit of each
// key byte is parity and is ignored). Blocks and keys are big-endian: the first byte holds bits 1-8.
#include <QtGlobal>

class DesBlock {
public:
    explicit DesBlock(quint64 key);

    quint64 encrypt(quint64 block) const { return crypt(block, false); }
    quint64 decrypt(quint64 block) const { return crypt(block, true); }

private:
    quint64 crypt(quint64 block, bool decrypting) const;

    quint64 subkeys[16]; // 48 bits each
};
