#pragma once

#include "core/base/Background.h"
#include "core/drafts/ShopDraft.h"
#include "core/io/ShopLock.h"
#include "core/profile/ServerProfile.h"
#include "gui/ReplacedFiles.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <chrono>
#include <QTimer>
#include <functional>
#include <memory>

class DraftKeeper;
class QFileDialog;
class QFileSystemWatcher;
class QWidget;

// The open shop's life-cycle, apart from the editor that shows it: opening
// (the dialog, a dropped file, the file named on the command line), saving
// (the dialog and the final check), the folder remembered for both, the tie
// between the shop and its file, whether the shop changed since it was opened
// or saved, and the draft that keeps unsaved work. The editor shows the state
// this class hands it and reports the user's requests.
class ShopFiles : public QObject
{
    Q_OBJECT

public:
    // The editor's state, and showing a new one as one step of its undo history.
    using State = std::function<ShopDraft()>;
    using Show = std::function<void(const ShopDraft &next)>;
    // The shop belongs to this file now (saved there).
    using SetFile = std::function<void(const QString &path)>;
    // Shows the document for a final check and writes it to the path, saying
    // when that file is there and not the shop's own; the text written, or
    // nothing when it was not.
    using FinalCheck =
        std::function<std::optional<QString>(const QString &documentText, const QString &path, bool othersFile)>;
    // Says something in the line under the editor's fields.
    using Note = std::function<void(const QString &text)>;

    ShopFiles(QWidget *window, State state, Show show, SetFile setFile);
    ~ShopFiles() override;

    void setFinalCheck(FinalCheck check) { m_finalCheck = std::move(check); }
    // What the server of the profile in force does with a file opened, told
    // in a notice after the opening (empty: nothing to tell).
    void setOpeningNotice(std::function<QString(const QString &path)> notice) { m_openingNotice = std::move(notice); }
    // The question asked before a save to `path`, when the profile's server
    // will not take a file of that name (empty: none); "Нет" saves nothing.
    void setSaveQuestion(std::function<QString(const QString &path)> question) { m_saveQuestion = std::move(question); }
    // The family of servers a shop is saved for: the document is written in
    // its form (the schema named on the list for `schema`).
    void setServerProfile(profile::Server server) { m_server = server; }
    void setNote(Note note) { m_note = std::move(note); }
    // The length of the editor's shop text, cheaper than its state: a shop
    // whose text is not as long as its file's differs from it, and the mark
    // needs no copy of the text while one types.
    void setTextSize(std::function<qsizetype()> size) { m_textSize = std::move(size); }
    // Where drafts are kept: the user's data folder unless set otherwise.
    void setDraftFolder(const QString &folder) { m_draftFolder = folder; }
    // A shop file the user named (the command line): opened once the editor
    // is up, and then no draft is offered.
    void setFileToOpen(const QString &path) { m_fileToOpen = path; }

    // Starts opening the draft store in the background (claiming a slot
    // syncs a lock file to disk). Once.
    void openDrafts();
    // Waits, as showing the editor does, for that thread to be done with the
    // draft folder; the thread is otherwise left to end on its own. For
    // whoever removes the folder next (the tests' own folders).
    void waitForDraftFolder();
    // The editor is up: drafts are kept from now on, the file named is opened,
    // else a draft left by a program that ended is offered.
    void editorShown();
    // The editor closes: the draft is written or removed now.
    void closing();

    // The open dialog, then opening the chosen file.
    void open();
    // Reads the shop file at `path` into the editor as one step of its undo
    // history: the shop text, the description, the shop ID, the file and its
    // list tag; the counter goes past the file's largest item id. The
    // product, slots and check box stay. Throws AppError for a file that is
    // not a multisell list, changing nothing; what saving will drop of the
    // file is said in a notice.
    void openFile(const QString &path);
    // The save dialog, the final check, and the shop tied to the file written.
    void save();
    // The editor's state changed.
    void changed();
    // Whether the shop differs from its file as last opened or saved (from
    // the start state when there is none).
    bool isUnsaved() const;
    // The editor's shop belongs to another file now, or to none (opened,
    // saved, or Ctrl+Z / Ctrl+Y over an opening): that file is watched and
    // held as open here, and the shop is measured against it.
    void shopFileChanged(const QString &path);

    // Files a save replaced that were not the shop's own, kept to be
    // brought back: the latest first, each with what the menu says.
    QList<std::pair<QString, QString>> replacedFiles() const; // (text, kept path)
    // Asks, then writes the kept bytes back to their path; what stands
    // there now is kept in turn.
    void bringBack(const QString &keptPath);

    // The save dialog, made on first use and kept so that it remembers its filter.
    QFileDialog *saveDialog();

    // The last shops opened or saved, the latest first (at most kRecentShops),
    // remembered across runs.
    static constexpr int kRecentShops = 8;
    QStringList recentShops() const;
    // The folder of shops last looked at as a whole, remembered across runs
    // (empty when none); choosing one asks with a folder dialog, starting
    // there, and remembers the choice. Empty when cancelled.
    QString shopsFolder() const;
    QString chooseShopsFolder();
    // The server's data folder last taken as one (empty when none), and its
    // choice in a folder dialog starting there (empty when cancelled).
    QString serverFolder() const;
    QString chooseServerFolder();
    // Remembers a server's folder taken, and its shops folder (when it has
    // one) as the shops folder.
    void rememberServerFolder(const QString &folder, const QString &shops);

signals:
    // The shop was written to a shop file.
    void fileSaved(const QString &path);
    // Whether the shop differs from its file, each time that may have changed.
    void differs(bool unsaved);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // What is known of a file the shop belonged to in this run.
    struct Known
    {
        QString digest;                 // its bytes as last opened or saved; empty when unknown
        std::optional<ShopDraft> saved; // the editor's state then; nothing when it differs anyway
    };
    // The SHA-256 of the file's bytes (hex), or empty when it cannot be read.
    static QString digestOf(const QString &path);
    void note(const QString &text);
    // Tells, once the editor is in front, that the shop's file changed on
    // disk since it was opened or saved, and offers to read it again.
    void diskChanged();
    void checkDisk();
    void watch(const QString &path);
    void scheduleMark();
    bool differsNow() const;

    struct OpenedDrafts
    {
        std::unique_ptr<DraftStore> store;
        QString error; // why drafts are not kept, when store is null
    };
    // Takes the opened store over, waiting for it when it is still opening.
    void adoptDrafts();
    void offerDraft();
    // Where the save and open dialogs start, and remembering the user's choice.
    QString startFolder();
    // The file's folder becomes the current one; it is remembered for later
    // runs, with the file among the recent shops when `recent` (one write).
    enum class Recent { No, Yes };
    void remember(const QString &filePath, Recent recent);

    QWidget *m_window;
    State m_state;
    Show m_show;
    SetFile m_setFile;
    FinalCheck m_finalCheck;
    std::function<QString(const QString &path)> m_openingNotice;
    std::function<QString(const QString &path)> m_saveQuestion;
    profile::Server m_server = profile::Server::Enchant;
    QPointer<QFileDialog> m_saveDialog; // the window owns it
    std::unique_ptr<DraftKeeper> m_drafts;
    QString m_fileToOpen;
    QString m_draftFolder;
    QString m_draftError;
    // The store being opened, and what the job leaves there once it is done.
    std::shared_ptr<Background::Job> m_draftsOpening;
    std::shared_ptr<OpenedDrafts> m_openedDrafts;
    bool m_draftsRequested = false;
    Note m_note;
    std::function<qsizetype()> m_textSize;
    QHash<QString, Known> m_known; // by absolute path; "" for no file
    QString m_current;             // the file the shop belongs to, as last followed
    QFileSystemWatcher *m_watcher = nullptr;
    ShopLock m_lock;
    QString m_toldDigest;     // a change on disk already told of
    bool m_diskPending = false; // a change seen, told once the editor is in front
    QTimer m_markTimer;
    // Last, so that it goes first. A store still opening is not waited for
    // (the editor's closing waited for it already): it ends on its own and
    // is dropped.
    Background m_background{this, std::chrono::milliseconds(0)};
};
