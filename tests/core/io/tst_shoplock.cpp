// The lock a program holds on the shop it has open: a second holder is told
// who holds it, a lock left by a program that ended is taken over, and
// letting go leaves no file.

#include "core/io/ShopLock.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

class TstShopLock : public QObject
{
    Q_OBJECT

private slots:
    void aSecondHolderIsToldAndALeftLockIsTaken()
    {
        QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/shop lock XXXXXX"));
        QVERIFY(dir.isValid());
        const QString folder = dir.filePath(QStringLiteral("open"));
        const QString shop = dir.filePath(QStringLiteral("shops/3001.xml"));

        ShopLock first;
        QCOMPARE(first.take(folder, shop), qint64(0));
        QVERIFY(QFile::exists(first.lockPath()));
        // Another open file description: a second program, as far as flock goes.
        ShopLock second;
        QCOMPARE(second.take(folder, shop), qint64(::getpid()));
        QVERIFY(second.lockPath().isEmpty());
        ShopLock other;
        QCOMPARE(other.take(folder, dir.filePath(QStringLiteral("shops/3002.xml"))), qint64(0));

        first.release();
        QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 1); // the other shop's
        QCOMPARE(second.take(folder, shop), qint64(0));

        // A file left by a program that died holds no flock: not obeyed.
        const QString left = second.lockPath();
        second.release();
        QFile stale(left);
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.write("999999\n/elsewhere\n");
        stale.close();
        ShopLock third;
        QCOMPARE(third.take(folder, shop), qint64(0));
        third.release();
        other.release();
        QVERIFY(QDir(folder).entryList(QDir::Files).isEmpty());
    }
};

QTEST_MAIN(TstShopLock)
#include "tst_shoplock.moc"
