#pragma once
// The progress display that builders drive: a gauge, a status line and the log view.
// The window implements it with its controls; tests record what a builder reports.
#include "data/datamodule.h"

#include <QStringList>

#include <stdexcept>

class ProgressDisplay : public LogSink {
public:
    // Shows the progress panel over the window with the gauge at 0.
    virtual void BeginProgress() = 0;
    // The number of rows of the builder's main result.
    virtual void SetRowCount(int rows) = 0;
    // Row i of n (1-based): gauge at i, status noun + " " + i + " de " + n + "...".
    virtual void Step(const QString &noun, int row, int rows) = 0;
    // A status line of the builder's own, in place of the step's.
    virtual void SetStatus(const QString &text) = 0;
    virtual void ClearLog() = 0;
    virtual void ShowLog() = 0;
    // Hides the progress panel.
    virtual void EndProgress() = 0;
    // Lets pending window messages run (throttled by the window).
    virtual void LetMessagesRun() = 0;
};

QString StepText(const QString &noun, int row, int rows);

// A display that only keeps what it was told.
class ProgressRecorder : public ProgressDisplay {
public:
    void BeginProgress() override { shown = true; ++begun; }
    void SetRowCount(int rows) override { rowCount = rows; }
    void Step(const QString &noun, int row, int rows) override
    {
        position = row;
        status = StepText(noun, row, rows);
    }
    void SetStatus(const QString &text) override { status = text; }
    void ClearLog() override { log.clear(); }
    void ShowLog() override { logShown = true; }
    void appendLine(const QString &line) override { log << line; }
    void EndProgress() override { shown = false; }
    void LetMessagesRun() override {}

    bool shown = false;
    int begun = 0;
    int rowCount = 0;
    int position = 0;
    QString status;
    QStringList log;
    bool logShown = false;
};

// The wait panel of the builders that write a text view instead of staging rows: a gauge
// over the window while they count, and the period panel they close once the dates pass.
class WaitDisplay {
public:
    virtual ~WaitDisplay() = default;
    virtual void ShowWait(int maximum) = 0;
    virtual void SetWaitPosition(int position) = 0;
    virtual void HideWait() = 0;
    virtual void HidePeriodPanel() = 0;
    // Lets pending window messages run (throttled by the window).
    virtual void LetWaitMessagesRun() = 0;
};

class WaitRecorder : public WaitDisplay {
public:
    void ShowWait(int maximum) override { shown = true; this->maximum = maximum; }
    void SetWaitPosition(int position) override { this->position = position; }
    void HideWait() override { shown = false; }
    void HidePeriodPanel() override { periodPanelHidden = true; }
    void LetWaitMessagesRun() override {}

    bool shown = false;
    bool periodPanelHidden = false;
    int maximum = 0;
    int position = 0;
};

// Raised where a build lets window messages run and the user has asked it to stop
// (Esc, "&Sair", closing the window): the build ends there like on an error.
class BuildInterrupted : public std::runtime_error {
public:
    BuildInterrupted() : std::runtime_error("Montagem interrompida pelo usuário.") {}
    static QString message() { return QStringLiteral("Montagem interrompida pelo usuário."); }
};
