// A report job: the build runs on a thread of its own while the window's thread keeps
// answering, its moments on the window happen there in their order, what it throws reaches
// the caller, and the caller waits for it even when the application is asked to quit.
#include "platform/answering.h"
#include "platform/thrownstack.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <chrono>
#include <stdexcept>
#include <thread>

[[gnu::noinline]] void ThrowFromTheBuild()
{
    throw std::runtime_error("falhou na montagem");
}

class TestReportJob : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { SetKeepAnswering([] {}); }
    void cleanup() { SetKeepAnswering(nullptr); }

    void buildRunsOffTheWindowWhileItAnswers()
    {
        QThread *window = QThread::currentThread();
        QThread *builder = nullptr;
        bool inJob = false;
        QStringList moments;
        int ticks = 0;
        qint64 longestGap = 0;
        QElapsedTimer sinceTimer;
        QTimer timer;
        connect(&timer, &QTimer::timeout, &timer, [&] {
            if (sinceTimer.isValid())
                longestGap = std::max(longestGap, sinceTimer.elapsed());
            sinceTimer.restart();
        });
        timer.start(5);
        RunAsJob(
            [&] {
                builder = QThread::currentThread();
                inJob = InReportJob();
                OnWindowThread([&] { moments << (QThread::currentThread() == window ? "panel shown" : "wrong thread"); });
                // Busy for 400 ms without a single turn of the window.
                const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(400);
                while (std::chrono::steady_clock::now() < until) {
                }
                OnWindowThread([&] { moments << "report ready"; });
            },
            [&] { ++ticks; }, 30);
        QVERIFY(builder && builder != window);
        QVERIFY(inJob);
        QVERIFY(!InReportJob());
        QCOMPARE(moments, (QStringList{"panel shown", "report ready"}));
        QVERIFY2(ticks >= 5, qPrintable(QString::number(ticks)));
        QVERIFY2(longestGap < 150, qPrintable(QString::number(longestGap)));
    }

    void failuresReachTheCaller()
    {
        // With the stack of the job's thread where it was thrown, for the error log.
        try {
            RunAsJob([] { ThrowFromTheBuild(); }, [] {});
            QFAIL("nothing thrown");
        } catch (const std::runtime_error &error) {
            QVERIFY(ThrownStack(&error).join(u'\n').contains("ThrowFromTheBuild"));
        }
        // Thrown by the build, and by work it asked of the window.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, RunAsJob([] { throw std::runtime_error("falhou"); }, [] {}));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, RunAsJob([] {
                                     OnWindowThread([] { throw std::runtime_error("na janela"); });
                                 }, [] {}));
    }

    // The end of the session asks the application to quit while a build runs: the window's
    // thread still answers the build (it needs the window for its last moments) and waits for it.
    void quittingStillWaitsForTheBuild()
    {
        QTimer::singleShot(20, qApp, [] { QCoreApplication::exit(4); });
        bool ended = false;
        RunAsJob(
            [&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(150));
                OnWindowThread([] {});
                ended = true;
            },
            [] {});
        QVERIFY(ended);
    }

    void withoutAWindowTheBuildRunsRightHere()
    {
        SetKeepAnswering(nullptr);
        QThread *builder = nullptr;
        RunAsJob([&] { builder = QThread::currentThread(); }, [] {});
        QCOMPARE(builder, QThread::currentThread());
    }
};

QTEST_GUILESS_MAIN(TestReportJob)
#include "test_reportjob.moc"
