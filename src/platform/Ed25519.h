#pragma once

#include <QByteArray>

namespace quelm::Ed25519 {

// Raw keys: 32 bytes each; signatures: 64 bytes.
struct KeyPair {
    QByteArray publicKey;
    QByteArray privateKey;
};

// True only when `signature` is a valid Ed25519 signature of the message under `publicKey`.
bool verify(const uchar* message, qsizetype length, const QByteArray& signature, const QByteArray& publicKey);
inline bool verify(const QByteArray& message, const QByteArray& signature, const QByteArray& publicKey) {
    return verify(reinterpret_cast<const uchar*>(message.constData()), message.size(), signature, publicKey);
}

// A new key pair (empty keys when the system's random source failed).
KeyPair generateKeyPair();
// The signature of a message (empty when the key is not a valid private key).
QByteArray sign(const QByteArray& message, const QByteArray& privateKey);

} // namespace quelm::Ed25519
