// The pictures drawn at build time: their file format, that every picture the
// windows use is there at each size, and that start-up loads no image-format
// or icon-engine plugin to show them.

#include "tests/support/GuiTestSupport.h"

#include "gui/Pictures.h"

#include <QFile>
#include <QtEndian>

using namespace guitest;

namespace {

// Checks the picture container by encoding generated images and decoding them again, feeds it
// malformed data, and looks up the built-in pictures by name and size. The helpers build test
// images, little-endian header words and a list of the plugin libraries mapped into the process.
// The plugin check must run first, as a library loaded by another test would still be mapped and
// make it fail; Qt Test runs the slots in the order of their declaration.
QImage sample(int width, int height, QImage::Format format)
{
    QImage image(width, height, format);
    // The factors make neighbouring pixels differ, and the modulo keeps each channel within
    // QColor's 0 to 255: at x = 4, y = 3 the alpha is 360 % 256 = 104.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixelColor(x, y, QColor(x * 40 % 256, y * 60 % 256, (x + y) * 20 % 256, (x * y * 30) % 256));
    return image;
}

QByteArray word(quint32 value)
{
    const quint32 le = qToLittleEndian(value);
    return QByteArray(reinterpret_cast<const char *>(&le), 4);
}

// Plugins of these kinds mapped into this process.
QStringList pluginsLoaded()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    // An unreadable map must not look like a clean result, so a non-empty list is returned, which
    // fails the comparison with the empty one.
    if (!maps.open(QIODevice::ReadOnly))
        return {QStringLiteral("?")};
    QStringList found;
    for (const QByteArray &line : maps.readAll().split('\n')) {
        if (line.contains("/imageformats/") || line.contains("/iconengines/") || line.contains("libQt6Svg"))
            found << QString::fromLocal8Bit(line.mid(line.lastIndexOf(' ') + 1));
    }
    // A library is usually mapped in several segments, each with its own line, so its path turns
    // up more than once.
    found.removeDuplicates();
    return found;
}

} // namespace

class TstPictures : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // First, before anything else in this process has drawn a picture.
    void startUpLoadsNoPicturePlugin()
    {
        if (!QFile::exists(QStringLiteral("/proc/self/maps")))
            QSKIP("needs /proc/self/maps");
        setUpApplication(*qApp);
        Session s;
        s.startWith(10);
        QVERIFY(Form1->isVisible());
        // Lets pending paint events run, so that pictures drawn only on painting have been used
        // before the map is read.
        QCoreApplication::processEvents();
        QCOMPARE(pluginsLoaded(), QStringList());
    }

    void roundTrip()
    {
        const QList<QImage> images = {sample(3, 2, QImage::Format_ARGB32_Premultiplied),
                                      sample(1, 1, QImage::Format_RGB32), sample(5, 4, QImage::Format_ARGB32)};
        const QList<QImage> back = pictures::decode(pictures::encode(images));
        QCOMPARE(back.size(), images.size());
        QCOMPARE(back[0], images[0]);
        QCOMPARE(back[0].format(), QImage::Format_ARGB32_Premultiplied);
        QCOMPARE(back[1], images[1]);
        QCOMPARE(back[1].format(), QImage::Format_RGB32);
        // Plain ARGB32 comes back premultiplied, so the original is converted before comparing;
        // the other two formats return unchanged.
        QCOMPARE(back[2], images[2].convertToFormat(QImage::Format_ARGB32_Premultiplied));

        // One image alone, the others skipped.
        const QByteArray data = pictures::encode(images);
        QCOMPARE(pictures::decode(data, 1), images[1]);
        QCOMPARE(pictures::decode(data, 2), back[2]);
        // Three images have the indexes 0 to 2, so 3 is past the end and gives a null image.
        QVERIFY(pictures::decode(data, 3).isNull());
    }

    void notWellFormed_data()
    {
        QTest::addColumn<QByteArray>("data");
        // A valid 2 x 2 picture to damage. Its header is the four-byte magic and three words for
        // width, height and kind, so cutting at 10 bytes ends inside the height.
        const QByteArray one = pictures::encode({sample(2, 2, QImage::Format_RGB32)});
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("another magic") << QByteArray("TLP2").append(one.mid(4));
        QTest::newRow("header cut short") << one.left(10);
        QTest::newRow("pixels cut short") << one.left(one.size() - 1);
        QTest::newRow("a byte too many") << one + QByteArray(1, '\0');
        QTest::newRow("no width") << QByteArray("TLP1") + word(0) + word(2) + word(1) + QByteArray(8, '\0');
        QTest::newRow("too high") << QByteArray("TLP1") + word(1) + word(100000) + word(1) + QByteArray(16, '\0');
        // Width times height times four bytes a pixel exceeds 64 bits here, so a size check that
        // lets the product wrap could accept it.
        QTest::newRow("size past the data") << QByteArray("TLP1") + word(0xffffffffu) + word(0xffffffffu) + word(0);
        QTest::newRow("unknown kind") << QByteArray("TLP1") + word(1) + word(1) + word(2) + QByteArray(4, '\0');
    }
    void notWellFormed()
    {
        QFETCH(QByteArray, data);
        // Decoding gives all or nothing: one surplus byte after a complete image still yields an
        // empty list.
        QCOMPARE(pictures::decode(data), QList<QImage>());
        QVERIFY(pictures::decode(data, 0).isNull() || data.startsWith("TLP1"));
    }

    void everyPictureIsThereAtBothScales()
    {
        QCOMPARE(pictures::image(QStringLiteral("splash"), 0).size(), QSize(482, 326));
        QCOMPARE(pictures::image(QStringLiteral("splash"), 1).size(), QSize(964, 652));
        for (const char *name : {"add", "clear-fields", "clear-shop", "save", "about", "mail", "web", "open"}) {
            const QIcon icon = pictures::icon(QLatin1String(name));
            QCOMPARE(icon.availableSizes(), (QList<QSize>{QSize(22, 22), QSize(44, 44)}));
        }
        const QIcon clear = pictures::icon(QStringLiteral("clear-slot"), QStringLiteral("clear-slot-disabled"));
        QCOMPARE(clear.availableSizes(QIcon::Disabled), (QList<QSize>{QSize(13, 13), QSize(26, 26)}));
        // The disabled state must show its own picture, so its pixels have to differ from the
        // normal ones at the same size.
        QVERIFY(clear.pixmap(13, QIcon::Normal).toImage() != clear.pixmap(13, QIcon::Disabled).toImage());
        QCOMPARE(pictures::icon(QStringLiteral("tradeloom")).availableSizes().size(), 7);
        QVERIFY(pictures::images(QStringLiteral("no-such-picture")).isEmpty());
    }

    void theEditorsButtonsShowTheirPictures()
    {
        Session s;
        s.startWith(3);
        for (const char *name : {"SpeedButton1", "SpeedButton12", "SpeedButton13", "SpeedButton14", "SpeedButton15",
                                 "SpeedButton16", "SpeedButton17", "SpeedButton18", "SpeedButton19", "SpeedButton27"})
            QVERIFY2(!button(QLatin1String(name))->icon().isNull(), name);
        QVERIFY(!QApplication::windowIcon().isNull());
    }
};

QTEST_MAIN(TstPictures)
#include "tst_pictures.moc"
