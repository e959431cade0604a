// Checks on rendered pages shared by the export and printing tests: comparing pictures
// with a tolerance, rasterizing a PDF with pdftoppm, finding ink.
#pragma once

#include <QImage>
#include <QProcess>
#include <QRect>
#include <QStandardPaths>
#include <QString>
#include <algorithm>
#include <cstdlib>

namespace dduv::testing {

// Share of pixels whose colours differ by more than Threshold in some channel.
inline double DifferentShare(const QImage& A, const QImage& B, int Threshold) {
    if (A.size() != B.size()) return 1.0;
    long long differing = 0;
    for (int y = 0; y < A.height(); ++y)
        for (int x = 0; x < A.width(); ++x) {
            const QRgb a = A.pixel(x, y), b = B.pixel(x, y);
            const int d = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                    std::abs(qBlue(a) - qBlue(b))});
            differing += d > Threshold;
        }
    return static_cast<double>(differing) / (static_cast<double>(A.width()) * A.height());
}

// The PDF's first page as a picture at Dpi, or a null image when pdftoppm is missing.
inline QImage RasterizePdf(const QString& Pdf, int Dpi) {
    const QString tool = QStandardPaths::findExecutable("pdftoppm");
    if (tool.isEmpty()) return {};
    const QString stem = Pdf + ".raster";
    QProcess p;
    p.start(tool, {"-r", QString::number(Dpi), "-png", "-singlefile", "-aa", "no", "-aaVector", "no", Pdf, stem});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) return {};
    return QImage(stem + ".png").convertToFormat(QImage::Format_RGB32);
}

inline bool Dark(QRgb c) { return qRed(c) < 128 && qGreen(c) < 128 && qBlue(c) < 128; }

// Bounding box of the dark pixels inside Area; empty when none.
inline QRect InkBox(const QImage& I, const QRect& Area) {
    QRect box;
    for (int y = std::max(0, Area.top()); y <= std::min(I.height() - 1, Area.bottom()); ++y)
        for (int x = std::max(0, Area.left()); x <= std::min(I.width() - 1, Area.right()); ++x)
            if (Dark(I.pixel(x, y))) box |= QRect(x, y, 1, 1);
    return box;
}

}  // namespace dduv::testing
