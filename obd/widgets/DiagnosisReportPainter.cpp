#include "obd/widgets/DiagnosisReportPainter.h"

#include <QFileInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

#include <algorithm>
#include <vector>

#include "obd/DiagnosisReport.h"
#include "platform/Prompts.h"
#include "ui/widgets/ProgramFonts.h"

namespace kvx {

namespace {

// The page is laid out in points; fonts are sized in the same units.
constexpr double kPointsPerInch = 72.0;
constexpr double kMargin = 36.0;
constexpr int kTitleSize = 16;
constexpr int kHeadingSize = 11;
constexpr int kBodySize = 8;
constexpr double kCellPadding = 6.0;
constexpr double kSectionGap = 8.0;

QString fromUtf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QFont reportFont(int size, bool bold) {
    QFont font(kFontArial);
    font.setPixelSize(size);
    font.setBold(bold);
    return font;
}

// The fonts and measures of one layout, and the pen that draws it (none while only measuring).
class ReportLayout {
public:
    ReportLayout(QPainter* painter, double width)
        : mPainter(painter), mWidth(width), mTitle(reportFont(kTitleSize, true)),
          mHeading(reportFont(kHeadingSize, true)), mBody(reportFont(kBodySize, false)),
          mBodyBold(reportFont(kBodySize, true)), mRow(QFontMetricsF(mBody).height() * 1.3) {}

    // Lays the whole report out from the top; returns its height.
    double run(const DiagnosisReport& report) {
        double y = 0.0;
        y = title(report.title, y);
        y = fields(report.fields, y);
        for (const DiagnosisReport::Section& section : report.sections) y = this->section(section, y);
        return y;
    }

private:
    void text(const QFont& font, const QRectF& box, const QString& s, Qt::Alignment align = Qt::AlignLeft) {
        if (!mPainter) return;
        const QFontMetricsF metrics(font);
        mPainter->setFont(font);
        mPainter->drawText(box, align | Qt::AlignVCenter, metrics.elidedText(s, Qt::ElideRight, box.width()));
    }

    void rule(double y, double weight) {
        if (!mPainter) return;
        mPainter->setPen(QPen(Qt::black, weight));
        mPainter->drawLine(QPointF(0.0, y), QPointF(mWidth, y));
    }

    double title(const std::string& s, double y) {
        const double height = QFontMetricsF(mTitle).height() * 1.4;
        text(mTitle, QRectF(0.0, y, mWidth, height), fromUtf8(s));
        rule(y + height, 1.0);
        return y + height + kSectionGap;
    }

    double fields(const std::vector<DiagnosisReport::Field>& list, double y) {
        const QFontMetricsF bold(mBodyBold);
        double labelWidth = 0.0;
        for (const DiagnosisReport::Field& f : list) labelWidth = std::max(labelWidth, bold.horizontalAdvance(fromUtf8(f.label)));
        labelWidth += kCellPadding;
        for (const DiagnosisReport::Field& f : list) {
            text(mBodyBold, QRectF(0.0, y, labelWidth, mRow), fromUtf8(f.label));
            text(mBody, QRectF(labelWidth, y, mWidth - labelWidth, mRow), fromUtf8(f.value));
            y += mRow;
        }
        return y + kSectionGap;
    }

    // Each column as wide as its widest text; when they do not fit, the widest
    // column gives up what is missing.
    std::vector<double> columnWidths(const DiagnosisReport::Section& s) const {
        const QFontMetricsF body(mBody);
        const QFontMetricsF bold(mBodyBold);
        std::vector<double> widths(s.columns.size(), 0.0);
        for (std::size_t c = 0; c < s.columns.size(); ++c) widths[c] = bold.horizontalAdvance(fromUtf8(s.columns[c]));
        for (const std::vector<std::string>& row : s.rows) {
            for (std::size_t c = 0; c < row.size() && c < widths.size(); ++c) {
                widths[c] = std::max(widths[c], body.horizontalAdvance(fromUtf8(row[c])));
            }
        }
        double total = 0.0;
        for (double& w : widths) total += (w += kCellPadding);
        if (total > mWidth && !widths.empty()) {
            double& widest = *std::max_element(widths.begin(), widths.end());
            widest = std::max(widest - (total - mWidth), 4.0 * kCellPadding);
        }
        return widths;
    }

    double section(const DiagnosisReport::Section& s, double y) {
        const double headingHeight = QFontMetricsF(mHeading).height() * 1.3;
        text(mHeading, QRectF(0.0, y, mWidth, headingHeight), fromUtf8(s.title));
        y += headingHeight;
        if (s.rows.empty()) {
            text(mBody, QRectF(0.0, y, mWidth, mRow), fromUtf8(s.note));
            return y + mRow + kSectionGap;
        }
        const std::vector<double> widths = columnWidths(s);
        double x = 0.0;
        for (std::size_t c = 0; c < s.columns.size(); ++c) {
            text(mBodyBold, QRectF(x, y, widths[c] - kCellPadding, mRow), fromUtf8(s.columns[c]));
            x += widths[c];
        }
        y += mRow;
        rule(y, 0.5);
        for (std::size_t r = 0; r < s.rows.size(); ++r) {
            if (mPainter && r % 2 == 1) mPainter->fillRect(QRectF(0.0, y, mWidth, mRow), QColor(238, 238, 238));
            x = 0.0;
            for (std::size_t c = 0; c < s.rows[r].size() && c < widths.size(); ++c) {
                text(mBody, QRectF(x, y, widths[c] - kCellPadding, mRow), fromUtf8(s.rows[r][c]));
                x += widths[c];
            }
            y += mRow;
        }
        return y + kSectionGap;
    }

    QPainter* mPainter;
    double mWidth;
    QFont mTitle;
    QFont mHeading;
    QFont mBody;
    QFont mBodyBold;
    double mRow;
};

}  // namespace

bool paintDiagnosisReport(QPagedPaintDevice& device, const DiagnosisReport& report) {
    QPainter painter(&device);
    if (!painter.isActive()) return false;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const double toDevice = device.logicalDpiX() / kPointsPerInch;
    const double pageWidth = device.width() / toDevice - 2.0 * kMargin;
    const double pageHeight = device.height() / toDevice - 2.0 * kMargin;
    // The height does not depend on the width (texts are cut, never wrapped):
    // measure once, then shrink everything alike if the page is too short.
    const double height = ReportLayout(nullptr, pageWidth).run(report);
    const double fit = height > pageHeight ? pageHeight / height : 1.0;
    painter.scale(toDevice, toDevice);
    painter.translate(kMargin, kMargin);
    painter.scale(fit, fit);
    painter.setPen(Qt::black);
    ReportLayout(&painter, pageWidth / fit).run(report);
    return painter.end();
}

bool writeDiagnosisReportPdf(const DiagnosisReport& report, const std::string& path) {
    const QString file = QString::fromStdString(path);
    bool painted = false;
    {
        QPdfWriter pdf(file);
        pdf.setPageSize(QPageSize(QPageSize::A4));
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        pdf.setResolution(300);
        pdf.setTitle(QString::fromStdString(report.title));
        pdf.setCreator(QStringLiteral("KVX-4100 Data Logger"));
        painted = paintDiagnosisReport(pdf, report);
    }
    return painted && QFileInfo(file).size() > 0;
}

bool printDiagnosisReport(const DiagnosisReport& report, const PrintTarget& target) {
    if (!target.pdfPath.empty()) return writeDiagnosisReportPdf(report, target.pdfPath);
    QPrinter printer(QPrinter::HighResolution);
    printer.setPrinterName(QString::fromStdString(target.printerName));
    printer.setCopyCount(target.copies);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setDocName(QString::fromStdString(report.title));
    if (!printer.isValid()) return false;
    return paintDiagnosisReport(printer, report);
}

}  // namespace kvx
