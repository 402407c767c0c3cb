// SPDX-License-Identifier: GPL-3.0-or-later
#include "PrinterText.h"

#include "Fonts.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTextLayout>

#include <stdexcept>

// Prints lines of text through a painter on a printer or PDF file, with FY as the height already
// used on the current page. Open starts a job, WriteLine adds to it and Close ends it; a set
// FPainter is what marks a job as open. SetFont may come before Open or between lines, because the
// font data is kept and applied once there is a painter.
TPrinterText::TPrinterText(QString PdfFileName) : FPdfFileName(std::move(PdfFileName)) {}

// Ends a job that was never closed; unlike Close, it reports no failure.
TPrinterText::~TPrinterText() {
    if (FPainter && FPainter->isActive()) FPainter->end();
}

void TPrinterText::Open() {
    if (FPainter) throw std::logic_error("TPrinterText::Open: a job is already open");
    std::unique_ptr<QPrinter> printer;
    if (!FPdfFileName.isEmpty()) {
        printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(FPdfFileName);
    } else {
        const QPrinterInfo info = QPrinterInfo::defaultPrinter();
        if (info.isNull())
            throw EPrinter(
                QCoreApplication::translate("Printer", "Es ist kein Standarddrucker gewählt").toStdString());
        printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    }
    auto painter = std::make_unique<QPainter>();
    if (!painter->begin(printer.get()))
        throw EPrinter(
            QCoreApplication::translate("Printer", "Der Druckauftrag konnte nicht gestartet werden")
                .toStdString());
    // The members are set only after begin has succeeded, so an Open that throws leaves no job
    // behind and can be tried again.
    FPrinter = std::move(printer);
    FPainter = std::move(painter);
    FY = 0;
    ApplyFont();
}

void TPrinterText::SetFont(const TFontData& Font) {
    FFontData = Font;
    if (FPainter) ApplyFont();
}

void TPrinterText::ApplyFont() {
    FFont = ToQFont(FFontData);
    FPainter->setFont(FFont);
    FPainter->setPen(TColorToQColor(FFontData.Color));
}

// Moves down to the next line of Height, onto a new page when it would not fit; a line taller than a whole
// page is printed anyway rather than starting page after page.
void TPrinterText::NextLine(qreal Height) {
    // On a page 1000 high, lines of 300 go at 0, 300 and 600; the fourth would end at 1200, so it
    // starts a new page at 0.
    if (FY > 0 && FY + Height > FPrinter->height()) {
        FPrinter->newPage();
        FY = 0;
    }
}

void TPrinterText::WriteLine(const QString& Line) {
    if (!FPainter) throw std::logic_error("TPrinterText::WriteLine: no job is open");
    // Measured for the printer, so the spacing is in the same units as FY and the page height.
    const qreal lineHeight = QFontMetricsF(FFont, FPrinter.get()).lineSpacing();
    if (Line.isEmpty()) {
        NextLine(lineHeight);
        FY += lineHeight;
        return;
    }
    QTextLayout layout(Line, FFont, FPrinter.get());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine row = layout.createLine(); row.isValid(); row = layout.createLine())
        row.setLineWidth(FPrinter->width());
    layout.endLayout();
    for (int i = 0; i < layout.lineCount(); ++i) {
        QTextLine row = layout.lineAt(i);
        NextLine(lineHeight);
        // Drawing adds the row's own position in the layout; subtracting its y puts the row's top
        // at FY, on whichever page that is.
        row.draw(FPainter.get(), QPointF(0, FY - row.y()));
        FY += lineHeight;
    }
}

void TPrinterText::Close() {
    if (!FPainter) return;
    const bool ended = FPainter->end();
    // The state is read before the printer is released, and both objects go before the throw, so
    // even a failed Close leaves the way free for another Open.
    const bool failed = !ended || FPrinter->printerState() == QPrinter::Error;
    FPainter.reset();
    FPrinter.reset();
    if (failed)
        throw EPrinter(
            QCoreApplication::translate("Printer", "Der Druckauftrag konnte nicht abgeschlossen werden")
                .toStdString());
}
