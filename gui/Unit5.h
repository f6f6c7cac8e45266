#pragma once

#include "core/folder/WhereUsed.h"
#include "core/profile/ServerProfile.h"
#include "gui/ItemNames.h"
#include "gui/ProfileChoice.h"

#include <QElapsedTimer>
#include <QSet>
#include <QWidget>

#include <memory>
#include <vector>

class Catalog;
class FolderWatcher;
class QSortFilterProxyModel;
class QTimer;
class ShopScanner;
class ShopsModel;
class UsesModel;
namespace Ui {
class TForm5;
}

// The shops window: every shop file of a folder and its subfolders with what
// the checks say of it, and where an item is used across them. The folder is
// read on a worker thread; files changed on disk are read again. It knows no
// other window: opening a shop is asked for by a signal.
class TForm5 : public QWidget
{
    Q_OBJECT

public:
    explicit TForm5(QWidget *parent = nullptr);
    ~TForm5() override;

    // The catalog the warnings are counted against and names are searched in.
    void setCatalog(std::shared_ptr<const Catalog> catalog);
    // The names the where-used list shows beside the IDs.
    void setItemName(ItemName name);

    // The profile in force for the folder shown and whom it was chosen for:
    // shown in the boxes; the rows are checked as its server loads the
    // files (`enchant`: the program's own checks), read again when it changes.
    void setServerProfile(const ProfileChoice::InForce &inForce);
    profile::Server serverProfile() const noexcept { return m_inForce.server; }
    // Offers `server` beside the profile in force, saying `why`; never
    // chosen unless the user takes it. Gone once taken or when another
    // folder is shown.
    void suggestServerProfile(profile::Server server, const QString &why);

    // Reads `folder` afresh (the rows of another folder go).
    void showFolder(const QString &folder);
    QString folder() const { return m_folder; }
    // A shop file written or changed: its row is read again when it is in the folder.
    void fileChanged(const QString &path);
    // Stops reading the folder; the rows read stay.
    void cancelScan();
    bool isScanning() const;

    // Where-used: the search text, as typed in the box.
    void findUses(const QString &text);

    const shopfolder::Index &index() const noexcept { return m_index; }

signals:
    // Open the shop at `path` in the editor; `shopLine` > 0 puts the cursor on
    // that line of the shop text.
    void openShop(const QString &path, int shopLine);
    // The user asked for another folder.
    void folderRequested();
    // The user chose a profile in the boxes, or took the one suggested (for this folder).
    void serverProfileChosen(profile::Server server, ProfileScope scope);
    // A batch of rows was taken in (tests wait for the scan with it).
    void scanFinished();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void take(std::vector<shopfolder::ScannedFile> &files, int done, int total);
    void showProgress(int done, int total);
    void drop(const QStringList &paths);
    void watchFolderOf(const QString &path);
    void lookAgain();
    void showStatusWhileReading(int done, int total);
    void refreshUses();
    void openShopAt(const QModelIndex &index);
    void openUseAt(const QModelIndex &index);
    void showStatus();
    void hideSuggestion();

    std::unique_ptr<Ui::TForm5> ui;
    shopfolder::Index m_index;
    std::shared_ptr<const Catalog> m_catalog;
    ShopsModel *m_shops;
    QSortFilterProxyModel *m_filtered;
    UsesModel *m_uses;
    ShopScanner *m_scanner;
    FolderWatcher *m_watcher;
    QTimer *m_usesTimer;
    QString m_folder;
    QString m_where;
    // Changed on disk (or saved), to be read again once no scan runs.
    QSet<QString> m_changedFiles;
    QSet<QString> m_changedFolders;
    QElapsedTimer m_statusShown;
    ProfileChoice::InForce m_inForce;
    profile::Server m_suggested = profile::Server::Enchant;
};
