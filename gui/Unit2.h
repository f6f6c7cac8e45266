#pragma once

#include "core/check/ShopCheck.h"
#include "core/profile/ServerProfile.h"
#include "core/xml/ShopXml.h"
#include "gui/ProfileChoice.h"

#include <QDialog>
#include <QList>
#include <QTimer>
#include <functional>
#include <memory>

class QListWidgetItem;

namespace Ui {
class TForm2;
}

// The final check: the whole document, editable, before it is written.
// "Готово" writes what the box holds; a note beside the buttons says whether
// that is well-formed XML, and a list below names the shop's faults by line
// (a click or Enter on one takes the cursor there). Neither ever stops the
// save.
class TForm2 : public QDialog
{
    Q_OBJECT

public:
    explicit TForm2(QWidget *parent = nullptr);
    ~TForm2() override;

    // Finds the faults of a document's shop, to be written to `path`; given
    // by the owner, who knows the catalog and the profile in force. Without
    // one only the well-formedness is shown. It reports at most `limit`
    // warnings to `report`, as shopcheck::check.
    using ShopCheck = std::function<shopcheck::Counts(const QString &document, const QString &path, qsizetype limit,
                                                      const std::function<void(shopcheck::Finding &&)> &report)>;
    void setShopCheck(ShopCheck shopCheck);

    // The profile in force and whom it was chosen for (`folder`: the shops
    // folder, empty when none is known): shown in the boxes below the list,
    // and the checks run again. With `enchant` the checks are the program's
    // own; with another, errors may be the server's, not the XML's.
    void setServerProfile(const ProfileChoice::InForce &inForce, const QString &folder);

    // Shows `documentText` for a final check; "Готово" writes the text as
    // edited to `path`. Tells whether it was written. The line above the
    // text names the file, says when it is there and not the shop's own
    // (`othersFile`), and that edits here go to the file only.
    bool check(const QString &documentText, const QString &path, bool othersFile = false);
    // The text the last "Готово" wrote.
    QString writtenText() const { return m_writtenText; }

    void FormShow();
    void BitBtn1Click();

signals:
    // The user chose a profile in the boxes.
    void serverProfileChosen(profile::Server server, ProfileScope scope);

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // At most this many warnings are listed, so that a document with faults
    // on every line still shows at once and costs no memory for them; a last
    // line counts the rest.
    static constexpr qsizetype kMaxListed = 1000;

    void updateChecks();
    void showXmlStatus(const std::optional<shopxml::Fault> &fault); // nothing: well-formed
    void showTarget();
    void showFindings(QList<shopcheck::Finding> findings, const shopcheck::Counts &counts);
    void goToFinding(const QListWidgetItem *item);

    std::unique_ptr<Ui::TForm2> ui;
    QString m_document;
    QString m_path;
    bool m_othersFile = false;
    bool m_written = false;
    QString m_writtenText;
    QTimer m_checkTimer;
    ShopCheck m_shopCheck;
    QList<shopcheck::Finding> m_listed; // what the list shows, to skip refilling it unchanged
    qsizetype m_unlisted = 0;           // and the warnings past it
    bool m_shown = false;
    bool m_xmlFault = false; // the checks ended at a fault of the XML
    profile::Server m_server = profile::Server::Enchant;
};
