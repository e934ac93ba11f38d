#pragma once
// A setting of orvello.ini that must be a whole number in a range. A value that is present but
// cannot be read as one is not taken for the default: the caller gets a message naming the
// setting and its text, so the seller can correct it before anything depends on it.
#include <QString>
#include <optional>

struct WholeNumberSetting {
    std::optional<qint64> value; // empty when the text could not be read
    QString error;               // why, for the seller; empty when value holds
};

// `key`'s value (its default when the file does not hold it), from `minimum` to `maximum`. Only
// ASCII digits are taken: a unit ("5件"), a fraction ("5.0"), a full-width digit or a sign is an
// error rather than a guess.
WholeNumberSetting ReadWholeNumberSetting(const char* key, qint64 minimum, qint64 maximum);
