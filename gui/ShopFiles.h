#pragma once

#include "core/base/Background.h"
#include "core/drafts/ShopDraft.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>

class DraftKeeper;
class QFileDialog;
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
    // Shows the document for a final check and writes it to the path; tells
    // whether it was written.
    using FinalCheck = std::function<bool(const QString &documentText, const QString &path)>;

    ShopFiles(QWidget *window, State state, Show show, SetFile setFile);
    ~ShopFiles() override;

    void setFinalCheck(FinalCheck check) { m_finalCheck = std::move(check); }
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

signals:
    // The shop was written to a shop file.
    void fileSaved(const QString &path);

private:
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
    QPointer<QFileDialog> m_saveDialog; // the window owns it
    std::unique_ptr<DraftKeeper> m_drafts;
    QString m_fileToOpen;
    QString m_draftFolder;
    QString m_draftError;
    // The store being opened, and what the job leaves there once it is done.
    std::shared_ptr<Background::Job> m_draftsOpening;
    std::shared_ptr<OpenedDrafts> m_openedDrafts;
    bool m_draftsRequested = false;
    // Last, so that it goes first. A store still opening is not waited for
    // (the editor's closing waited for it already): it ends on its own and
    // is dropped.
    Background m_background{this, std::chrono::milliseconds(0)};
};
