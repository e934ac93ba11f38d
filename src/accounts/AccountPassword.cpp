#include "accounts/AccountPassword.h"

#include "accounts/DesText.h"
#include "accounts/Text64.h"
#include "common/AppSettings.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace {
// The code page of the program's text; passwords stored by earlier versions are in it.
constexpr auto kPasswordCodePage = "GBK";
} // namespace

QByteArray AccountPasswordKey() {
    return AppSettings::value(Setting::AccountDesKey).toUtf8();
}

ProtectResult ProtectPassword(const QString& plain) {
    QStringEncoder encoder(kPasswordCodePage);
    const QByteArray bytes = encoder.isValid() ? QByteArray(encoder.encode(plain)) : QByteArray();
    if (!encoder.isValid() || encoder.hasError())
        return {{}, ProtectResult::Failure::NotInCodePage, {}};
    const CryptoResult cipher = DesEncryptText(bytes, AccountPasswordKey());
    if (!cipher.ok())
        return {{}, ProtectResult::Failure::EndsWithNul, cipher.error};
    return {QString::fromLatin1(EncodeText64(cipher.bytes)), ProtectResult::Failure::None, {}};
}

QString UnprotectPassword(const QString& stored) {
    // Characters outside Latin-1 become "?", which is outside the alphabet and ends decoding.
    const QByteArray cipher = DecodeText64(stored.toLatin1());
    QStringDecoder decoder(kPasswordCodePage);
    return decoder.decode(DesDecryptText(cipher, AccountPasswordKey()));
}
