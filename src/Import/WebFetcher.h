#pragma once

#include "Import/PageScraper.h"

#include <QObject>

class QNetworkAccessManager;
class QThreadPool;

// The application's one HTTP client: GETs pictures and product pages over http and https, with
// time, size and redirect limits, and reads pages on a worker thread. Lives on the GUI thread.
class WebFetcher final : public QObject {
public:
    struct Limits {
        int inactivityMs = 15000;    // longest wait for more data
        int wholeTransferMs = 30000; // longest transfer of a page, or of all its pictures together
        qint64 pageBytes = 900000;   // what is read of a page
        qint64 pictureBytes = 32 * 1024 * 1024;
    };

    // workers: where pages are read; outlives this.
    explicit WebFetcher(QThreadPool &workers, QObject *parent = nullptr);
    WebFetcher(QThreadPool &workers, const Limits &limits, QObject *parent = nullptr);
    ~WebFetcher() override;

    // The picture url names, directly, from a data: address, or through its product page.
    // done runs later on this thread with the result, unless context is destroyed first.
    void fetchImage(const QUrl &url, QObject *context, PageScraper::FetchDone done);

    const Limits &limits() const { return m_limits; }

    static const QByteArray userAgent;
    static const QByteArray acceptLanguage;

    // A page's bytes as text, in the charset its Content-Type or <meta> declares, else UTF-8.
    static QString pageText(const QByteArray &body, const QByteArray &contentType);

private:
    QThreadPool &m_workers;
    Limits m_limits;
    QNetworkAccessManager *m_manager;
};
