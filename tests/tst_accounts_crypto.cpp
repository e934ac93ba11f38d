/*
 * Checks password protection layer by layer: the DES block, the byte strings padded to whole
 * blocks, their hex form, the 64-character text encoding, and last the stored password, whose
 * length and content follow from the layers below. Rows from a _data slot feed the slot of the
 * same name, which Qt Test runs once for each row. The settings are shared by the whole process,
 * so the test that overrides the alphabet has to put it back before the later ones run.
 */
#include "accounts/AccountPassword.h"
#include "accounts/DesBlock.h"
#include "accounts/DesText.h"
#include "accounts/Text64.h"
#include "common/AppSettings.h"

#include <QTest>

namespace {
// The first byte becomes the most significant: "0123456789ABCDEF" gives 0x0123456789ABCDEF. Going
// through fromHex and back drops characters that are no hex digits. More than 64 bits do not fit
// and give 0.
quint64 blockFromHex(const QByteArray& hex) {
    return QByteArray::fromHex(hex).toHex().toULongLong(nullptr, 16);
}

// A character's position is its 6-bit value: A is 0, / is 63.
const QByteArray kBase64Order = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
} // namespace

// Qt Test runs these slots in the order declared and finds a data slot by its _data suffix, so a
// test and its data must be renamed together.
class AccountsCryptoTest : public QObject {
    Q_OBJECT
private slots:
    void desKnownAnswers_data();
    void desKnownAnswers();
    void desEncryptTextPadding_data();
    void desEncryptTextPadding();
    void desEncryptTextRefusesTrailingNul();
    void desDecryptTextDropsPartialBlockAndTrailingNuls();
    void desDecryptHex_data();
    void desDecryptHex();
    void text64RoundTrip_data();
    void text64RoundTrip();
    void text64BitLayout();
    void text64DecodeStopsAtForeignCharacter_data();
    void text64DecodeStopsAtForeignCharacter();
    void text64Alphabets_data();
    void text64Alphabets();
    void text64InvalidAlphabetSettingFallsBack();
    void protectedLength_data();
    void protectedLength();
    void protectRefuses_data();
    void protectRefuses();
    void storedValuesUnderDefaults_data();
    void storedValuesUnderDefaults();
    void unprotectForeignValues_data();
    void unprotectForeignValues();
};

// QFETCH looks columns up by name and type, so both must agree with the test slot.
void AccountsCryptoTest::desKnownAnswers_data() {
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("plain");
    QTest::addColumn<QByteArray>("cipher");
    // Published known-answer vectors (the classic worked example, NIST SP 800-17 tables).
    QTest::newRow("worked example") << QByteArray("133457799BBCDFF1") << QByteArray("0123456789ABCDEF")
                                    << QByteArray("85E813540F0AB405");
    QTest::newRow("Now is t") << QByteArray("0123456789ABCDEF") << QByteArray("4E6F772069732074")
                              << QByteArray("3FA40E8A984D4815");
    QTest::newRow("variable plaintext 1")
        << QByteArray("0101010101010101") << QByteArray("8000000000000000") << QByteArray("95F8A5E5DD31D900");
    QTest::newRow("variable plaintext 2")
        << QByteArray("0101010101010101") << QByteArray("4000000000000000") << QByteArray("DD7F121CA5015619");
    QTest::newRow("variable plaintext 3")
        << QByteArray("0101010101010101") << QByteArray("2000000000000000") << QByteArray("2E8653104F3834EA");
    QTest::newRow("variable plaintext 64")
        << QByteArray("0101010101010101") << QByteArray("0000000000000001") << QByteArray("166B40B44ABA4BD6");
    QTest::newRow("variable key 1") << QByteArray("8001010101010101") << QByteArray("0000000000000000")
                                    << QByteArray("95A8D72813DAA94D");
    QTest::newRow("variable key 2") << QByteArray("4001010101010101") << QByteArray("0000000000000000")
                                    << QByteArray("0EEC1487DD8C26D5");
    QTest::newRow("variable key 56") << QByteArray("0101010101010102") << QByteArray("0000000000000000")
                                     << QByteArray("869EFD7F9F265A09");
    QTest::newRow("permutation") << QByteArray("1046913489980131") << QByteArray("0000000000000000")
                                 << QByteArray("88D55E54F54C97B4");
    QTest::newRow("substitution 1") << QByteArray("7CA110454A1A6E57") << QByteArray("01A1D6D039776742")
                                    << QByteArray("690F5B0D9A26939B");
    QTest::newRow("substitution 2") << QByteArray("0131D9619DC1376E") << QByteArray("5CD54CA83DEF57DA")
                                    << QByteArray("7A389D10354BD271");
    // The cipher is eight NUL bytes and must keep them all: stripping applies to decrypted text,
    // not to cipher bytes.
    QTest::newRow("zero result") << QByteArray("0E329232EA6D0D73") << QByteArray("8787878787878787")
                                 << QByteArray("0000000000000000");
    // The low bit of every key byte is parity and does not count.
    QTest::newRow("parity ignored") << QByteArray("0000000000000000") << QByteArray("8000000000000000")
                                    << QByteArray("95F8A5E5DD31D900");
}

void AccountsCryptoTest::desKnownAnswers() {
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, plain);
    QFETCH(QByteArray, cipher);
    const DesBlock des(blockFromHex(key));
    QCOMPARE(des.encrypt(blockFromHex(plain)), blockFromHex(cipher));
    // Both directions are held against the published pair, so a wrong cipher that merely undoes
    // itself would still fail.
    QCOMPARE(des.decrypt(blockFromHex(cipher)), blockFromHex(plain));

    // The byte-string layer uses the same byte order; trailing NULs are what it strips.
    const QByteArray plainBytes = QByteArray::fromHex(plain);
    QByteArray stripped = plainBytes;
    // For "variable plaintext 1" the bytes 80 00 00 00 00 00 00 00 shrink to the single byte 80;
    // an all-NUL plaintext shrinks to nothing.
    while (stripped.endsWith('\0'))
        stripped.chop(1);
    QCOMPARE(DesDecryptText(QByteArray::fromHex(cipher), QByteArray::fromHex(key)), stripped);
    // DesEncryptText refuses text ending in NUL, so rows with such a plaintext check just the
    // decrypting side of this layer.
    if (!plainBytes.endsWith('\0')) {
        const CryptoResult encrypted = DesEncryptText(plainBytes, QByteArray::fromHex(key));
        QVERIFY(encrypted.ok());
        QCOMPARE(encrypted.bytes.toHex().toUpper(), cipher);
    }
}

void AccountsCryptoTest::desEncryptTextPadding_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("cipherHex");
    // Expected values computed with an independent DES over the NUL-padded text and key.
    QTest::newRow("empty text stays empty") << QByteArray() << QByteArray("UwN9pugh") << QByteArray();
    // Four bytes are filled up to one block of eight, hence 16 hex digits.
    QTest::newRow("short text and short key padded with NUL")
        << QByteArray("pass") << QByteArray("UwN9") << QByteArray("AD94CD9B6ADFAFD4");
    QTest::newRow("empty key is eight NULs")
        << QByteArray("abc") << QByteArray() << QByteArray("7E85D5EF386832C3");
    // Nine bytes are filled up to 16, hence 32 hex digits. The key's bytes after the eighth have
    // no effect.
    QTest::newRow("9 bytes give two blocks, key cut to 8")
        << QByteArray("password1") << QByteArray("UwN9pughEXTRA")
        << QByteArray("01E057A0A0790633C641E6D56FE40882");
    // The explicit length is needed, as the literal would otherwise end at its inner NUL.
    QTest::newRow("NUL inside the text is kept")
        << QByteArray("a\0b", 3) << QByteArray("UwN9pugh") << QByteArray("18019963536E76A5");
}

void AccountsCryptoTest::desEncryptTextPadding() {
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, cipherHex);
    const CryptoResult encrypted = DesEncryptText(text, key);
    QVERIFY(encrypted.ok());
    QCOMPARE(encrypted.bytes.toHex().toUpper(), cipherHex);
    // The way back works because none of these texts ends in NUL: what decrypting strips is
    // exactly the padding.
    QCOMPARE(DesDecryptText(encrypted.bytes, key), text);
}

// Such text could not be restored: decrypting strips trailing NULs, so "abc\0" would come back as
// "abc". The layer therefore reports an error and gives no bytes.
void AccountsCryptoTest::desEncryptTextRefusesTrailingNul() {
    const CryptoResult encrypted = DesEncryptText(QByteArray("abc\0", 4), "UwN9pugh");
    QVERIFY(!encrypted.ok());
    QCOMPARE(encrypted.error, QStringLiteral("Error: the last char is NULL char."));
    QVERIFY(encrypted.bytes.isEmpty());
}

void AccountsCryptoTest::desDecryptTextDropsPartialBlockAndTrailingNuls() {
    const QByteArray key = "UwN9pugh";
    // "a\0b" then a whole block of NULs: every trailing NUL goes, the inner one stays.
    QByteArray cipher = QByteArray::fromHex("18019963536E76A5") + QByteArray::fromHex("1CC6A6D85DCB0CB4");
    QCOMPARE(DesDecryptText(cipher, key), QByteArray("a\0b", 3));
    // Now 19 bytes: two whole blocks and three spare bytes, which are dropped without changing the
    // result.
    cipher.append("xyz");
    QCOMPARE(DesDecryptText(cipher, key), QByteArray("a\0b", 3));
    // Seven bytes hold no whole block. The result is empty, the same as for an empty cipher.
    QCOMPARE(DesDecryptText("1234567", key), QByteArray());
}

void AccountsCryptoTest::desDecryptHex_data() {
    QTest::addColumn<QByteArray>("hex");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QByteArray>("plain");
    // The cipher of "pass" from desEncryptTextPadding, under the same short key.
    QTest::newRow("upper case") << QByteArray("AD94CD9B6ADFAFD4") << true << QByteArray("pass");
    QTest::newRow("lower case") << QByteArray("ad94cd9b6adfafd4") << true << QByteArray("pass");
    // Digits are taken in pairs. The 17th character has no partner and is not looked at, so in the
    // next row even a non-digit there does no harm.
    QTest::newRow("odd last digit ignored") << QByteArray("AD94CD9B6ADFAFD4F") << true << QByteArray("pass");
    QTest::newRow("odd last non-digit ignored")
        << QByteArray("AD94CD9B6ADFAFD4z") << true << QByteArray("pass");
    QTest::newRow("empty") << QByteArray() << true << QByteArray();
    // Seven good pairs come before the bad one, yet the expected plain text is empty: a bad digit
    // fails the whole input rather than giving its readable part.
    QTest::newRow("bad first digit of a pair") << QByteArray("AD94CD9B6ADFAFGF") << false << QByteArray();
    QTest::newRow("bad second digit of a pair") << QByteArray("AD94CD9B6ADFAFDg") << false << QByteArray();
    QTest::newRow("blank between pairs") << QByteArray("AD94 CD9B6ADFAFD4") << false << QByteArray();
    // No prefix is recognised: "0x" is read as the first pair, and x is no hex digit.
    QTest::newRow("0x prefix") << QByteArray("0xAD94CD9B6ADFAFD4") << false << QByteArray();
}

void AccountsCryptoTest::desDecryptHex() {
    QFETCH(QByteArray, hex);
    QFETCH(bool, ok);
    QFETCH(QByteArray, plain);
    const CryptoResult decrypted = DesDecryptHex(hex, "UwN9");
    QCOMPARE(decrypted.ok(), ok);
    QCOMPARE(decrypted.bytes, plain);
    if (!ok)
        QVERIFY(!decrypted.error.isEmpty());
}

// Each character carries 6 bits and nothing is padded, so n bytes need 8n/6 characters, rounded
// up: 4 bytes are 32 bits and take 6 characters, 256 bytes are 2048 bits and take 342.
void AccountsCryptoTest::text64RoundTrip_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("length");
    QTest::newRow("empty") << QByteArray() << 0;
    QTest::newRow("1 byte") << QByteArray("\xff", 1) << 2;
    QTest::newRow("2 bytes") << QByteArray("\x00\x80", 2) << 3;
    QTest::newRow("3 bytes") << QByteArray("abc") << 4;
    QTest::newRow("4 bytes") << QByteArray("\x01\x02\xfe\xff", 4) << 6;
    QTest::newRow("8 bytes") << QByteArray("12345678") << 11;
    QTest::newRow("16 bytes") << QByteArray(16, '\xa5') << 22;
    QByteArray every;
    for (int i = 0; i < 256; ++i)
        every.append(char(i));
    QTest::newRow("every byte value") << every << 342;
}

void AccountsCryptoTest::text64RoundTrip() {
    QFETCH(QByteArray, bytes);
    QFETCH(int, length);
    const QByteArray text = EncodeText64(bytes);
    QCOMPARE(text.size(), length);
    QCOMPARE(DecodeText64(text), bytes);
}

void AccountsCryptoTest::text64BitLayout() {
    // Laid out like Base64: the bytes whose Base64 text is the Base64 alphabet in order give our
    // alphabet in order.
    const QByteArray alphabet = Text64Alphabet();
    // fromBase64 turns the 64 characters into 48 bytes whose 6-bit groups count from 0 to 63, so
    // character i of the result must be alphabet[i]. A swapped bit or byte order would break the
    // sequence.
    QCOMPARE(EncodeText64(QByteArray::fromBase64(kBase64Order), alphabet), alphabet);
    // Leftover bits are shifted up and zero-filled: 0xFF is 111111 11(0000).
    QCOMPARE(EncodeText64("\xff", alphabet), QByteArray() + alphabet[63] + alphabet[48]);
}

void AccountsCryptoTest::text64DecodeStopsAtForeignCharacter_data() {
    QTest::addColumn<QByteArray>("foreign");
    QTest::newRow("padding sign") << QByteArray("=");
    QTest::newRow("minus") << QByteArray("-");
    QTest::newRow("space") << QByteArray(" ");
    QTest::newRow("quote") << QByteArray("'");
    QTest::newRow("NUL") << QByteArray(1, '\0');
    // Where char is signed this byte is negative, so a lookup table indexed with the plain char
    // would be read before its start.
    QTest::newRow("non-ASCII byte") << QByteArray("\xe4");
}

void AccountsCryptoTest::text64DecodeStopsAtForeignCharacter() {
    QFETCH(QByteArray, foreign);
    // 11 bytes are 88 bits and give 15 characters, so there is good text after the cut that a
    // decoder skipping the foreign character would wrongly pick up.
    const QByteArray text = EncodeText64("hello world");
    // 4 characters carry 3 whole bytes; what follows the foreign character is not read.
    QCOMPARE(DecodeText64(text.left(4) + foreign + text.mid(4)), QByteArray("hel"));
    // 5 characters: 30 bits, 3 bytes and 6 bits left over that are dropped.
    QCOMPARE(DecodeText64(text.left(5) + foreign), QByteArray("hel"));
}

// A usable alphabet has 64 different characters, all from the permitted set; each invalid row
// breaks one of these rules.
void AccountsCryptoTest::text64Alphabets_data() {
    QTest::addColumn<QByteArray>("alphabet");
    QTest::addColumn<bool>("valid");
    QTest::newRow("default") << AppSettings::defaultValue(Setting::TextAlphabet).toLatin1() << true;
    QTest::newRow("Base64 order") << kBase64Order << true;
    QTest::newRow("63 characters") << kBase64Order.left(63) << false;
    // The length is right but A stands for both 0 and 63, so decoding would be ambiguous.
    QTest::newRow("repeated character") << kBase64Order.left(63) + "A" << false;
    QTest::newRow("character outside the set") << kBase64Order.left(63) + "=" << false;
}

void AccountsCryptoTest::text64Alphabets() {
    QFETCH(QByteArray, alphabet);
    QFETCH(bool, valid);
    QCOMPARE(IsText64Alphabet(alphabet), valid);
    const QByteArray bytes = "\x00\x10\x83\xfe";
    if (valid) {
        QCOMPARE(DecodeText64(EncodeText64(bytes, alphabet), alphabet), bytes);
    } else {
        QVERIFY(EncodeText64(bytes, alphabet).isEmpty());
        // Under the full Base64 order "abcd" would decode to three bytes; the empty result shows
        // that the alphabet was refused.
        QVERIFY(DecodeText64("abcd", alphabet).isEmpty());
    }
}

void AccountsCryptoTest::text64InvalidAlphabetSettingFallsBack() {
    const QString defaultAlphabet = AppSettings::defaultValue(Setting::TextAlphabet);
    // Were the default equal to the Base64 order, falling back to either one would look the same
    // and the test would prove nothing.
    QVERIFY(defaultAlphabet.toLatin1() != kBase64Order);
    AppSettings::override(Setting::TextAlphabet, QStringLiteral("ABC"));
    const QByteArray used = Text64Alphabet();
    const QByteArray encoded = EncodeText64("abc");
    // Put back before the comparisons: a failing QCOMPARE leaves the function at once, and the
    // later tests would then run with "ABC" as their setting.
    AppSettings::override(Setting::TextAlphabet, defaultAlphabet);
    QCOMPARE(used, defaultAlphabet.toLatin1());
    // This second encoding runs under the restored default, so equality means the invalid setting
    // had no influence on the first.
    QCOMPARE(encoded, EncodeText64("abc"));
}

// The password's bytes are filled up to whole DES blocks and then encoded at 6 bits a character: 1
// to 8 bytes make one block, 64 bits, 11 characters; 9 bytes make two blocks and 22; 17 bytes make
// three blocks, 192 bits, exactly 32.
void AccountsCryptoTest::protectedLength_data() {
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("length");
    QTest::newRow("1 byte") << QStringLiteral("a") << 11;
    QTest::newRow("7 bytes") << QStringLiteral("abcdefg") << 11;
    QTest::newRow("8 bytes") << QStringLiteral("abcdefgh") << 11;
    QTest::newRow("9 bytes") << QStringLiteral("abcdefghi") << 22;
    QTest::newRow("16 bytes") << QStringLiteral("abcdefghijklmnop") << 22;
    QTest::newRow("17 bytes") << QStringLiteral("abcdefghijklmnopq") << 32;
    // Chinese characters take two GBK bytes each.
    QTest::newRow("4 Chinese characters are 8 bytes") << QStringLiteral("店铺密码") << 11;
    // 4 × 2 + 1 = 9 bytes, one more than a block holds.
    QTest::newRow("4 Chinese characters and a digit are 9 bytes") << QStringLiteral("店铺密码8") << 22;
    QTest::newRow("quote and blanks kept") << QStringLiteral(" it's ") << 11;
}

void AccountsCryptoTest::protectedLength() {
    QFETCH(QString, password);
    QFETCH(int, length);
    const ProtectResult result = ProtectPassword(password);
    QVERIFY(result.ok());
    QCOMPARE(result.stored.size(), length);
    // Besides the length, the password must come back unchanged, so the blanks at both ends of the
    // last row may not be trimmed.
    QCOMPARE(UnprotectPassword(result.stored), password);
}

void AccountsCryptoTest::protectRefuses_data() {
    QTest::addColumn<QString>("password");
    // The enum value travels as an int, so the data table needs no metatype for it.
    QTest::addColumn<int>("failure");
    QTest::newRow("character GBK cannot hold")
        << QStringLiteral("pass\U0001F600") << int(ProtectResult::Failure::NotInCodePage);
    // Refused for the same reason as in the DES layer: the trailing NUL would be lost when the
    // password is read back.
    QTest::newRow("ends with NUL") << QStringLiteral("pass") + QChar(u'\0')
                                   << int(ProtectResult::Failure::EndsWithNul);
}

void AccountsCryptoTest::protectRefuses() {
    QFETCH(QString, password);
    QFETCH(int, failure);
    const ProtectResult result = ProtectPassword(password);
    QCOMPARE(int(result.failure), failure);
    QVERIFY(result.stored.isEmpty());
    // The error text is pinned for this failure alone; for a character outside the code page the
    // test checks the failure kind and the empty result.
    if (result.failure == ProtectResult::Failure::EndsWithNul)
        QCOMPARE(result.errorText, kDesTrailingNulError);
}

void AccountsCryptoTest::storedValuesUnderDefaults_data() {
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("stored");
    // Made once under the default key and alphabet: a change to either shows up here, and
    // passwords users have stored would no longer be readable.
    QTest::newRow("ASCII") << QStringLiteral("Secret#123") << QStringLiteral("snSdatW9Yu7dDSRodT6roT");
    // Nine GBK bytes fill two blocks, hence 22 characters.
    QTest::newRow("Chinese") << QStringLiteral("店铺密码8") << QStringLiteral("cwY/XgcxMBFy9aIN4GlvZC");
    QTest::newRow("one character") << QStringLiteral("a") << QStringLiteral("pNe6UTYHL7Y");
}

void AccountsCryptoTest::storedValuesUnderDefaults() {
    QFETCH(QString, password);
    QFETCH(QString, stored);
    // Compared first, so that a changed key is reported as such and not as a wrong password below.
    QCOMPARE(AccountPasswordKey(), AppSettings::defaultValue(Setting::AccountDesKey).toUtf8());
    QCOMPARE(UnprotectPassword(stored), password);
    // The whole text can be compared because the same password, key and alphabet are expected to
    // give the same stored text each time.
    QCOMPARE(ProtectPassword(password).stored, stored);
}

void AccountsCryptoTest::unprotectForeignValues_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("plain");
    QTest::newRow("empty") << QString() << QString();
    // Six characters carry 36 bits, four whole bytes, which is less than one block.
    QTest::newRow("too short for a block") << QStringLiteral("snImtr") << QString();
    QTest::newRow("non-Latin text") << QStringLiteral("密码密码密码密码密码密码") << QString();
    QTest::newRow("Base64 padding") << QStringLiteral("====") << QString();
    // The first 11 characters are the stored form of "a". With a twelfth there are 72 bits, nine
    // bytes: one block is decrypted and the ninth byte dropped.
    QTest::newRow("partial block after a whole one") << QStringLiteral("pNe6UTYHL7Yx") << QStringLiteral("a");
    // Decoding stops at the = sign, when the 11 characters before it have already given a whole
    // block, so "snIm" is not read.
    QTest::newRow("foreign character after a whole block")
        << QStringLiteral("pNe6UTYHL7Y=snIm") << QStringLiteral("a");
}

void AccountsCryptoTest::unprotectForeignValues() {
    // Stored text that protect did not make comes back as some text; it never takes the program down.
    QFETCH(QString, stored);
    QFETCH(QString, plain);
    QCOMPARE(UnprotectPassword(stored), plain);
}

// Runs the tests without creating an application object, so code tested here must not need one,
// for instance for an event loop.
QTEST_APPLESS_MAIN(AccountsCryptoTest)
#include "tst_accounts_crypto.moc"
