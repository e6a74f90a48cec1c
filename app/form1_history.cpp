// The settlement history viewer on PainelLOG: the month choice, the file of that month in
// Memo2, "Procurar" and its highlighting, clearing it, "Voltar" and "Imprimir Texto".
#include "app/form1.h"
#include "app/settings.h"
#include "output/rm.h"
#include "output/textprinting.h"
#include "platform/messages.h"
#include "reports/settlementhistory.h"
#include "ui_form1.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPointer>
#include <QTextBlock>
#include <QTextDocument>
#include <QThread>

#include <exception>
#include <functional>

namespace {

// Lets the window's code see another object's events without a filter of its own in Form1.
class EventHook : public QObject {
public:
    EventHook(QObject *parent, std::function<bool(QObject *, QEvent *)> hook) : QObject(parent), hook_(std::move(hook)) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override { return hook_(watched, event); }

private:
    std::function<bool(QObject *, QEvent *)> hook_;
};

// Focus put into an edit by the program selects its text, so that typing replaces it.
void FocusAndSelect(QLineEdit *edit)
{
    edit->setFocus();
    edit->selectAll();
}

bool IsEnter(const QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<const QKeyEvent *>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// Runs work on a thread of its own and waits for it with the window answering: it repaints
// and its timers run, while the user's clicks and keys wait for the work to end (nothing
// may change the viewer under it). An error of the work is raised here.
void RunBesideTheWindow(const std::function<void()> &work)
{
    std::exception_ptr failure;
    QEventLoop waiting;
    const std::unique_ptr<QThread> thread(QThread::create([&] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
    }));
    QObject::connect(thread.get(), &QThread::finished, &waiting, &QEventLoop::quit);
    thread->start();
    waiting.exec(QEventLoop::ExcludeUserInputEvents);
    thread->wait();
    if (failure)
        std::rethrow_exception(failure);
}

// The file read and made into a document off the window's thread; the document is the
// window thread's when it comes back.
std::unique_ptr<QTextDocument> LoadBesideTheWindow(const QString &path, const QFont &viewFont)
{
    QThread *windowThread = QThread::currentThread();
    std::unique_ptr<QTextDocument> loaded;
    RunBesideTheWindow([&] {
        loaded = LoadHistoryDocument(path, viewFont);
        loaded->moveToThread(windowThread);
    });
    return loaded;
}

// The view lays a long text out bit by bit while the window runs. A place far into the
// text is reached in steps of this many characters, the window answering between them
// (laying out 100,000 characters takes some 15 ms).
constexpr int LayoutStep = 100000;

void LayOutUpTo(QTextDocument &document, int position)
{
    QAbstractTextDocumentLayout *layout = document.documentLayout();
    for (int reached = 0; reached < position; reached += LayoutStep) {
        layout->blockBoundingRect(document.findBlock(reached));
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
}

} // namespace

void Form1::wireHistoryCommands()
{
    wireButton(ui->BitBtn17, [this] { VerHistorico(); });
    wireButton(ui->BitBtn18, [this] { Procurar(); });
    wireButton(ui->SpeedButton1, [this] { ClearSearchHighlighting(); });
    wireButton(ui->BitBtn16, [this] { CloseHistory(); });
    connect(ui->ImprimirTexto1, &QAction::triggered, this,
            [this] { runCommand(QStringLiteral("ImprimirTexto1"), [this] { ImprimirTexto(); }); });

    // Two characters make a month or a year: the focus moves on by itself.
    connect(ui->EditMes, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (text.size() == 2)
            FocusAndSelect(ui->EditAno);
    });
    connect(ui->EditAno, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (text.size() == 2)
            ui->BitBtn17->setFocus();
    });

    // Enter in the search text searches, and goes no further.
    ui->Edit1->installEventFilter(new EventHook(ui->Edit1, [this](QObject *, QEvent *event) {
        if (!IsEnter(event))
            return false;
        ui->BitBtn18->click();
        return true;
    }));
    // The open viewer fills its tab page, also when the window changes size.
    ui->Pedidos->installEventFilter(new EventHook(ui->Pedidos, [this](QObject *, QEvent *event) {
        if (event->type() == QEvent::Resize && !ui->PainelLOG->isHidden())
            FitHistoryPanel();
        return false;
    }));

    // The view only reads (form1.ui); the keyboard still selects, for "Imprimir Texto".
    ui->Memo2->setUndoRedoEnabled(false);
    ui->Memo2->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
}

void Form1::FitHistoryPanel()
{
    const QRect page = ui->PainelLOG->parentWidget()->rect();
    ui->PainelLOG->setGeometry(page);
    // Panel1 along the top inside the frame, Memo2 in the rest.
    const int frame = ui->PainelLOG->frameWidth();
    const int width = page.width() - 2 * frame;
    ui->Panel1->setGeometry(frame, frame, width, ui->Panel1->height());
    const int memoTop = frame + ui->Panel1->height();
    ui->Memo2->setGeometry(frame, memoTop, width, page.height() - memoTop - frame);
}

// "Histórico de quitações": the viewer over the tab page and the month choice; the month
// and the year are those typed last.
void Form1::OpenHistory()
{
    ui->BotSairPainelRel->hide();
    FitHistoryPanel();
    ui->PainelLOG->show();
    ui->PainelLOG->raise();
    ui->PainelSelecioneMes->setGeometry(184, 80, 401, 321);
    ui->PainelSelecioneMes->show();
    ui->PainelSelecioneMes->raise();
    FocusAndSelect(ui->EditMes);
}

// "Ver histórico"
void Form1::VerHistorico()
{
    const QString month = ui->EditMes->text();
    const QString year = ui->EditAno->text();
    if (!IsIntegerText(month) || !IsIntegerText(year)) {
        ShowMessage(MonthErrorMessage);
        FocusAndSelect(ui->EditMes);
        return;
    }
    const QString name = HistoryFileName(month, year);
    ui->PainelSelecioneMes->hide();
    const QString path = HistoryFilePath(AppSettings().CentralServerAddress, name);
    // A share that cannot be reached has no file either. A file larger than the viewer opens
    // is refused before anything of it is read.
    const QFileInfo file(path);
    const QString refusal = !file.isFile()                   ? HistoryNotFound(path)
                            : file.size() > HistoryMaxBytes ? HistoryTooLarge(path, file.size())
                                                             : QString();
    if (!refusal.isEmpty()) {
        ShowMessage(refusal);
        ui->PainelLOG->hide();
        ui->BotSairPainelRel->show();
        return;
    }
    // Read before the view shows, which would show the previous file meanwhile.
    std::unique_ptr<QTextDocument> loaded = LoadBesideTheWindow(path, ui->Memo2->font());
    FitHistoryPanel();
    ui->Memo2->show();
    ui->BitBtn16->move(ui->Panel1->width() - 124, ui->BitBtn16->y());
    // The view owns the file's text from now on; the previous file's text goes (unless the
    // view already deleted it, as it does with the empty text it started with).
    QPointer<QTextDocument> previous = ui->Memo2->document();
    loaded->setParent(ui->Memo2);
    ui->Memo2->setDocument(loaded.release());
    delete previous.data();
    ui->Edit1->show();
    ui->BitBtn18->show();
    ui->SpeedButton1->show();
}

// "Procurar": always the first occurrence, from the start of the text.
void Form1::Procurar()
{
    const QString text = ui->Edit1->text();
    QTextDocument *document = ui->Memo2->document();
    const int at = FindInHistory(*document, text);
    if (at < 0) {
        ShowNotice(SearchNotFoundPrefix + text); // a search result, not a failure
        return;
    }
    // Highlighting and showing the found text need the text before it laid out.
    LayOutUpTo(*document, at);
    ui->Memo2->setFocus();
    QTextCursor found(document);
    found.setPosition(at);
    found.setPosition(at + int(text.size()), QTextCursor::KeepAnchor);
    HighlightSelection(found, ui->Memo2->logicalDpiY());
    ui->Memo2->setTextCursor(found);
    ui->Memo2->ensureCursorVisible();
}

// SpeedButton1: all highlighting gone, and none for what would be typed at the start.
void Form1::ClearSearchHighlighting()
{
    // Reformatting every character of a laid-out text lays it all out again at once (seconds
    // for a file of megabytes). Without its layout it is quick, and the view lays the text
    // out again bit by bit, as after loading.
    QTextDocument *document = ui->Memo2->document();
    document->setParent(nullptr); // the view deletes a document of its own when it lets go of it
    QTextDocument standIn;
    ui->Memo2->setDocument(&standIn);
    document->setDocumentLayout(nullptr);
    ClearHighlighting(*document);
    ui->Memo2->setDocument(document);
    document->setParent(ui->Memo2);
    QTextCursor start(document);
    start.setCharFormat(PlainHistoryFormat());
    ui->Memo2->setTextCursor(start);
    ui->Memo2->setCurrentCharFormat(PlainHistoryFormat());
}

// "Voltar"
void Form1::CloseHistory()
{
    ui->Memo2->hide();
    ui->BotSairPainelRel->show();
    ui->PainelLOG->hide();
}

// "Imprimir Texto": the selected text, plain, on the printer.
void Form1::ImprimirTexto()
{
    PrintText(SelectionText(ui->Memo2->textCursor()), RM().printerPdfPath);
}
