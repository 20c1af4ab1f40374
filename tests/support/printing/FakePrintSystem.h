#pragma once
#include "printing/PrintDevice.h"
#include "printing/PrintSystem.h"

#include <QFile>
#include <memory>
#include <vector>

// A print system whose default printer is in the state a test gives it, keeping every job it
// is handed (the spool file's name, its bytes and the paper).
class TFakePrintSystem final : public TPrintSystem {
public:
    struct TJob {
        QString printer, file;
        QByteArray pdf;
        QPageLayout layout;
    };

    TPrinterStatus status{QStringLiteral("Office"), true, false, {}};
    QString refuseJob;  // Submit refuses the job with this reason
    std::vector<TJob> jobs;

    TPrinterStatus DefaultPrinter() override { return status; }
    bool Submit(const QString& printer, const QString& pdfFile, const QPageLayout& layout, QString* why) override
    {
        if (!refuseJob.isEmpty()) {
            *why = refuseJob;
            return false;
        }
        QFile file(pdfFile);
        jobs.push_back({printer, pdfFile, file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray(), layout});
        return true;
    }
};

// The program's Qt print device over a fake print system, installed for its lifetime and
// printing to the printer: TALLYRA_PRINT_PDF is unset meanwhile.
class TFakePrinter {
public:
    TFakePrinter() : m_pdf(qgetenv(kPrintPdfVariable)), m_previous(SetPrintDevice(&device)) { qunsetenv(kPrintPdfVariable); }
    ~TFakePrinter()
    {
        SetPrintDevice(m_previous);
        if (!m_pdf.isEmpty())
            qputenv(kPrintPdfVariable, m_pdf);
    }
    TFakePrinter(const TFakePrinter&) = delete;
    TFakePrinter& operator=(const TFakePrinter&) = delete;

    const std::shared_ptr<TFakePrintSystem> system = std::make_shared<TFakePrintSystem>();
    TQtPrintDevice device{system};

private:
    QByteArray m_pdf;
    TPrintDevice* m_previous;
};
