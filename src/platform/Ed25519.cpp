/*
 * Ed25519 verification, signing and key generation over OpenSSL's EVP interface, with raw 32-byte
 * keys and 64-byte signatures. Each call builds its own key and context, held in unique_ptrs so
 * they are freed on every return path.
 */
#include "platform/Ed25519.h"

#include <openssl/evp.h>

#include <memory>

namespace quelm::Ed25519 {

namespace {
struct PkeyFree {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct CtxFree {
    void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};
using Pkey = std::unique_ptr<EVP_PKEY, PkeyFree>;
using Ctx = std::unique_ptr<EVP_MD_CTX, CtxFree>;
constexpr qsizetype kKeySize = 32;
constexpr qsizetype kSignatureSize = 64;
} // namespace

bool verify(const uchar* message, qsizetype length, const QByteArray& signature, const QByteArray& publicKey) {
    // Wrong-sized keys or signatures are refused before OpenSSL sees them, so the fixed sizes
    // passed below always match the buffers.
    if (publicKey.size() != kKeySize || signature.size() != kSignatureSize || length < 0) return false;
    Pkey key(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                         reinterpret_cast<const uchar*>(publicKey.constData()), kKeySize));
    Ctx ctx(EVP_MD_CTX_new());
    if (!key || !ctx) return false;
    // Ed25519 is one-shot: the digest type is null and the whole message goes to EVP_DigestVerify
    // in a single call, with no update calls.
    if (EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1) return false;
    // A zero-length message still passes a non-null data pointer, here to a one-byte dummy that is
    // never read.
    static const uchar empty = 0;
    return EVP_DigestVerify(ctx.get(), reinterpret_cast<const uchar*>(signature.constData()), kSignatureSize,
                            length ? message : &empty, size_t(length)) == 1;
}

KeyPair generateKeyPair() {
    EVP_PKEY* raw = nullptr;
    std::unique_ptr<EVP_PKEY_CTX, decltype(&::EVP_PKEY_CTX_free)> ctx(EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr),
                                                                      EVP_PKEY_CTX_free);
    // Any failure in making the context or generating the key gives a default pair, which callers
    // see as empty keys.
    if (!ctx || EVP_PKEY_keygen_init(ctx.get()) != 1 || EVP_PKEY_keygen(ctx.get(), &raw) != 1) return {};
    Pkey key(raw);
    KeyPair pair;
    pair.publicKey.resize(kKeySize);
    pair.privateKey.resize(kKeySize);
    size_t pubLen = kKeySize, privLen = kKeySize;
    if (EVP_PKEY_get_raw_public_key(key.get(), reinterpret_cast<uchar*>(pair.publicKey.data()), &pubLen) != 1 ||
        EVP_PKEY_get_raw_private_key(key.get(), reinterpret_cast<uchar*>(pair.privateKey.data()), &privLen) != 1)
        return {};
    return pair;
}

QByteArray sign(const QByteArray& message, const QByteArray& privateKey) {
    if (privateKey.size() != kKeySize) return {};
    Pkey key(EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr,
                                          reinterpret_cast<const uchar*>(privateKey.constData()), kKeySize));
    Ctx ctx(EVP_MD_CTX_new());
    if (!key || !ctx || EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1) return {};
    // The buffer is exactly the signature size, so len goes in as 64 and EVP_DigestSign writes the
    // whole signature in one call.
    QByteArray signature(kSignatureSize, Qt::Uninitialized);
    size_t len = kSignatureSize;
    if (EVP_DigestSign(ctx.get(), reinterpret_cast<uchar*>(signature.data()), &len,
                       reinterpret_cast<const uchar*>(message.constData()), size_t(message.size())) != 1)
        return {};
    return signature;
}

} // namespace quelm::Ed25519
