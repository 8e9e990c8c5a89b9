#pragma once

#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

namespace quelm {

// The application icons a page shows, kept across its refreshes (its owner keeps it; they go with it).
// Each icon is kept with the stamp of the files it was read from (installIconStamp), and the requests
// of one refresh (made while a `Batch` lives) are looked at together in one background task: an icon
// whose files are unchanged is not read again, one changed on disk is. Main thread.
class AppIcons : public QObject {
public:
    explicit AppIcons(QObject* parent = nullptr);
    ~AppIcons() override;

    // While one lives, requests wait; they go together in one task when the last one ends.
    class Batch {
    public:
        explicit Batch(AppIcons& icons);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        AppIcons& icons_;
    };

    // The icon kept for the application at `app` at `pixels` on its side; null when none is kept (not
    // read yet, or the application has no icon this system can read).
    QImage kept(const QString& app, int pixels) const;
    // Asks for the application's icon at `pixels` (at once, or with its batch): once its files were
    // looked at, `show` runs with it (null when it has none) while `receiver` lives, unless it is what
    // `kept` answered at the request.
    void request(const QString& app, int pixels, QObject* receiver, std::function<void(const QImage&)> show);

    // The background tasks started so far, and the icons read (decoded) in them.
    int tasks() const { return tasks_; }
    int reads() const { return reads_; }

private:
    struct Key {
        QString app;
        int pixels = 0;
        friend bool operator==(const Key&, const Key&) = default;
        friend size_t qHash(const Key& key, size_t seed = 0) noexcept { return qHashMulti(seed, key.app, key.pixels); }
    };
    struct Kept {
        QString stamp;
        QImage icon;
        quint64 batch = 0; // the batch that read it: an older batch's answer never replaces it
    };
    struct Request {
        Key key;
        QPointer<QObject> receiver;
        std::function<void(const QImage&)> show;
        QImage shown;
    };
    struct Answer {
        Key key;
        QString stamp;
        bool read = false; // false: the files are as they were, the kept icon stands
        QImage icon;
    };

    void startBatch();
    void apply(quint64 batch, const QList<Answer>& answers, const QList<Request>& requests);

    QHash<Key, Kept> kept_;
    QList<Request> pending_;
    int batching_ = 0;
    quint64 batches_ = 0;
    int tasks_ = 0;
    int reads_ = 0;
};

} // namespace quelm
