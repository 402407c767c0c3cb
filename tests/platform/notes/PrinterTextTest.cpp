// SPDX-License-Identifier: GPL-3.0-or-later
#include "PrinterText.h"
#include "MakeFont.h"

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QImage>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <ostream>
#include <vector>

namespace {

// Prints text through TPrinterText into PDF files in a temporary folder and judges them from
// outside, with the command line tools pdftotext, pdfinfo, pdffonts and pdftoppm. The fixture's
// Print opens a printer, sets the font, writes the lines and closes it, so the job has ended
// before a tool reads the file. RunTool gives a tool's output, from which PdfLines, PdfPages and
// PdfWords take the lines, the page count and the word boxes. A tool that is missing or fails adds
// a test failure and gives an empty string, so the test goes on with nothing to read.
QString RunTool(const QString& Program, const QStringList& Arguments) {
    QProcess p;
    p.start(Program, Arguments);
    // waitForFinished is also false when the program could not be started, so a missing tool ends
    // here just as one that takes over 30 seconds, crashes or returns a nonzero code.
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        ADD_FAILURE() << Program.toStdString() << " failed: " << p.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The text lines of a PDF as pdftotext reads them, blank lines left out.
QStringList PdfLines(const QString& Pdf, const QStringList& Extra = {}) {
    // The "-" sends the text to standard output. Extra holds options, such as a page range, and so
    // goes before the file name.
    QStringList lines = RunTool("pdftotext", Extra + QStringList{Pdf, "-"}).split('\n');
    lines.removeIf([](const QString& l) { return l.trimmed().isEmpty(); });
    // pdftotext puts a form feed between pages, which lands in front of the next page's first
    // line. It counts as white space, so trimming removes it along with any indentation.
    for (QString& l : lines)
        l = l.trimmed();
    return lines;
}

int PdfPages(const QString& Pdf) {
    // Without a "Pages:" line the result is -1, which no expected page count can match.
    const auto m = QRegularExpression(R"(Pages:\s+(\d+))").match(RunTool("pdfinfo", {Pdf}));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// The y values count downward from the top of the page, so the word with the smaller YMin stands
// higher.
struct TWord {
    QString Text;
    double XMin, YMin, XMax, YMax;
};

// Words with their boxes in points, and the page width.
std::vector<TWord> PdfWords(const QString& Pdf, double* PageWidth = nullptr) {
    const QString html = RunTool("pdftotext", {"-bbox", Pdf, "-"});
    if (PageWidth) {
        // Only the first page's width is taken. Without a match it becomes 0, and a check that
        // words end left of it then fails instead of passing by accident.
        const auto m = QRegularExpression(R"re(<page width="([\d.]+)")re").match(html);
        *PageWidth = m.captured(1).toDouble();
    }
    std::vector<TWord> words;
    static const QRegularExpression re(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
    // The text is the fifth capture but the first member of TWord, hence the order here.
    for (const auto& m : re.globalMatch(html))
        words.push_back({m.captured(5), m.captured(1).toDouble(), m.captured(2).toDouble(),
                         m.captured(3).toDouble(), m.captured(4).toDouble()});
    return words;
}

// Gives the first exact match, so a text that is printed more than once yields only its earliest
// box.
std::optional<TWord> FindWord(const std::vector<TWord>& Words, const QString& Text) {
    const auto it = std::find_if(Words.begin(), Words.end(), [&](const TWord& w) { return w.Text == Text; });
    if (it == Words.end()) return std::nullopt;
    return *it;
}

class PrinterTextTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(FDir.isValid()); }

    // Prints Lines in Font into a new PDF and gives its name.
    QString Print(const QStringList& Lines, const TFontData& F = Font("Liberation Sans", 12)) {
        // The counter gives each print of a test its own file, print1.pdf, print2.pdf and so on,
        // so a later print does not overwrite an earlier one.
        const QString pdf = FDir.filePath(QStringLiteral("print%1.pdf").arg(++FCount));
        TPrinterText printer(pdf);
        printer.Open();
        printer.SetFont(F);
        for (const QString& l : Lines)
            printer.WriteLine(l);
        printer.Close();
        return pdf;
    }

    QTemporaryDir FDir;
    int FCount = 0;
};

// ---- What comes back --------------------------------------------------------------------------------------

struct ReadBackCase {
    const char* Name;
    QStringList Lines;
    QStringList Expected;
};

// GoogleTest calls this to show the parameter, which gives the case's name in place of a dump of
// its bytes.
void PrintTo(const ReadBackCase& Case, std::ostream* Out) { *Out << Case.Name; }

class PrinterTextReadBack : public PrinterTextTest, public ::testing::WithParamInterface<ReadBackCase> {};

TEST_P(PrinterTextReadBack, GivesTheLinesInOrder) {
    EXPECT_EQ(PdfLines(Print(GetParam().Lines)), GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, PrinterTextReadBack,
    ::testing::Values(ReadBackCase{"TwoLines", {"First line", "Second line"}, {"First line", "Second line"}},
                      ReadBackCase{"EmptyLineBetween", {"Above", "", "Below"}, {"Above", "Below"}},
                      ReadBackCase{"NonAscii",
                                   {QString::fromUtf8("Café über 5 €"), QString::fromUtf8("Grüße")},
                                   {QString::fromUtf8("Café über 5 €"), QString::fromUtf8("Grüße")}}),
    [](const auto& Info) { return std::string(Info.param.Name); });

TEST_F(PrinterTextTest, EmptyLineAdvancesByOneLine) {
    const auto words = PdfWords(Print({"one", "two", "", "three"}));
    const auto one = FindWord(words, "one"), two = FindWord(words, "two"), three = FindWord(words, "three");
    ASSERT_TRUE(one && two && three);
    // The distance is measured, not assumed. If "one" lies at 40 and "two" at 54, the step is 14
    // and "three" must lie near 82, within 1.4; were the empty line dropped, it would lie at 68.
    const double step = two->YMin - one->YMin;
    ASSERT_GT(step, 0);
    EXPECT_NEAR(three->YMin - two->YMin, 2 * step, 0.1 * step);
}

TEST_F(PrinterTextTest, FirstLineStartsAtThePrintableAreaNotTheEdge) {
    const auto words = PdfWords(Print({"Corner"}));
    ASSERT_EQ(words.size(), 1u);
    EXPECT_GT(words[0].XMin, 1.0);
    EXPECT_GT(words[0].YMin, 1.0);
}

// ---- Wrapping ---------------------------------------------------------------------------------------------

TEST_F(PrinterTextTest, LongLineWrapsAtWordBoundaries) {
    QStringList words;
    for (int i = 1; i <= 120; ++i)
        words << QStringLiteral("word%1").arg(i, 3, 10, QLatin1Char('0'));
    double pageWidth = 0;
    const QString pdf = Print({words.join(' '), "after"});

    const QStringList lines = PdfLines(pdf);
    // At least two pieces of the long line and "after" must be there, or nothing was wrapped.
    ASSERT_GT(lines.size(), 2);
    EXPECT_EQ(lines.last(), "after");
    // Split at spaces only: every piece is a whole word, and together they are the line.
    EXPECT_EQ(lines.mid(0, lines.size() - 1).join(' ').split(' ', Qt::SkipEmptyParts), words);

    for (const TWord& w : PdfWords(pdf, &pageWidth))
        EXPECT_LT(w.XMax, pageWidth) << w.Text.toStdString();
}

TEST_F(PrinterTextTest, WordWiderThanThePageWrapsAnywhere) {
    // 400 letters without a space leave no word boundary to break at. The pieces are joined below
    // with nothing between them, so a letter lost or doubled at a break would show.
    const QString word = QStringLiteral("abcdefghij").repeated(40);
    const QStringList lines = PdfLines(Print({word, "after"}));
    ASSERT_GT(lines.size(), 2);
    EXPECT_EQ(lines.last(), "after");
    EXPECT_EQ(lines.mid(0, lines.size() - 1).join(QString()), word);
}

// ---- Pages ------------------------------------------------------------------------------------------------

TEST_F(PrinterTextTest, FullPageContinuesOnTheNext) {
    QStringList lines;
    for (int i = 1; i <= 150; ++i)
        lines << QStringLiteral("Line %1").arg(i);
    const QString pdf = Print(lines);
    EXPECT_GE(PdfPages(pdf), 2);
    EXPECT_EQ(PdfLines(pdf), lines);

    // Exactly one page of lines makes no empty page after it; one more line starts the second.
    const qsizetype perPage = PdfLines(pdf, {"-f", "1", "-l", "1"}).size();
    // The number of lines on a page is read from the first print, so the test depends on no paper
    // size. If 57 fit, 57 lines must give one page and 58 two. The lower bound stops the test when
    // the tool gave no lines.
    ASSERT_GT(perPage, 10);
    EXPECT_EQ(PdfPages(Print(lines.mid(0, perPage))), 1);
    EXPECT_EQ(PdfPages(Print(lines.mid(0, perPage + 1))), 2);
}

// ---- Font -------------------------------------------------------------------------------------------------

TEST_F(PrinterTextTest, SetFontChangesFaceStyleAndSizeOfTheLinesAfterIt) {
    // Without these families Qt would put another face in their place, and the font names checked
    // below would be missing for a reason that has nothing to do with SetFont.
    if (!QFontDatabase::hasFamily("Liberation Serif") || !QFontDatabase::hasFamily("Liberation Sans"))
        GTEST_SKIP() << "needs the Liberation fonts";
    const QString pdf = FDir.filePath("fonts.pdf");
    TPrinterText printer(pdf);
    printer.Open();
    printer.SetFont(Font("Liberation Sans", 10));
    printer.WriteLine("small");
    TFontData big = Font("Liberation Serif", 30);
    big.Bold = true;
    printer.SetFont(big);
    printer.WriteLine("big");
    printer.Close();

    const QString fonts = RunTool("pdffonts", {pdf});
    EXPECT_TRUE(fonts.contains("LiberationSans")) << fonts.toStdString();
    EXPECT_TRUE(fonts.contains("LiberationSerif-Bold")) << fonts.toStdString();
    const auto words = PdfWords(pdf);
    const auto small = FindWord(words, "small"), large = FindWord(words, "big");
    ASSERT_TRUE(small && large);
    // 30 points against 10 make the box three times as high; the tolerance leaves room for the
    // differing proportions of the two faces.
    EXPECT_NEAR((large->YMax - large->YMin) / (small->YMax - small->YMin), 3.0, 0.3);
    EXPECT_GT(large->YMin, small->YMax);
}

TEST_F(PrinterTextTest, TextHasTheFontColour) {
    const QString pdf = Print({"MMMMMMMM"}, Font("Liberation Sans", 48, 0x0000FF)); // red
    // 30 dots per inch keep the image small, while 48 point letters still measure 20 pixels.
    // pdftoppm adds the page number to the name it is given, so the file is then looked up by
    // pattern.
    RunTool("pdftoppm", {"-r", "30", "-png", "-f", "1", "-l", "1", pdf, FDir.filePath("page")});
    const QStringList pngs = QDir(FDir.path()).entryList({"page*.png"});
    ASSERT_EQ(pngs.size(), 1);
    const QImage page(FDir.filePath(pngs[0]));
    ASSERT_FALSE(page.isNull());
    // Red on white, smoothed or not, keeps the red channel full; any other pen colour darkens it.
    int coloured = 0, darkened = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            // White paper has a full red channel and high green, so it counts as neither. A half
            // covered edge pixel such as 255, 128, 128 counts as neither too, while black text
            // would have red near 0 and count as darkened.
            const QColor c = page.pixelColor(x, y);
            if (c.red() < 200)
                ++darkened;
            else if (c.green() < 100 && c.blue() < 100)
                ++coloured;
        }
    EXPECT_GT(coloured, 50);
    EXPECT_EQ(darkened, 0);
}

// ---- Ending the job ---------------------------------------------------------------------------------------

TEST_F(PrinterTextTest, DestructionEndsAnOpenJob) {
    const QString pdf = FDir.filePath("unclosed.pdf");
    {
        // The inner block ends the printer's life without a Close, before the PDF is read.
        TPrinterText printer(pdf);
        printer.Open();
        printer.WriteLine("kept");
    }
    EXPECT_EQ(PdfLines(pdf), QStringList{"kept"});
}

// ---- Errors -----------------------------------------------------------------------------------------------

TEST_F(PrinterTextTest, NoDefaultPrinterIsReported) {
    if (!QPrinterInfo::defaultPrinter().isNull()) GTEST_SKIP() << "this machine has a default printer";
    TPrinterText printer;
    try {
        printer.Open();
        FAIL() << "no EPrinter";
    } catch (const EPrinter& e) {
        EXPECT_EQ(e.Message(), "Es ist kein Standarddrucker gewählt");
    }
}

TEST_F(PrinterTextTest, JobThatCannotStartIsReported) {
    // The folders in this path are never made, so the output file cannot be created.
    TPrinterText printer(FDir.filePath("missing/folder/out.pdf"));
    EXPECT_THROW(printer.Open(), EPrinter);
}

} // namespace
