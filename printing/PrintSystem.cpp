#include "PrintSystem.h"

#include <QFile>
#include <QPageSize>

#include <cups/cups.h>
#include <cstdlib>
#include <cstring>

QString PrinterRefusal(const TPrinterStatus& status)
{
    if (status.name.isEmpty())
        return QStringLiteral("没有安装打印机！");
    const QString because = status.message.isEmpty() ? QString() : QStringLiteral("：") + status.message;
    // A stopped queue keeps the job and prints it later, on whatever paper is then in the printer.
    if (status.stopped)
        return QStringLiteral("打印机“%1”已暂停%2").arg(status.name, because);
    if (!status.acceptingJobs)
        return QStringLiteral("打印机“%1”不接受打印作业%2").arg(status.name, because);
    return {};
}

namespace {
// What the administrator gave as the reason (cupsreject -r, cupsdisable -r): the destination
// list does not carry it.
QString StateMessage(const QString& printerUri)
{
    if (printerUri.isEmpty())
        return {};
    ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, printerUri.toUtf8().constData());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "printer-state-message");
    ipp_t* response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");  // frees the request
    QString message;
    if (ipp_attribute_t* a = response ? ippFindAttribute(response, "printer-state-message", IPP_TAG_TEXT) : nullptr)
        message = QString::fromUtf8(ippGetString(a, 0, nullptr)).trimmed();
    ippDelete(response);
    return message;
}

class TCupsPrintSystem final : public TPrintSystem {
public:
    TPrinterStatus DefaultPrinter() override
    {
        TPrinterStatus status;
        // Without a scheduler this finds no destination, as with no printer.
        cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr);
        if (!dest)
            return status;
        auto option = [dest](const char* name) {
            const char* value = cupsGetOption(name, dest->num_options, dest->options);
            return value ? QString::fromUtf8(value) : QString();
        };
        status.name = QString::fromUtf8(dest->name);
        status.acceptingJobs = option("printer-is-accepting-jobs") != u"false";
        status.stopped = option("printer-state").toInt() == IPP_PSTATE_STOPPED;
        if (!status.acceptingJobs || status.stopped)
            status.message = StateMessage(option("printer-uri-supported"));
        cupsFreeDests(1, dest);
        return status;
    }

    bool Submit(const QString& printer, const QString& pdfFile, const QPageLayout& layout, QString* why) override
    {
        // The options Qt's own CUPS engine gives a job: the paper, one side, the orientation.
        cups_option_t* options = nullptr;
        int count = 0;
        const QByteArray media = layout.pageSize().key().toUtf8();
        count = cupsAddOption("media", media.constData(), count, &options);
        count = cupsAddOption("sides", "one-sided", count, &options);
        if (layout.orientation() == QPageLayout::Landscape)
            count = cupsAddOption("landscape", "", count, &options);
        const int job = cupsPrintFile2(CUPS_HTTP_DEFAULT, printer.toUtf8().constData(), QFile::encodeName(pdfFile).constData(),
                                       "Tallyra", count, options);
        cupsFreeOptions(count, options);
        if (job > 0)
            return true;
        if (why)
            *why = QString::fromUtf8(cupsLastErrorString());
        return false;
    }
};
}  // namespace

std::shared_ptr<TPrintSystem> CupsPrintSystem() { return std::make_shared<TCupsPrintSystem>(); }
