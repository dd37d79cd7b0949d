#pragma once

#include "ZUNet/Core/NetworkInterface.h"

#include <QMap>
#include <QVector>
#include <mutex>

/// Stands in for the connection manager: records what is sent and answers lookups from a
/// table. Installs itself while it lives.
class cFakeNetwork : public cNetworkInterface
{
public:
    cFakeNetwork();
    ~cFakeNetwork() override;

    UWORD FindConnection(const char* host) override;
    bool ConnectionExists(const char* host) override;
    std::string HostNameFromConnectionId(UWORD connectionId) override;
    UWORD NumberOfConnections() override;
    void SendMessage(const cZUNetMessage& message) override;
    void SendDatagramMessage(const cZUNetMessage& message) override;

    /// `host` resolves to `connectionId`.
    void AddConnection(const QString& host, UWORD connectionId);
    void RemoveConnection(const QString& host);
    /// Ends the connection to `host` in the connection manager's order: under the poll lock the
    /// router tells every object while the name is still known (a lookup by name no longer finds
    /// it), then the name is forgotten.
    void EndConnection(const QString& host, bool lostComms);

    QVector<cZUNetMessage> Sent() const;
    QVector<cZUNetMessage> SentDatagrams() const;
    QStringList FindRequests() const;
    void Clear();

private:
    mutable std::mutex mMutex;
    QMap<QString, UWORD> mConnections;
    QString mEndingHost; // told of its end right now
    UWORD mEndingConnectionId = ZUNET_NO_CONNECTION;
    QVector<cZUNetMessage> mSent;
    QVector<cZUNetMessage> mSentDatagrams;
    QStringList mFindRequests;
};
