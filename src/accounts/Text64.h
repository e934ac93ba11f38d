#pragma once
// The program's own 6-bit text form of bytes: laid out like Base64 (most significant bit
// first, 6 bits a character) but over an alphabet of its own and without padding, so
// ceil(8 * n / 6) characters for n bytes.
#include <QByteArray>

// 64 distinct characters from 0-9, A-Z, a-z, "+" and "/".
bool IsText64Alphabet(const QByteArray& alphabet);

// The alphabet setting; a setting that is not a valid alphabet is replaced by the built-in
// default (with a warning in the log) so stored passwords never depend on a broken file.
QByteArray Text64Alphabet();

// Under an explicit alphabet; both return nothing when the alphabet is not valid.
QByteArray EncodeText64(const QByteArray& bytes, const QByteArray& alphabet);
// A character outside the alphabet ends the decoding; leftover bits (< 8) are dropped.
QByteArray DecodeText64(const QByteArray& text, const QByteArray& alphabet);

// Under Text64Alphabet().
QByteArray EncodeText64(const QByteArray& bytes);
QByteArray DecodeText64(const QByteArray& text);
