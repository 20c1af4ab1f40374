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
        QString file;
        QByteArray pdf;
        QPageLayout layout;
    };

    TPrinterStatus status{QStringLiteral("Office"), true, false, {}};
    QString refuseJob;  // Submit refuses the job with this reason
    std::vector<TJob> jobs;

    TPrinterStatus DefaultPrinter() override { return status; }
    bool Submit(const QString&, const QString& pdfFile, const QPageLayout& layout, QString* why) override
    {
        QFile file(pdfFile);
        if (refuseJob.isEmpty())
            jobs.push_back({pdfFile, file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray(), layout});
        *why = refuseJob;
        return refuseJob.isEmpty();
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
    const std::shared_ptr<TFakePrintSystem> system = std::make_shared<TFakePrintSystem>();
    TQtPrintDevice device{system};

private:
    QByteArray m_pdf;
    TPrintDevice* m_previous;
};
