// SPDX-License-Identifier: GPL-3.0-or-later
#include "MemletsIcon.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QIconEngine>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

namespace {
// The icon's pictures, each read from its file the first time a size asks for it. Qt's own engine for files
// reads every picture as it is added, and asks each image-format plugin whether it knows the file: at start
// that loaded three plugins and the JPEG library and decoded the 128- and 256-pixel pictures, which only a
// desktop that draws the icon large ever shows.
class TLazyPngIconEngine : public QIconEngine {
public:
    // The files by their width, in the order the resources list them (the order the window's icons take).
    using TFile = std::pair<int, QString>;
    using TFiles = std::vector<TFile>;

    explicit TLazyPngIconEngine(TFiles Files) : FFiles(std::make_shared<TFiles>(std::move(Files))) {}

    QIconEngine* clone() const override { return new TLazyPngIconEngine(*this); }
    QString key() const override { return QStringLiteral("TLazyPngIconEngine"); }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
        QList<QSize> sizes;
        for (const TFile& file : *FFiles)
            sizes.append(QSize(file.first, file.first));
        return sizes;
    }

    // The picture drawn for the smallest size that holds Size, or the largest there is.
    QSize actualSize(const QSize& Size, QIcon::Mode, QIcon::State) override {
        const TFile* file = Fitting(Size);
        return file ? QSize(file->first, file->first).scaled(Size, Qt::KeepAspectRatio) : QSize();
    }

    QPixmap pixmap(const QSize& Size, QIcon::Mode Mode, QIcon::State State) override {
        const TFile* file = Fitting(Size);
        if (!file) return QPixmap();
        QPixmap picture = Picture(*file);
        const QSize actual = actualSize(Size, Mode, State);
        return picture.size() == actual
                   ? picture
                   : picture.scaled(actual, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }

    void paint(QPainter* Painter, const QRect& Rect, QIcon::Mode Mode, QIcon::State State) override {
        const qreal ratio = Painter->device() ? Painter->device()->devicePixelRatioF() : 1.0;
        QPixmap picture = pixmap(Rect.size() * ratio, Mode, State);
        picture.setDevicePixelRatio(ratio);
        Painter->drawPixmap(Rect, picture);
    }

private:
    // The file that serves Size: the smallest at least as large, or the largest there is; null for none.
    const TFile* Fitting(const QSize& Size) const {
        const int wanted = std::max(Size.width(), Size.height());
        const TFile* larger = nullptr;
        const TFile* largest = nullptr;
        for (const TFile& file : *FFiles) {
            if (file.first >= wanted && (!larger || file.first < larger->first)) larger = &file;
            if (!largest || file.first > largest->first) largest = &file;
        }
        return larger ? larger : largest;
    }

    QPixmap Picture(const TFile& File) {
        QPixmap& picture = FPictures[File.first];
        if (picture.isNull()) {
            // Named as PNG, and read as PNG alone: no plugin is asked.
            QImageReader reader(File.second, "png");
            reader.setAutoDetectImageFormat(false);
            picture = QPixmap::fromImage(reader.read());
        }
        return picture;
    }

    std::shared_ptr<const TFiles> FFiles;
    // Copies of the icon share what each has read only until one reads more; a picture is a few kilobytes.
    std::map<int, QPixmap> FPictures;
};
} // namespace

QIcon MemletsIcon(int MaxSize) {
    // :/hicolor/<N>x<N>/apps/org.memlets.Memlets.png, laid out as an icon theme is. The files are picked by
    // their name here rather than by the iterator's name filter, which brings in the regular-expression
    // engine for this alone.
    TLazyPngIconEngine::TFiles files;
    QDirIterator it(QStringLiteral(":/hicolor"), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        if (QFileInfo(file).fileName() != QLatin1String("org.memlets.Memlets.png")) continue;
        const int size = file.section(QLatin1Char('/'), -3, -3).section(QLatin1Char('x'), 0, 0).toInt();
        if (size > 0 && size <= MaxSize) files.emplace_back(size, file);
    }
    return QIcon(new TLazyPngIconEngine(std::move(files)));
}
