/*
 * Turns QtKeychain's asynchronous jobs into blocking calls, running each in a local event loop.
 * Read, Write and Remove first ask Available, which probes the keyring once and remembers the
 * answer, and they fail at once when there is none. PasswordStore gives callers the installed
 * store, or the keyring one by default.
 */
#include "platform/ui/password_store.h"

#include <qt6keychain/keychain.h>

#include <QEventLoop>

namespace vx {

namespace {

const QString kService = QStringLiteral("Vendrix");

// Runs the job to its end in a local loop; the job's error code.
QKeychain::Error Run(QKeychain::Job& job) {
    // The jobs are local variables of the callers, so they must not delete themselves.
    job.setAutoDelete(false);
    job.setInsecureFallback(false);
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    job.start();
    // Other events are still handled while this waits, so callers can be re-entered.
    loop.exec();
    return job.error();
}

TKeychainPasswordStore keychain;
IPasswordStore* installed = nullptr;

}  // namespace

std::string PasswordKey(const std::string& kind, const std::string& host, int port, const std::string& user) {
    // For example "ftp", "host", 21 and "ann" give "ftp:ann@host:21"; another format would no
    // longer find entries already stored.
    return kind + ":" + user + "@" + host + ":" + std::to_string(port);
}

bool TKeychainPasswordStore::Available() {
    // A negative answer is kept too: a keyring that starts later goes unnoticed by this store.
    if (!available_) {
        QKeychain::ReadPasswordJob job(kService);
        job.setKey(QStringLiteral("vendrix-probe"));
        const QKeychain::Error e = Run(job);
        available_ = e == QKeychain::NoError || e == QKeychain::EntryNotFound;
    }
    return *available_;
}

std::optional<std::string> TKeychainPasswordStore::Read(const std::string& key) {
    if (!Available()) return std::nullopt;
    QKeychain::ReadPasswordJob job(kService);
    job.setKey(QString::fromStdString(key));
    if (Run(job) != QKeychain::NoError) return std::nullopt;
    return job.textData().toStdString();
}

bool TKeychainPasswordStore::Write(const std::string& key, const std::string& password) {
    if (!Available()) return false;
    QKeychain::WritePasswordJob job(kService);
    job.setKey(QString::fromStdString(key));
    job.setTextData(QString::fromStdString(password));
    return Run(job) == QKeychain::NoError;
}

bool TKeychainPasswordStore::Remove(const std::string& key) {
    if (!Available()) return false;
    QKeychain::DeletePasswordJob job(kService);
    job.setKey(QString::fromStdString(key));
    const QKeychain::Error e = Run(job);
    return e == QKeychain::NoError || e == QKeychain::EntryNotFound;
}

IPasswordStore& PasswordStore() {
    return installed ? *installed : keychain;
}

void SetPasswordStore(IPasswordStore* store) {
    // The store is not owned and must outlive its use; null brings the keyring back.
    installed = store;
}

}  // namespace vx
