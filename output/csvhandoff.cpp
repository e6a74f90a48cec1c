/*
 * Writes the exports' semicolon-separated files through QSaveFile, so the file at path is replaced
 * only when complete, then hands the result to the spreadsheet program. CsvFile opens in its
 * constructor, takes lines through writeLine and publishes them on commit; a failed open or write
 * goes through fail, which drops the partial file and raises.
 */
#include "output/csvhandoff.h"

#include "output/reportpainter.h"
#include "platform/answering.h"
#include "platform/launcher.h"
#include "platform/messages.h"
#include "platform/privatefile.h"

#include <QDir>
#include <QFileInfo>

#include <stdexcept>

CsvFile::CsvFile(const QString &path) : path_(path), file_(path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (!file_.open(QIODevice::WriteOnly))
        fail();
    write(QByteArrayLiteral("\xEF\xBB\xBF"));
}

void CsvFile::fail()
{
    // The reason is taken before cancelling, so the message carries the error of the step that
    // failed.
    const QString reason = file_.errorString();
    file_.cancelWriting();
    throw std::runtime_error(WriteFailedMessage(path_, reason).toStdString());
}

void CsvFile::write(const QByteArray &bytes)
{
    if (file_.write(bytes) != bytes.size())
        fail();
}

void CsvFile::writeLine(const QString &line)
{
    KeepAnswering();
    write(line.toUtf8() + "\r\n");
}

void CsvFile::commit()
{
    // Buffered bytes are flushed first, so a write error there still drops the partial file
    // through fail().
    if (!file_.flush())
        fail();
    if (!file_.commit())
        throw std::runtime_error(WriteFailedMessage(path_, file_.errorString()).toStdString());
    // Permissions are narrowed only once the file has its final name.
    MakePrivate(path_);
}

void SaveCsvFile(const QString &path, const QStringList &lines)
{
    CsvFile file(path);
    for (const QString &line : lines)
        file.writeLine(line);
    file.commit();
}

void OpenInSpreadsheet(const QString &program, const QString &file)
{
    if (!StartProgram(program, file))
        throw std::runtime_error(("Não foi possível iniciar " + program).toStdString());
}

void HandOffToSpreadsheet(const QString &file, const QString &programPath)
{
    // Character 13 breaks the notices into lines.
    const QChar cr(13);
    ShowNotice("O arquivo do Excel (" + file + ") foi gerado com sucesso! " + cr
                + "Se o EXCEL não abrir automaticamente agora, abra-o a partir da área de trabalho do Windows e "
                  "carregue o arquivo com o nome informado acima.");
    // With a program configured, the user has already been told the file's name; a program that
    // will not start only adds a second notice and raises nothing further.
    if (!programPath.isEmpty()) {
        try {
            OpenInSpreadsheet(programPath, file);
        } catch (const std::exception &) {
            ShowNotice(QStringLiteral("Não foi possível abrir o EXCEL automaticamente.") + cr
                        + "Execute-o a partir da área de trabalho do Windows e abra o arquivo " + file);
        }
        return;
    }
    // Without a program path, the notice names the ZEPHIRON.INI entry to set and, meanwhile, how
    // to open the file by hand.
    ShowNotice(QStringLiteral("Favor contactar o suporte técnico da QVR Sistemas para fazer a seguinte configuração "
                               "no ZEPHIRON.INI: \"CAMINHO PARA O EXCEL\".")
                + cr + "Ao suporte técnico (Exemplo de configuração):" + cr
                + "CAMINHO PARA O EXCEL...........................: C:\\Program Files (x86)\\Microsoft "
                  "Office\\Office14\\Excel.exe"
                + cr + cr
                + "Ao usuário do sistema: Enquanto a configuração não é feita, execute o EXCEL a partir da área de "
                  "trabalho do Windows e abra o arquivo "
                + file);
}
