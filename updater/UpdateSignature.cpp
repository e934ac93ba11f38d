/*
 * Creates Ed25519 keys, signs and verifies through OpenSSL's EVP interface. Raw key bytes are
 * turned into an EVP_PKEY by the two helper functions, and signing and verifying pass that key to
 * a one-shot call. OpenSSL objects are held in unique_ptr with their own free functions, so early
 * returns release them. Failures come back as empty arrays or false, without a reason.
 */
#include "UpdateSignature.h"

#include <openssl/evp.h>

#include <memory>

namespace {
using KeyPtr = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using ContextPtr = std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)>;
constexpr size_t kKeySize = 32;
constexpr size_t kSignatureSize = 64;

const unsigned char* bytesOf(QByteArrayView view) {
    return reinterpret_cast<const unsigned char*>(view.data());
}

KeyPtr privateKeyFrom(QByteArrayView raw) {
    // The call below reads kKeySize bytes whatever the view holds, so another length is turned
    // away first.
    if (size_t(raw.size()) != kKeySize)
        return {nullptr, &EVP_PKEY_free};
    return {EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, bytesOf(raw), kKeySize), &EVP_PKEY_free};
}

KeyPtr publicKeyFrom(QByteArrayView raw) {
    if (size_t(raw.size()) != kKeySize)
        return {nullptr, &EVP_PKEY_free};
    return {EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, bytesOf(raw), kKeySize), &EVP_PKEY_free};
}

QByteArray rawPublicKey(EVP_PKEY* key) {
    QByteArray raw(kKeySize, '\0');
    size_t size = kKeySize;
    // size goes in as the room available and comes back as the bytes written. A key built from
    // private bytes works too, since OpenSSL derives the public half from it.
    if (EVP_PKEY_get_raw_public_key(key, reinterpret_cast<unsigned char*>(raw.data()), &size) != 1 || size != kKeySize)
        return {};
    return raw;
}
} // namespace

SigningKeyPair UpdateSignature::generateKeyPair() {
    std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> context(
        EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr), &EVP_PKEY_CTX_free);
    EVP_PKEY* generated = nullptr;
    if (!context || EVP_PKEY_keygen_init(context.get()) != 1 || EVP_PKEY_keygen(context.get(), &generated) != 1)
        return {};
    KeyPtr key(generated, &EVP_PKEY_free);
    SigningKeyPair pair;
    pair.privateKey = QByteArray(kKeySize, '\0');
    size_t size = kKeySize;
    if (EVP_PKEY_get_raw_private_key(key.get(), reinterpret_cast<unsigned char*>(pair.privateKey.data()), &size) != 1)
        return {};
    pair.publicKey = rawPublicKey(key.get());
    return pair.publicKey.isEmpty() ? SigningKeyPair{} : pair;
}

QByteArray UpdateSignature::publicKeyOf(QByteArrayView privateKey) {
    KeyPtr key = privateKeyFrom(privateKey);
    return key ? rawPublicKey(key.get()) : QByteArray();
}

QByteArray UpdateSignature::sign(QByteArrayView data, QByteArrayView privateKey) {
    KeyPtr key = privateKeyFrom(privateKey);
    ContextPtr context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    // The digest argument stays null: Ed25519 does its own hashing and takes the whole message in
    // one call.
    if (!key || !context || EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return {};
    QByteArray signature(kSignatureSize, '\0');
    size_t size = kSignatureSize;
    if (EVP_DigestSign(context.get(), reinterpret_cast<unsigned char*>(signature.data()), &size, bytesOf(data),
                       size_t(data.size())) != 1 ||
        size != kSignatureSize)
        return {};
    return signature;
}

bool UpdateSignature::verify(QByteArrayView data, QByteArrayView signature, QByteArrayView publicKey) {
    if (size_t(signature.size()) != kSignatureSize)
        return false;
    KeyPtr key = publicKeyFrom(publicKey);
    ContextPtr context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!key || !context || EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return false;
    // Compared with 1 because a failed check can also give a negative value, which would convert
    // to true.
    return EVP_DigestVerify(context.get(), bytesOf(signature), kSignatureSize, bytesOf(data), size_t(data.size())) == 1;
}
