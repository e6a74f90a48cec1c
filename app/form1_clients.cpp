// The tab "Clientes": the group "Fidelidade  " with its button, the period panel
// PainelPeriodoClientes with the initial-letter list, and the result panel Panel5 that
// lists the inactive clients and prints the clients it marked.
#include "app/form1.h"
#include "app/session.h"
#include "data/columns.h"
#include "data/datamodule.h"
#include "data/format.h"
#include "output/rm.h"
#include "platform/answering.h"
#include "reports/inactiveclients.h"
#include "ui_form1.h"

#include <QElapsedTimer>
#include <QAbstractItemView>
#include <QKeyEvent>

#include <algorithm>
#include <atomic>

namespace {

// Throws away every typed character, so that a list can only be picked from.
class DiscardTyping : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const QString text = static_cast<QKeyEvent *>(event)->text();
            if (!text.isEmpty() && text.at(0).isPrint())
                return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

// Panel5 as the builder sees it. The lines and the gauge's position are kept and shown
// when the window's messages run, so that a long run is not bound by repainting; on every
// way out the list shows all the lines the run wrote. The build may run on a job's thread:
// the panel changes on the window's thread.
class ClientsResultPanel : public InactiveClientsView {
public:
    explicit ClientsResultPanel(Form1 &form) : form_(form), ui_(*form.ui) { sinceFlush_.start(); }
    ~ClientsResultPanel() override { flush(); }
    ClientsResultPanel(const ClientsResultPanel &) = delete;
    ClientsResultPanel &operator=(const ClientsResultPanel &) = delete;

    void SetPrintEnabled(bool enabled) override
    {
        OnWindowThread([this, enabled] { ui_.BitBtn33->setEnabled(enabled); });
    }
    void HideClientsPeriodPanel() override { OnWindowThread([this] { ui_.PainelPeriodoClientes->hide(); }); }
    void ShowResultPanel() override
    {
        OnWindowThread([this] {
            ui_.Panel5->setGeometry(0, 2, 934, 490);
            ui_.Panel5->show();
            ui_.Panel5->raise();
            ui_.Memo6->setGeometry(8, 56, 915, 422);
            ui_.BotSairPainelRel->hide();
            ui_.Memo6->clear();
            lines_.clear();
        });
    }
    void SetCaptions(const QString &period, const QString &after) override
    {
        OnWindowThread([&] {
            ui_.Label22->setText(period);
            ui_.Label22->adjustSize();
            ui_.Label21->setText(after);
            ui_.Label21->adjustSize();
        });
    }
    void ShowGauge(int maximum) override
    {
        OnWindowThread([this, maximum] {
            // A bar without rows would show Qt's busy animation instead of an empty bar.
            ui_.Gauge2->setRange(0, std::max(maximum, 1));
            ui_.Gauge2->setValue(0);
            position_ = 0;
            ui_.Gauge2->show();
        });
    }
    void SetGaugePosition(int position) override { position_ = position; }
    void HideGauge() override
    {
        OnWindowThread([this] {
            flush();
            ui_.Gauge2->hide();
        });
    }
    void AddLine(const QString &line) override { lines_.add(line); }
    void LetMessagesRun() override
    {
        if (InReportJob()) {
            form_.LetMessagesRun();
            return;
        }
        if (sinceFlush_.elapsed() < 30)
            return;
        flush();
        form_.LetMessagesRun();
        sinceFlush_.restart();
    }

    // On the window's thread.
    void flush()
    {
        ui_.Memo6->appendLines(lines_.take());
        if (ui_.Gauge2->isVisibleTo(ui_.Panel5))
            ui_.Gauge2->setValue(position_);
    }

private:
    Form1 &form_;
    Ui::Form1 &ui_;
    PendingLines lines_;
    std::atomic<int> position_ = 0;
    QElapsedTimer sinceFlush_;
};

void Form1::wireClientsCommands()
{
    wireButton(ui->BitBtn30, [this] { MontarClientes(); });
    wireButton(ui->BitBtn32, [this] { VoltarClientes(); });
    wireButton(ui->BitBtn33, [this] { ImprimirClientes(); });
    auto *discard = new DiscardTyping(ui->ComboBox2);
    ui->ComboBox2->installEventFilter(discard);
    ui->ComboBox2->view()->installEventFilter(discard);
}

// "Clientes que pararam de fazer pedidos": the period panel, with the user's row in editing.
// The dates keep what they last held.
void Form1::OpenInactiveClientsPanel()
{
    QWidget *panel = ui->PainelPeriodoClientes;
    setTag(panel, 1);
    panel->setGeometry(169, 101, 387, 232);
    panel->show();
    panel->raise();
    ReReadParamRow();
    ui->MaskEdit7->setFocus();
}

// "Montar Relatório": stores the period (no check of its dates) and lists the clients.
void Form1::MontarClientes()
{
    if (building_)
        return;
    const QDate initial = ParseShortDate(ui->MaskEdit7->maskedText());
    const QDate final = ParseShortDate(ui->MaskEdit9->maskedText());
    StorePeriod(ui->MaskEdit7, ui->MaskEdit9, QString());
    ui->PainelPeriodoClientes->hide();
    repaint();
    if (tag(ui->PainelPeriodoClientes) != 1)
        return;
    // A build like the others: one at a time, stopped by Esc or by closing the window.
    building_ = true;
    stopRequested_ = false;
    struct EndBuild {
        bool &flag;
        ~EndBuild() { flag = false; }
    } endBuild{building_};
    ClientsResultPanel panel(*this);
    const QString letter = ui->ComboBox2->currentText();
    run({[&] {
             BuildInactiveClients(DM(), panel, initial, final, letter);
             return true;
         },
         {},
         [&panel] { panel.flush(); }});
}

// "Voltar": back to the tab's buttons. While the list is being built, Esc stops it first.
void Form1::VoltarClientes()
{
    if (building_)
        return;
    DM().ParamEsp.close();
    ui->BotSairPainelRel->show();
    ui->Panel5->hide();
}

// "Imprimir": the clients the list shows, in its order, under the user's period.
void Form1::ImprimirClientes()
{
    if (building_)
        return;
    ClientDataset &paramEsp = DM().ParamEsp;
    paramEsp.close();
    paramEsp.setCommandText("select " + ParamEspColumns + " from PARAMESP where USUARIO = '"
                            + SqlQuote(AppSession().SessionUser) + "'");
    paramEsp.open();
    RM().RvSystem1.previewMaximized = true;
    RM().RunReport(QStringLiteral("ClientesInativos"));
}
