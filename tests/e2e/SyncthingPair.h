// SPDX-License-Identifier: GPL-3.0-or-later
// The two Syncthing instances that e2e/syncthing-pair runs a test among, as the test sees them: side A and
// side B, each with its folder, and the REST API of each to scan a folder and to learn whether both sides
// agree. A test makes its changes in the folders and then waits for the sync; it needs a QCoreApplication,
// whose events are handled while a request is under way.
#pragma once

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringList>
#include <QThread>
#include <QUrl>
#include <QUrlQuery>

#include <array>
#include <memory>
#include <optional>
#include <string>

enum class TSide { A, B };

inline TSide OtherSide(TSide Side) { return Side == TSide::A ? TSide::B : TSide::A; }

class TSyncthingPair {
public:
    // The pair that the environment names; Ok() is false outside of syncthing-pair.
    TSyncthingPair()
        : FApi{qEnvironmentVariable("SYNCTHING_A"), qEnvironmentVariable("SYNCTHING_B")},
          FFolder{qEnvironmentVariable("SYNCTHING_FOLDER_A"), qEnvironmentVariable("SYNCTHING_FOLDER_B")},
          FDevice{qEnvironmentVariable("SYNCTHING_DEVICE_A"), qEnvironmentVariable("SYNCTHING_DEVICE_B")},
          FFolderId(qEnvironmentVariable("SYNCTHING_FOLDER")), FKey(qgetenv("SYNCTHING_API_KEY")) {
        // A proxy the caller set up for the web is no way to 127.0.0.1.
        FNetwork.setProxy(QNetworkProxy::NoProxy);
    }

    bool Ok() const {
        for (const auto* values : {&FApi, &FFolder, &FDevice})
            for (const QString& value : *values)
                if (value.isEmpty()) return false;
        return !FFolderId.isEmpty() && !FKey.isEmpty();
    }

    // The shared folder on that side, as an absolute path, and a file in it.
    QString Folder(TSide Side) const { return FFolder[Index(Side)]; }
    QString PathOf(TSide Side, const QString& Name) const { return Folder(Side) + '/' + Name; }
    QString Device(TSide Side) const { return FDevice[Index(Side)]; }
    QString FolderId() const { return FFolderId; }

    // A GET of the REST API of that side (Path as /rest/db/status): the object it answers, nothing on an
    // error.
    std::optional<QJsonObject> Get(TSide Side, const QString& Path, const QUrlQuery& Query = {}) const {
        const std::optional<QByteArray> body = Request(Side, "GET", Path, Query, {}, 10000);
        if (!body) return std::nullopt;
        const QJsonDocument document = QJsonDocument::fromJson(*body);
        if (!document.isObject()) return std::nullopt;
        return document.object();
    }

    // Has that side scan its folder now, instead of when its watcher or its scan interval would; returns once
    // the scan has ended and what it found is in the side's index. False when the side would not scan.
    bool Scan(TSide Side) const {
        return Request(Side, "POST", "/rest/db/scan", FolderQuery(), {}, 30000).has_value();
    }

    // Pauses or resumes the folder on that side. A paused folder neither scans nor syncs: changes on both
    // sides while one is paused meet when it resumes, as those of a computer that comes back online.
    bool SetPaused(TSide Side, bool Paused) const {
        const QByteArray body = Paused ? R"({"paused":true})" : R"({"paused":false})";
        return Request(Side, "PATCH", "/rest/config/folders/" + FFolderId, {}, body, 10000).has_value();
    }

    // Whether both sides agree on the folder now: each is idle, needs nothing, and has the whole index of the
    // other. A change on disk that no scan has seen yet is no part of it.
    bool InSync() const { return AgreedSequences().has_value(); }

    // Scans both sides and waits until they agree, and still agree after another scan of both: that scan
    // sees whatever the sync left on disk that an index does not know yet. False when they do not within
    // TimeoutMs.
    bool WaitInSync(int TimeoutMs) const {
        QElapsedTimer t;
        t.start();
        std::optional<std::array<qint64, 2>> agreed;
        while (t.elapsed() < TimeoutMs) {
            Scan(TSide::A);
            Scan(TSide::B);
            const std::optional<std::array<qint64, 2>> now = AgreedSequences();
            if (now && now == agreed) return true;
            agreed = now;
            if (!now) QThread::msleep(50);
        }
        return false;
    }

    // The conflict copies in that side's folder (NAME.sync-conflict-DATE-TIME-DEVICE.EXT), as paths below it,
    // sorted.
    QStringList ConflictCopies(TSide Side) const {
        QStringList found;
        const QDir folder(Folder(Side));
        QDirIterator it(Folder(Side), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            if (it.fileName().contains(QLatin1String(".sync-conflict-")))
                found << folder.relativeFilePath(it.filePath());
        }
        found.sort();
        return found;
    }

    // What each side says of the folder, for the message of a failed test.
    std::string Describe() const {
        QString text;
        for (const TSide side : {TSide::A, TSide::B}) {
            const std::optional<QJsonObject> status = Get(side, "/rest/db/status", FolderQuery());
            const std::optional<QJsonObject> completion =
                Get(side, "/rest/db/completion", CompletionQuery(side));
            text += QStringLiteral("%1: status %2; completion of %3: %4\n")
                        .arg(Name(side), Json(status), Name(OtherSide(side)), Json(completion));
        }
        return text.toStdString();
    }

private:
    static int Index(TSide Side) { return Side == TSide::A ? 0 : 1; }
    static QString Name(TSide Side) { return Side == TSide::A ? QStringLiteral("A") : QStringLiteral("B"); }
    static QString Json(const std::optional<QJsonObject>& Object) {
        return Object ? QString::fromUtf8(QJsonDocument(*Object).toJson(QJsonDocument::Compact))
                      : QStringLiteral("(no answer)");
    }

    QUrlQuery FolderQuery() const { return QUrlQuery({{"folder", FFolderId}}); }
    QUrlQuery CompletionQuery(TSide Side) const {
        return QUrlQuery({{"folder", FFolderId}, {"device", Device(OtherSide(Side))}});
    }

    // The sequence numbers of both sides' indexes while the sides agree: each is idle, needs no item, and
    // knows the other's index up to the sequence number the other gives.
    std::optional<std::array<qint64, 2>> AgreedSequences() const {
        std::array<QJsonObject, 2> status;
        for (const TSide side : {TSide::A, TSide::B}) {
            const std::optional<QJsonObject> answer = Get(side, "/rest/db/status", FolderQuery());
            if (!answer) return std::nullopt;
            status[Index(side)] = *answer;
        }
        for (const TSide side : {TSide::A, TSide::B}) {
            const QJsonObject& own = status[Index(side)];
            const std::optional<QJsonObject> completion =
                Get(side, "/rest/db/completion", CompletionQuery(side));
            if (!completion) return std::nullopt;
            if (own["state"].toString() != QLatin1String("idle") ||
                own["needTotalItems"].toInteger(-1) != 0 || (*completion)["completion"].toDouble() != 100 ||
                (*completion)["sequence"].toInteger(-1) !=
                    status[Index(OtherSide(side))]["sequence"].toInteger(-2))
                return std::nullopt;
        }
        return std::array<qint64, 2>{status[0]["sequence"].toInteger(), status[1]["sequence"].toInteger()};
    }

    // A request to the REST API of that side: the body of the answer, nothing on an error or when no answer
    // comes within TimeoutMs.
    std::optional<QByteArray> Request(TSide Side, const QByteArray& Verb, const QString& Path,
                                      const QUrlQuery& Query, const QByteArray& Body, int TimeoutMs) const {
        QUrl url(FApi[Index(Side)] + Path);
        url.setQuery(Query);
        QNetworkRequest request(url);
        request.setRawHeader("X-API-Key", FKey);
        request.setTransferTimeout(TimeoutMs);
        if (!Body.isEmpty()) request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        const std::unique_ptr<QNetworkReply> reply(FNetwork.sendCustomRequest(request, Verb, Body));
        QEventLoop loop;
        QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
        if (!reply->isFinished()) loop.exec();
        if (reply->error() != QNetworkReply::NoError) return std::nullopt;
        return reply->readAll();
    }

    const std::array<QString, 2> FApi;
    const std::array<QString, 2> FFolder;
    const std::array<QString, 2> FDevice;
    const QString FFolderId;
    const QByteArray FKey;
    mutable QNetworkAccessManager FNetwork;
};
