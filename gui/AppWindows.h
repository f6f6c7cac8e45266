#pragma once

#include <QString>
#include <future>
#include <memory>

class QApplication;
class Tss;
class TForm1;
class TForm2;
class TForm3;
class DraftKeeper;
class DraftStore;

// Application-wide set-up: title, version, style and icon.
void setUpApplication(QApplication &app);

// The program's four windows, created in their fixed order (splash, editor,
// picker, final check) and wired here, the only place that knows all four:
// the splash hands over the catalog, the editor asks the picker for items and
// the final check for a written file, and closing the editor ends the
// program. They are reachable through their global references until this
// object goes away.
class AppWindows
{
public:
    AppWindows();
    ~AppWindows();
    AppWindows(const AppWindows &) = delete;
    AppWindows &operator=(const AppWindows &) = delete;

    // The catalog the user named (the command line's --catalog).
    void setCatalogPath(const QString &path);
    // A shop file to open once the editor is up (the command line's FILE).
    void setFileToOpen(const QString &path) { m_fileToOpen = path; }
    // Starts opening the draft store and shows the splash; its timer starts
    // the rest.
    void start();

    // Where drafts are kept: the user's data folder unless set otherwise.
    void setDraftFolder(const QString &folder) { m_draftFolder = folder; }

private:
    // Once the editor is up: the catalog's notice, the file named on the
    // command line, a draft to restore.
    void afterEditorShown(const QString &catalogNotice);
    // The draft store is opened on a worker thread from the splash's showing
    // on (claiming a slot syncs a lock file to disk) and taken over as soon
    // as the editor is up, so that the restore question comes at once and
    // never in the middle of the user's work. Opened once.
    struct OpenedDrafts
    {
        std::unique_ptr<DraftStore> store;
        QString error; // why drafts are not kept, when store is null
    };
    void openDrafts();
    // Takes the opened store over, waiting for it when it is still opening.
    void adoptDrafts();
    void offerDraft();

    QString m_fileToOpen;
    QString m_draftFolder;
    QString m_draftError;
    std::unique_ptr<DraftKeeper> m_drafts;
    std::future<OpenedDrafts> m_draftsOpening;
    bool m_draftsRequested = false;
};

extern Tss *ss;
extern TForm1 *Form1;
extern TForm3 *Form3;
extern TForm2 *Form2;
