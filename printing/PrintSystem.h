#pragma once
#include <QPageLayout>
#include <QString>
#include <memory>

// What the print system says of its default printer.
struct TPrinterStatus {
    QString name;  // empty: no default printer, or no print system to ask
    bool acceptingJobs = false;
    bool stopped = false;
    QString message;  // the print system's own words on the printer's state, if any
};

// Why no job can go to the printer now (none, it refuses jobs, it is stopped); empty when one can.
QString PrinterRefusal(const TPrinterStatus& status);

// The print system behind the default printer. The Qt print device asks it before every job and
// hands it the finished job; tests put one of their own in its place, so CUPS need not run.
class TPrintSystem {
public:
    virtual ~TPrintSystem() = default;
    virtual TPrinterStatus DefaultPrinter() = 0;
    // Queues the PDF file as one job on printer with the paper of layout; false with the print
    // system's reason when it does not take the job.
    virtual bool Submit(const QString& printer, const QString& pdfFile, const QPageLayout& layout, QString* why) = 0;
};

// CUPS through libcups: the default destination as lpstat -d names it.
std::shared_ptr<TPrintSystem> CupsPrintSystem();
