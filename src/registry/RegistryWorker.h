#pragma once

#include <QObject>
#include <QString>
#include <QThread>
#include <functional>

// One operation of the registry component on a thread of its own (the captcha load or the
// query). The completion comes back to the owner's thread as a signal, with whether the job
// ran to its end and the error text when it did not; the owner reads the component only then.
class RegistryWorker : public QThread {
    Q_OBJECT

public:
    explicit RegistryWorker(std::function<void()> job, QObject* parent = nullptr);

signals:
    void completed(bool ok, const QString& error);

protected:
    void run() override;

private:
    std::function<void()> job_;
};
