// Draws the program's own clock digits (Image/c0.gif ... c9.gif, colon.gif, cam.gif, cpm.gif) and
// the side banner (Image/banner.JPG) and the live pull's wait animation (Image/100.gif). Build against Qt 6 Gui and run with the output folder:
//   g++ -std=c++17 -fPIC draw_pictures.cpp $(pkg-config --cflags --libs Qt6Gui) -o draw && ./draw ../program/Image
#include <QGuiApplication>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QFont>
#include <QLinearGradient>
#include <map>
#include <vector>

// Low byte first, as GIF stores its numbers: 290 is 0x0122 and goes out as 0x22, 0x01. Higher bits
// are dropped, so a value must lie within 0 to 65535.
static void appendU16(QByteArray &out, int v) { out.append(char(v & 0xff)); out.append(char((v >> 8) & 0xff)); }

// The smallest width, at least 1, whose codes cover the palette: 4 colours give 2 bits, 5 would
// give 3 and 16 give 4. The header and the frames must both take it from here, or the pixel codes
// would not match the colour table.
static int paletteBits(const QVector<QRgb> &palette) { int bits = 1; while ((1 << bits) < palette.size()) ++bits; return bits; }

// "GIF89a", the screen of the picture's size and the global colour table.
static QByteArray gifHeader(const QSize &size, const QVector<QRgb> &palette)
{
    QByteArray out("GIF89a");
    appendU16(out, size.width()); appendU16(out, size.height());
    const int bits = paletteBits(palette);
    // The top bit announces a global colour table and the low three bits hold its size as bits -
    // 1, read back as 2^bits entries. Four colours give 0x91, sixteen give 0xB3.
    out.append(char(0x80 | ((bits - 1) << 4) | (bits - 1)));
    out.append(char(0)); out.append(char(0));
    // The table must hold exactly the announced power of two, so missing entries are filled with
    // black.
    for (int i = 0; i < (1 << bits); ++i) {
        QRgb c = i < palette.size() ? palette[i] : qRgb(0,0,0);
        out.append(char(qRed(c))); out.append(char(qGreen(c))); out.append(char(qBlue(c)));
    }
    return out;
}

// One image: its descriptor and its LZW data.
static void appendFrame(QByteArray &out, const QImage &src, const QVector<QRgb> &palette)
{
    // Pixels take palette colours without dithering, so the blended edges of an antialiased
    // drawing also end up as palette indexes.
    QImage img = src.convertToFormat(QImage::Format_Indexed8, palette, Qt::ThresholdDither | Qt::AvoidDither);
    auto u16 = [&](int v) { appendU16(out, v); };
    const int bits = paletteBits(palette);
    out.append(char(0x2C)); u16(0); u16(0); u16(img.width()); u16(img.height()); out.append(char(0));
    // GIF allows no LZW code size under 2, even for a palette of two colours.
    const int minCode = qMax(2, bits);
    out.append(char(minCode));
    QByteArray data; quint32 acc = 0; int nbits = 0;
    // Codes are packed lowest bit first. Fewer than 8 bits stay in acc between calls and a code
    // has at most 12, so 32 bits are enough.
    auto put = [&](int code, int size) { acc |= quint32(code) << nbits; nbits += size; while (nbits >= 8) { data.append(char(acc & 0xff)); acc >>= 8; nbits -= 8; } };
    // With four colours the pixels are codes 0 to 3, clear is 4 and eoi 5; the first string learnt
    // becomes 6, and codes start 3 bits wide.
    const int clear = 1 << minCode, eoi = clear + 1;
    int codeSize = minCode + 1, maxCode = eoi;
    std::map<std::pair<int,int>, int> dict;
    put(clear, codeSize);
    int cur = -1;
    for (int y = 0; y < img.height(); ++y) for (int x = 0; x < img.width(); ++x) {
        int k = img.pixelIndex(x, y);
        if (cur < 0) { cur = k; continue; }
        // cur is the code of the string matched so far. While that string with the next pixel is
        // known too, it just grows and nothing is written.
        auto it = dict.find({cur, k});
        if (it != dict.end()) { cur = it->second; continue; }
        put(cur, codeSize);
        dict[{cur, k}] = ++maxCode;
        // A reader learns each string one code later than it is given here, so the width grows
        // only when the new number no longer fits: at 8 it goes from 3 bits to 4.
        if (maxCode >= (1 << codeSize)) ++codeSize;
        // Codes may not pass 12 bits. At 4095 a clear goes out at the old width, and both sides
        // start again with an empty dictionary.
        if (maxCode == 4095) { put(clear, codeSize); dict.clear(); codeSize = minCode + 1; maxCode = eoi; }
        cur = k;
    }
    put(cur, codeSize); put(eoi, codeSize);
    if (nbits > 0) data.append(char(acc & 0xff));
    // One length byte counts to 255 at most, so 600 bytes go out as blocks of 255, 255 and 90. The
    // zero after the loop ends the data.
    for (int i = 0; i < data.size(); i += 255) { int n = qMin(255, int(data.size()) - i); out.append(char(n)); out.append(data.mid(i, n)); }
    out.append(char(0));
}

static void writeGif(const QImage &src, const QVector<QRgb> &palette, const QString &path)
{
    QByteArray out = gifHeader(src.size(), palette);
    appendFrame(out, src, palette);
    out.append(char(0x3B));
    QFile f(path); f.open(QIODevice::WriteOnly); f.write(out);
}

// Frames shown one after the other for ever, `delay` hundredths of a second each.
static void writeAnimatedGif(const QVector<QImage> &frames, const QVector<QRgb> &palette, int delay, const QString &path)
{
    QByteArray out = gifHeader(frames.first().size(), palette);
    // The looping extension, where a count of 0 means without end. The explicit 16 is the
    // literal's byte count and must follow any change to it.
    out.append("\x21\xFF\x0BNETSCAPE2.0\x03\x01", 16); appendU16(out, 0); out.append(char(0));
    for (const QImage &frame : frames) {
        // The second 0x04 leaves a frame standing until the next is drawn over it, which is enough
        // because each frame covers the whole picture.
        out.append("\x21\xF9\x04\x04", 4); appendU16(out, delay); out.append(char(0)); out.append(char(0));
        appendFrame(out, frame, palette);
    }
    out.append(char(0x3B));
    QFile f(path); f.open(QIODevice::WriteOnly); f.write(out);
}

static const QRgb BG = qRgb(0, 0, 0), ON = qRgb(255, 40, 40), OFF = qRgb(48, 0, 0);

// Segments a..g of a seven-segment digit in a 18x28 cell.
static void segment(QPainter &p, char s, bool on)
{
    p.setBrush(QColor(on ? ON : OFF)); p.setPen(Qt::NoPen);
    // A stroke of 3 and a margin of 2 put a on rows 2 to 4, b on 5 to 12, g on 13 to 15, c on 15
    // to 22 and d on 23 to 25.
    const int w = 18, h = 28, t = 3, m = 2;
    QRect r;
    switch (s) {
    case 'a': r = QRect(m + t, m, w - 2 * (m + t), t); break;
    case 'b': r = QRect(w - m - t, m + t, t, h / 2 - m - t - 1); break;
    case 'c': r = QRect(w - m - t, h / 2 + 1, t, h / 2 - m - t - 1); break;
    case 'd': r = QRect(m + t, h - m - t, w - 2 * (m + t), t); break;
    case 'e': r = QRect(m, h / 2 + 1, t, h / 2 - m - t - 1); break;
    case 'f': r = QRect(m, m + t, t, h / 2 - m - t - 1); break;
    case 'g': r = QRect(m + t, h / 2 - 1, w - 2 * (m + t), t); break;
    }
    p.drawRect(r);
}

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QString dir = QString::fromLocal8Bit(argv[1]);
    const QVector<QRgb> pal = {BG, ON, OFF, qRgb(255,255,255)};
    const char *lit[10] = {"abcdef", "bc", "abdeg", "abcdg", "bcfg", "acdfg", "acdefg", "abc", "abcdefg", "abcdfg"};
    for (int d = 0; d < 10; ++d) {
        QImage img(18, 28, QImage::Format_RGB32); img.fill(BG);
        QPainter p(&img);
        for (char s : QByteArray("abcdefg")) segment(p, s, QByteArray(lit[d]).contains(s));
        p.end();
        writeGif(img, pal, dir + QStringLiteral("/c%1.gif").arg(d));
    }
    { QImage img(8, 28, QImage::Format_RGB32); img.fill(BG); QPainter p(&img); p.setPen(Qt::NoPen); p.setBrush(QColor(ON));
      p.drawRect(3, 8, 3, 3); p.drawRect(3, 17, 3, 3); p.end(); writeGif(img, pal, dir + "/colon.gif"); }
    for (const char *half : {"AM", "PM"}) {
        QImage img(26, 28, QImage::Format_RGB32); img.fill(BG);
        QPainter p(&img);
        // Without antialiasing the letters keep the pure ON colour, which is in the palette.
        QFont f(QStringLiteral("DejaVu Sans")); f.setBold(true); f.setPixelSize(11); f.setStyleStrategy(QFont::NoAntialias);
        p.setFont(f); p.setPen(QColor(ON));
        p.drawText(QRect(0, 10, 26, 16), Qt::AlignCenter, QString::fromLatin1(half));
        p.end();
        writeGif(img, pal, dir + (half[0] == 'A' ? "/cam.gif" : "/cpm.gif"));
    }
    { // side banner
        QImage img(80, 320, QImage::Format_RGB32);
        QPainter p(&img); p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient g(0, 0, 0, 320); g.setColorAt(0, QColor(0x80, 0x10, 0x20)); g.setColorAt(1, QColor(0x20, 0x10, 0x50));
        p.fillRect(img.rect(), g);
        p.setPen(QPen(QColor(255, 255, 255, 60), 1));
        // Starting 80 above the picture lets the slanting lines cover the upper right corner as
        // well.
        for (int y = -80; y < 320; y += 16) p.drawLine(0, y, 80, y + 80);
        p.translate(52, 300); p.rotate(-90);
        QFont f(QStringLiteral("DejaVu Serif")); f.setBold(true); f.setPixelSize(30); p.setFont(f);
        p.setPen(QColor(0xff, 0xe8, 0xb0));
        p.drawText(0, 0, QStringLiteral("KELVORA"));
        p.end();
        img.save(dir + "/banner.JPG", "JPG", 88);
    }
    { // the live pull's wait: twelve dots going round beside "Please wait"
        QVector<QRgb> greys;
        // From light grey (240, 240, 240) at index 0 to dark blue (30, 60, 150) at index 15.
        for (int i = 0; i < 16; ++i) greys << qRgb(0xF0 - i * 0x0E, 0xF0 - i * 0x0C, 0xF0 - i * 0x06);
        QVector<QImage> frames;
        for (int step = 0; step < 12; ++step) {
            QImage img(290, 126, QImage::Format_RGB32); img.fill(greys[0]);
            QPainter p(&img); p.setRenderHint(QPainter::Antialiasing);
            p.translate(70, 63);
            for (int dot = 0; dot < 12; ++dot) {
                // Adding 12 keeps the remainder from going negative: at step 3, dot 3 has age 0
                // and greys[15], while dot 2 has age 11 and greys[4].
                const int age = (dot - step + 12) % 12; // 0 the leading dot
                p.save(); p.rotate(dot * 30);
                p.setPen(Qt::NoPen); p.setBrush(QColor(greys[qMax(2, 15 - age)]));
                p.drawEllipse(QPointF(0, -30), 6, 6);
                p.restore();
            }
            p.resetTransform();
            QFont f(QStringLiteral("DejaVu Sans")); f.setBold(true); f.setPixelSize(16); p.setFont(f);
            p.setPen(QColor(greys[15]));
            p.drawText(QRect(120, 40, 165, 46), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Please wait"));
            p.end();
            frames << img;
        }
        writeAnimatedGif(frames, greys, 8, dir + "/100.gif");
    }
    return 0;
}
