// SPDX-License-Identifier: GPL-3.0-or-later
// Printing a note: lines of plain text in one font on the default printer.
#pragma once

#include "FontData.h"
#include "SysUtils.h"

#include <QFont>
#include <QString>

#include <memory>

class QPainter;
class QPrinter;

// A printer error; the message is shown to the user as it stands.
class EPrinter : public Exception {
public:
    using Exception::Exception;
};

// Prints lines of text in one font on the default printer: lines are drawn top to bottom from the page's
// margin, a line wider than the page wraps at word boundaries (or anywhere when a word is wider than the
// page), and a full page starts the next one.
class TPrinterText {
public:
    // PdfFileName: print into this PDF file instead of the default printer (for tests and users without a
    // printer); empty: the default printer.
    explicit TPrinterText(QString PdfFileName = {});
    ~TPrinterText();
    TPrinterText(const TPrinterText&) = delete;
    TPrinterText& operator=(const TPrinterText&) = delete;

    // Starts the job; raises EPrinter when there is no default printer or the job cannot start.
    void Open();
    // Face, size, style and colour of the lines written after it.
    void SetFont(const TFontData& Font);
    // One printed line; an empty line advances by one line.
    void WriteLine(const QString& Line);
    // Ends the job; raises EPrinter when the output could not be finished.
    void Close();

private:
    void ApplyFont();
    void NextLine(qreal Height);

    QString FPdfFileName;
    std::unique_ptr<QPrinter> FPrinter;
    std::unique_ptr<QPainter> FPainter;
    TFontData FFontData;
    QFont FFont; // FFontData as used on the printer
    qreal FY = 0;
};
