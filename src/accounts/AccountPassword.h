#pragma once
// Shop account passwords are stored protected: the password's GBK bytes encrypted with DES
// under the account password key, then written in the program's 6-bit text form.
#include <QByteArray>
#include <QString>

// The account password key setting (its UTF-8 bytes; DES uses the first 8).
QByteArray AccountPasswordKey();

struct ProtectResult {
    enum class Failure { None, NotInCodePage, EndsWithNul };
    QString stored;
    Failure failure = Failure::None;
    QString errorText; // the DES error text for EndsWithNul

    bool ok() const { return failure == Failure::None; }
};

// A password with characters GBK cannot hold is refused rather than stored with "?"
// in their place, which would silently change it.
ProtectResult ProtectPassword(const QString& plain);

// Never fails: a value not made by ProtectPassword under the current key and alphabet
// gives arbitrary text.
QString UnprotectPassword(const QString& stored);
