#include "PrintDevice.h"

#include "PrintInvoice.h"
#include "PrintSystem.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QPainter>
#include <QPen>
#include <QPrinter>
#include <QTemporaryFile>

namespace {
TPrintDevice*& Installed()
{
    static TPrintDevice* device = nullptr;
    return device;
}

TQtPrintDevice* g_qtDevice = nullptr;

void FreeQtDevice()
{
    delete g_qtDevice;
    g_qtDevice = nullptr;
}

// The printer must go before the application object does.
TQtPrintDevice& QtDevice()
{
    if (!g_qtDevice) {
        g_qtDevice = new TQtPrintDevice;
        qAddPostRoutine(FreeQtDevice);
    }
    return *g_qtDevice;
}
}  // namespace

TPrintDevice& PrintDevice() { return Installed() ? *Installed() : QtDevice(); }

TPrintDevice* SetPrintDevice(TPrintDevice* device)
{
    TPrintDevice* previous = Installed();
    Installed() = device;
    return previous;
}

TQtPrintDevice::TQtPrintDevice(std::shared_ptr<TPrintSystem> system) : m_system(system ? std::move(system) : CupsPrintSystem()) {}

TQtPrintDevice::~TQtPrintDevice()
{
    if (m_painter && m_painter->isActive())
        AbortJob();
}

void TQtPrintDevice::SetPaperSize(int widthMm, int heightMm)
{
    // No size (an empty template) leaves the paper as it is.
    if (widthMm > 0 && heightMm > 0)
        m_paperMm = QSizeF(widthMm, heightMm);
}

void TQtPrintDevice::SetOrientation(QPageLayout::Orientation orientation) { m_orientation = orientation; }

bool TQtPrintDevice::Ready(QString* why)
{
    if (!qEnvironmentVariableIsEmpty(kPrintPdfVariable))
        return true;
    const QString refusal = PrinterRefusal(m_system->DefaultPrinter());
    if (!refusal.isEmpty() && why)
        *why = refusal;
    return refusal.isEmpty();
}

QPrinter& TQtPrintDevice::Printer()
{
    // One printer for the whole process: what a job set stays for the next one.
    if (!m_printer) {
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        m_printer->setOutputFormat(QPrinter::PdfFormat);
        // The origin is the paper's corner, for the printer as for the PDF: a printer's own
        // margins would otherwise move every field (Qt keeps 10 pt of them by default).
        m_printer->setFullPage(true);
        m_printer->setPageMargins(QMarginsF(), QPageLayout::Millimeter);
    }
    if (m_paperMm)
        m_printer->setPageSize(QPageSize(*m_paperMm, QPageSize::Millimeter, QString(), QPageSize::ExactMatch));
    if (m_orientation)
        m_printer->setPageOrientation(*m_orientation);
    // Pre-printed sheets are fed by hand; printers without that source ignore it.
    m_printer->setPaperSource(QPrinter::Manual);
    return *m_printer;
}

bool TQtPrintDevice::Prepare(QString* error)
{
    m_pdfFile = qEnvironmentVariable(kPrintPdfVariable);
    m_queue.clear();
    m_spool.reset();
    QString target = m_pdfFile;
    if (m_pdfFile.isEmpty()) {
        // Asked again at the job: the queue may have changed since the clerk was asked for paper.
        const TPrinterStatus status = m_system->DefaultPrinter();
        if (const QString refusal = PrinterRefusal(status); !refusal.isEmpty()) {
            if (error)
                *error = refusal;
            return false;
        }
        m_spool = std::make_unique<QTemporaryFile>(QDir::temp().filePath(QStringLiteral("tallyra-XXXXXX.pdf")));
        if (!m_spool->open()) {
            if (error)
                *error = QStringLiteral("无法创建打印作业文件：") + m_spool->errorString();
            m_spool.reset();
            return false;
        }
        m_spool->close();  // the name stays taken until the job is handed over
        m_queue = status.name;
        target = m_spool->fileName();
    }
    Printer().setOutputFileName(target);
    return true;
}

bool TQtPrintDevice::BeginJob(QString* error)
{
    if (m_painter && m_painter->isActive())
        AbortJob();
    if (!Prepare(error))
        return false;
    m_painter = std::make_unique<QPainter>();
    if (!m_painter->begin(m_printer.get())) {
        if (error)
            *error = m_queue.isEmpty() ? QStringLiteral("无法开始打印作业：%1").arg(m_pdfFile)
                                       : QStringLiteral("无法开始打印作业：%1").arg(m_queue);
        m_painter.reset();
        m_spool.reset();
        return false;
    }
    SetFont(m_fontFace, m_fontPoints);
    return true;
}

bool TQtPrintDevice::Failed(QString* error) const
{
    const bool failed = !m_painter || !m_painter->isActive() || m_printer->printerState() == QPrinter::Error ||
                        m_printer->printerState() == QPrinter::Aborted;
    if (failed && error)
        *error = QStringLiteral("打印机出错，打印作业已取消");
    return failed;
}

bool TQtPrintDevice::EndJob(QString* error)
{
    if (!m_painter || !m_painter->isActive()) {
        if (error)
            *error = QStringLiteral("打印作业未开始");
        return false;
    }
    if (Failed(error)) {
        AbortJob();
        return false;
    }
    const bool ended = m_painter->end();
    m_painter.reset();
    const QString written = m_queue.isEmpty() ? m_pdfFile : m_spool->fileName();
    // The engine reports nothing when writing fails.
    const bool ok = ended && m_printer->printerState() != QPrinter::Error && m_printer->printerState() != QPrinter::Aborted &&
                    QFileInfo(written).size() > 0;
    if (!ok) {
        if (error)
            *error = QStringLiteral("打印作业未能完成");
        FinishAborted();
        return false;
    }
    if (m_queue.isEmpty())
        return true;
    // Qt's own CUPS engine drops the print system's answer: the job is handed over here, so that
    // a refused job is a failed print.
    QString why;
    const bool queued = m_system->Submit(m_queue, written, m_printer->pageLayout(), &why);
    m_spool.reset();
    if (!queued && error)
        *error = QStringLiteral("打印机“%1”没有接受打印作业：%2").arg(m_queue, why);
    return queued;
}

void TQtPrintDevice::AbortJob()
{
    if (m_printer)
        m_printer->abort();
    if (m_painter && m_painter->isActive())
        m_painter->end();
    m_painter.reset();
    FinishAborted();
}

void TQtPrintDevice::FinishAborted()
{
    // A PDF cannot be cancelled: a half invoice must not stay behind as if printed, nor go to
    // the printer.
    if (!m_pdfFile.isEmpty())
        QFile::remove(m_pdfFile);
    m_spool.reset();
}

void TQtPrintDevice::SetFont(const QString& face, int points)
{
    m_fontFace = face;
    m_fontPoints = points > 0 ? points : 1;
    if (m_painter && m_painter->isActive()) {
        QFont font(m_fontFace);
        font.setPointSize(m_fontPoints);
        m_painter->setFont(font);
    }
}

int TQtPrintDevice::AverageCharWidth() const
{
    if (m_painter && m_painter->isActive())
        return m_painter->fontMetrics().averageCharWidth();
    return 0;
}

QSize TQtPrintDevice::TextExtent(const QString& text) const
{
    if (!m_painter || !m_painter->isActive())
        return {};
    const QFontMetrics fm = m_painter->fontMetrics();
    return {fm.horizontalAdvance(text), fm.height()};
}

void TQtPrintDevice::DrawText(int x, int y, const QString& text)
{
    if (!m_painter || !m_painter->isActive() || text.isEmpty())
        return;
    m_painter->setPen(QPen(Qt::black));
    m_painter->drawText(x, y + m_painter->fontMetrics().ascent(), text);
}

void TQtPrintDevice::DrawRectangle(int x1, int y1, int x2, int y2, int penWidth)
{
    if (!m_painter || !m_painter->isActive())
        return;
    QPen pen(Qt::black);
    pen.setWidth(penWidth);
    pen.setJoinStyle(Qt::MiterJoin);
    m_painter->setPen(pen);
    m_painter->setBrush(Qt::NoBrush);
    m_painter->drawRect(QRect(x1, y1, x2 - x1, y2 - y1));
}

QPoint TQtPrintDevice::PageSize()
{
    QString why;
    if (!(m_painter && m_painter->isActive()) && !Ready(&why))
        throw EPrintError(why);
    const QRect page = Printer().pageRect(QPrinter::DevicePixel).toRect();
    return {page.width(), page.height()};
}

int TQtPrintDevice::DpiX() const { return m_printer ? m_printer->logicalDpiX() : 0; }
int TQtPrintDevice::DpiY() const { return m_printer ? m_printer->logicalDpiY() : 0; }

// The paper's edge is the origin (full page): nothing to correct here, while a device whose
// origin is the printable area's corner reports its margin.
int TQtPrintDevice::OffsetY() const
{
    if (!m_printer)
        return 0;
    return qRound(m_printer->pageRect(QPrinter::DevicePixel).top() - m_printer->paperRect(QPrinter::DevicePixel).top());
}
