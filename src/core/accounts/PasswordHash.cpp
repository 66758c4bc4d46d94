/*
 * Makes and checks password hashes stored as four $-separated parts: the scheme, the iteration
 * count, the salt in base64 and the key in base64. HashPassword draws a 16-byte random salt and
 * derives a 32-byte PBKDF2-SHA256 key. VerifyPassword parses the stored text, derives a key of the
 * stored length and compares the two without an early exit. Stored text that does not parse is
 * compared as plain text.
 */
#include "core/accounts/PasswordHash.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QStringList>

namespace {

const QLatin1String kScheme("pbkdf2-sha256");
constexpr int kIterations = 50000;
constexpr int kSaltBytes = 16;
constexpr int kKeyBytes = 32;
// Guards against a forged store that would make a check run for minutes.
constexpr int kMaxIterations = 10'000'000;

struct ParsedHash
{
    int iterations = 0;
    QByteArray salt;
    QByteArray key;
};

// Accepts only text of exactly four parts with the scheme first, iterations from 1 to
// kMaxIterations, and strict base64 for a non-empty salt and a key of 1 to 64 bytes. For example,
// "pbkdf2-sha256$0$…" fails on its count of 0.
bool parse(const QString &stored, ParsedHash *out)
{
    const QStringList parts = stored.split(u'$');
    if (parts.size() != 4 || parts.at(0) != kScheme)
        return false;
    bool ok = false;
    const int iterations = parts.at(1).toInt(&ok);
    if (!ok || iterations < 1 || iterations > kMaxIterations)
        return false;
    const auto salt = QByteArray::fromBase64Encoding(parts.at(2).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    const auto key = QByteArray::fromBase64Encoding(parts.at(3).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!salt || !key || salt.decoded.isEmpty() || key.decoded.isEmpty() || key.decoded.size() > 64)
        return false;
    out->iterations = iterations;
    out->salt = salt.decoded;
    out->key = key.decoded;
    return true;
}

QByteArray derive(const QString &password, const QByteArray &salt, int iterations, int length)
{
    // The password is hashed as its UTF-8 bytes; the length is the key size in bytes.
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt, iterations,
                                              quint64(length));
}

// Takes the same time wherever the first difference lies.
bool equalConstantTime(const QByteArray &a, const QByteArray &b)
{
    // Only a length difference returns early; for equal lengths every byte is visited.
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a.at(i) ^ b.at(i));
    return diff == 0;
}

} // namespace

int PasswordHashIterations()
{
    return kIterations;
}

QString HashPassword(const QString &password, const QByteArray &salt, int iterations)
{
    // An empty password gives an empty string whatever the salt, matching the "no password" store.
    if (password.isEmpty())
        return QString();
    const QByteArray key = derive(password, salt, iterations, kKeyBytes);
    return kScheme + u'$' + QString::number(iterations) + u'$'
        + QString::fromLatin1(salt.toBase64()) + u'$' + QString::fromLatin1(key.toBase64());
}

QString HashPassword(const QString &password)
{
    // 16 / 4 gives four 32-bit words, filled from the system generator to form the 16-byte salt.
    quint32 words[kSaltBytes / sizeof(quint32)];
    QRandomGenerator::system()->fillRange(words);
    return HashPassword(password, QByteArray(reinterpret_cast<const char *>(words), sizeof words), kIterations);
}

bool IsPasswordHash(const QString &stored)
{
    ParsedHash parsed;
    return parse(stored, &parsed);
}

bool VerifyPassword(const QString &password, const QString &stored)
{
    // An empty store matches only an empty password.
    if (stored.isEmpty())
        return password.isEmpty();
    ParsedHash parsed;
    // Text that fails to parse, such as a row written by hand, is compared byte for byte as UTF-8.
    if (!parse(stored, &parsed))
        return equalConstantTime(password.toUtf8(), stored.toUtf8());
    // An empty password never matches a real hash.
    if (password.isEmpty())
        return false;
    // The key is derived at the stored key's length and with its iteration count, so a hash made
    // with other parameters still verifies.
    return equalConstantTime(derive(password, parsed.salt, parsed.iterations, int(parsed.key.size())), parsed.key);
}
