// Writes the text on the clipboard of the X display named by DISPLAY to its standard output:
// the roads read what the program copied there (Ctrl+C in a grid copies the current cell).
// With --clear it empties the clipboard instead, so that a copy made after shows as text.

#include <QByteArray>
#include <QClipboard>
#include <QGuiApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    if (argc > 1 && QByteArray(argv[1]) == "--clear") {
        QGuiApplication::clipboard()->clear();
        QGuiApplication::sync(); // the display has it before the program ends
        return 0;
    }
    const QByteArray text = QGuiApplication::clipboard()->text().toUtf8();
    std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
    return 0;
}
